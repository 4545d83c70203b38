# sdview: the bundled sample designs (one per legacy layout) as text before
# conversion, then the copies sdconv converted into the current layout in
# its scratch folder (sdconv/), and a web page of both.  The converted
# copies show the same screens, variables and tables as the originals;
# what differs is the layout in the header line, the local tables that no
# variable uses, which the current layout does not keep, and where the
# dictionary comes from (held in the legacy design; the .DIC beside the
# converted one).
set -euo pipefail
rm -rf sdview && mkdir sdview
echo "--- before conversion (samples/sdconv):"
(cd "$SAMPLES/sdconv" && PC_HEADLESS=1 "$BIN/sdview" --text ./*.SD) | tee sdview/before.txt
if [ -d sdconv ]; then
  echo "--- after conversion (the current layout, in sdconv/):"
  (cd sdconv && PC_HEADLESS=1 "$BIN/sdview" --text ./*.SD) | tee sdview/after.txt
  echo "--- what differs between before and after:"
  diff sdview/before.txt sdview/after.txt || true
  PC_HEADLESS=1 "$BIN/sdview" --html sdview/designs.html "$SAMPLES"/sdconv/TYPE4.SD sdconv/TYPE4.SD
  echo "--- web page of TYPE4.SD before and after: $PWD/sdview/designs.html"
else
  echo "--- (no sdconv/ scratch folder: the sdconv demo did not run)"
fi
echo "--- a file that is not a design is refused (exit status 1):"
printf 'not a design' > sdview/NOTE.SD
status=0
PC_HEADLESS=1 "$BIN/sdview" --text sdview/NOTE.SD || status=$?
echo "--- exit status: $status"
