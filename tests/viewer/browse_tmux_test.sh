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
# 100 x 30: room for the status line below the 25 rows of the design.
start() {
  start_server 100 30 \
    "cd '$WORK' && env -u PC_HEADLESS -u PC_ADAPTER -u PC_DRIVES TERM=xterm-256color LC_ALL=C.UTF-8 '$PROG' $*; echo exit=\$?; sleep 300"
}

start ORDERS.SD
wait_for "whole design: 3 boxes"
wait_for " ORDER ENTRY 6"
wait_for "│Customer 6"
wait_for "║Quantity"

tmx send-keys -t t Right
wait_for "ORDERS.SD  box 1 of 3"
wait_for " ORDER ENTRY 6"
absent "Customer 6"
absent "░"  # the full-screen box covers the whole design: no shade

tmx send-keys -t t Right
wait_for "ORDERS.SD  box 2 of 3  CUSTREC"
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
wait_for "ORDERS.SD  box 3 of 3 "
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
wait_for "whole design: 3 boxes"
wait_for "│Customer 6"

tmx send-keys -t t Left Left
wait_for "box 2 of 3  CUSTREC"

tmx send-keys -t t Escape
wait_for "exit=0"
tmx kill-server >/dev/null 2>&1

# A design that cannot be read: the others are shown, then the reason.
start BAD.SD ORDERS.SD
wait_for "whole design: 3 boxes"
tmx send-keys -t t Escape
wait_for "exit=1"
pane -S - | grep -qF "sdview: BAD.SD cannot be shown: it looks trashed" || fail "no refusal on the screen"
echo "browse in tmux: all checks passed"
