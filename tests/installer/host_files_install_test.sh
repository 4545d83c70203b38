# install and the host files it is given: outputs of the script that are
# links out of their drive or to the script itself, FIFOs, a log that is the
# script, a log or report that cannot be written, and control bytes of
# script text in the report and the log.  Each case runs the real program
# in a folder of its own on real links, FIFOs and /dev/full.
# Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../work_lib.sh" || exit 1

esc=$'\033'

# new_case SCRIPT: a fresh folder $c with the floppy fl (holding SCRIPT, in
# printf format, as INSTALL.CFG), the hard disc hd and a folder out beside
# them that no drive maps.
n=0
new_case() {
  n=$((n + 1))
  c=$work/case$n
  mkdir -p "$c/fl" "$c/hd" "$c/out"
  printf "$1" >"$c/fl/INSTALL.CFG"
  cp "$c/fl/INSTALL.CFG" "$c/script.orig"
}
# run [ARG...]: install in $c, headless, no keys unless KEYS is set; its
# status in $rc, its output in $c/stdout and $c/stderr.
run() {
  (cd "$c" && printf "${KEYS:-}" | env PC_HEADLESS=1 COMSPEC=/bin/true \
    PC_DRIVES="A=$c/fl;C=$c/hd" "$bin/install" "$@" >stdout 2>stderr)
  rc=$?
}
expect_rc() { [ "$rc" = "$1" ] || fail "$2: status $rc, want $1 ($(cat "$c/stderr"))"; }
expect_err() { grep -qF -- "$1" "$c/stderr" || fail "$2: stderr lacks '$1': $(cat "$c/stderr")"; }
expect_out() { grep -qF -- "$1" "$c/stdout" || fail "$2: the screen lacks '$1'"; }
err_lines() { [ "$(wc -l <"$c/stderr")" = "$1" ] || fail "$2: stderr has not $1 line(s): $(cat "$c/stderr")"; }
script_kept() { cmp -s "$c/script.orig" "$c/fl/INSTALL.CFG" || fail "$1: the script was changed"; }

