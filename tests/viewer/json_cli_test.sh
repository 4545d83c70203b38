#!/usr/bin/env bash
# Designs as JSON through the two programs, without a terminal: sdview
# --json over the converted samples (valid by docs/design.schema.json),
# sdconv --from-json writing them back byte for byte in another folder and
# keeping the designs there as .OSD on a second run, refusals that write
# nothing, a dictionary that cannot be read, and sdconv's options.
# Usage: json_cli_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
export PC_HEADLESS=1
cd "$work"
mkdir conv back
cp "$src"/samples/sdconv/*.SD conv/
(cd conv && "$bin/sdconv" '*.SD' </dev/null >/dev/null)
ls conv/*.DIC >/dev/null 2>&1 || fail "the samples were not converted"

# Every sample, one array; the schema holds for it.
(cd conv && "$bin/sdview" --json *.SD) >back/all.json 2>err || fail "sdview --json failed: $(cat err)"
python3 "$src/tests/validate_designs.py" "$src/docs/design.schema.json" back/all.json || fail "the JSON is not valid by the schema"
# The legacy originals give the same JSON as their conversions.
(cd conv && for f in *.OSD; do cp "$f" "../${f%.OSD}.SD"; done)
"$bin/sdview" --json *.SD >legacy.json || fail "sdview --json of the legacy designs failed"
cmp -s legacy.json back/all.json || fail "a legacy design's JSON differs from its conversion's"

# Back to designs: the same bytes, the design and its dictionary.
(cd back && "$bin/sdconv" --from-json all.json </dev/null >out) || fail "sdconv --from-json failed: $(cat back/out)"
for f in conv/*.SD conv/*.DIC; do
  cmp -s "$f" "back/$(basename "$f")" || fail "$(basename "$f") differs after the round trip"
done
# Again over them: every design there already holds what its JSON
# gives, so nothing is backed up or written again.
cp back/TYPE4.SD before.SD
(cd back && "$bin/sdconv" --from-json all.json </dev/null >out) || fail "the second --from-json failed"
grep -qF "TYPE4.SD and TYPE4.DIC already hold this design -- they are left as they were" back/out ||
  fail "no line for the design already there: $(cat back/out)"
! grep -qF "backing up" back/out && [ ! -e back/TYPE4.OSD ] || fail "a design already there was backed up"
cmp -s before.SD back/TYPE4.SD || fail "the design left as it was differs"

# A single object, edited with jq: a variable renamed in the design and
# in its dictionary field.
jq '.[] | select(.file == "TYPE4.SD")
      | (.boxes[].variables[] | select(.name == "CUSTNO") | .name) = "CUSTID"
      | (.dictionary.tables[].fields[] | select(.name == "CUSTNO") | .name) = "CUSTID"' back/all.json >one.json
mkdir edit
cp one.json edit/
(cd edit && "$bin/sdconv" --from-json one.json </dev/null >out) || fail "an edited design was refused: $(cat edit/out)"
"$bin/sdview" --text edit/TYPE4.SD >text || fail "the edited design cannot be shown"
grep -qF "CUSTID      N    6     0   CUST.CUSTID" text || fail "the renamed variable is not linked to its renamed field"
# Over a design that holds something else, it is kept as .OSD first.
cp one.json back/
(cd back && "$bin/sdconv" --from-json one.json </dev/null >out) || fail "the edited design over the old: $(cat back/out)"
grep -qF "backing up old version w/tag .OSD" back/out || fail "no backup line"
cmp -s before.SD back/TYPE4.OSD || fail "the .OSD is not the design that was there"
cmp -s edit/TYPE4.SD back/TYPE4.SD || fail "the edited design written over the old differs"

# A wildcard takes every JSON file it matches; a pattern that matches
# none is named and makes the status 1, the others are still written.
mkdir wild
jq '.[] | select(.file == "TYPE3.SD")' back/all.json >wild/A.JSN
jq '.[] | select(.file == "TYPE4.SD")' back/all.json >wild/B.JSN
(cd wild && "$bin/sdconv" --from-json '*.JSN' </dev/null >out) || fail "a wildcard of JSON files failed: $(cat wild/out)"
cmp -s conv/TYPE3.SD wild/TYPE3.SD && cmp -s conv/TYPE4.SD wild/TYPE4.SD || fail "a wildcard did not write every design"
(cd wild && "$bin/sdconv" --from-json '*.XYZ' 'A.*' </dev/null >out)
status=$?
[ "$status" = 1 ] || fail "a pattern without matches ended with status $status (1 expected)"
grep -qF "*.XYZ : no files match." wild/out || fail "the pattern without matches is not named: $(cat wild/out)"
grep -qF "TYPE3.SD and TYPE3.DIC already hold this design" wild/out && ! grep -qF TYPE4 wild/out ||
  fail "the pattern after it was not taken alone: $(cat wild/out)"

# Refusals: the member and the reason, status 1, nothing written.
mkdir refuse
jq '.[0].boxes[1].height = 120' one.json >refuse/high.json 2>/dev/null || jq '.boxes[1].height = 120' one.json >refuse/high.json
printf '[\n  {"file": 1,}\n]\n' >refuse/broken.json
jq '.file = "../X.SD"' one.json >refuse/dir.json
cp before.SD refuse/TYPE4.SD
(cd refuse && "$bin/sdconv" --from-json high.json broken.json dir.json </dev/null >out)
status=$?
[ "$status" = 1 ] || fail "refusals ended with status $status (1 expected)"
grep -qF "boxes[1].height: 120 rows, more than the screen's 25 -- nothing of it is written" refuse/out || fail "no height refusal: $(cat refuse/out)"
grep -qF "broken.json is not JSON: line 2, column 14:" refuse/out || fail "no line and column: $(cat refuse/out)"
grep -qF "file: '../X.SD' has a directory part" refuse/out || fail "no name refusal"
cmp -s before.SD refuse/TYPE4.SD || fail "a refused design changed the one there"
[ ! -e refuse/TYPE4.OSD ] && [ ! -e refuse/TYPE4.DIC ] && [ ! -e X.SD ] || fail "a refused design wrote files"

# A dictionary that cannot be read is named; the design is still shown.
printf 'not a dictionary' >conv/TYPE3.DIC
(cd conv && "$bin/sdview" --text TYPE3.SD >text 2>err)
status=$?
[ "$status" = 0 ] || fail "a design with a bad dictionary: status $status"
grep -qF "sdview: the dictionary TYPE3.DIC cannot be read: it is not a dictionary file" conv/err || fail "the bad dictionary is not named"
grep -qF -- "-- dictionary TYPE3.DIC cannot be read" conv/text || fail "the text does not say so"
grep -qF "== TYPE3.SD" conv/text || fail "the design is not shown"

# sdconv's options: an unknown one gives the usage on standard error and
# status 2 and touches nothing; -- ends the options.
cp "$src/samples/sdconv/TYPE2.SD" ./--X.SD
run_status() {
  "$bin/sdconv" "$@" </dev/null >stdout 2>stderr
  echo $?
}
[ "$(run_status --bogus '*.SD')" = 2 ] || fail "an unknown option: not status 2"
grep -qiF "usage: sdconv" stderr || fail "no usage on standard error"
grep -qF -- "--bogus" stderr || fail "the unknown option is not named"
[ ! -s stdout ] || fail "an unknown option wrote to standard output: $(cat stdout)"
[ ! -e TYPE4.OSD ] || fail "an unknown option converted files"
[ "$(run_status --from-json)" = 2 ] || fail "--from-json without a file: not status 2"
[ "$(run_status -- --X.SD)" = 1 ] || fail "-- --X.SD: not one match"
[ -e ./--X.OSD ] || fail "--X.SD was not converted after --"
echo "json and options: all checks passed"
