# Shared by the tmux end-to-end tests (sourced, not run by itself; the
# sourcing script's arguments are BIN_DIR SOURCE_DIR).  Each test calls
# tmux_test NAME PROGRAM once, then start_server for every detached pane it
# needs: each pane gets a tmux server of its own, on a socket whose name
# starts with NAME, and all of them are killed when the script ends.
# Without tmux the test is skipped (exit 77; in CI a failure, see
# skip_lib.sh).  A test that runs several
# cases sets FAIL_CONTEXT to the current one so that a failure names it.
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
SRC=$(cd "${2:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)
source "$SRC/tests/skip_lib.sh" || exit 1
command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"

TMUX_TEST=
PROG=
WORK=
SOCKETS=()
SOCK=
FAIL_CONTEXT=
export TERM=xterm  # for tmux itself; the pane gets the TERM of each run
unset TMUX         # a test run from inside tmux starts its own servers

tmx() { tmux -L "$SOCK" -f /dev/null "$@"; }
# The servers go, and so do their socket files, which tmux leaves behind.
tmux_cleanup() {
    local s dir="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)"
    for s in "${SOCKETS[@]}"; do
        tmux -L "$s" kill-server >/dev/null 2>&1
        [ -S "$dir/$s" ] && rm -f "$dir/$s"
    done
    [ -z "$WORK" ] || rm -rf "$WORK"
}
trap tmux_cleanup EXIT

pane() { tmx capture-pane -p -t t "$@"; }
fail() {
    echo "FAIL${FAIL_CONTEXT:+ ($FAIL_CONTEXT)}: $*"
    echo "--- pane with history:"
    pane -S - 2>/dev/null
    exit 1
}

# tmux_test NAME PROGRAM: PROG is BIN/PROGRAM, which must be built; WORK is
# a new scratch directory; NAME starts the names of this test's sockets.
tmux_test() {
    TMUX_TEST=$1
    PROG=$BIN/$2
    [ -x "$PROG" ] || { echo "FAIL: $PROG is not built"; exit 1; }
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
}

# start_server WIDTH HEIGHT COMMAND: a new tmux server with one detached
# pane (session and window "t") of that size running the shell COMMAND.
# When the first server cannot start, tmux does not work here: skipped
# (in CI a failure).
start_server() {
    SOCK="$TMUX_TEST-$$-${#SOCKETS[@]}-$RANDOM"
    SOCKETS+=("$SOCK")
    tmx new-session -d -s t -x "$1" -y "$2" "$3" ||
        { [ ${#SOCKETS[@]} -eq 1 ] && skip "tmux cannot start here"; fail "tmux did not start"; }
}

# wait_for TEXT [capture options]: polls the pane (10 s at most); with
# -S - the pane's history counts too.
wait_for() {
    local text=$1 i
    shift
    for ((i = 0; i < 200; i++)); do
        pane "$@" 2>/dev/null | grep -qF -- "$text" && return 0
        sleep 0.05
    done
    fail "timed out waiting for '$text'"
}

# wait_gone TEXT: polls until the visible pane no longer shows TEXT (a
# window closing), however slow the machine is under a parallel test run.
wait_gone() {
    local i
    for ((i = 0; i < 200; i++)); do
        pane 2>/dev/null | grep -qF -- "$1" || return 0
        sleep 0.05
    done
    fail "'$1' did not go away"
}
