#!/usr/bin/env bash
# sdconv --from-json over real host files, without a terminal: designs
# with long host names are backed up and given dictionaries under their own
# names (never under DOS aliases worked out again per extension), a design
# that already holds what its JSON gives is left alone, hostile JSON (nested
# 60 million deep, a member given twice, a dictionary name that climbs out
# of the folder, more than the memory allows) is refused with status 1 and
# changes nothing, and the dry-run report shows a host name's control bytes
# escaped.
# Usage: from_json_safety_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
export PC_HEADLESS=1
cd "$work"
# The names, sizes and bytes of the files of a folder but the run's lines (out).
snapshot() { (cd "$1" && find . ! -name out -printf '%P %s\n' | sort && find . -type f ! -name out -exec md5sum {} + | sort); }
# from_json DIR JSON...: sdconv --from-json in DIR, its lines in DIR/out; the status.
from_json() {
  local dir=$1
  shift
  (cd "$dir" && "$bin/sdconv" --from-json "$@" </dev/null >out 2>&1)
}

# Two designs whose DOS aliases share VERYLO~, converted; the first one's
# .OSD is gone, so that the aliases of the .OSD files differ from those of
# the designs.  Both are edited in the JSON and written back.
mkdir long
cp "$src/samples/sdconv/TYPE4.SD" "long/very long design name.sd"
cp "$src/samples/sdconv/TYPE3.SD" "long/very long design aaa.sd"
(cd long && "$bin/sdconv" '*.SD' </dev/null >/dev/null)
rm "long/very long design aaa.osd"
cp "long/very long design aaa.sd" aaa.before
cp "long/very long design name.sd" name.before
(cd long && "$bin/sdview" --json '*.SD' >../all.json) || fail "sdview --json of the long names failed"
jq '.[].boxes[0].strings[0] = "edited"' all.json >long/edited.json
from_json long edited.json || fail "long names: status $?: $(cat long/out)"
cmp -s name.before "long/very long design name.osd" || fail "'very long design name.sd' is not backed up as its own .osd"
cmp -s aaa.before "long/very long design aaa.osd" || fail "'very long design aaa.sd' is not backed up as its own .osd"
for f in "very long design aaa.dic" "very long design name.dic"; do
  [ -s "long/$f" ] || fail "no dictionary '$f': $(ls long)"
done
! ls long | grep -q '~' || fail "files under DOS aliases: $(ls long)"
grep -qF "design [1]: very long design name.sd" long/out || fail "the design is not named by its host name: $(cat long/out)"

# The same JSON again: both designs hold it, nothing changes, status 0.
snapshot long >before
from_json long edited.json || fail "the second run: status $?"
[ "$(grep -c "already hold this design -- they are left as they were" long/out)" = 2 ] ||
  fail "the second run: $(cat long/out)"
snapshot long | cmp -s - before || fail "the second run changed the folder"
# Only the dictionary differs: the design is backed up and written anew.
jq '(.[1].dictionary.tables[0].fields[0].strings[0]) = "dic only"' long/edited.json >long/dic.json
cp "long/very long design name.sd" name.before
from_json long dic.json || fail "a changed dictionary: status $?"
cmp -s name.before "long/very long design name.osd" && grep -qF "writing data dictionary file 'very long design name.dic'" long/out ||
  fail "a design whose dictionary differs was left: $(cat long/out)"
# No tables in the JSON (no .DIC to write): the design alone is compared.
jq '.[0] | .dictionary.tables = null' long/dic.json >long/notables.json
snapshot long >before
from_json long notables.json && grep -qF "very long design aaa.sd already holds this design -- it is left as it was" long/out ||
  fail "a design without its tables: $(cat long/out)"
snapshot long | cmp -s - before || fail "a design without its tables changed the folder"

