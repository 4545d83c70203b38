#!/usr/bin/env bash
# sdview on a live terminal (tmux): the whole design, stepping through the
# boxes one at a time, the variables and tables windows, Esc to leave; and
# a design that cannot be read named on the screen after the others.
# Usage: browse_tmux_test.sh BIN_DIR SOURCE_DIR; exit 77 without tmux
# (in CI a failure).
source "$(dirname "$0")/../tmux_lib.sh" || exit 1
tmux_test sdview sdview
absent() { pane | grep -qF -- "$1" && fail "'$1' is still shown"; return 0; }

cp "$SRC/samples/sdconv/TYPE4.SD" "$WORK/ORDERS.SD"
printf 'junk' >"$WORK/BAD.SD"
# start_sized WIDTH HEIGHT ARGS...: sdview on a pane of that size.
start_sized() {
  local w=$1 h=$2
  shift 2
  start_server "$w" "$h" \
    "cd '$WORK' && env -u PC_HEADLESS -u PC_ADAPTER -u PC_DRIVES ${ADAPTER:+PC_ADAPTER=$ADAPTER} TERM=xterm-256color LC_ALL=C.UTF-8 '$PROG' $*; echo exit=\$?; sleep 300"
}
ADAPTER=
# 100 x 30: room for the status line below the 25 rows of the design.
start() { start_sized 100 30 "$@"; }

start ORDERS.SD
wait_for "whole design: boxes 0-2"
wait_for " ORDER ENTRY 6"
wait_for "│Customer 6"
wait_for "║Quantity"

tmx send-keys -t t Right
wait_for "ORDERS.SD  box 0 (full screen) of 0-2"
wait_for " ORDER ENTRY 6"
absent "Customer 6"
absent "░"  # the full-screen box covers the whole design: no shade

tmx send-keys -t t Right
wait_for "ORDERS.SD  box 1 of 0-2  CUSTREC"
wait_for "│Customer 6"
wait_for "░░░░░"
absent "ORDER ENTRY"
absent "Quantity"

tmx send-keys -t t v
wait_for "Variables of box 1"
wait_for "CUSTNO      N    6     0   CUST"
wait_for "TOTAL(A)    N    10    2   CUST.TOTAL(A)"
tmx send-keys -t t Escape
wait_gone "Variables of box 1"
wait_for "│Customer 6"

tmx send-keys -t t Right
wait_for "ORDERS.SD  box 2 of 0-2 "
wait_for "║Quantity"
absent "Customer 6"

tmx send-keys -t t t
wait_for "Local tables"
wait_for "active indexes:   CUSTNO, CUSTNAME"
wait_for "active relations: ORDERS"
tmx send-keys -t t Escape
wait_gone "Local tables"

# The dictionary the design holds: its tables with their fields.
tmx send-keys -t t d
wait_for "Dictionary ORDERS"
wait_for "Table CUST: w1 0003h, 3 fields, 2 indexes, 1 relation"
wait_for "NAME        C    30    0"
wait_for "Index CUSTNO: str2 custno.ntx"
tmx send-keys -t t Escape
wait_gone "Dictionary ORDERS"
tmx send-keys -t t F1
wait_for "dictionary"
tmx send-keys -t t Escape

tmx send-keys -t t Right
wait_for "whole design: boxes 0-2"
wait_for "│Customer 6"

tmx send-keys -t t Left Left
wait_for "box 1 of 0-2  CUSTREC"

tmx send-keys -t t Escape
wait_for "exit=0"
tmx kill-server >/dev/null 2>&1

# A terminal the design fills, 80 x 25, and 80 x 24, where the view of its
# 25 rows is cut (by sdview on a screen of the terminal's 24 rows, or by
# the terminal when the adapter's screen has 25): no status line until S
# puts it over the bottom row; the view is then a row shorter (the status
# line ends in a down triangle while the design goes on below) and
# Ctrl-Down brings the design's last row above it; S again gives the row
# back to the design.
last_row() { pane | tail -n 1; }
row_above() { pane | tail -n 2 | head -n 1; }
for size in 25: 24: 24:cga; do
  rows=${size%:*} ADAPTER=${size#*:}
  FAIL_CONTEXT="80 x $rows ${ADAPTER:-ega}"
  start_sized 80 "$rows" ORDERS.SD
  wait_for " ORDER ENTRY 6"
  absent "ORDERS.SD"
  if [ "$rows" = 25 ]; then
    last_row | grep -qF "F1 help   Esc quit" || fail "the design's bottom row is not shown"
  else
    last_row | grep -qF "▼▼▼▼" || fail "the cut view is not marked"
  fi
  tmx send-keys -t t s
  wait_for " ORDERS.SD  whole design: boxes 0-2"
  last_row | grep -q "^ ORDERS.SD  whole design: boxes 0-2  *F1 keys▼$" || fail "no status line over the bottom row"
  absent "▼▼"
  tmx send-keys -t t C-Down C-Down
  wait_for "F1 help   Esc quit"
  row_above | grep -qF "F1 help   Esc quit" || fail "Ctrl-Down did not bring the last row above the status line"
  last_row | grep -q "F1 keys$" || fail "the status line still marks a cut below"
  # Stepping keeps the status line, with the box's number and record.
  tmx send-keys -t t Right Right
  wait_for " ORDERS.SD  box 1 of 0-2  CUSTREC"
  last_row | grep -qF "ORDERS.SD  box 1 of 0-2  CUSTREC" || fail "the status line left the bottom row"
  tmx send-keys -t t F1
  wait_for "status line over the"
  tmx send-keys -t t Escape
  wait_gone "status line over the"
  tmx send-keys -t t S
  wait_gone "ORDERS.SD  box 1"
  # The terminal's view of a 25-row screen stays where the status line
  # had it, on the screen's last row.
  if [ "$rows" = 25 ] || [ "$ADAPTER" = cga ]; then
    last_row | grep -qF "░░░░░" || fail "the bottom row was not given back"
  else
    last_row | grep -qF "▼▼▼▼" || fail "the cut view is not marked again"
  fi
  tmx send-keys -t t Escape
  wait_for "exit=0"
  tmx kill-server >/dev/null 2>&1
done
FAIL_CONTEXT= ADAPTER=

# A design that cannot be read: the others are shown, then the reason.
start BAD.SD ORDERS.SD
wait_for "whole design: boxes 0-2"
tmx send-keys -t t Escape
wait_for "exit=1"
pane -S - | grep -qF "sdview: BAD.SD cannot be shown: it looks trashed" || fail "no refusal on the screen"
echo "browse in tmux: all checks passed"
