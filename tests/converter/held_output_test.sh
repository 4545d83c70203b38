# sdconv with its standard output in a file (no terminal watching it): the
# progress lines go out in blocks, yet a run that a signal or a crash ends
# right after a line still shows every line said before it, in order, and
# dies of that signal (SIGKILL: every line said before the last file it
# renamed); a run to the end shows what it always showed.
# Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../work_lib.sh" || exit 1
crash_bin="$bin/../tests/crash/sdconv"
[ -x "$crash_bin" ] || fail "no test build of sdconv at $crash_bin"

fresh() {
  rm -rf "$work/run"
  mkdir "$work/run"
  cp "$src"/samples/sdconv/*.SD "$work/run/"
}
fresh
(cd "$work/run" && PC_HEADLESS=1 "$bin/sdconv" '*.SD' >"$work/whole.txt" 2>&1)
grep -q "writing data dictionary" "$work/whole.txt" || fail "the whole run said no dictionary line"

# The line the signal follows (its first match in the whole run's output),
# and the signal: TERM as kill sends it, INT as Ctrl-C, SEGV and ABRT as crashes.
while read -r sig num text; do
  fresh
  (cd "$work/run" && PC_HEADLESS=1 PC_TEST_CRASH="$text" PC_TEST_CRASH_SIGNAL=$num \
    "$crash_bin" '*.SD' >"$work/cut.txt") 2>/dev/null
  status=$?
  # A crash under the sanitizers ends with their report and status 1.
  case $sig in
  SEGV | ABRT) [ $status -ne 0 ] || fail "$sig after '$text': status 0" ;;
  *) [ $status -eq $((128 + num)) ] || fail "$sig after '$text': status $status, not $((128 + num))" ;;
  esac
  # Everything up to and including the line holding the text; after a
  # SIGKILL, which no handler sees, up to the last line before the last
  # rename (each backup is made right after its line).
  want=$(awk -v t="$text" '{ print } index($0, t) { exit }' "$work/whole.txt")
  [ "$sig" = KILL ] && want=$(printf '%s\n' "$want" | awk '{ l[NR] = $0 } /backing up/ { last = NR } END { for (i = 1; i <= last; ++i) print l[i] }')
  [ "$(cat "$work/cut.txt")" = "$want" ] ||
    fail "$sig after '$text': the output is not the whole run's up to that line: $(head -c 300 "$work/cut.txt")"
done <<'CASES'
TERM 15 backing up old version
INT 2 writing data dictionary
SEGV 11 saving new version into TYPE3.SD
ABRT 6 TYPE4.SD
KILL 9 writing data dictionary file 'TYPE2.DIC'
CASES
echo ok
