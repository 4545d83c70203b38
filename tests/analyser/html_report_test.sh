#!/usr/bin/env bash
# QVflow's page of the sample templates opened in headless Chromium: the
# page loads on its own (no scripts, nothing fetched, no console error),
# every function and template has its anchor, every call link leads to
# one, and the inline call graph has one node per function, each linked
# to its definition.  The page is loaded into a frame of a small checking
# page whose script writes its findings into its own document, which
# Chromium then dumps.
# Usage: html_report_test.sh BIN_DIR SOURCE_DIR; exit 77 when Chromium is
# not installed (in CI a failure, see tests/skip_lib.sh).
set -euo pipefail
source "$2/tests/work_lib.sh" || exit 1
source "$src/tests/chromium_lib.sh" || exit 1

cp "$src"/samples/qvflow/* "$work/"
status=0
(cd "$work" && PC_HEADLESS=1 "$bin/QVflow" --gnu --html=page.html ORDERS QVSTD QVEXTRA -C \
  </dev/null >/dev/null 2>err) || status=$?
[ "$status" = 1 ] || fail "exit status $status (1 expected: the samples have messages)"
[ -s "$work/page.html" ] || fail "no page written"

chromium_findings --enable-logging=stderr --v=0 <<'JS'
  // Every function of the cross-reference has its anchor on the page.
  var rows = d.querySelectorAll('#xref tr'), missing = 0, functions = 0;
  for (var r = 1; r < rows.length; r++) {
    var a = rows[r].querySelector('td a, td span');
    functions++;
    var id = a.tagName === 'A' ? a.getAttribute('href').slice(1) : a.id;
    if (!d.getElementById(id)) { missing++; out.push('no anchor for ' + a.textContent); }
  }
  out.push('functions ' + functions + ' missing ' + missing);
  // Every call link leads to an anchor.
  var calls = d.querySelectorAll('pre.listing a.call'), broken = 0;
  calls.forEach(function (a) { if (!d.getElementById(a.getAttribute('href').slice(1))) broken++; });
  out.push('calls ' + (calls.length > 0) + ' broken ' + broken);
  ['Fmt_Money', 'Header_Lines', 'Pad_Left', 'Fmt_Date'].forEach(function (n) {
    var linked = false;
    calls.forEach(function (a) { if (a.textContent === n) linked = true; });
    out.push('call ' + n + ' ' + linked);
  });
  // The graph: one node per function, each linked to its definition.
  var nodes = d.querySelectorAll('section.graph svg g.node'), unlinked = 0;
  nodes.forEach(function (g) {
    var a = g.querySelector('a');
    var href = a && (a.getAttribute('href') || a.getAttributeNS('http://www.w3.org/1999/xlink', 'href'));
    if (!href || !d.getElementById(href.slice(1))) unlinked++;
  });
  out.push('svg nodes ' + (nodes.length === functions) + ' unlinked ' + unlinked);
  // A small graph is drawn at its own size and fits without scrolling.
  var svg = d.querySelector('section.graph .view svg'), view = svg.parentNode;
  out.push('own size ' + (Math.abs(svg.getBoundingClientRect().width - parseFloat(svg.getAttribute('width')) * 4 / 3) < 1));
  out.push('scrolls ' + (view.scrollWidth > view.clientWidth || view.scrollHeight > view.clientHeight));
  // The template a LOAD_TEM line names is linked to that template's own
  // code, in its own file's section.
  var load = null;
  calls.forEach(function (a) { if (a.textContent === 'ITEMS') load = a; });
  var target = load && d.getElementById(load.getAttribute('href').slice(1));
  var file = target && target.closest('section.file');
  out.push('load_tem ' + (load !== null && load.closest('span').textContent.indexOf('LOAD_TEM') >= 0) + ' to ' +
           (target ? target.className + ' in ' + file.querySelector('h2').textContent : 'nothing'));
  out.push('flagged ' + d.querySelectorAll('pre.listing .flagged').length);
  out.push('margin ' + (d.querySelector('pre.listing').textContent.indexOf('\u2553For i') >= 0));
JS
if grep -i 'CONSOLE' "$work/chromium.log" | grep -qi 'page.html'; then
  grep -i 'CONSOLE' "$work/chromium.log"
  fail "console messages from the page"
fi
cat "$work/found"

expect_self_contained
expect 'functions 8 missing 0'
expect 'calls true broken 0'
for n in Fmt_Money Header_Lines Pad_Left Fmt_Date; do expect "call $n true"; done
expect 'svg nodes true unlinked 0'
expect 'own size true'
expect 'scrolls false'
expect 'load_tem true to template in ITEMS.TEM'
expect 'flagged 4'  # QVEXTRA.TLB's line 13 has two messages
expect 'margin true'

# A graph of 400 functions calling in a tree, far wider than the window:
# it keeps its size, so that its names stay readable, and scrolls in its
# own view; the page around it stays as wide as the window.
awk 'BEGIN {
  printf "<<qvcode>>\r\n"
  for (i = 1; i <= 400; i++) {
    printf "Function Fn%03d\r\n", i
    for (c = 2 * i; c <= 2 * i + 1 && c <= 400; c++) printf "x = Fn%03d()\r\n", c
    printf "Return x\r\n"
  }
  printf "<<endqvcode>>\r\n" }' >"$work/TREE.TLB"
printf '<<qvcode>>\r\nx = Fn001()\r\n<<endqvcode>>\r\n' >"$work/MAIN.TEM"
(cd "$work" && PC_HEADLESS=1 "$bin/QVflow" --html=page.html MAIN TREE.TLB -C </dev/null >/dev/null 2>err) ||
  fail "the tree's page: exit status $? ($(cat "$work/err"))"
grep -q '<svg' "$work/page.html" || fail "the tree's graph was not laid out"
chromium_findings <<'JS'
  var svg = d.querySelector('section.graph .view svg'), view = svg.parentNode, win = d.defaultView;
  out.push('nodes ' + svg.querySelectorAll('g.node').length);
  out.push('own size ' + (Math.abs(svg.getBoundingClientRect().width - parseFloat(svg.getAttribute('width')) * 4 / 3) < 1));
  out.push('view within the window ' + (view.getBoundingClientRect().right <= win.innerWidth));
  out.push('scrolls ' + (view.scrollWidth > 2 * view.clientWidth));
  out.push('page scrolls sideways ' + (d.documentElement.scrollWidth > win.innerWidth));
  // A name on the graph is as tall as text on a page (14 points).
  var h = svg.querySelector('g.node text').getBoundingClientRect().height;
  out.push('names readable ' + (h >= 14));
JS
cat "$work/found"
expect 'nodes 401'
expect 'own size true'
expect 'view within the window true'
expect 'scrolls true'
expect 'page scrolls sideways false'
expect 'names readable true'

# A graph too large to lay out: the page points at the DOT output when the
# run writes one, and says how to get one when it does not.
awk 'BEGIN { printf "<<qvcode>>\r\n"; for (i = 0; i <= 1000; i++) printf "Function G%d\r\nReturn G%d()\r\n", i, i + 1 }' >"$work/BIG.TLB"
for dot in "" --dot=big.dot; do
  rm -f "$work/big.html"
  (cd "$work" && PC_HEADLESS=1 "$bin/QVflow" --html=big.html $dot BIG.TLB -C </dev/null >/dev/null 2>err) ||
    fail "the large graph's page ${dot:-without --dot}: exit status $?"
  note=$(grep -o '<p class="note">[^<]*' "$work/big.html") || fail "no note on the large graph's page"
  case "$dot:$note" in
  :*"more than can be laid out quickly"*"a run with --dot=FILE writes it whole"*) ;;
  --dot*:*"more than can be laid out quickly"*"the --dot output holds it whole"*) ;;
  *) fail "the note ${dot:-without --dot}: $note" ;;
  esac
done
echo "html report: all checks passed"
