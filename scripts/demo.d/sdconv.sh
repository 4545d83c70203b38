# sdconv: converts the bundled sample legacy designs (one per layout) in a
# scratch copy, headless, and shows what it made.  The path lines begin
# with the code page 437 character 0Fh, shown here as "*".
set -euo pipefail
rm -rf sdconv && mkdir sdconv && cp "$SAMPLES"/sdconv/*.SD sdconv/
cd sdconv
echo "--- before:"
ls -l
echo "--- sdconv '*.SD':"
status=0
PC_HEADLESS=1 "$BIN/sdconv" '*.SD' </dev/null >../sdconv.log || status=$?
tr '\017' '*' <../sdconv.log
echo
echo "--- exit status (the number of matching files): $status"
echo "--- after (.OSD: the old file, .SD: the current layout, .DIC: the data dictionary):"
ls -l
for f in TYPE4.SD TYPE4.DIC QV1.SD; do
  echo "--- head of $f:"
  od -A x -t x1z -N 96 "$f"
done
echo "--- a second run leaves current files alone:"
PC_HEADLESS=1 "$BIN/sdconv" TYPE4.SD </dev/null | tr '\017' '*' || true
echo