# Hostile JSON: each refused, status 1, nothing in the folder changed.
mkdir hostile
cp "$src/samples/sdconv/TYPE4.SD" hostile/
(cd hostile && "$bin/sdconv" TYPE4.SD </dev/null >/dev/null; "$bin/sdview" --json TYPE4.SD >../t4.json)
head -c 60000000 /dev/zero | tr '\0' '[' >hostile/deep.json
jq '.[0].dictionary.name = "..\\..\\ETC\\PASSWD" | .[0].boxes[0].strings[0] = "x"' t4.json >hostile/passwd.json
sed 's/"file": "TYPE4.SD",/"file": "TYPE4.SD", "file": "OTHER.SD",/' t4.json >hostile/twice.json
grep -qF '"file": "OTHER.SD"' hostile/twice.json || fail "the test's JSON with a member given twice was not made"
jq '.[0].local_tables[0].name = "MY CUST"' t4.json >hostile/table.json
# Under a memory limit where the program itself runs (not under a
# sanitizer, which reserves far more address space than any limit):
# 60 million brackets took 4.4 GB and aborted when the memory ran out.
limit=
(ulimit -v 600000 && "$bin/sdconv" --version >/dev/null 2>&1) 2>/dev/null && limit=600000
with_limit() { if [ -n "$limit" ]; then (ulimit -v "$limit" && "$@"); else "$@"; fi; }
snapshot hostile >before
while IFS='|' read -r json refusal; do
  (cd hostile && with_limit "$bin/sdconv" --from-json "$json" </dev/null >out 2>&1)
  status=$?
  [ "$status" = 1 ] || fail "$json: status $status (1 expected): $(head -c 600 hostile/out)"
  grep -qF -- "$refusal" hostile/out || fail "$json: no refusal '$refusal': $(head -c 600 hostile/out)"
  rm hostile/out
  snapshot hostile | cmp -s - before || fail "$json changed the folder"
done <<'EOF'
deep.json|!deep.json refused: [0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]: nested deeper than 16 arrays and objects
twice.json|!twice.json refused: [0].file: a member given twice in one object -- nothing is written
passwd.json|!design [0] refused: dictionary.name: '..\..\ETC\PASSWD' is not a DOS name
table.json|!design [0] refused: local_tables[0].name: 'MY CUST' is not a DOS name
EOF
# More than the memory allows: 16 million empty arrays, refused with a
# message, never an abort.
if [ -n "$limit" ]; then
  { printf '['; yes '[],' | head -c 48000000 | tr -d '\n'; printf '[]]'; } >hostile/big.json
  (cd hostile && ulimit -v 400000 && "$bin/sdconv" --from-json big.json </dev/null >out 2>&1)
  status=$?
  [ "$status" = 1 ] && grep -qF "!big.json refused: more memory than the program can have" hostile/out ||
    fail "JSON too large for the memory: status $status: $(head -c 600 hostile/out)"
fi

# A host name holding ESC [8m: the dry-run report shows its control byte
# as \x1B, for a conversion and for a design written back from JSON (named
# by its DOS alias: a JSON file name with a control byte is refused); its
# usual lines are as they always were.
mkdir esc
cp "$src/samples/sdconv/TYPE4.SD" "esc/"$'\e'"[8mhid.sd"
(cd esc && "$bin/sdconv" --dry-run '*.SD' </dev/null >../dry)
grep -F "dry run" dry | grep -qF '/esc/\x1B[8mhid.sd (' ||
  fail "the dry run does not show the control byte escaped: $(cat -v dry)"
! grep -F "dry run" dry | grep -q $'\e' || fail "the dry-run report holds a raw ESC: $(cat -v dry)"
(cd esc && "$bin/sdconv" '*.SD' </dev/null >/dev/null; "$bin/sdview" --json '*.SD' >../esc.json)
jq '.[0].boxes[0].strings[0] = "edited" | .[0].file = .[0].dos_name' esc.json >esc/e.json
(cd esc && "$bin/sdconv" --dry-run --from-json e.json </dev/null >../dry) || fail "--dry-run --from-json of the ESC name: status $?"
grep -qF 'it would delete ' dry && grep -F "dry run" dry | grep -qF '\x1B[8mhid.osd (' ||
  fail "the dry run from JSON does not show the control byte escaped: $(cat -v dry)"
! grep -F "dry run" dry | grep -q $'\e' || fail "the dry-run report from JSON holds a raw ESC: $(cat -v dry)"
echo "from-json safety: all checks passed"
