# Shared by the terminal's tmux tests (sourced, not run by itself): runs
# pc_keyecho (or $PROG) in a detached tmux pane between two snapshots of the
# pane's terminal modes.  The tmux plumbing (tmx, pane, fail, wait_for,
# wait_gone) comes from tests/tmux_lib.sh.  Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "${BASH_SOURCE[0]}")/../tmux_lib.sh" || exit 1
tmux_test pcterm pc_keyecho

# start_pane TERM [program arguments]: a new tmux server with one pane
# running the program (with the environment settings in $PANE_ENV, in the
# directory $PANE_DIR, $PANE_COLS x $PANE_ROWS, 80 x 25 unless set; TERM "-"
# leaves TERM unset); $WORK/pid gets its process id.
start_pane() {
    local term="TERM=$1"
    [ "$1" = - ] && term="-u TERM"
    shift
    rm -f "$WORK/before" "$WORK/after" "$WORK/stopped" "$WORK/go" "$WORK/pid" "$WORK/child"
    # bash with job control, so that a stopped program comes back with fg.
    cat >"$WORK/run.sh" <<SCRIPT
set -m
export KEYECHO_CHILD="stty -g >'$WORK/child'; echo child ran"
cd '${PANE_DIR:-.}'
stty -g >"$WORK/before"
sh -c 'echo \$\$ >"$WORK/pid"; exec "\$0" "\$@"' "$PROG" $*
status=\$?
while [ \$status = 148 ] || [ \$status = 147 ]; do  # stopped by SIGTSTP, SIGSTOP
    stty -g >"$WORK/stopped"
    echo "== stopped =="
    while [ ! -e "$WORK/go" ]; do sleep 0.05; done
    rm -f "$WORK/go"
    fg >/dev/null
    status=\$?
done
echo "exit=\$status"
stty -g >"$WORK/after"
echo "== shell again =="
exec sleep 300
SCRIPT
    start_server "${PANE_COLS:-80}" "${PANE_ROWS:-25}" \
        "env -u PC_HEADLESS -u PC_ADAPTER -u PC_DRIVES -u COMSPEC $term LC_ALL=C.UTF-8 ${PANE_ENV:-} bash --norc --noprofile '$WORK/run.sh'"
}

program_pid() {
    local i
    for ((i = 0; i < 200; i++)); do
        [ -s "$WORK/pid" ] && { cat "$WORK/pid"; return 0; }
        sleep 0.05
    done
    fail "no pid file"
}

# After the program: the shell's terminal modes are back exactly, the exit
# status is the one given, and the final screen's text stayed in the pane.
check_after() {
    local status=$1 text=$2
    wait_for "== shell again ==" -S -
    local history
    history=$(pane -S -)
    grep -qx "exit=$status" <<<"$history" || fail "exit status is not $status"
    cmp -s "$WORK/before" "$WORK/after" ||
        fail "terminal modes changed: $(cat "$WORK/before") -> $(cat "$WORK/after")"
    # The final screen comes before the shell's line, out of the alternate screen.
    sed -n "1,/^exit=/p" <<<"$history" | grep -qF -- "$text" ||
        fail "final screen text '$text' is not in the pane"
}
