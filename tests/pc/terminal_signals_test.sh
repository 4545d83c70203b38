# The live terminal in tmux when the program does not end by itself: a stop
# and continue, a resize, SIGTERM and a crash.  Each time the shell gets its
# terminal modes back and the final screen stays in the pane.
source "$(dirname "$0")/tmux_lib.sh" || exit 1

# Stop and continue (SIGTSTP, SIGSTOP), resize, then SIGTERM.
start_pane screen
wait_for KEYECHO
pid=$(program_pid)
tmx send-keys -t t x
wait_for "00: 78"
kill -TSTP "$pid"
wait_for "== stopped =="
cmp -s "$WORK/before" "$WORK/stopped" || fail "terminal modes while stopped"
touch "$WORK/go"
wait_for KEYECHO
wait_for "00: 78"
# SIGSTOP cannot be caught: the continue alone brings our modes and screen back.
kill -STOP "$pid"
wait_for "== stopped =="
touch "$WORK/go"
wait_gone "== stopped =="
[ "$(pane | sed -n 1p | sed 's/ *$//')" = "╔══ KEYECHO ══╗" ] || fail "screen after SIGSTOP"
tmx send-keys -t t y
wait_for "01: 79"
# A smaller terminal shows the top left of the screen (where the cursor
# is), marks the edges where it cuts the screen, and keys go on.
tmx resize-window -t t -x 40 -y 12
tmx send-keys -t t z
wait_for "02: 7A"
[ "$(pane | sed -n 2p | sed 's/ *$//')" = "║ ☼ │▒█ ►◄▲▼ ║ red  reverse            ►" ] || fail "after resize"
[ "$(pane | sed -n 12p)" = "$(printf '▼%.0s' {1..40})" ] || fail "no mark on the bottom edge"
kill -TERM "$pid"
check_after 143 "02: 7A"

# A crash (SIGSEGV on the first key), std::terminate and a plain std::exit
# still give the terminal back and end with a failure status.
for how in --crash --terminate --exit; do
    start_pane screen "$how"
    wait_for KEYECHO
    tmx send-keys -t t x
    wait_for "== shell again ==" -S -
    status=$(pane -S - | sed -n 's/^exit=//p')
    [ -n "$status" ] && [ "$status" != 0 ] || fail "$how ended with status '$status'"
    check_after "$status" KEYECHO
done

# A hang-up under nohup: a program that polls for keys ends once the
# terminal has gone, rather than spinning for good.
start_pane screen --poll-nohup
wait_for KEYECHO
pid=$(program_pid)
tmx send-keys -t t x
wait_for "00: 78"
tmx kill-server
for ((i = 0; i < 200; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "still polling 10 s after the hang-up"
fi
echo "ok"
