# install ended in the middle of a dialogue (the answer field of a question,
# and the offer to create a directory) by SIGINT, SIGTERM, SIGHUP and a
# crash: the terminal is given back as it was.  Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../signals_lib.sh" || exit 1
tmux_test signals-install install

mkdir -p "$WORK/run/floppy" "$WORK/run/hd"
printf '%s\r\n' '"Where shall QV go? ' '?QVDIR' '>C:\OUT.CFG' 'QV={QVDIR}' '<' \
    >"$WORK/run/floppy/INSTALL.CFG"
ENV_EXTRA="PC_DRIVES='A=$WORK/run/floppy;C=$WORK/run/hd'"
run_all "answer field" "Where shall QV go? C:QV" a
PRE_TEXT="Where shall QV go? C:QV" PRE_KEYS="C-Home C:NEWDIR Enter"
run_all "offer to create a directory" "create it (Y/N)?" a
echo ok
