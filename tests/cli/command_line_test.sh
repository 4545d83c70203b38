#!/usr/bin/env bash
# The one command line of the five programs, through the real binaries:
# the same unknown option refused the same way by each, values as
# --name=VALUE and --name VALUE, "--" ending the options, --help and
# --version anywhere, the DOS words that keep their meaning, and the exit
# statuses with the one line on standard error that says why.
#   command_line_test.sh BIN_DIR SOURCE_DIR
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
SRC=$(cd "${2:?source directory}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/command_line.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL ($case): $*"; failures=$((failures + 1)); }

# Every case in a fresh folder that is drive A and C: a design, a broken
# design, a template, the sample script and its answers.
fresh() {
  rm -rf "$WORK/d" && mkdir -p "$WORK/d" &&
    cp "$SRC/samples/sdconv/TYPE4.SD" "$SRC/samples/qvflow/ORDERS.TEM" "$SRC/samples/install/INSTALL.CFG" \
      "$SRC/samples/install/answers.txt" "$WORK/d/" &&
    printf 'x' >"$WORK/d/BAD.SD" && cp "$WORK/d/TYPE4.SD" "$WORK/d/--X.SD" && mkdir "$WORK/d/out"
}
export PC_HEADLESS=1 PC_DRIVES="A=$WORK/d;C=$WORK/d"
unset COMSPEC
# The installer as it is installed, under its own name.
ln -s "$BIN/install" "$WORK/qv-install"

