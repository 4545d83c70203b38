#!/usr/bin/env bash
# QVflow's outputs as the host has its files: the O listing, a reindented
# copy, --dot and --html never land on a file the run reads (named, loaded
# with LOAD_TEM, or a list), whatever symbolic link, hard link or case
# leads there, nor on a FIFO (refused without blocking); a run with --dot
# or --html that ends before its end says the files were not written, with
# status 2.
# Usage: files_by_identity_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
cd "$work"
export PC_HEADLESS=1
mkdir orig
cp "$src"/samples/qvflow/* orig/
printf 'ORDERS\r\n' >orig/FILES.TXT  # a list of files to read
grep -q 'LOAD_TEM("ITEMS")' orig/ORDERS.TEM || fail "ORDERS.TEM no longer loads ITEMS"

# fresh: the samples again, and nothing else.
fresh() {
  find . -mindepth 1 -maxdepth 1 ! -name orig -exec rm -rf {} +
  cp orig/* .
}
# run EXPECTED_STATUS ARGS...: one run with a guard against a hang; the
# screen's text joined into one line in screen, standard error in stderr.
run() {
  local want=$1
  shift
  local status=0
  timeout 20 "$bin/QVflow" "$@" >stdout 2>stderr </dev/null || status=$?
  [ "$status" != 124 ] || fail "QVflow $*: hangs"
  [ "$status" = "$want" ] || fail "QVflow $*: exit status $status, $want expected ($(cat stderr))"
  screen=$(tr -d '\n' <stdout)
}
untouched() {
  for f in orig/*; do
    cmp -s "$f" "${f#orig/}" || fail "$1: ${f#orig/} was written over"
  done
}

# The DOS outputs over an input: CASE|MAKE|ARGS|MESSAGE ON THE SCREEN
while IFS='|' read -r what make args message; do
  fresh
  eval "$make"
  # shellcheck disable=SC2086
  run 1 $args
  [[ "$screen" == *"$message"* ]] || fail "$what: the screen lacks '$message': $screen"
  untouched "$what"
done <<'EOF'
a listing linked to a template|ln -s ORDERS.TEM LINK.LST|ORDERS /OLINK.LST -C|Cannot create LINK.LST: LINK.LST is the same file as ORDERS.TEM
a listing hard-linked to a library|ln QVSTD.TLB HARD.LST|ORDERS QVSTD.TLB /OHARD.LST -C|Cannot create HARD.LST: HARD.LST is the same file as QVSTD.TLB
a listing linked to the template LOAD_TEM loads|ln -s ITEMS.TEM LINK.LST|ORDERS /OLINK.LST -C|Cannot create LINK.LST: LINK.LST is the same file as ITEMS.TEM
a listing linked to the list of files|ln -s FILES.TXT LINK.LST|FROM FILES.TXT /OLINK.LST -C|Cannot create LINK.LST: LINK.LST is the same file as FILES.TXT
a reindented copy linked to the template LOAD_TEM loads|ln -s ITEMS.TEM ORDERS.LST|ORDERS /E.LST -C|Cannot create file ORDERS.LST: ORDERS.LST is the same file as ITEMS.TEM
a listing onto a FIFO|mkfifo FIFO.LST|ORDERS /OFIFO.LST -C|Cannot create FIFO.LST
a listing through a link to nothing|ln -s NOWHERE.LST LINK.LST|ORDERS /OLINK.LST -C|Cannot create LINK.LST
EOF
[ -e NOWHERE.LST ] && fail "a listing was made through a link that led nowhere"

# --dot and --html over an input: CASE|MAKE|ARGS|FILE NOT TO BE MADE
while IFS='|' read -r what make args absent; do
  fresh
  eval "$make"
  # shellcheck disable=SC2086
  run 2 $args
  grep -q "^QVflow: " stderr || fail "$what: nothing said: $(cat stderr)"
  untouched "$what"
  [ -z "$absent" ] || [ ! -e "$absent" ] || fail "$what: $absent was made"
done <<'EOF'
a graph as a case twin of the template|:|--dot=orders.tem ORDERS -C|orders.tem
a page linked to the template|ln -s ORDERS.TEM page.html|--html=page.html ORDERS -C|
a graph hard-linked to the template LOAD_TEM loads|ln ITEMS.TEM g.dot|--dot=g.dot ORDERS -C|
a page onto a FIFO|mkfifo page.html|--html=page.html ORDERS -C|
a graph through a link to nothing|ln -s nowhere.dot g.dot|--dot=g.dot ORDERS -C|nowhere.dot
EOF
fresh
run 2 --dot=orders.tem ORDERS -C
grep -F "orders.tem" stderr | grep -qF "ORDERS.TEM" || fail "the case twin's refusal names one file only: $(cat stderr)"

# A list that is a FIFO: named with the reason, never waited on.
fresh
mkfifo PIPE.LST
run 2 --gnu FROM PIPE.LST -C
grep -qF "PIPE.LST: cannot open: " stderr || fail "FIFO list: $(cat stderr)"

# A run that ends before its end writes no graph and no page, and says so:
# keys running out at the first pause, Esc at it.
fresh
run 2 ORDERS QVSTD.TLB --dot=g.dot --html=g.html
for f in --dot=g.dot --html=g.html; do
  grep -qxF "QVflow: $f is not written: the run ended before the analysis did" stderr ||
    fail "keys run out: $f not named: $(cat stderr)"
done
[ -e g.dot ] || [ -e g.html ] && fail "keys run out: a file was written"
status=0
printf '\033' | timeout 20 "$bin/QVflow" ORDERS --dot=g.dot >/dev/null 2>stderr || status=$?
[ "$status" = 2 ] || fail "Esc: exit status $status, 2 expected"
grep -qF "QVflow: --dot=g.dot is not written" stderr || fail "Esc: $(cat stderr)"
[ -e g.dot ] && fail "Esc: the graph was written"
# The same run to its end writes both and says nothing.
run 0 ORDERS QVSTD.TLB --dot=g.dot --html=g.html -C
[ -s g.dot ] && [ -s g.html ] || fail "the complete run wrote no graph or page"
[ -s stderr ] && fail "the complete run: $(cat stderr)"
untouched "the complete run"
echo "files by identity: all checks passed"
