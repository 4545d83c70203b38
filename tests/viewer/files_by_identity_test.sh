#!/usr/bin/env bash
# sdview's files as the host has them: a page that would land on a design
# or its dictionary by a symbolic link, a hard link or its own name is
# refused with both files named and nothing written; a page onto a FIFO,
# a device or through a link to nothing is refused without blocking; a
# FIFO in a dictionary's or a design's place is named, never waited on;
# standard output that cannot take the text or JSON gives status 1 and one
# line on standard error.
# Usage: files_by_identity_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
cd "$work"
export PC_HEADLESS=1
cp "$src/samples/sdconv/TYPE4.SD" "$src/samples/sdconv/TYPE3.SD" .
# TYPE4 in the current layout with its dictionary; TYPE3 stays a legacy
# design, with a dictionary beside it that its layout never reads.
"$bin/sdconv" TYPE4.SD </dev/null >/dev/null 2>&1  # its status: the number of files
[ -f TYPE4.DIC ] || fail "sdconv made no dictionary"
cp TYPE4.DIC TYPE3.DIC
for f in TYPE4.SD TYPE4.DIC TYPE3.SD TYPE3.DIC; do cp "$f" "orig.$f"; done

# run EXPECTED_STATUS ARGS...: one call with a guard against a hang; sets
# status, and leaves stdout and stderr.
run() {
  local want=$1
  shift
  status=0
  timeout 20 "$bin/sdview" "$@" >stdout 2>stderr </dev/null || status=$?
  [ "$status" != 124 ] || fail "sdview $*: hangs"
  [ "$status" = "$want" ] || fail "sdview $*: exit status $status, $want expected ($(cat stderr))"
}
untouched() {
  for f in TYPE4.SD TYPE4.DIC TYPE3.SD TYPE3.DIC; do
    cmp -s "$f" "orig.$f" || fail "$1: $f was written over"
  done
}

# A page over an input: CASE|MAKE THE PAGE|PAGE NAME|THE FILE IT IS|DESIGNS
while IFS='|' read -r what make page target designs; do
  rm -f page.html link.html TYPE4.HTM
  eval "$make"
  # shellcheck disable=SC2086
  run 1 --html "$page" $designs
  grep -qF "sdview: the page $page cannot be written: " stderr || fail "$what: $(cat stderr)"
  grep -F "$page" stderr | grep -qF "$target" || fail "$what: the files are not both named: $(cat stderr)"
  grep -qF "nothing is written" stderr || fail "$what: $(cat stderr)"
  untouched "$what"
done <<'EOF'
a symbolic link to the design|ln -s TYPE4.SD page.html|page.html|TYPE4.SD|TYPE4.SD
a hard link to the design|ln TYPE4.SD page.html|page.html|TYPE4.SD|TYPE4.SD
a hard link to its dictionary|ln TYPE4.DIC page.html|page.html|TYPE4.DIC|TYPE4.SD
a symbolic link to its dictionary by another case|ln -s TYPE4.DIC link.html|LINK.HTML|TYPE4.DIC|TYPE4.SD
the dictionary by its own name|:|TYPE4.DIC|TYPE4.DIC|TYPE4.SD
the dictionary of a legacy design, never read|:|type3.dic|TYPE3.DIC|TYPE3.SD
a link to the second design of a pattern|ln -s TYPE4.SD page.html|page.html|TYPE4.SD|TYPE3.SD T*4.SD
EOF

# A page that is no regular file, or a link that leads nowhere: refused,
# never blocking, nothing made at the link's end.
rm -f page.html
mkfifo fifo.html
ln -s nowhere.html dangling.html
for page in fifo.html dangling.html /dev/full; do
  run 1 --html "$page" TYPE4.SD
  grep -qF "sdview: the page $page cannot be written" stderr || fail "page $page: $(cat stderr)"
done
[ -e nowhere.html ] && fail "a page was made through a link that led nowhere"
run 0 --html page.html TYPE4.SD
grep -q '<section class="design" id="design-1">' page.html || fail "no page written"

# A FIFO in the dictionary's place: named, and the design shown without it.
cp TYPE4.SD PIPE.SD
mkfifo PIPE.DIC
run 0 --text PIPE.SD
grep -qF "== PIPE.SD (current layout (777Ch))" stdout || fail "the design beside a FIFO is not shown"
grep -qF "sdview: the dictionary PIPE.DIC cannot be read: " stderr || fail "FIFO dictionary: $(cat stderr)"
grep -qF "PIPE.SD is shown without it" stderr || fail "FIFO dictionary: $(cat stderr)"
# A FIFO named as a design: refused, the next design still shown.
mkfifo FIFO.SD
run 1 --text FIFO.SD TYPE4.SD
grep -qF "sdview: FIFO.SD cannot be shown: the file cannot be opened" stderr || fail "FIFO design: $(cat stderr)"
grep -qF "== TYPE4.SD" stdout || fail "the design after a FIFO is not shown"

# Standard output that cannot take what was asked for.
if [ -w /dev/full ]; then
  for mode in --text --json; do
    status=0
    timeout 20 "$bin/sdview" $mode TYPE4.SD >/dev/full 2>stderr </dev/null || status=$?
    [ "$status" = 1 ] || fail "sdview $mode >/dev/full: exit status $status, 1 expected"
    [ "$(wc -l <stderr)" = 1 ] || fail "sdview $mode >/dev/full: standard error: $(cat stderr)"
    grep -q "^sdview: " stderr || fail "sdview $mode >/dev/full: $(cat stderr)"
  done
fi
echo "files by identity: all checks passed"
