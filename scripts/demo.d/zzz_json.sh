# Designs as JSON, the worked example of the README: every sample design,
# converted in a scratch folder of its own, written out with sdview --json,
# a variable renamed in every design of the folder with jq (in the designs
# and in their dictionaries), and the designs written back with sdconv
# --from-json, which keeps each design it replaces as .OSD.
set -euo pipefail
rm -rf json && mkdir json && cp "$SAMPLES"/sdconv/*.SD json/
cd json
export PC_HEADLESS=1
"$BIN/sdconv" '*.SD' </dev/null >/dev/null || true  # the exit status counts the files
echo "--- sdview --json *.SD > designs.json"
"$BIN/sdview" --json ./*.SD >designs.json
echo "$(jq length designs.json) designs; the variables named CUSTNO:"
jq -r '.[] | .file as $f | .boxes[].variables[] | select(.name == "CUSTNO") | "  \($f): \(.name) \(.type) \(.width), table \(.table)"' designs.json
echo "--- jq renames CUSTNO to CUSTID in every design and dictionary:"
jq '(.[].boxes[].variables[] | select(.name == "CUSTNO") | .name) = "CUSTID"
  | (.[].dictionary.tables[]?.fields[] | select(.name == "CUSTNO") | .name) = "CUSTID"' designs.json >renamed.json
echo "--- sdconv --from-json renamed.json:"
status=0
"$BIN/sdconv" --from-json renamed.json </dev/null | tr '\017' '*' || status=$?
echo
echo "--- exit status: $status (0: every design written)"
echo "--- sdview --text TYPE4.SD: the variable and its dictionary field (table.field):"
"$BIN/sdview" --text TYPE4.SD | grep -F CUSTID
echo "--- each design written over was kept as .OSD first (replacing the .OSD of the conversion):"
ls ./*.OSD
