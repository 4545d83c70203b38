#!/usr/bin/env bash
# QVflow on a real terminal (a detached tmux pane of 80 x 25): the three
# help screens one after the other, then a listing that pauses after 15
# lines with its prompt and runs on without pauses after C, and Ctrl-C at
# the pause.
# Arguments: BIN_DIR SOURCE_DIR.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }
[ -x "$BIN/QVflow" ] || { echo "FAIL: $BIN/QVflow is not built"; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qvflow-tmux.XXXXXX")
SOCK=
SOCKETS=()
export TERM=xterm
tmx() { tmux -L "$SOCK" -f /dev/null "$@"; }
cleanup() {
    local s
    for s in "${SOCKETS[@]}"; do tmux -L "$s" kill-server >/dev/null 2>&1; done
    rm -rf "$WORK"
}
trap cleanup EXIT

pane() { tmx capture-pane -p -t t 2>/dev/null; }
fail() { echo "FAIL: $*"; echo "--- pane:"; pane; exit 1; }
# wait_for TEXT: polls the pane for up to 10 seconds.
wait_for() {
    local i
    for i in $(seq 1 200); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    fail "no \"$1\" on the screen"
}
# run ARGS...: QVflow in a new pane of a tmux server of its own; the pane
# shows "EXITED n" afterwards.
run() {
    SOCK="qvflow-tmux-$$-${#SOCKETS[@]}-$RANDOM"
    SOCKETS+=("$SOCK")
    tmx new-session -d -s t -x 80 -y 25 \
        "cd '$WORK' && '$BIN/QVflow' $*; echo EXITED \$?; sleep 60"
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
