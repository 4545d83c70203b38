#!/usr/bin/env bash
# An unattended install without a terminal: an answers file saved with a
# UTF-8 byte-order mark is read as its text, and a run that SIGINT, SIGTERM
# or SIGHUP ends (sent by the command an @DOS line runs) ends its log with
# an end line that names the signal and the script's line, and dies of
# the signal.  Usage: unattended_log_install_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
export PC_HEADLESS=1
mkdir -p "$work/fl" "$work/hd"
export PC_DRIVES="A=$work/fl;C=$work/hd"

# ---- Answers with a byte-order mark before the first name.
printf '%s\r\n' '?QVDIR' '>C:\OUT.CFG' 'QV={QVDIR} FROM={DR}' '<' >"$work/fl/INSTALL.CFG"
printf '\xEF\xBB\xBFDR=A\r\nQVDIR=C:\\\r\n' >"$work/answers.txt"
(cd "$work" && "$bin/install" --answers answers.txt </dev/null >out 2>err)
rc=$?
[ "$rc" = 0 ] || fail "answers with a byte-order mark: status $rc: $(cat "$work/err")"
[ "$(cat "$work/hd/OUT.CFG")" = $'QV=C:\\ FROM=A:\r' ] || fail "answers with a byte-order mark: $(cat -A "$work/hd/OUT.CFG")"

# ---- The end line of a run a signal ends.  A signal the test itself was
# started with ignored stays ignored by install (nohup), so that one is
# not tried.
ignored=$(sed -n 's/^SigIgn:\t*//p' /proc/self/status 2>/dev/null || echo 0)
printf '%s\r\n' '"Unpacking' '@DOS UNPACK' '"never' >"$work/fl/INSTALL.CFG"
cat >"$work/kill.sh" <<'EOF'
#!/bin/sh
kill -"$SIGNAL" "$PPID"
EOF
chmod +x "$work/kill.sh"
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{4} '
for case in INT:2:130 TERM:15:143 HUP:1:129; do
  IFS=: read -r name number status <<<"$case"
  if (((0x$ignored >> (number - 1)) & 1)); then
    echo "note: SIG$name is ignored here; not tried"
    continue
  fi
  rm -f "$work/run.log"
  # A zone far from UTC: the handler writes its time stamp without the
  # C library's time conversions, and it must agree with theirs.
  (cd "$work" && TZ=QVT+11:30 SIGNAL=$name COMSPEC=$work/kill.sh "$bin/install" a --log run.log \
    </dev/null >out 2>err)
  rc=$?
  [ "$rc" = "$status" ] || fail "SIG$name: status $rc, $status expected"
  last=$(tail -n 1 "$work/run.log")
  [ "${last#* }" = "end: the installation was ended by SIG$name at line 2" ] || fail "SIG$name: the log ends with '$last'"
  [ "$(grep -c 'end:' "$work/run.log")" = 1 ] || fail "SIG$name: more than one end line: $(cat "$work/run.log")"
  grep -Eqv "^$stamp" "$work/run.log" && fail "SIG$name: a line without its time stamp: $(cat "$work/run.log")"
  first=$(head -n 1 "$work/run.log")
  [ "${last:19:5}" = -1130 ] && [ "${first:19:5}" = -1130 ] ||
    fail "SIG$name: the time stamps' zone: '$first' / '$last'"
done
echo ok
