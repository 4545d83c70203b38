# install ended in the middle of a dialogue (the answer field of a question,
# and the offer to create a directory) by SIGINT, SIGTERM, SIGHUP and a
# crash: the terminal is given back as it was, and a log gets its end
# line.  Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../signals_lib.sh" || exit 1
tmux_test signals-install install

mkdir -p "$WORK/run/floppy" "$WORK/run/hd"
printf '%s\r\n' '"Where shall QV go? ' '?QVDIR' '>C:\OUT.CFG' 'QV={QVDIR}' '<' \
    >"$WORK/run/floppy/INSTALL.CFG"
ENV_EXTRA="PC_DRIVES='A=$WORK/run/floppy;C=$WORK/run/hd'"
run_all "answer field" "Where shall QV go? C:QV" a
PRE_TEXT="Where shall QV go? C:QV" PRE_KEYS="C-Home C:NEWDIR Enter"
run_all "offer to create a directory" "create it (Y/N)?" a

# With a log, the terminal is given back as above and the log ends with the
# signal's end line.
unset PRE_TEXT PRE_KEYS
for how in INT TERM HUP; do
  rm -f "$WORK/run/run.log"
  run_case "log, $how" "$how" "Where shall QV go? C:QV" a --log run.log
  last=$(tail -n 1 "$WORK/run/run.log")
  [ "${last#* }" = "end: the installation was ended by SIG$how at line 2" ] || fail "log, $how: its last line is '$last'"
done
echo ok
