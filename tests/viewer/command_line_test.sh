#!/usr/bin/env bash
# sdview's command line without a terminal: the text view on standard
# output, wildcard patterns, refusals on standard error with the exit
# status 1, a page that cannot be written, and wrong command lines (2).
# Usage: command_line_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
cp "$src/samples/sdconv/TYPE4.SD" "$src/samples/sdconv/QV1.SD" "$work/"
printf 'x' >"$work/ONE.SD"
cd "$work"
export PC_HEADLESS=1

# run EXPECTED_STATUS STDOUT_TEXT STDERR_TEXT ARGS...: one call; the texts
# must appear (an empty one is not looked for).
run() {
  local want=$1 out=$2 err=$3
  shift 3
  local status=0
  "$bin/sdview" "$@" >stdout 2>stderr </dev/null || status=$?
  [ "$status" = "$want" ] || fail "sdview $*: exit status $status, $want expected"
  [ -z "$out" ] || grep -qF -- "$out" stdout || fail "sdview $*: standard output lacks '$out'"
  [ -z "$err" ] || grep -qF -- "$err" stderr || fail "sdview $*: standard error lacks '$err'"
}
run 0 "== TYPE4.SD (layout 4): screen 25 x 80, 3 boxes" "" --text TYPE4.SD
run 0 "   TOTAL(A)    N    10    2   CUST" "" --text TYPE4.SD
run 0 "== QV1.SD (first-generation layout)" "" --text 'q*.sd'
run 1 "== TYPE4.SD" "sdview: ONE.SD cannot be shown: the file is too short to be a design" --text ONE.SD TYPE4.SD
run 1 "" "sdview: NOPE.SD cannot be shown: the file cannot be opened" --text NOPE.SD
run 1 "" "sdview: Z*.SD cannot be shown: no files match" --text 'Z*.SD'
run 1 "" "sdview: the page nodir/page.html cannot be written" --html nodir/page.html TYPE4.SD
run 0 "" "" --html page.html TYPE4.SD
# The page's name forgotten: the first design would become the page.
cp TYPE4.SD KEEP.SD
run 1 "" "sdview: the page KEEP.SD would take a design's name (.SD); nothing is written" --html KEEP.SD TYPE4.SD
cp KEEP.SD KEEP.DAT
run 1 "" "sdview: the page ./keep.dat cannot be written: ./keep.dat is the same file as KEEP.DAT, which this run reads; nothing is written" --html ./keep.dat 'K*.DAT'
cmp -s KEEP.SD TYPE4.SD && cmp -s KEEP.DAT TYPE4.SD || fail "the page was written over a design"
grep -q '<section class="design" id="design-1">' page.html || fail "no page written"
# A legacy design whose one row needs more than the PC's 4 KiB: it is named
# with the reason, and the designs after it are still read.
{
  printf '\x7a\x77\x00\x00'                                          # layout 4, no tables
  printf '\x00\x00\x00\x00\x01\x00\xa0\x0f\x00\x00\x00\x00\x00'  # root 1 x 4000, no record
  head -c 14 /dev/zero                                               # frame characters, strings
  printf '\x00\x07\x20'
  head -c 8000 /dev/zero | tr '\0' 'A'                               # the row
  printf '\x00\x00\xff\xff'
} >WIDE.SD
PC_MEMORY=4 run 1 "" "sdview: WIDE.SD cannot be shown: it needs more memory than the PC has" --text WIDE.SD
PC_MEMORY=4 run 1 "" "sdview: ONE.SD cannot be shown: the file is too short to be a design" --text WIDE.SD ONE.SD
# Memory beyond a real PC's 1 MiB is taken up to 64 MiB; more is refused
# with the default kept.
PC_MEMORY=65536 run 0 "== WIDE.SD" "" --text WIDE.SD
[ -s stderr ] && fail "PC_MEMORY=65536: $(cat stderr)"
PC_MEMORY=65537 run 0 "== WIDE.SD" "PC_MEMORY=65537 is not a size in KiB; using 560 KiB" --text WIDE.SD
run 0 "Usage: sdview [--text | --html FILE | --json] DESIGN..." "" --help
run 0 "Usage: sdview [--text | --html FILE | --json] DESIGN..." "" --text --help
run 2 "" "usage: sdview" --text
run 2 "" "usage: sdview" --bogus TYPE4.SD
run 2 "" "usage: sdview" --html
# Without --text or --html and without a terminal: the viewer reads its
# keys from standard input; with none it leaves the whole design as the
# final screen on standard output.
run 0 "     │Customer 6" "" TYPE4.SD
echo "command line: all checks passed"
