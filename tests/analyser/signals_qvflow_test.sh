# QVflow ended while its screen listing waits at a pause by SIGINT,
# SIGTERM, SIGHUP and a crash: the terminal is given back as it was.
# Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../signals_lib.sh" || exit 1
tmux_test signals-qvflow QVflow

mkdir -p "$WORK/run"
for i in $(seq 1 80); do printf 'Template line %s\r\n' "$i"; done >"$WORK/run/LONG.TEM"
run_all "paused listing" "PAUSE" LONG.TEM
echo ok