# ---- ">" outputs the layer refuses: what the screen, standard error, the
# log and the status say, and that the file behind the name is untouched.
# Table: name; how the name is made; the line of the script; the status
# without and with --log; a text standard error must hold.
while IFS='|' read -r name make line plain logged why; do
  for opts in "" "--log run.log"; do
    new_case "\"start\r\n$line\r\nX=1\r\n<\r\n"
    echo "outside, keep" >"$c/out/victim.txt"
    (cd "$c" && eval "$make") || fail "$name: setting up"
    # shellcheck disable=SC2086
    run a $opts
    dos=${line#>}
    expect_rc "$([ -z "$opts" ] && echo "$plain" || echo "$logged")" "$name $opts"
    expect_out "Cannot create file $dos" "$name"
    expect_out "Installation stopped at line 2." "$name"
    expect_err "$why" "$name"
    err_lines 1 "$name $opts"
    script_kept "$name"
    [ "$(cat "$c/out/victim.txt")" = "outside, keep" ] || fail "$name: the file outside the drive was changed"
    if [ -n "$opts" ]; then
      grep -qF "file $dos refused: $why" "$c/run.log" || fail "$name: the log lacks the refusal: $(cat "$c/run.log")"
      ! grep -q "written" "$c/run.log" || fail "$name: the log says written"
    fi
  done
done <<'EOF'
symlink out of drive C:|ln -s ../out/victim.txt hd/OUT.CFG|>C:\OUT.CFG|0|3|C:\OUT.CFG leads outside drive C:
symlink to the script|ln -s INSTALL.CFG fl/LINK.CFG|>A:\LINK.CFG|0|3|A:\LINK.CFG is the same file as A:INSTALL.CFG
hard link to the script|ln fl/INSTALL.CFG fl/LINK.CFG|>A:\LINK.CFG|0|3|A:\LINK.CFG is the same file as A:INSTALL.CFG
FIFO|mkfifo hd/F.CFG|>C:\F.CFG|0|3|C:\F.CFG is not a regular file
dangling symlink|ln -s nowhere hd/D.CFG|>C:\D.CFG|0|3|C:\D.CFG
EOF

# ---- --log that is the script, by any name: refused before anything is
# shown or written, naming both.  The last row: the drive is typed, so the
# script is known only once the question is answered.
while IFS='|' read -r name make log args keys; do
  new_case "\"start\r\n>C:\\\\OUT.CFG\r\nX=1\r\n<\r\n"
  (cd "$c" && eval "$make") || fail "$name: setting up"
  [ "$log" = ABS ] && log=$c/fl/INSTALL.CFG
  # shellcheck disable=SC2086
  KEYS=$keys run --log "$log" $args
  expect_rc 2 "--log $name"
  expect_err "install: --log $log is the script A:INSTALL.CFG ($c/fl/INSTALL.CFG), which the run reads" "--log $name"
  err_lines 1 "--log $name"
  script_kept "--log $name"
  [ ! -e "$c/hd/OUT.CFG" ] || fail "--log $name: the script ran"
  if [ -z "$keys" ]; then
    [ ! -s "$c/stdout" ] || fail "--log $name: something was shown: $(cat "$c/stdout")"
  fi
done <<'EOF'
relative|true|fl/INSTALL.CFG|a|
absolute|true|ABS|a|
symlink|ln -s fl/INSTALL.CFG log|log|a|
hard link|ln fl/INSTALL.CFG log|log|--answer DR=a|
typed drive, hard link|ln fl/INSTALL.CFG log|log||\r
EOF
# A log that is another drive's INSTALL.CFG is no script of this run.
new_case "\"start\r\n"
printf '"other\r\n' >"$c/hd/INSTALL.CFG"
KEYS='\r' run --log hd/INSTALL.CFG
expect_rc 0 "--log another drive's INSTALL.CFG"
grep -q "script A:INSTALL.CFG" "$c/hd/INSTALL.CFG" || fail "--log another drive's INSTALL.CFG: no log lines"

# ---- FIFOs and devices as the log or the answers file: refused at once.
while IFS='|' read -r name make args why; do
  new_case "\"start\r\n"
  (cd "$c" && eval "$make") || fail "$name: setting up"
  # shellcheck disable=SC2086
  run a $args
  expect_rc 2 "$name"
  expect_err "$why" "$name"
  err_lines 1 "$name"
  [ ! -s "$c/stdout" ] || fail "$name: something was shown"
done <<'EOF'
--log FIFO|mkfifo pipe|--log pipe|install: --log pipe is not a regular file
--answers FIFO|mkfifo pipe|--answers pipe|install: pipe: cannot read: is not a regular file
--log /dev/full|true|--log /dev/full|install: --log /dev/full is not a regular file
--answers and --log one file|echo QVDIR=C:\\QV >ans.txt|--answers ans.txt --log ans.txt|install: --log ans.txt is the same file as ans.txt
EOF

# ---- A log write that fails (the file size limit of the process, 1 KiB,
# with SIGXFSZ ignored so that write reports EFBIG): one line on standard
# error and a status that is not 0.  The log is filled first so that its
# first line, or only its last, goes past the limit: failing at the first
# line the run stops before its first step (status 3); failing at the
# ending's line, after the script's work is done, status 1.
new_case "\"start\r\n>C:\\\\OUT.CFG\r\nX=1\r\n<\r\n"
run a --log run.log
expect_rc 0 "the log's length"
whole=$(wc -c <"$c/run.log")
first=$(head -n 1 "$c/run.log" | wc -c)
last=$(tail -n 1 "$c/run.log" | wc -c)
for case in "$((1024 - first + 1)) 3 no" "$((1024 - whole + last)) 1 yes"; do
  read -r fill want cfg <<<"$case"
  new_case "\"start\r\n>C:\\\\OUT.CFG\r\nX=1\r\n<\r\n"
  head -c "$fill" /dev/zero | tr '\0' x >"$c/run.log"
  (cd "$c" && trap '' XFSZ && ulimit -f 1 && env PC_HEADLESS=1 PC_DRIVES="A=$c/fl;C=$c/hd" \
    "$bin/install" a --log run.log </dev/null >/dev/null 2>stderr)
  rc=$?
  expect_rc "$want" "failed log write after $fill bytes"
  expect_err "install: --log run.log: cannot write: File too large" "failed log write after $fill bytes"
  err_lines 1 "failed log write after $fill bytes"
  if [ "$cfg" = yes ]; then
    [ -e "$c/hd/OUT.CFG" ] || fail "failed log write after $fill bytes: the script stopped early"
  else
    [ ! -e "$c/hd/OUT.CFG" ] || fail "failed log write after $fill bytes: the script went on"
  fi
done

# ---- The dry run's report to a full disc.
new_case "\"start\r\n>C:\\\\OUT.CFG\r\nX=1\r\n<\r\n"
(cd "$c" && env PC_HEADLESS=1 PC_DRIVES="A=$c/fl;C=$c/hd" "$bin/install" a --dry-run </dev/null >/dev/full 2>stderr)
rc=$?
expect_rc 1 "--dry-run > /dev/full"
expect_err "install: standard output: No space left on device" "--dry-run > /dev/full"
err_lines 1 "--dry-run > /dev/full"

# ---- Control bytes of the script in the report and the log: shown as
# \x1B, never as the bytes a terminal would act on.
new_case "@DOS touch\${IFS}X;#${esc}[2K${esc}[1A\r\n>C:\\\\A${esc}[8mB.CFG\r\nQ=1\r\n<\r\n"
run a --dry-run --log run.log
expect_rc 0 "control bytes"
report=$(sed -n '/^Dry run/,$p' "$c/stdout")
for text in 'run /bin/true /c touch${IFS}X;#\x1B[2K\x1B[1A' "write C:\\A\\x1B[8MB.CFG  ($c/hd/A\\x1B[8mB.CFG, 5 bytes, new file):"; do
  grep -qF -- "$text" <<<"$report" || fail "control bytes: the report lacks '$text': $report"
done
for text in 'command /bin/true /c "touch${IFS}X;#\x1B[2K\x1B[1A": not run (dry run)' \
  "file C:\\A\\x1B[8mB.CFG ($c/hd/A\\x1B[8mB.CFG) written, 5 bytes"; do
  grep -qF -- "$text" "$c/run.log" || fail "control bytes: the log lacks '$text': $(cat "$c/run.log")"
done
! grep -q "$esc" <<<"$report" || fail "control bytes: an escape byte in the report"
! grep -q "$esc" "$c/run.log" || fail "control bytes: an escape byte in the log"
echo ok
