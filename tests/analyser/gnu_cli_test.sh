#!/usr/bin/env bash
# QVflow --gnu as an editor runs it: the messages on standard error as
# PATH:LINE: MESSAGE with the host path as it lies on disk (relative below
# the current directory, absolute elsewhere), the exit statuses, vim's
# quickfix list filled from them by :make, and on a real terminal (a tmux
# pane) the lines printed after the screen has been given back, so that
# they stay readable.
# Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../tmux_lib.sh" || exit 1
tmux_test qvflow-gnu QVflow

mkdir -p "$WORK/src/sub" "$WORK/other"
printf '<<qvcode>>\r\nFunction F\r\nElse\r\nReturn\r\n<<endqvcode>>\r\n' >"$WORK/src/sub/Lib.tlb"
printf '<<qvcode>>\r\nFunction G\r\nReturn\r\n<<endqvcode>>\r\n' >"$WORK/src/Clean.tlb"

# run DIR ARGS...: QVflow headless in DIR; sets STATUS, OUT (stderr).
run() {
    local dir=$1
    shift
    STATUS=0
    OUT=$(cd "$dir" && PC_HEADLESS=1 "$PROG" "$@" -C </dev/null 2>&1 >/dev/null) || STATUS=$?
}

FAIL_CONTEXT="relative path below the current directory"
run "$WORK/src" --gnu SUB/LIB.TLB
[ "$STATUS" = 1 ] || fail "status $STATUS"
[ "$OUT" = "sub/Lib.tlb:3: Else has no matching If" ] || fail "got: $OUT"

FAIL_CONTEXT="absolute path outside it"
run "$WORK/other" --gnu "C:$WORK/src/sub/LIB.TLB"
[ "$OUT" = "$WORK/src/sub/Lib.tlb:3: Else has no matching If" ] || fail "got: $OUT"

FAIL_CONTEXT="no message"
run "$WORK/src" --gnu CLEAN.TLB
[ "$STATUS" = 0 ] && [ -z "$OUT" ] || fail "status $STATUS, got: $OUT"

FAIL_CONTEXT="a list file that cannot be opened"
run "$WORK/src" --gnu FROM NONE.LST
[ "$STATUS" = 2 ] || fail "status $STATUS"
[ "$OUT" = "NONE.LST: cannot open: No such file or directory" ] || fail "got: $OUT"

FAIL_CONTEXT="a file named that is not there, beside one analysed"
run "$WORK/src" --gnu NOSUCH.TEM CLEAN.TLB
[ "$STATUS" = 2 ] || fail "status $STATUS"
[ "$OUT" = "NOSUCH.TEM: cannot open: No such file or directory" ] || fail "got: $OUT"

FAIL_CONTEXT="only a file that is not there"
run "$WORK/src" --gnu NOSUCH.TEM
[ "$STATUS" = 2 ] || fail "status $STATUS"
[ "$OUT" = "NOSUCH.TEM: cannot open: No such file or directory" ] || fail "got: $OUT"

FAIL_CONTEXT="a function defined twice: the first definition noted"
printf '<<qvcode>>\r\nFunction H\r\nReturn\r\nFunction G\r\nReturn\r\n<<endqvcode>>\r\n' >"$WORK/src/Twice.tlb"
run "$WORK/src" --gnu CLEAN.TLB TWICE.TLB
[ "$STATUS" = 1 ] || fail "status $STATUS"
[ "$OUT" = "Twice.tlb:4: Doubly-defined function:G"$'\n'"Clean.tlb:2: note: first defined here" ] || fail "got: $OUT"

FAIL_CONTEXT="--quiet: nothing on standard output"
OUT=$(cd "$WORK/src" && PC_HEADLESS=1 "$PROG" --quiet --gnu SUB/LIB.TLB -C </dev/null 2>/dev/null) && STATUS=0 || STATUS=$?
[ "$STATUS" = 1 ] && [ -z "$OUT" ] || fail "status $STATUS, standard output: $OUT"

FAIL_CONTEXT="without --gnu"
run "$WORK/src" SUB/LIB.TLB
[ "$STATUS" = 0 ] && [ -z "$OUT" ] || fail "status $STATUS, got: $OUT"

FAIL_CONTEXT="an unknown long option"
run "$WORK/src" --bogus SUB/LIB.TLB
[ "$STATUS" = 2 ] || fail "status $STATUS"
[[ "$OUT" == "QVflow: unknown option '--bogus'"$'\n'"usage: QVflow "* ]] || fail "got: $OUT"

# vim's quickfix list, filled by :make with the makeprg of the README: it
# holds the file:line entries and nothing else (no banner, no progress).
if command -v vim >/dev/null 2>&1; then
  FAIL_CONTEXT="vim :make"
  {
    echo "set makeprg=PC_HEADLESS=1\\ $PROG\\ --gnu\\ --quiet\\ -C\\ sub/Lib.tlb"
    echo "silent make!"
    echo "call writefile(map(getqflist(), 'v:val.valid . \"|\" . bufname(v:val.bufnr) . \"|\" . v:val.lnum . \"|\" . v:val.text'), 'qf.txt')"
    echo "qa!"
  } >"$WORK/qf.vim"
  (cd "$WORK/src" && timeout 60 vim -u NONE -N -es -S "$WORK/qf.vim" </dev/null >/dev/null 2>&1) || true
  [ "$(cat "$WORK/src/qf.txt" 2>/dev/null)" = "1|sub/Lib.tlb|3| Else has no matching If" ] ||
    fail "quickfix list: $(cat "$WORK/src/qf.txt" 2>/dev/null)"
fi

# On a terminal the message line comes after the program has left the
# screen, above the shell's next line.
FAIL_CONTEXT="terminal"
# The page's graph is laid out meanwhile (in a child process that leaves
# the terminal alone).
start_server 80 25 "cd '$WORK/src' && '$PROG' --gnu --html=page.html SUB/LIB.TLB -C -S; echo EXITED \$?; sleep 60"
wait_for "EXITED 1"
pane | grep -B1 -F "EXITED 1" | head -1 | grep -qxF "sub/Lib.tlb:3: Else has no matching If" ||
  fail "the message line is not just above the shell's next line"
grep -q '<svg' "$WORK/src/page.html" || fail "no graph on the page made on the terminal"

# On a terminal with standard output redirected (as an editor runs it),
# --quiet keeps the screen's text out of that output too.
FAIL_CONTEXT="terminal, --quiet with standard output redirected"
start_server 80 25 "cd '$WORK/src' && '$PROG' --gnu --quiet SUB/LIB.TLB -C >quiet.out 2>quiet.err; echo EXITED \$?; sleep 60"
wait_for "EXITED 1"
[ ! -s "$WORK/src/quiet.out" ] || fail "standard output: $(head -c 200 "$WORK/src/quiet.out")"
[ "$(cat "$WORK/src/quiet.err")" = "sub/Lib.tlb:3: Else has no matching If" ] || fail "standard error: $(cat "$WORK/src/quiet.err")"
echo "gnu diagnostics: all checks passed"
