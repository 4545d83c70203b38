# install on a real terminal (a detached tmux pane of 80 x 25): the answer
# field opens in reverse video after its prompt, takes the editing keys as
# typed, and the configuration file gets the answers.
# Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../tmux_lib.sh" || exit 1
tmux_test install-tmux install

mkdir -p "$WORK/floppy" "$WORK/hd/APPS"
printf '%s\r\n' '"Directory: ' '?QVDIR' '"Network: ' '?MULTI' '>C:\OUT.CFG' '{QVDIR}|{MULTI}' '<' \
    '"All done.' >"$WORK/floppy/INSTALL.CFG"
cat >"$WORK/run.sh" <<SCRIPT
cd '$WORK'
'$PROG' a
echo "exit=\$?"
exec sleep 300
SCRIPT
start_server 80 25 \
    "env -u PC_HEADLESS -u PC_ADAPTER -u COMSPEC PC_DRIVES='A=$WORK/floppy;C=$WORK/hd' TERM=screen LC_ALL=C.UTF-8 bash --norc --noprofile '$WORK/run.sh'"

wait_for "Directory: C:QV" -S -
# The field is in reverse video (black on grey) while it is edited, and the
# cursor stands on its first character.
e=$'\e'
pane -e | grep -qE "Directory: ($e\\[[0-9;]*m)*$e\\[([0-9]+;)*(7|47)(;[0-9]+)*m($e\\[[0-9;]*m)*C:QV" ||
    fail "the field is not in reverse video"
[ "$(tmx display -p -t t '#{cursor_y} #{cursor_x}')" = "11 11" ] || fail "cursor not on the field"

# Ctrl-Home empties the field; a typing slip is mended with Backspace and a
# letter inserted in insert mode.
tmx send-keys -t t C-Home 'c:\apXs' Left BSpace IC p
wait_for "Directory: c:\\apps" -S -
tmx send-keys -t t Enter
wait_for "Network:" -S -
tmx send-keys -t t y Enter
wait_for "exit=0" -S -
pane -S - | grep -qF "All done." || fail "the script did not run to its end"

got=$(cat "$WORK/hd/OUT.CFG")
[ "$got" = $'C:\\APPS\\|ON\r' ] || fail "configuration file: '$got'"
echo "ok"
