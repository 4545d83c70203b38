# sdconv without arguments ended in the middle of its file picker by
# SIGINT, SIGTERM, SIGHUP and a crash: the terminal is given back as it was
# and the design files are untouched.  Arguments: BIN_DIR SOURCE_DIR.
PROG=$(cd "${1:?bin directory}" && pwd)/sdconv
WORK=$(mktemp -d "${TMPDIR:-/tmp}/signals-sdconv.XXXXXX")
source "${2:?source directory}/tests/signals_lib.sh"
[ -x "$PROG" ] || { echo "FAIL: $PROG is not built"; exit 1; }

mkdir -p "$WORK/run"
printf 'not a design' >"$WORK/run/FIRST.SD"
printf 'another one' >"$WORK/run/SECOND.SD"
run_all "file picker" "SECOND.SD"
[ "$(cat "$WORK/run/FIRST.SD")" = "not a design" ] && [ "$(cat "$WORK/run/SECOND.SD")" = "another one" ] ||
    fail "a design file changed"
echo ok
