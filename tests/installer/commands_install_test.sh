#!/usr/bin/env bash
# Where install's commands run, and the dry run against the real run:
# an @DOS command starts in the current directory of the current drive
# (after "@CD {dir QVDIR}" an unpacker unpacks into QVDIR), and the dry
# run's report names that directory; a directory made at the top of the
# host's file system (an unmapped drive) is written into by the dry run as
# by the real run; a PC_DRIVES folder that is missing is named as such.
# Usage: commands_install_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
export PC_HEADLESS=1
work=$(cd "$work" && pwd -P)
mkdir -p "$work/fl" "$work/hd" "$work/other"
export PC_DRIVES="A=$work/fl;C=$work/hd;D=$work/other"
# The command interpreter records where it runs, and unpacks a file there.
cat >"$work/comspec.sh" <<'EOF'
#!/bin/sh
pwd -P >>"$RUN_LOG"
echo unpacked >"$2.TXT"
EOF
chmod +x "$work/comspec.sh"
export COMSPEC=$work/comspec.sh RUN_LOG=$work/run.log

printf '%s\r\n' '?QVDIR' '@CD {dir QVDIR}' '@DOS UNPACK' '@DRIVE D' '@DOS OTHER' >"$work/fl/INSTALL.CFG"
answers=(--answer 'QVDIR=C:\QV' --answer CREATE=Y)

# ---- The dry run: nothing runs, the report says where each command would.
(cd "$work" && "$bin/install" a --dry-run "${answers[@]}" </dev/null >dry.out 2>dry.err)
rc=$?
[ "$rc" = 0 ] || fail "dry run: status $rc: $(cat "$work/dry.err")"
[ ! -e "$work/run.log" ] && [ ! -e "$work/hd/QV" ] || fail "the dry run changed the host"
report=$(sed -n '/^Dry run/,$p' "$work/dry.out")
want="Dry run: nothing on the host was changed.  A real run would:
  create directory C:\\QV  ($work/hd/QV)
  run $work/comspec.sh /c UNPACK  (in $work/hd/QV)
  run $work/comspec.sh /c OTHER  (in $work/other)"
[ "$report" = "$want" ] || fail "dry run report:
$report
--- expected:
$want"

# ---- The real run: the commands run there.
(cd "$work" && "$bin/install" a "${answers[@]}" </dev/null >real.out 2>real.err)
rc=$?
[ "$rc" = 0 ] || fail "real run: status $rc: $(cat "$work/real.err")"
[ "$(cat "$work/run.log")" = "$work/hd/QV
$work/other" ] || fail "the commands ran in: $(cat "$work/run.log")"
[ "$(cat "$work/hd/QV/UNPACK.TXT")" = unpacked ] || fail "the unpacker's file is not in C:\\QV"
[ "$(cat "$work/other/OTHER.TXT")" = unpacked ] || fail "the second command's file is not in D:\\"

# ---- A directory directly under the host's / (drive D unmapped): the dry
# run goes on into it as the real run does.  It needs a directory made and
# removed at /; without that right, the dry run's part of this is covered
# by the layer's own test of a drive whose root is /.
top=QV$(($$ % 1000000))
if [ -w / ] && [ ! -e "/$top" ]; then
  trap 'rm -rf "$work" "/${top:?}"' EXIT
  printf '%s\r\n' '?QVDIR' '>{QVDIR}QV.CFG' 'QV={QVDIR}' '<' >"$work/fl/INSTALL.CFG"
  answers=(--answer "QVDIR=D:\\$top" --answer CREATE=Y)
  export PC_DRIVES="A=$work/fl"
  (cd "$work" && "$bin/install" a --dry-run "${answers[@]}" </dev/null >dry.out 2>dry.err)
  rc=$?
  [ "$rc" = 0 ] || fail "dry run at /$top: status $rc: $(cat "$work/dry.err"; tail -3 "$work/dry.out")"
  [ ! -e "/$top" ] || fail "the dry run made /$top"
  report=$(sed -n '/^Dry run/,$p' "$work/dry.out")
  want="Dry run: nothing on the host was changed.  A real run would:
  create directory D:\\$top  (/$top)
  write D:\\$top\\QV.CFG  (/$top/QV.CFG, $((${#top} + 9)) bytes, new file):
    | QV=D:\\$top\\"
  [ "$report" = "$want" ] || fail "dry run report at /$top:
$report
--- expected:
$want"
  (cd "$work" && "$bin/install" a "${answers[@]}" </dev/null >real.out 2>real.err)
  rc=$?
  [ "$rc" = 0 ] || fail "real run at /$top: status $rc: $(cat "$work/real.err")"
  [ "$(cat "/$top/QV.CFG")" = "QV=D:\\$top\\"$'\r' ] || fail "the real run's /$top/QV.CFG: $(cat -A "/$top/QV.CFG")"
else
  echo "note: / is not writable here; the dry run under / is left to DryRun.DirectoryAtTheTopOfTheHost"
fi

# ---- PC_DRIVES naming a folder that is not there, or a file.
: >"$work/plain"
for entry in "A=$work/missing:the directory $work/missing does not exist" \
  "A=$work/plain:$work/plain is not a directory"; do
  mapping=${entry%%:*} why=${entry#*:}
  (cd "$work" && PC_DRIVES=$mapping "$bin/install" a --dry-run </dev/null >/dev/null 2>drives.err)
  first=$(head -n 1 "$work/drives.err")
  [ "$first" = "PC_DRIVES: ignoring \"$mapping\": $why" ] || fail "PC_DRIVES=$mapping: '$first'"
done
# ---- A command interpreter killed by a signal: named as killed, never as
# "could not be started"; the installation stops (status 3).
mkdir -p "$work/killed/a" "$work/killed/c"
printf '@DOS X\n' >"$work/killed/a/INSTALL.CFG"
printf '#!/bin/sh\nkill -KILL $$\n' >"$work/killed/killer.sh"
chmod +x "$work/killed/killer.sh"
(cd "$work/killed" && COMSPEC=$PWD/killer.sh PC_DRIVES="A=$PWD/a;C=$PWD/c" "$bin/install" a --log log.txt \
  </dev/null >/dev/null 2>err.txt)
rc=$?
[ "$rc" = 3 ] || fail "a killed command interpreter: status $rc"
grep -q ': killed by signal 9$' "$work/killed/log.txt" || fail "the log of a killed command: $(cat "$work/killed/log.txt")"
grep -qx 'install: the command X was killed by signal 9' "$work/killed/err.txt" ||
  fail "standard error of a killed command: $(cat "$work/killed/err.txt")"
echo ok
