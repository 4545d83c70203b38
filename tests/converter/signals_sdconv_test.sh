# sdconv without arguments ended in the middle of its file picker by
# SIGINT, SIGTERM, SIGHUP and a crash: the terminal is given back as it was
# and the design files are untouched.  Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../signals_lib.sh" || exit 1
tmux_test signals-sdconv sdconv

mkdir -p "$WORK/run"
printf 'not a design' >"$WORK/run/FIRST.SD"
printf 'another one' >"$WORK/run/SECOND.SD"
run_all "file picker" "SECOND.SD"
[ "$(cat "$WORK/run/FIRST.SD")" = "not a design" ] && [ "$(cat "$WORK/run/SECOND.SD")" = "another one" ] ||
    fail "a design file changed"
echo ok
