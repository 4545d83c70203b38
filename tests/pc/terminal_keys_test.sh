# The live terminal in tmux: glyphs and colours on the screen, keys decoded
# into PC keys, and the terminal as it was after Esc ends the program.
source "$(dirname "$0")/tmux_lib.sh" || exit 1

# tmux key names and the DOS bytes pc_keyecho shows for them.
keys=(Up Down Left Right C-Left C-Right F1 F5 F10 NPage PPage Home End IC DC
      C-Home C-End C-NPage C-PPage BTab)
codes=("0 48" "0 50" "0 4B" "0 4D" "0 73" "0 74" "0 3B" "0 3F" "0 44" "0 51" "0 49" "0 47"
       "0 4F" "0 52" "0 53" "0 77" "0 75" "0 76" "0 84" "0 0F")
plain=(C-c BSpace Enter Tab a)
plain_codes=(03 08 0D 09 61)

# has_sgr N TEXT: TEXT follows a rendition that includes SGR parameter N.
has_sgr() {
    local e=$'\e'
    grep -qE "$e\\[([0-9]+;)*$1(;[0-9]+)*m($e\\[[0-9;]*m)*$2" <<<"$rendered"
}

# check_keys FIRST NAMES... with the expected codes in `want`: FIRST is the
# number pc_keyecho gives the first of them.
check_keys() {
    local first=$1 n i expected got
    shift
    local names=("$@")
    n=${#names[@]}
    tmx send-keys -t t "${names[@]}"
    wait_for "$(printf '%02d: ' $((first + n - 1)))"
    got=$(pane | sed -n "5,24p" | sed 's/ *$//')
    for ((i = 0; i < n; i++)); do
        expected=$(printf '%02d: %s' $((first + i)) "${want[i]}")
        grep -qx -- "$expected" <<<"$got" || fail "key ${names[i]}: expected '$expected'"
    done
}

for term in screen tmux-256color; do
    start_pane "$term"
    wait_for KEYECHO
    screen=$(pane)
    [ "$(sed -n 1p <<<"$screen" | sed 's/ *$//')" = "╔══ KEYECHO ══╗" ] || fail "$term: frame line"
    [ "$(sed -n 2p <<<"$screen" | sed 's/ *$//')" = "║ ☼ │▒█ ►◄▲▼ ║ red  reverse" ] ||
        fail "$term: glyph line"
    # 4Eh is yellow on red (CGA red is the terminal's colour 1), 70h black on grey.
    rendered=$(pane -e | sed -n 2p)
    has_sgr 41 " red " || fail "$term: red background"
    has_sgr 47 " reverse" && has_sgr 30 " reverse" || fail "$term: 70h"

    want=("${codes[@]}")
    check_keys 0 "${keys[@]}"
    # Rows wrap after 20 keys: the plain ones go on at the top again.
    want=("${plain_codes[@]}")
    check_keys 20 "${plain[@]}"

    # A child process gets the shell's terminal modes; the screen comes back.
    tmx send-keys -t t '!'
    wait_for "25: 21 rc=0"
    cmp -s "$WORK/before" "$WORK/child" || fail "$term: the child's terminal modes"
    screen=$(pane)
    [ "$(sed -n 1p <<<"$screen" | sed 's/ *$//')" = "╔══ KEYECHO ══╗" ] &&
        ! grep -q "child ran" <<<"$screen" || fail "$term: the screen after the child"

    tmx send-keys -t t Escape
    check_after 0 "26: 1B"
done

# The monochrome adapter: 70h is reverse video, 1Fh bright (a background
# other than 7 means nothing there), 4Eh not reverse.
PANE_ENV=PC_ADAPTER=mono start_pane screen
wait_for KEYECHO
rendered=$(pane -e)
has_sgr 7 " reverse" || fail "mono: 70h is not reverse"
has_sgr 1 "╔══ KEYECHO" || fail "mono: 1Fh is not bright"
has_sgr 7 " red" && fail "mono: 4Eh is reverse"
tmx send-keys -t t Escape
check_after 0 "00: 1B"
echo "ok"
