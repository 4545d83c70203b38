#!/usr/bin/env bash
# Designs as JSON over host names that are no DOS names, through the two
# programs: the JSON's file is the name as it lies in the folder (valid by
# the schema, with the DOS name beside it), sdconv --from-json writes it
# back under that name with its .dic in its style, byte for byte, from a
# file or from standard input; JSON that names the file by its DOS alias
# and has no dos_name (as older JSON does) still reaches it; hostile names
# are refused with their JSON path and write nothing.
# Usage: json_host_names_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
export PC_HEADLESS=1
mkdir "$work/conv" "$work/back"
cd "$work/conv"
names=("very long design name" "café" "low00")
for n in "${names[@]}"; do cp "$src/samples/sdconv/TYPE4.SD" "$n.sd"; done
"$bin/sdconv" '*.SD' </dev/null >/dev/null
for n in "${names[@]}"; do [ -s "$n.dic" ] || fail "'$n.sd' was not converted: $(ls)"; done

"$bin/sdview" --json "${names[@]/%/.sd}" >../all.json 2>../err || fail "sdview --json: status $?: $(cat ../err)"
python3 "$src/tests/validate_designs.py" "$src/docs/design.schema.json" ../all.json || fail "the JSON is not valid by the schema"
[ "$(jq -r '.[] | .file + "|" + .dos_name' ../all.json)" = "very long design name.sd|VERYLO~1.SD
café.sd|CAF_~1.SD
low00.sd|LOW00.SD" ] || fail "file and dos_name: $(jq -c '[.[] | [.file, .dos_name]]' ../all.json)"

# Back in an empty folder: the same bytes under the same names, nothing else.
back() {  # back DIR: compares every design and dictionary of conv with DIR's
  for n in "${names[@]}"; do
    for f in "$n.sd" "$n.dic"; do cmp -s "$work/conv/$f" "$1/$f" || fail "'$f' differs in $1 after the round trip"; done
  done
  [ "$(ls "$1" | grep -cv '\.json$')" = 6 ] || fail "other files in $1: $(ls "$1")"
}
cp ../all.json "$work/back/"
(cd "$work/back" && "$bin/sdconv" --from-json all.json </dev/null >out) || fail "--from-json: $(cat "$work/back/out")"
rm "$work/back/out"
back "$work/back"
# From standard input, as a pipe from sdview.
mkdir "$work/piped"
"$bin/sdview" --json "very long design name.sd" |
  (cd "$work/piped" && "$bin/sdconv" --from-json - >out 2>&1) || fail "sdview --json | sdconv --from-json -: $(cat "$work/piped/out")"
cmp -s "very long design name.sd" "$work/piped/very long design name.sd" &&
  cmp -s "very long design name.dic" "$work/piped/very long design name.dic" || fail "the piped round trip: $(ls "$work/piped")"

# JSON of before dos_name, the file named by its alias: the host file the
# alias stands for is written, in its own style, and kept as its .osd.
jq '.[0] | .file = .dos_name | del(.dos_name) | .boxes[0].strings[0] = "edited"' ../all.json >old.json
"$bin/sdconv" --from-json old.json </dev/null >out || fail "JSON naming the alias: $(cat out)"
[ -s "very long design name.osd" ] && ! ls | grep -q '~' || fail "the alias did not lead to its host file: $(ls)"
"$bin/sdview" --json "very long design name.sd" | jq -e '.[0].boxes[0].strings[0] == "edited"' >/dev/null ||
  fail "the design written through its alias is not the edited one"

# Hostile names: each refused with its JSON path, nothing written.
mkdir "$work/hostile"
cd "$work/hostile"
i=0
while IFS='|' read -r name why; do
  i=$((i + 1))
  jq --arg n "$name" '.[2].file = ($n | gsub("<ESC>"; "\u001b") | gsub("<NUL>"; "\u0000"))' ../all.json >h$i.json
  "$bin/sdconv" --from-json h$i.json </dev/null >out 2>/dev/null
  status=$?
  [ "$status" = 1 ] || fail "'$name': status $status"
  grep -qF "design [2] refused: file: " out && grep -qF "$why -- nothing of it is written" out || fail "'$name': $(cat out)"
  [ "$(ls | grep -cv '^h[0-9]*\.json$\|^out$')" = 4 ] || fail "'$name' wrote files: $(ls)"
  rm ./*.sd ./*.dic
done <<'CASES'
../x.sd|has a directory part
sub/x.sd|has a directory part
..|is no file name (dots alone)
*.sd|is a wildcard
<ESC>[8mx.sd|holds control bytes
x<NUL>.sd|holds control bytes
CASES
[ ! -e "$work/x.sd" ] || fail "a design was written outside the JSON's folder"
echo "JSON over host names: all checks passed"
