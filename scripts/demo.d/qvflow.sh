#!/usr/bin/env bash
# QVflow on the bundled sample templates and libraries (samples/qvflow):
#   1. the listing with action diagrams, the variables lists and the
#      cross-reference into one file (the structure messages go to the
#      screen, shown here as the headless program's output);
#   2. pass 1 of the minimal function set: the list of functions that
#      ORDERS.TEM needs;
#   3. pass 2: the library holding only those functions;
#   4. the long options: the messages for editors on standard error
#      (--gnu), the listing in UTF-8 (--utf8), the call graph in DOT
#      (--dot) and the browsable page with its laid-out graph (--html).
# Drive C is the scratch folder, so wildcard matches read C:\....
set -euo pipefail
rm -rf qvflow && mkdir qvflow
cp "$SAMPLES"/qvflow/* qvflow/
cd qvflow
qv() { PC_HEADLESS=1 PC_DRIVES="C=$PWD" "$BIN/QVflow" "$@" </dev/null; echo; }
show() {  # a DOS text file: code page 437 and CR LF
  echo "--- $1 ---"
  if command -v iconv >/dev/null; then iconv -f CP437 -t UTF-8 "$1"; else cat "$1"; fi | tr -d '\r'
  echo
}

echo "### QVflow ORDERS *.TLB /OORDERS.LST -C"
qv ORDERS '*.TLB' /OORDERS.LST -C
show ORDERS.LST

echo "### QVflow ORDERS QVSTD QVEXTRA /M1 /OMIN.LST   (pass 1)"
qv ORDERS QVSTD QVEXTRA /M1 /OMIN.LST
show MIN.LST

echo "### QVflow ORDERS QVSTD QVEXTRA /M2MIN.LST /OORDMIN.TLB   (pass 2)"
qv ORDERS QVSTD QVEXTRA /M2MIN.LST /OORDMIN.TLB
show ORDMIN.TLB

echo "### QVflow --gnu --utf8 --dot=ORDERS.DOT --html=ORDERS.HTML ORDERS QVSTD QVEXTRA /OORDERS.TXT -C"
status=0
PC_HEADLESS=1 PC_DRIVES="C=$PWD" "$BIN/QVflow" --gnu --utf8 --dot=ORDERS.DOT --html=ORDERS.HTML \
  ORDERS QVSTD QVEXTRA /OORDERS.TXT -C </dev/null >/dev/null 2>gnu.txt || status=$?
echo "--- standard error (exit status $status) ---"
cat gnu.txt
echo "--- ORDERS.TXT, the first 30 lines (UTF-8, LF) ---"
head -n 30 ORDERS.TXT
echo
echo "--- ORDERS.DOT ---"
cat ORDERS.DOT
echo "--- ORDERS.HTML: $(wc -c <ORDERS.HTML) bytes, $(grep -o '<g id="node' ORDERS.HTML | wc -l) graph nodes; open $PWD/ORDERS.HTML in a browser ---"
