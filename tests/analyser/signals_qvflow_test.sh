# QVflow ended while its screen listing waits at a pause by SIGINT,
# SIGTERM, SIGHUP and a crash: the terminal is given back as it was.
# Arguments: BIN_DIR SOURCE_DIR.
PROG=$(cd "${1:?bin directory}" && pwd)/QVflow
WORK=$(mktemp -d "${TMPDIR:-/tmp}/signals-qvflow.XXXXXX")
source "${2:?source directory}/tests/signals_lib.sh"
[ -x "$PROG" ] || { echo "FAIL: $PROG is not built"; exit 1; }

mkdir -p "$WORK/run"
for i in $(seq 1 80); do printf 'Template line %s\r\n' "$i"; done >"$WORK/run/LONG.TEM"
run_all "paused listing" "PAUSE" LONG.TEM
echo ok
