#!/usr/bin/env bash
# QVflow on a real terminal (a detached tmux pane of 80 x 25): the three
# help screens one after the other, then a listing that pauses after 15
# lines with its prompt and runs on without pauses after C, and Ctrl-C at
# the pause.
# Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../tmux_lib.sh" || exit 1
tmux_test qvflow-tmux QVflow

# run ARGS...: QVflow in a new pane of a tmux server of its own; the pane
# shows "EXITED n" afterwards.
run() {
    start_server 80 25 "cd '$WORK' && '$PROG' $*; echo EXITED \$?; sleep 60"
}

# The help screens, a key between them.
run
wait_for "Any key for explanation of options:"
pane | grep -qF "Options and defaults are:" && fail "second screen before a key"
tmx send-keys -t t x
wait_for "Options and defaults are:"
wait_for "See next screen for explanation of M1 and M2 options."
tmx send-keys -t t x
wait_for "The M0, M1, and M2 options override all other output options."
wait_for "EXITED 0"

# A paused listing: 15 lines, then the prompt waits for a key.
for i in $(seq 1 40); do printf 'line%d\r\n' "$i"; done >"$WORK/t.tlb"
run T.TLB -V -X
wait_for "PAUSE"
pane | grep -qF "(C for no regular pauses)..." || fail "no pause prompt"
pane | grep -qF "  15 line15" || fail "line 15 not listed before the pause"
pane | grep -qF "  16 line16" && fail "line 16 listed before the key"
tmx send-keys -t t c
wait_for "  40 line40"
wait_for "EXITED 0"
pane | grep -qF "PAUSE" && fail "the prompt stayed on the screen"

# Ctrl-C at the pause shows ^C and ends the run through the common exit.
run T.TLB -V -X
wait_for "PAUSE"
tmx send-keys -t t C-c
wait_for "^C"
wait_for "EXITED 0"
echo "PASS"
exit 0
