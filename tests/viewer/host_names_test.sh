#!/usr/bin/env bash
# sdview over host names that are no DOS names, without a terminal: the
# --text headings and the dictionary line name each design as it lies on
# disk, whether it was given by a pattern, by its alias or by its own name;
# two host files whose names differ only in case (a.sd and A.SD, one DOS
# name) are each shown, under their own names, as text, JSON and page.
# Usage: host_names_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
export PC_HEADLESS=1
mkdir "$work/long" "$work/twins"
cd "$work/long"
cp "$src/samples/sdconv/TYPE4.SD" "very long design name.sd"
cp "$src/samples/sdconv/TYPE4.SD" "café.sd"
"$bin/sdconv" '*.SD' </dev/null >/dev/null

# Headings: by pattern, by alias, by the host name itself; the dictionary
# beside each by its host name.
while IFS='|' read -r args heading dic; do
  "$bin/sdview" --text $args >../out 2>../err || fail "sdview --text $args: status $?: $(cat ../err)"
  grep '^== ' ../out | grep -qF -- "$heading" || fail "$args: no heading '$heading': $(grep '^== ' ../out)"
  grep -e '^-- dictionary' ../out | grep -qF -- "$dic" || fail "$args: the dictionary is not named '$dic': $(grep -F -- '-- dictionary' ../out)"
done <<'CASES'
*.SD|== very long design name.sd (current layout|(very long design name.dic)
VERYLO~1.SD|== very long design name.sd (current layout|(very long design name.dic)
CAF_~1.SD|== café.sd (current layout (777Ch)):|(café.dic)
../long/CAFé.SD|== ../long/café.sd (current layout (777Ch)):|(../long/café.dic)
CASES
(cd .. && "$bin/sdview" --text 'long/*.SD' >out) && grep -qF "== long/very long design name.sd (" ../out ||
  fail "a pattern's directory is not kept: $(grep '^== ' ../out)"
! grep -q '~' <(grep -e '^== ' -e '^-- dictionary' ../out) || fail "an alias in a heading: $(grep '^== ' ../out)"

# Case twins: both shown, each under its own host name, status 0.
cd "$work/twins"
cp "$src/samples/sdconv/TYPE4.SD" a.sd
cp "$src/samples/sdconv/TYPE3.SD" A.SD
"$bin/sdview" --text '*.SD' >../out || fail "the twins as text: status $?"
[ "$(grep '^== ' ../out | cut -d' ' -f2-4)" = "A.SD (layout 3):
a.sd (layout 4):" ] || fail "the twins as text: $(grep '^== ' ../out)"
"$bin/sdview" --json '*.SD' >../twins.json || fail "the twins as JSON: status $?"
[ "$(jq -r '.[] | .file + " " + .dos_name' ../twins.json)" = "A.SD A.SD
a.sd A.SD" ] || fail "the twins as JSON: $(jq -c '[.[] | .file]' ../twins.json)"
"$bin/sdview" --html ../p.html '*.SD' || fail "the twins as a page: status $?"
[ "$(grep -o '<h1>[^<]*</h1>' ../p.html)" = "<h1>A.SD</h1>
<h1>a.sd</h1>" ] || fail "the twins as a page: $(grep -o '<h1>[^<]*</h1>' ../p.html)"
echo "host names in sdview: all checks passed"
