#!/usr/bin/env bash
# sdconv and the files of the host.  Two runs at once on one design, many
# rounds: whichever converts it, the backup holds the original and the
# design its conversion; the other run leaves it (locked, replaced, or
# already current).  The names a conversion writes that are no files (a
# FIFO, a link to nothing) are refused without a hang, the original back;
# a link out of a mapped drive is never written through.  A dry-run report
# that cannot be written fails the run.
# Usage: host_files_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
export PC_HEADLESS=1
orig="$src/samples/sdconv/TYPE3.SD"

# The conversion alone, for the bytes a conversion writes.
mkdir "$work/ref" && cp "$orig" "$work/ref/X.SD"
(cd "$work/ref" && "$bin/sdconv" X.SD </dev/null >/dev/null)
cmp -s "$work/ref/X.OSD" "$orig" || fail "a single conversion does not back up the original"

for round in $(seq 1 40); do
  d="$work/r$round"
  mkdir "$d" && cp "$orig" "$d/X.SD"
  (cd "$d" && "$bin/sdconv" X.SD </dev/null >out1 2>&1) &
  (cd "$d" && "$bin/sdconv" X.SD </dev/null >out2 2>&1) &
  wait
  cmp -s "$d/X.OSD" "$orig" || fail "round $round: the backup is not the original: $(cat "$d"/out1 "$d"/out2)"
  cmp -s "$d/X.SD" "$work/ref/X.SD" || fail "round $round: the design is not its conversion"
  cmp -s "$d/X.DIC" "$work/ref/X.DIC" || fail "round $round: the dictionary is not the conversion's"
  [ "$(ls "$d" | sort | tr '\n' ' ')" = "X.DIC X.OSD X.SD out1 out2 " ] || fail "round $round: $(ls "$d")"
done

# Names a conversion writes that lead to no regular file inside the drive.
mkdir "$work/elsewhere" "$work/drive"
cd "$work/drive"
while IFS='|' read -r what make says; do
  rm -rf ./* && cp "$orig" T3.SD
  eval "$make"
  timeout 20 env PC_DRIVES="D=$work/drive" "$bin/sdconv" 'D:\T3.SD' </dev/null >../out 2>&1
  status=$?
  [ "$status" != 124 ] || fail "$what: the conversion hangs"
  cmp -s T3.SD "$orig" || fail "$what: the original is not back: $(cat ../out)"
  [ ! -e T3.OSD ] || fail "$what: a backup is left"
  grep -qF "$says" ../out || fail "$what: the reason is not said: $(cat ../out)"
  [ -z "$(ls "$work/elsewhere")" ] || fail "$what: a file was made outside the drive"
done <<'CASES'
a FIFO as the dictionary|mkfifo T3.DIC|T3.DIC is not a regular file
a link to nothing as the dictionary|ln -s "$work/elsewhere/X" T3.DIC|leads nowhere
CASES

# An old dictionary that is a link out of the drive: the link is put aside
# and removed, never written through; the file outside keeps its bytes.
rm -rf ./* && cp "$orig" T3.SD
printf 'outside' >"$work/elsewhere/X"
ln -s "$work/elsewhere/X" T3.DIC
PC_DRIVES="D=$work/drive" "$bin/sdconv" 'D:\T3.SD' </dev/null >../out 2>&1
cmp -s T3.OSD "$orig" || fail "the design beside a link out of the drive is not converted: $(cat ../out)"
[ -f T3.DIC ] && [ ! -L T3.DIC ] || fail "the new dictionary is not a file of the drive"
[ "$(cat "$work/elsewhere/X")" = outside ] || fail "the file outside the drive was written"

# The dry-run report is the output asked for: a full disk fails the run.
rm -rf ./* && cp "$orig" T3.SD
"$bin/sdconv" --dry-run T3.SD </dev/null >/dev/full 2>../err
status=$?
[ "$status" = 1 ] || fail "a dry-run report to a full disk: exit status $status"
grep -qx 'sdconv: standard output: No space left on device' ../err || fail "a dry-run report to a full disk: $(cat ../err)"
"$bin/sdconv" --dry-run T3.SD </dev/null >/dev/null 2>../err
[ ! -s ../err ] || fail "a dry-run report to /dev/null: $(cat ../err)"
exit 0
