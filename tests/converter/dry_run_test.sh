#!/usr/bin/env bash
# sdconv --dry-run, without a terminal: over the samples and a file that is
# not a design, nothing on disk changes (names and bytes), the exit status
# is the number of matches, each file says what would happen, and what it
# says it would write is what a real run then writes; current designs
# would be left alone; --from-json --dry-run changes nothing either; files
# are named by their host paths, with the DOS paths beside them.
# Usage: dry_run_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
export PC_HEADLESS=1
mkdir "$work/d"
cd "$work/d"
cp "$src"/samples/sdconv/*.SD .
printf 'junk' >BAD.SD
printf 'older backup' >TYPE4.OSD
snapshot() { find . -printf '%P %s\n' | sort; md5sum ./* | sort; }
snapshot >../before

"$bin/sdconv" --dry-run '*.SD' </dev/null >../dry
status=$?
[ "$status" = 7 ] || fail "dry run: exit status $status, 7 (the matches) expected"
snapshot | cmp -s - ../before || fail "the dry run changed the folder"
grep -qF "This .SD file looks trashed" ../dry || fail "the refusal is not given"
# Headless, each file's line begins with the mark the screen shows (☼, in
# UTF-8, never the raw byte 0Fh), and the output ends with a line feed.
grep -qx "☼ TYPE4.SD" ../dry && ! grep -q $'\x0f' ../dry || fail "the mark before the names: $(head -c 200 ../dry | od -c)"
[ "$(tail -c 1 ../dry | od -An -tx1 | tr -d ' ')" = 0a ] || fail "the output does not end with a line feed"
grep -qF "  - type 4: QV 2 beta 2 (July 88)" ../dry || fail "no type line"
grep -qF "dry run: nothing would change" ../dry || fail "the refused file does not say that nothing would change"
# Each file by its host path, with its DOS path beside it.
h=$PWD
grep -q "it would delete $h/TYPE4\\.OSD (C:.*\\TYPE4\\.OSD), rename $h/TYPE4\\.SD (C:.*\\TYPE4\\.SD) to $h/TYPE4\\.OSD (C:.*\\TYPE4\\.OSD), write $h/TYPE4\\.SD (C:.*\\TYPE4\\.SD, [0-9]* bytes) and write $h/TYPE4\\.DIC (C:.*\\TYPE4\\.DIC, [0-9]* bytes)" ../dry ||
  fail "TYPE4.SD does not say what would happen: $(grep -F TYPE4 ../dry)"

# What the dry run said it would write is what a real run writes.
"$bin/sdconv" '*.SD' </dev/null >/dev/null
for f in *.SD *.DIC; do
  [ "$f" = BAD.SD ] && continue
  size=$(stat -c %s "$f")
  grep -F "write $PWD/$f (C:" ../dry | grep -qF "\\$f, $size bytes)" || fail "the dry run did not say $f would be $size bytes"
done

# Current designs: left alone.
snapshot >../converted
"$bin/sdconv" --dry-run TYPE4.SD QV1.SD </dev/null >../again
[ $? = 2 ] || fail "dry run of two current designs: not status 2"
[ "$(grep -c "dry run: nothing would change" ../again)" = 2 ] || fail "current designs: $(cat ../again)"
snapshot | cmp -s - ../converted || fail "the dry run changed current designs"

# Writing back from JSON as a dry run: a design that holds something else
# would be backed up and written, one that holds what its JSON gives would
# be left alone.
"$bin/sdview" --json TYPE4.SD >../t.json
jq '.[0].boxes[0].strings[0] = "edited"' ../t.json >t.json
cp ../t.json same.json
snapshot >../converted
"$bin/sdconv" --from-json --dry-run t.json </dev/null >../fromjson
[ $? = 0 ] || fail "--from-json --dry-run: not status 0"
grep -q 'rename .*/TYPE4\.SD (C:[^)]*) to .*/TYPE4\.OSD (C:[^)]*), .*write .*/TYPE4\.DIC (C:' ../fromjson || fail "from JSON: $(cat ../fromjson)"
"$bin/sdconv" --from-json --dry-run same.json </dev/null >../fromjson
[ $? = 0 ] || fail "--from-json --dry-run of the design there: not status 0"
grep -qF "already hold this design" ../fromjson && grep -qF "dry run: nothing would change" ../fromjson ||
  fail "from JSON, a design already there: $(cat ../fromjson)"
snapshot | cmp -s - ../converted || fail "--from-json --dry-run changed the folder"
# Host names that are no DOS names, in a folder whose name is none either:
# the host path as it lies on disk, and beside it the DOS path, each
# component its 8.3 name or its alias, which leads to the same file.
mkdir "$work/my designs"
cd "$work/my designs"
cp "$src/samples/sdconv/TYPE4.SD" "very long design name.sd"
cp "$src/samples/sdconv/TYPE3.SD" "große.sd"
h=$PWD
"$bin/sdconv" --dry-run '*.SD' </dev/null >../odd
[ $? = 2 ] || fail "dry run of long names: not status 2"
for name in "very long design name" "große"; do
  line=$(grep -F "rename $h/$name.sd (" ../odd) || fail "'$name.sd' is not named by its host path: $(cat ../odd)"
  dos=${line#*"rename $h/$name.sd ("}
  dos=${dos%%)*}
  [[ $dos =~ ^C:(\\[A-Z0-9_~]{1,8}(\.[A-Z0-9_~]{1,3})?)+$ ]] || fail "'$dos' beside '$name.sd' is no DOS path"
  grep -qF "rename $h/$name.sd ($dos) to $h/$name.osd (" ../odd && grep -qF "write $h/$name.dic (" ../odd ||
    fail "'$name.sd': $(cat ../odd)"
  "$bin/sdview" --text "$dos" >../shown || fail "the DOS path $dos leads to no design"
  head -1 ../shown | grep -qF "== ${dos%\\*}\\$name.sd (" || fail "$dos is not '$name.sd': $(head -1 ../shown)"
done
cd "$work/d"

"$bin/sdconv" --dry-run </dev/null >/dev/null 2>../err
[ $? = 2 ] && grep -qF "dry-run needs a PATTERN" ../err || fail "--dry-run without a pattern is not refused"
echo "dry run: all checks passed"
