# Shared by the programs' signal tests (sourced): runs a program in a
# detached tmux pane of 80 x 25 between two snapshots of the terminal's
# modes, ends it by a signal or a crash, and checks that the terminal is
# given back: the same `stty -g`, the cursor visible, the shell usable.
# The tmux plumbing (servers, tmx, pane, fail, wait_for, cleanup) comes from
# tests/tmux_lib.sh; the sourcing script calls tmux_test NAME PROGRAM and
# then run_case or run_all.  Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "${BASH_SOURCE[0]}")/tmux_lib.sh" || exit 1

# run_case NAME HOW TEXT [program arguments]: starts PROG (in $WORK/run,
# with the environment in $ENV_EXTRA; when PRE_TEXT is set, waits for it
# and types the tmux keys of PRE_KEYS first), waits until the pane shows TEXT,
# then ends the program: HOW is INT, TERM or HUP (that signal), or crash
# (PC_TEST_CRASH=TEXT makes the test build of the program, in tests/crash/
# of the build, crash when TEXT shows).  Afterwards the
# program must be gone with a failure status, the modes as before, the
# cursor visible and the shell answering.
run_case() {
    FAIL_CONTEXT=$1
    local how=$2 text=$3 crash= prog=$PROG
    shift 3
    if [ "$how" = crash ]; then
        crash="PC_TEST_CRASH='$text'"
        prog=$(dirname "$BIN")/tests/crash/$(basename "$PROG")
        [ -x "$prog" ] || fail "$prog is not built"
    fi
    rm -f "$WORK/before" "$WORK/after" "$WORK/pid"
    cat >"$WORK/case.sh" <<SCRIPT
stty -g >"$WORK/before"
cd "$WORK/run"
sh -c 'echo \$\$ >"$WORK/pid"; exec "\$0" "\$@"' "$prog" $*
echo "exit=\$?"
stty -g >"$WORK/after"
echo "== shell again =="
exec sleep 300
SCRIPT
    start_server 80 25 \
        "env -u PC_HEADLESS -u PC_ADAPTER -u COMSPEC -u PC_TEST_CRASH ${ENV_EXTRA:-} $crash TERM=screen LC_ALL=C.UTF-8 bash --norc --noprofile '$WORK/case.sh'"
    if [ -n "${PRE_TEXT:-}" ]; then
        wait_for "$PRE_TEXT" -S -
        tmx send-keys -t t $PRE_KEYS
    fi
    wait_for "$text" -S -
    if [ "$how" != crash ]; then
        local i
        for ((i = 0; i < 100; i++)); do [ -s "$WORK/pid" ] && break; sleep 0.05; done
        [ -s "$WORK/pid" ] || fail "no pid"
        kill -"$how" "$(cat "$WORK/pid")"
    fi
    wait_for "== shell again ==" -S -
    local status
    status=$(pane -S - | sed -n 's/^exit=//p' | tail -1)
    [ -n "$status" ] && [ "$status" != 0 ] || fail "ended with status '$status'"
    case $how in
    INT) [ "$status" = 130 ] || fail "SIGINT gave status $status" ;;
    TERM) [ "$status" = 143 ] || fail "SIGTERM gave status $status" ;;
    HUP) [ "$status" = 129 ] || fail "SIGHUP gave status $status" ;;
    esac
    [ -n "${SIGNALS_VERBOSE:-}" ] && echo "$FAIL_CONTEXT: status $status"
    cmp -s "$WORK/before" "$WORK/after" ||
        fail "terminal modes changed: $(cat "$WORK/before") -> $(cat "$WORK/after")"
    [ "$(tmx display -p -t t '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
    [ "$(tmx display -p -t t '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
    tmx kill-server >/dev/null 2>&1
}

# Every way of ending in the middle of TEXT.
run_all() {
    local name=$1 text=$2 how
    shift 2
    for how in INT TERM HUP crash; do run_case "$name, $how" "$how" "$text" "$@"; done
}
