# The programs as Linux users leave and suspend them on a terminal: Ctrl-Z
# stops a program with the shell's terminal modes, a resize while it is
# stopped and then fg give the same screen as a live resize would; Ctrl-C
# leaves sdview and the converter's picker as Esc does, and install keeps
# its own Ctrl-C ending.
source "$(dirname "$0")/tmux_lib.sh" || exit 1

mkdir -p "$WORK/designs" "$WORK/floppy" "$WORK/hd"
cp "$SRC/samples/sdconv/TYPE4.SD" "$WORK/designs/ORDERS.SD"
cp "$SRC/samples/sdconv/QV1.SD" "$WORK/designs/OTHER.SD"
printf '%s\r\n' '"Directory: ' '?QVDIR' '"All done.' >"$WORK/floppy/INSTALL.CFG"
PANE_DIR=$WORK/designs

# use PROGRAM: the program the next panes run, or false when not built.
use() {
    PROG=$BIN/$1
    [ -x "$PROG" ] || { echo "skipped $1: not built"; return 1; }
}

# settled: the pane once it has stopped changing.
settled() {
    local a b i
    a=$(pane)
    for ((i = 0; i < 40; i++)); do
        sleep 0.1
        b=$(pane)
        [ "$a" = "$b" ] && { printf '%s\n' "$b"; return 0; }
        a=$b
    done
    fail "the screen does not settle"
}

# stop_resize_fg TEXT: Ctrl-Z while TEXT is shown; the shell gets its modes
# and normal screen; the pane shrinks while stopped; after fg the screen is
# the one a live resize to that size draws.
stop_resize_fg() {
    wait_for "$1"
    tmx send-keys -t t C-z
    wait_for "== stopped =="
    cmp -s "$WORK/before" "$WORK/stopped" || fail "terminal modes while stopped"
    [ "$(tmx display -p -t t '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
        fail "the screen is not given back while stopped"
    tmx resize-window -t t -x 50 -y 15
    touch "$WORK/go"
    wait_gone "== stopped =="
    local after_fg live
    after_fg=$(settled)
    tmx resize-window -t t -x 51 -y 15
    sleep 0.3
    tmx resize-window -t t -x 50 -y 15
    live=$(settled)
    [ "$after_fg" = "$live" ] || fail "after fg:
$after_fg
--- after a live resize:
$live"
    tmx resize-window -t t -x 80 -y 25
}

if use sdview; then
    FAIL_CONTEXT="sdview, Ctrl-Z"
    start_pane screen ORDERS.SD
    stop_resize_fg " ORDER ENTRY 6"
    wait_for " ORDER ENTRY 6"
    tmx send-keys -t t Escape Escape
    check_after 0 ""

    # Ctrl-C, on the design and in a window: the viewer ends at once (the
    # second design is not shown), as after the last design.
    for keys in C-c "v C-c"; do
        FAIL_CONTEXT="sdview, $keys"
        start_pane screen ORDERS.SD OTHER.SD
        wait_for " ORDER ENTRY 6"
        tmx send-keys -t t $keys
        check_after 0 ""
    done
fi

if use sdconv; then
    FAIL_CONTEXT="sdconv picker, Ctrl-Z"
    start_pane screen
    stop_resize_fg "<type it in>"
    # Ctrl-C ends the picker as Esc does; keys typed after it (an Enter
    # that would convert the design under the bar) reach the shell only.
    tmx send-keys -t t C-c Enter
    check_after 0 ""
    cmp -s "$SRC/samples/sdconv/TYPE4.SD" "$WORK/designs/ORDERS.SD" || fail "a design was converted"

    FAIL_CONTEXT="sdconv prompt, Ctrl-C"
    start_pane screen
    wait_for "<type it in>"
    tmx send-keys -t t End Enter
    wait_for "Enter file name, or new directory"
    tmx send-keys -t t x C-c
    check_after 0 ""
fi

if use install; then
    FAIL_CONTEXT="install, Ctrl-Z"
    PANE_ENV="PC_DRIVES='A=$WORK/floppy;C=$WORK/hd'" start_pane screen a
    stop_resize_fg "Directory: C:QV"
    # Ctrl-Z was no key: the answer is as it was; Ctrl-C is install's own
    # ending.
    tmx send-keys -t t C-c
    check_after 0 "^Break"
    pane -S - | grep -qx "Directory: C:QV" || fail "the answer changed"
    pane -S - | grep -qF "→" && fail "Ctrl-Z was typed"
fi
echo "ok"
