# Terminals that are not fully described, and redirected output: TERM
# unset or of a type the system does not know drive the screen with the
# built-in description and say so once; TERM=dumb is refused with the way
# to run headless; headless on a terminal reads the keys raw and gives the
# modes back; with standard output redirected the screen stays on the
# terminal and the transcript goes to the file.
source "$(dirname "$0")/tmux_lib.sh" || exit 1

# Unset, empty and unknown: the frame, an arrow key decoded (no Esc byte
# reaching the program, nothing reaching the shell), Esc ends.
for term in - "" no-such-terminal; do
    FAIL_CONTEXT="TERM '$term'"
    start_pane "$term"
    wait_for KEYECHO
    [ "$(pane | sed -n 1p | sed 's/ *$//')" = "╔══ KEYECHO ══╗" ] || fail "frame line"
    tmx send-keys -t t Right C-Left
    wait_for "01: 0 73"
    pane | grep -qx "00: 0 4D *" || fail "Right was not decoded"
    tmx send-keys -t t Escape
    check_after 0 "01: 0 73"
    case $term in
    no-such-terminal) said="pc_keyecho: terminal type no-such-terminal is not known here; the screen uses the built-in xterm description" ;;
    *) said="pc_keyecho: TERM is not set; the screen uses the built-in xterm description" ;;
    esac
    [ "$(pane -J -S - | grep -cxF "$said")" = 1 ] || fail "not said once: $said"
done

# TERM=dumb: refused before anything is changed, with the way out.
FAIL_CONTEXT="TERM=dumb"
start_pane dumb
wait_for "== shell again ==" -S -
pane -J -S - | grep -qF "pc_keyecho: the terminal (TERM=dumb) cannot show the PC screen; to run without it, set PC_HEADLESS=1 and give the keys on standard input" ||
    fail "no refusal"
check_after 1 "TERM=dumb"

# Headless on a terminal: no echo, no line buffering (Esc ends without an
# Enter), Enter as CR, Ctrl-Z stops the program with the shell's modes and
# fg goes on; the modes are back at the end.
# wait_raw: until the pane's terminal has no line buffering (the program
# reads its keys), however slow the machine.
wait_raw() {
    local tty i
    tty=$(tmx display -p -t t '#{pane_tty}')
    for ((i = 0; i < 200; i++)); do
        stty -F "$tty" -a 2>/dev/null | grep -qw -- -icanon && return 0
        sleep 0.05
    done
    fail "the keys are not read raw"
}
FAIL_CONTEXT="PC_HEADLESS=1 on a terminal"
PANE_ENV=PC_HEADLESS=1 start_pane screen
wait_raw
tmx send-keys -t t a Enter C-z
wait_for "== stopped =="
cmp -s "$WORK/before" "$WORK/stopped" || fail "terminal modes while stopped"
touch "$WORK/go"
for ((i = 0; i < 200; i++)); do [ -e "$WORK/go" ] || break; sleep 0.05; done
wait_raw  # fg has the program going again
tmx send-keys -t t b Escape
check_after 0 "02: 62"
history=$(pane -S -)
grep -qx "00: 61 *" <<<"$history" || fail "a"
grep -qx "01: 0D *" <<<"$history" || fail "Enter is not CR"
grep -qx "03: 1B *" <<<"$history" || fail "Esc"
grep -qx "a" <<<"$history" && fail "the key was echoed"

# Keys typed on the terminal with standard output redirected: the screen
# and the keys are on the terminal, and the file gets what a headless run
# writes (the rows leaving the screen, the final screen), also when the
# program is ended by Ctrl-C, SIGTERM or SIGHUP.
if [ -x "$BIN/install" ]; then
    PROG=$BIN/install
    mkdir -p "$WORK/floppy" "$WORK/hd/QV"
    printf '%s\r\n' '"Directory: ' '?QVDIR' '"Network: ' '?MULTI' '"All done.' >"$WORK/floppy/INSTALL.CFG"
    drives="PC_DRIVES='A=$WORK/floppy;C=$WORK/hd'"
    printf '\ry\r' | env PC_HEADLESS=1 PC_DRIVES="A=$WORK/floppy;C=$WORK/hd" "$PROG" a >"$WORK/headless.txt"
    FAIL_CONTEXT="install > file"
    PANE_ENV=$drives start_pane screen a ">'$WORK/out.txt'"
    wait_for "Directory: C:QV"
    tmx send-keys -t t Enter
    wait_for "Network:"
    tmx send-keys -t t y Enter
    check_after 0 ""
    cmp -s "$WORK/headless.txt" "$WORK/out.txt" || fail "the file is not the headless transcript: $(diff "$WORK/headless.txt" "$WORK/out.txt")"

    for how in C-c TERM HUP; do
        FAIL_CONTEXT="install > file, ended by $how"
        PANE_ENV=$drives start_pane screen a ">'$WORK/out.txt'"
        wait_for "Directory: C:QV"
        case $how in
        C-c) tmx send-keys -t t C-c; last="^Break"; status=0 ;;
        TERM) kill -TERM "$(program_pid)"; last="Directory: C:QV"; status=143 ;;
        HUP) kill -HUP "$(program_pid)"; last="Directory: C:QV"; status=129 ;;
        esac
        check_after "$status" ""
        grep -qF "You can stop the installation at any time" "$WORK/out.txt" || fail "no screen in the file"
        [ "$(tail -n 1 "$WORK/out.txt")" = "$last" ] || fail "the file does not end with '$last'"
    done
fi
echo "ok"
