#!/usr/bin/env bash
# The web page of sdview opened in headless Chromium: the page loads on its
# own (no scripts, nothing fetched), shows every box of the sample design,
# and the browser paints the boxes' texts in the colours of their
# attributes.  The page is loaded into a frame of a small checking page
# whose script reads what the browser made of it (computed colours, the
# sections, the variables table) and writes it into its own document,
# which Chromium then dumps.
# Usage: html_page_test.sh BIN_DIR SOURCE_DIR; exit 77 when Chromium is
# not installed (in CI a failure, see tests/skip_lib.sh).
set -euo pipefail
source "$2/tests/work_lib.sh" || exit 1
source "$src/tests/chromium_lib.sh" || exit 1

# The sample design of layout 4 and, through the converter when it is
# built, its copy in the current layout.
cp "$src/samples/sdconv/TYPE4.SD" "$work/OLD.SD"
files=("$work/OLD.SD")
if [ -x "$bin/sdconv" ]; then
  mkdir "$work/conv"
  cp "$src/samples/sdconv/TYPE4.SD" "$work/conv/NEW.SD"
  (cd "$work/conv" && PC_HEADLESS=1 "$bin/sdconv" NEW.SD </dev/null >/dev/null) || true
  files+=("$work/conv/NEW.SD")
fi
printf 'junk' >"$work/BAD.SD"
files+=("$work/BAD.SD")
status=0
PC_HEADLESS=1 "$bin/sdview" --html "$work/page.html" "${files[@]}" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "exit status $status with one bad design (1 expected)"
grep -q "BAD.SD cannot be shown" "$work/err" || fail "no refusal on standard error"

chromium_findings <<'JS'
  out.push('designs ' + d.querySelectorAll('section.design').length);
  out.push('boxes ' + d.querySelectorAll('#design-1 section.box').length);
  // The colours the browser paints the first run holding each text in,
  // on the whole screen and on the screen of the box alone.
  ['#design-1-all', '#design-1-box-1-screen', '#design-1-box-2-screen', '#design-2-all'].forEach(function (id) {
    var pre = d.querySelector(id);
    if (!pre) { out.push(id + ' missing'); return; }
    ['ORDER ENTRY', 'Customer', '\u250c\u2500\u2500', 'Quantity', '\u2554\u2550\u2550', '\u2591'].forEach(function (t) {
      var spans = pre.querySelectorAll('span');
      for (var k = 0; k < spans.length; k++)
        if (spans[k].textContent.indexOf(t) >= 0) {
          var cs = getComputedStyle(spans[k]);
          out.push(id + ' "' + t + '" ' + cs.color + ' on ' + cs.backgroundColor);
          return;
        }
      out.push(id + ' "' + t + '" absent');
    });
  });
  var rows = d.querySelectorAll('#design-1-box-1 table.vars tr');
  for (var r = 0; r < rows.length; r++) {
    var cells = [];
    rows[r].querySelectorAll('td,th').forEach(function (c) { cells.push(c.textContent); });
    out.push('var row ' + cells.join('|'));
  }
  d.querySelectorAll('#design-1-box-1 table.tables tr').forEach(function (tr) {
    var cells = [];
    tr.querySelectorAll('td').forEach(function (c) { cells.push(c.textContent); });
    if (cells.length) out.push('table row ' + cells.join('|'));
  });
  // A variable's table links to its field in the dictionary section.
  ['#design-1-box-1', '#design-2-box-1'].forEach(function (id) {
    var a = d.querySelector(id + ' table.vars a');
    var target = a && d.getElementById(a.getAttribute('href').slice(1));
    out.push(id + ' field link ' + (a ? a.textContent : 'none') + ' = ' +
             (target ? target.querySelector('td').textContent + ' in ' + target.closest('table').previousElementSibling.previousElementSibling.textContent : 'nowhere'));
  });
  var dh = d.querySelector('#design-2-dict');
  out.push('dictionary heading ' + (dh ? dh.textContent : 'none'));
  var refused = d.querySelector('section.refused p');
  out.push('refused ' + (refused ? refused.textContent : 'none'));
JS
cat "$work/found"

expect_self_contained
n=$(( ${#files[@]} ))
expect "designs $n"
expect 'boxes 3'
white='rgb(255, 255, 255)'; black='rgb(0, 0, 0)'; blue='rgb(0, 0, 170)'; yellow='rgb(255, 255, 85)'
red='rgb(170, 0, 0)'; grey='rgb(85, 85, 85)'
expect "#design-1-all \"ORDER ENTRY\" $white on $black"
expect "#design-1-all \"Customer\" $white on $blue"
expect "#design-1-all \"┌──\" $yellow on $blue"
expect "#design-1-all \"Quantity\" $white on $red"
expect "#design-1-all \"╔══\" $yellow on $red"
expect '#design-1-all "░" absent'
# A box alone: its own text in its colours, the others gone, the shade around.
expect "#design-1-box-1-screen \"Customer\" $white on $blue"
expect '#design-1-box-1-screen "ORDER ENTRY" absent'
expect '#design-1-box-1-screen "Quantity" absent'
expect "#design-1-box-1-screen \"░\" $grey on $black"
expect "#design-1-box-2-screen \"Quantity\" $white on $red"
expect '#design-1-box-2-screen "Customer" absent'
expect 'var row Variable|Type|Width|Decimals|Table'
expect 'var row CUSTNO|N|6|0|CUST'
expect 'var row TOTAL(A)|N|10|2|CUST'
expect 'table row CUST|CUSTNO, CUSTNAME|ORDERS|3'
if [ "$n" = 3 ]; then
  # The converted copy shows the same screen.
  expect "#design-2-all \"Customer\" $white on $blue"
  expect "#design-2-all \"╔══\" $yellow on $red"
  # Its dictionary comes from NEW.DIC beside it.
  expect "dictionary heading Dictionary NEW (${work}/conv/NEW.DIC)"
  expect '#design-2-box-1 field link CUST = CUSTNO in Table CUST'
fi
expect '#design-1-box-1 field link CUST = CUSTNO in Table CUST'
grep -q '^refused This design cannot be shown: ' "$work/found" || fail "no refusal section"
echo "html page: all checks passed"
