# Terminals smaller than the PC screen: the part that holds the cursor and
# the window in use is shown, following them, with marks on the edges
# where the screen is cut; sdview marks the edges where a design goes on
# beyond its view the same way.  The final screen's text has no marks.
source "$(dirname "$0")/tmux_lib.sh" || exit 1

# row N: line N of the pane; marks CHAR COUNT: a row of COUNT marks.
row() { pane | sed -n "$1p"; }
marks() { printf "$1%.0s" $(seq 1 "$2"); }

mkdir -p "$WORK/designs"
for i in $(seq 10 49); do printf 'x' >"$WORK/designs/f$i.sd"; done
cp "$SRC/samples/sdconv/TYPE4.SD" "$WORK/designs/ORDERS.SD"
PANE_DIR=$WORK/designs

if [ -x "$BIN/sdconv" ]; then
    # The picker's list (columns 56 to 71 of 80) on 40 x 10.
    FAIL_CONTEXT="sdconv picker on 40 x 10"
    PROG=$BIN/sdconv PANE_COLS=40 PANE_ROWS=10 start_pane screen
    wait_for "F10.SD"
    wait_for "*.SD"
    [ "$(row 1)" = "$(marks ▲ 40)" ] || fail "no mark on the top edge"
    [ "$(row 10)" = "$(marks ▼ 40)" ] || fail "no mark on the bottom edge"
    row 3 | grep -q '^◄.*►$' || fail "no marks on the sides"
    row 3 | grep -qF "│ F10.SD" || fail "the list is not in view"
    # The view follows the bar down the list and to its last entry.
    for i in $(seq 1 12); do tmx send-keys -t t Down; done
    wait_for "F22.SD"
    wait_gone "F10.SD"
    tmx send-keys -t t End
    wait_for "<type it in>"
    # The prompt, wider than the terminal: what is typed stays in view.
    tmx send-keys -t t Enter
    wait_for "Enter file name"
    tmx send-keys -t t "abcdefghijklmnopqrstuvwxyz0123456789xyz"
    wait_for "0123456789XYZ"
    tmx send-keys -t t Escape
    check_after 0 ""
    pane -S - | grep -qF "▼▼" && fail "marks in the final screen's text"
fi

if [ -x "$BIN/sdview" ]; then
    # A design of 25 rows on 24: its last row is cut, and after Ctrl-Down
    # its first.
    FAIL_CONTEXT="sdview on 80 x 24"
    PROG=$BIN/sdview PANE_ROWS=24 start_pane screen ORDERS.SD
    wait_for " ORDER ENTRY 6"
    [ "$(row 24)" = "$(marks ▼ 80)" ] || fail "no mark under the view"
    [ "$(row 1)" = "$(marks ▲ 80)" ] && fail "a mark over the top of the design"
    tmx send-keys -t t C-Down
    wait_for "$(marks ▲ 80)"
    [ "$(row 24)" = "$(marks ▼ 80)" ] && fail "still a mark under the last row"
    tmx send-keys -t t Escape
    check_after 0 "Customer 6"
    pane -S - | grep -qF "▲▲" && fail "marks in the final screen's text"
fi
echo "ok"