# run PROG ARGS...: in the folder, no keys; sets status, out, err.
run() {
  local prog=$1
  shift
  local exe=$BIN/$prog
  [ "$prog" = qv-install ] && exe=$WORK/qv-install
  (cd "$WORK/d" && timeout 20 "$exe" "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
  status=$?
  out=$(cat "$WORK/out")
  err=$(cat "$WORK/err")
}

# PROG | ARGUMENTS (words split at blanks) | STATUS | FIRST LINE OF STANDARD ERROR
# (empty: none at all) | a file the run must leave (or -)
cases=(
  # The same unknown option, the same refusal, before anything is done.
  "sdconv|--bogus TYPE4.SD|2|sdconv: unknown option '--bogus'|-"
  "QVflow|ORDERS --bogus -C|2|QVflow: unknown option '--bogus'|-"
  "qv-install|--bogus|2|qv-install: unknown option '--bogus'|-"
  "sdview|--text --bogus TYPE4.SD|2|sdview: unknown option '--bogus'|-"
  "qv-install|--dryrun --answers answers.txt|2|qv-install: unknown option '--dryrun'|-"
  "QVflow|ORDERS --output=x.lst -C|2|QVflow: unknown option '--output=x.lst'|-"
  "QVflow|--verbose ORDERS -C|2|QVflow: unknown option '--verbose'|-"
  "sdview|-x TYPE4.SD|2|sdview: unknown option '-x'|-"
  "qv-language-server|--bogus|2|qv-language-server: unknown option '--bogus'|-"
  "qv-language-server|-v|2|qv-language-server: unknown option '-v'|-"
  "qv-language-server|ORDERS.TEM|2|qv-language-server: unexpected argument 'ORDERS.TEM'|-"
  "qv-language-server|--stdio=pipe|2|qv-language-server: option '--stdio' takes no value|-"
  # The server's one transport, named or not: standard input ends at once,
  # before exit (status 1).
  "qv-language-server|--stdio|1||-"
  "qv-language-server||1||-"
  # Values: missing, given to an option that takes none, both forms.
  "qv-install|--log|2|qv-install: option '--log' needs a value|-"
  "qv-install|--log --dry-run|2|qv-install: option '--log' needs a value|-"
  "QVflow|ORDERS --dot -C|2|QVflow: option '--dot' needs a value|-"
  "sdconv|--strict=yes TYPE4.SD|2|sdconv: option '--strict' takes no value|-"
  "sdview|--html=page.html TYPE4.SD|0||page.html"
  "sdview|--html page.html TYPE4.SD|0||page.html"
  "QVflow|--html=page.html ORDERS -C|0||page.html"
  "QVflow|--html page.html ORDERS -C|0||page.html"
  "QVflow|--dot g.dot ORDERS -C|0||g.dot"
  "qv-install|--answers=answers.txt --log=run.log|0||run.log"
  "qv-install|--answers answers.txt --log run.log|0||run.log"
  # "--" ends the options; after it a word of two dashes is a name.
  "sdconv|--strict -- --X.SD|0||--X.OSD"
  "sdview|--text -- --X.SD|0||-"
  "sdview|--text -- -x.SD|1|sdview: -x.SD cannot be shown: the file cannot be opened|-"
  # The DOS words stay: QVflow's --L (listing off), install's drive.
  "QVflow|ORDERS --L -C|0||-"
  "qv-install|q|0||-"
  # Statuses: sdconv's count without --strict, 0 or 1 with it.
  "sdconv|TYPE4.SD BAD.SD -- --X.SD|3||TYPE4.OSD"
  "sdconv|--strict TYPE4.SD|0||TYPE4.OSD"
  "sdconv|--strict TYPE4.SD BAD.SD|1|sdconv: 1 of 2 designs refused or not converted|TYPE4.OSD"
  "sdconv|--strict NOPE.SD|1|sdconv: 1 of 1 designs refused or not converted|-"
  "sdconv|--from-json|2|sdconv: --from-json needs a JSON file|-"
  "sdconv|--output-dir out TYPE4.SD|2|sdconv: --output-dir is for --from-json|-"
  # install's failures that were said on the screen only.
  "qv-install|--strict q|3|qv-install: invalid drive -- Q:|-"
  "qv-install|--dry-run --answers answers.txt b|3|qv-install: cannot open installation file B:INSTALL.CFG|-"
  "qv-install|--answers answers.txt --answer MULTI=X|3|qv-install: the answer MULTI=X is refused: MULTI takes an answer beginning with Y or N|-"
)
for c in "${cases[@]}"; do
  IFS='|' read -r prog args want first left <<<"$c"
  read -r -a words <<<"$args"
  case="$prog $args"
  fresh
  [ "$prog" = qv-install ] && [[ "$args" == *" b" ]] && export PC_DRIVES="A=$WORK/d;B=$WORK/d/out;C=$WORK/d"
  run "$prog" "${words[@]}"
  export PC_DRIVES="A=$WORK/d;C=$WORK/d"
  [ "$status" = "$want" ] || fail "exit status $status, $want expected; stderr: $(head -c 300 "$WORK/err")"
  if [ -z "$first" ]; then
    [ -z "$err" ] || fail "standard error: $(head -c 300 "$WORK/err")"
  else
    [ "$(head -1 <<<"$err")" = "$first" ] || fail "standard error: $(head -c 300 "$WORK/err")"
    [ "$(grep -c . <<<"$err")" = 1 ] || [ "$want" = 2 ] || fail "more than one line on standard error: $err"
  fi
  if [ "$want" = 2 ] && [ -n "$first" ]; then
    grep -q "^usage: ${prog/qv-install/qv-install} " <<<"$err" || fail "no usage line: $err"
    [ -z "$out" ] || fail "standard output: $(head -c 300 "$WORK/out")"
  fi
  [ "$left" = - ] || [ -e "$WORK/d/$left" ] || fail "$left was not written"
done

# An unknown option's control bytes never reach the terminal.
fresh
case="sdview --ESC[2J"
run sdview $'--\e[2J' TYPE4.SD
[ "$status" = 2 ] && [ "$(head -1 <<<"$err")" = "sdview: unknown option '--\x1B[2J'" ] || fail "status $status: $(cat -v "$WORK/err")"

# --help and --version anywhere before "--", never after it.
for prog in sdconv QVflow qv-install sdview qv-language-server; do
  fresh
  case="$prog TYPE4.SD --help"
  run "$prog" TYPE4.SD --help
  [ "$status" = 0 ] && [ -z "$err" ] && [[ "$out" == "Usage: $prog "* ]] || fail "status $status: $(head -c 200 "$WORK/out")"
  case="$prog --text --version"
  run "$prog" ORDERS --version
  [ "$status" = 0 ] && [[ "$out" == "$prog (qv-tools) "* ]] || fail "status $status: $(head -c 200 "$WORK/out")"
  [ -e "$WORK/d/TYPE4.OSD" ] && fail "a run started"
done
fresh
case="sdview --text -- --help"
run sdview --text -- --help
[ "$status" = 1 ] && [ "$err" = "sdview: --help cannot be shown: the file cannot be opened" ] ||
  fail "status $status: $err"

# install --strict: a DOS command that fails stops the installation (status
# 3, the command and its status on the screen, in the log and on standard
# error); without it the command's status is not looked at.
fresh
printf '@DOS false\r\n>C:\\DONE.CFG\r\nX=1\r\n' >"$WORK/d/INSTALL.CFG"
case="install a (a command that fails)"
run qv-install a
[ "$status" = 0 ] && [ -e "$WORK/d/DONE.CFG" ] || fail "status $status"
rm -f "$WORK/d/DONE.CFG"
case="install --strict a (a command that fails)"
run qv-install --strict --log run.log a
[ "$status" = 3 ] || fail "exit status $status"
[ "$err" = "qv-install: the command false failed with exit status 1; the installation stopped at line 1" ] || fail "standard error: $err"
grep -q "false failed: exit status 1" <<<"$out" || fail "the screen does not say it: $out"
grep -q "stopped: the command false failed with exit status 1" "$WORK/d/run.log" || fail "the log: $(cat "$WORK/d/run.log")"
[ -e "$WORK/d/DONE.CFG" ] && fail "the installation went on"
case="install --strict --dry-run a (a command not run)"
run qv-install --strict --dry-run a
[ "$status" = 0 ] || fail "exit status $status: $err"

# A deploy script with standard output thrown away still learns why.
fresh
printf '>C:\\NODIR\\X.CFG\r\nX=1\r\n' >"$WORK/d/INSTALL.CFG"
case="install --strict a >/dev/null (a file that cannot be created)"
(cd "$WORK/d" && "$WORK/qv-install" --strict a </dev/null >/dev/null 2>"$WORK/err")
status=$?
[ "$status" = 3 ] &&
  [ "$(cat "$WORK/err")" = 'qv-install: cannot create file C:\NODIR\X.CFG; the installation stopped at line 1' ] ||
  fail "status $status: $(cat "$WORK/err")"
rm "$WORK/d/INSTALL.CFG"
case="install --answers answers.txt >/dev/null"
(cd "$WORK/d" && "$WORK/qv-install" --answers answers.txt </dev/null >/dev/null 2>"$WORK/err")
status=$?
[ "$status" = 3 ] && [ "$(cat "$WORK/err")" = 'qv-install: cannot open installation file A:INSTALL.CFG' ] ||
  fail "status $status: $(cat "$WORK/err")"

# sdconv --from-json - reads standard input and writes into the current
# directory; --output-dir DIR (either form) writes into DIR, never into the
# JSON file's folder.
fresh
(cd "$WORK/d" && "$BIN/sdview" --json TYPE4.SD >"$WORK/t.json" && rm TYPE4.SD && mkdir sub && cp "$WORK/t.json" sub/)
for form in "--output-dir out" "--output-dir=out"; do
  read -r -a opt <<<"$form"
  case="sdconv $form --from-json sub/t.json"
  rm -f "$WORK/d/out/"*
  run sdconv "${opt[@]}" --from-json sub/t.json
  [ "$status" = 0 ] && [ -z "$err" ] || fail "status $status: $err"
  [ -f "$WORK/d/out/TYPE4.SD" ] && [ -f "$WORK/d/out/TYPE4.DIC" ] && [ ! -e "$WORK/d/sub/TYPE4.SD" ] ||
    fail "written: $(cd "$WORK/d" && find out sub -type f | tr '\n' ' ')"
done
case="sdconv --quiet --from-json - <t.json"
(cd "$WORK/d/sub" && env -u PC_DRIVES "$BIN/sdconv" --quiet --from-json - <"$WORK/t.json" >"$WORK/out" 2>"$WORK/err")
status=$?
[ "$status" = 0 ] && [ ! -s "$WORK/out" ] && [ ! -s "$WORK/err" ] || fail "status $status: $(cat "$WORK/out" "$WORK/err")"
cmp -s "$WORK/d/sub/TYPE4.SD" "$WORK/d/out/TYPE4.SD" || fail "the design from standard input is not in the current directory"
case="sdconv --from-json - <not JSON"
(cd "$WORK/d" && echo '{' | "$BIN/sdconv" --from-json - >"$WORK/out" 2>"$WORK/err")
status=$?
[ "$status" = 1 ] && [ "$(cat "$WORK/err")" = "sdconv: 1 JSON file not read, not JSON or matching nothing" ] ||
  fail "status $status: $(cat "$WORK/err")"
case="sdconv --output-dir NODIR --from-json sub/t.json"
run sdconv --output-dir NODIR --from-json sub/t.json
[ "$status" = 2 ] && [ "$err" = "sdconv: --output-dir NODIR: not a directory" ] || fail "status $status: $err"
for c in "--from-json - -|sdconv: --from-json reads standard input (-) once" \
  "--quiet --dry-run TYPE4.SD|sdconv: --quiet would leave nothing of the --dry-run report"; do
  IFS='|' read -r args first <<<"$c"
  read -r -a words <<<"$args"
  case="sdconv $args"
  run sdconv "${words[@]}"
  [ "$status" = 2 ] && [ "$(head -1 <<<"$err")" = "$first" ] || fail "status $status: $err"
done

# --quiet: the screen's text stays off standard output; the failure's line
# is still on standard error.
fresh
case="sdconv --quiet --strict TYPE4.SD BAD.SD"
run sdconv --quiet --strict TYPE4.SD BAD.SD
[ "$status" = 1 ] && [ -z "$out" ] && [ "$err" = "sdconv: 1 of 2 designs refused or not converted" ] ||
  fail "status $status, out: $out, err: $err"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "command line: all cases pass"
