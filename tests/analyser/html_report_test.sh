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
expect 'flagged 4'  # QVEXTRA.TLB's line 13 has two messages
expect 'margin true'
echo "html report: all checks passed"
