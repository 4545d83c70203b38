# The converter's file picker on a real terminal (a detached tmux pane of
# 80 x 25): the list scrolls with the arrows, jumps on a typed prefix, pages,
# and the "<type it in>" prompt and the message window take their keys;
# Esc leaves with exit status 0.  Entries that are aliases of long host
# names show the host name on the list's bottom border.
# Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../tmux_lib.sh" || exit 1
tmux_test picker-tmux sdconv

# highlighted NAME: the entry is shown in reverse video (black on grey).
e=$'\e'
highlighted() {
    pane -e | grep -qE "($e\\[([0-9]+;)*(7|47)(;[0-9]+)*m)($e\\[[0-9;]*m)* $1" || fail "$1 is not highlighted"
}

mkdir -p "$WORK/files"
for i in $(seq 10 49); do printf 'x' >"$WORK/files/f$i.sd"; done  # lower case on the host
printf 'x' >"$WORK/files/.hidden.sd"
cat >"$WORK/run.sh" <<SCRIPT
cd '$WORK/files'
'$PROG'
echo "exit=\$?"
exec sleep 300
SCRIPT
start_server 80 25 \
    "env -u PC_HEADLESS -u PC_ADAPTER -u PC_DRIVES TERM=screen LC_ALL=C.UTF-8 bash --norc --noprofile '$WORK/run.sh'"

# The list: the pattern as title, upper-case names, 19 rows, a scroll bar.
wait_for " *.SD "
wait_for "F28.SD"
pane | grep -qF "F29.SD" && fail "more rows than the window holds"
pane | grep -qi "hidden" && fail "a dot file is listed"
highlighted F10.SD

# Arrows move and, past the last row, scroll by one line.
tmx send-keys -t t Down Down Up
sleep 0.2
highlighted F11.SD
for i in $(seq 1 18); do tmx send-keys -t t Down; done
wait_for "F29.SD"
wait_gone "F10.SD"
highlighted F29.SD

# Typing a prefix jumps; a second character narrows it.
tmx send-keys -t t 4
sleep 0.2
highlighted F29.SD  # nothing begins with 4: refused, the highlight stays
tmx send-keys -t t f 4 5
wait_for "F45.SD"
highlighted F45.SD

# Paging and Home/End.
tmx send-keys -t t Home
wait_for "F10.SD"
highlighted F10.SD
tmx send-keys -t t PageDown
wait_for "F47.SD"
wait_gone "F10.SD"
tmx send-keys -t t PageDown
wait_for "<type it in>"
tmx send-keys -t t PageUp PageUp
wait_for "F10.SD"
tmx send-keys -t t End
wait_for "<type it in>"
highlighted "<type it in>"

# The prompt: typed text with Ctrl-Left, Del and Ins; a name that cannot be
# opened brings the message window, whose key brings the prompt back.
tmx send-keys -t t Enter
wait_for "Enter file name, or new directory for *.SD:"
tmx send-keys -t t 'xnofile' C-Left Delete IC C-Right
tmx send-keys -t t Enter
wait_for "NOFILE.SD :  Can't open file"
wait_for "(any key to vanish this message and continue)"
tmx send-keys -t t Space
wait_gone "any key to vanish"
wait_for "NOFILE.SD"
tmx send-keys -t t Escape
wait_for "exit=0"

# Host names that are no DOS names: the list shows their aliases, and the
# bottom border the host name of the entry under the bar (cut to the
# border, its last character "»"); an entry that is its host name in
# upper case leaves the border plain.
mkdir -p "$WORK/long"
printf 'x' >"$WORK/long/große.sd"
printf 'x' >"$WORK/long/plain.sd"
printf 'x' >"$WORK/long/very long design name.sd"
cat >"$WORK/long.sh" <<SCRIPT
cd '$WORK/long'
'$PROG'
echo "exit=\$?"
exec sleep 300
SCRIPT
start_server 80 25 \
    "env -u PC_HEADLESS -u PC_ADAPTER -u PC_DRIVES TERM=screen LC_ALL=C.UTF-8 bash --norc --noprofile '$WORK/long.sh'"
wait_for "VERYLO~1.SD"
highlighted "GRO_E~1.SD"
wait_for "└── große.sd ──┘"
tmx send-keys -t t Down
wait_gone "große.sd"
highlighted PLAIN.SD
pane | grep -qE '└─{14}┘' || fail "the border of PLAIN.SD is not plain: $(pane | grep -F '└')"
tmx send-keys -t t Down
wait_for "└ very long d» ┘"
highlighted "VERYLO~1.SD"
tmx send-keys -t t Escape
wait_for "exit=0"
