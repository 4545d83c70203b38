#!/usr/bin/env bash
# QVflow's --dot and --html over files whose host names are no DOS names
# (a long name with blanks, UTF-8, lower case): the clusters, a template's
# own node, the tooltips and the page's headings and links name each file
# as it lies on disk, never by the alias the run took it by.
# Usage: host_names_graph_test.sh BIN_DIR SOURCE_DIR
set -u
source "$2/tests/work_lib.sh" || exit 1
export PC_HEADLESS=1
cd "$work"
printf '<<qvcode>>\r\nx = Fmt(1)\r\n<<endqvcode>>\r\n' >"orders for 2024.tem"
printf '<<qvcode>>\r\ny = Fmt(2)\r\n<<endqvcode>>\r\n' >"Größe.tem"
printf '<<qvcode>>\r\nFunction Fmt\r\nReturn 1\r\n<<endqvcode>>\r\n' >"lib.tlb"
"$bin/QVflow" '*.TEM' LIB.TLB -C --dot=g.dot --html=g.html </dev/null >screen 2>err ||
  fail "QVflow: status $?: $(cat err)"
grep -q '~' screen || fail "the run did not take the files by their aliases (nothing to show): $(cat screen)"

# The clusters and the templates' own nodes, by their host names.
for name in "orders for 2024.tem" "Größe.tem" "lib.tlb"; do
  grep -qF "label=\"$name\";" g.dot || fail "no cluster '$name': $(grep -F 'label=' g.dot)"
done
grep -qF "[label=\"orders for 2024.tem\", tooltip=\"orders for 2024.tem:1\", shape=box]" g.dot &&
  grep -qF "[label=\"Größe.tem\", tooltip=\"Größe.tem:1\", shape=box]" g.dot ||
  fail "the templates' own nodes: $(grep -F 'shape=box' g.dot)"
grep -qF '[label="Fmt", tooltip="lib.tlb:2"' g.dot || fail "the function's tooltip: $(grep -F Fmt g.dot)"
! grep -q '~' g.dot || fail "an alias in the graph: $(grep '~' g.dot)"

# The page: contents, headings and the places of the cross-reference.
grep -qF '<h2>orders for 2024.tem</h2>' g.html && grep -qF '<h2>Größe.tem</h2>' g.html ||
  fail "the headings: $(grep -o '<h2>[^<]*</h2>' g.html)"
grep -qF '">lib.tlb:2</a>' g.html || fail "the cross-reference does not name lib.tlb:2"
! grep -o '<h2>[^<]*</h2>\|<li>.*</li>\|<td>.*</td>' g.html | grep -q '~' || fail "an alias on the page"
echo "host names in the graph and the page: all checks passed"
