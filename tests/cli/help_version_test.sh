#!/usr/bin/env bash
# --help and --version of every program: the answer on standard output
# with status 0, nothing on standard error, no screen, no key read, no file
# touched, and every other argument ignored.
#   help_version_test.sh BIN_DIR SOURCE_DIR
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
SRC=$(cd "${2:?source directory}" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/help_version.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL ($case): $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^project([a-z]* VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no version in CMakeLists.txt"; exit 1; }

# A scratch folder with a file of every kind the programs would take, as
# drive A and C: a run that started would convert, analyse or install.
mkdir -p "$WORK/disk"
cp "$SRC/samples/sdconv/TYPE4.SD" "$SRC/samples/qvflow/ORDERS.TEM" "$SRC/samples/install/INSTALL.CFG" "$WORK/disk/"
export PC_DRIVES="A=$WORK/disk;C=$WORK/disk"
snapshot() { (cd "$WORK/disk" && find . -printf '%p %s %T@\n' | sort); }
before=$(snapshot)

# program | arguments after the word | words its --help must hold
cases=(
  "sdconv|TYPE4.SD|--from-json --dry-run --strict --quiet --output-dir -- PATTERN .OSD .DIC sdconv(1)"
  "QVflow|ORDERS /OOUT.LST|--gnu --utf8 --dot=FILE --html=FILE --quiet FROM +L +N +V +X +A +S +C -TDIR -BDIR +I3 -OFILE -EEXT -M1 -MO -M2LIST QVflow(1)"
  "install|A: C:\\QV|--answer --answers --dry-run --log --strict QVDIR DBFDIR DEMODIR DICDIR GENDIR GENLIBDIR NDXDIR TEMDIR TLBDIR SDDIR MULTI LANG NDX DR CREATE COMSPEC qv-install(1)"
  "sdview|--text TYPE4.SD|--text --html --json DESIGN F1 Esc sdview(1)"
  "qv-language-server|--stdio|--stdio .TEM .TLB initializationOptions didChangeConfiguration templateDirectory libraryDirectory indent qv-language-server(1)"
)
common="--help --version PC_DRIVES PC_ADAPTER PC_MEMORY PC_HEADLESS Usage: Exit"

for c in "${cases[@]}"; do
  IFS='|' read -r prog rest words <<<"$c"
  read -r -a extra <<<"$rest"
  for word in --help --version; do
    case="$prog $word ${extra[*]}"
    # The keys: a file whose offset tells whether anything was read from it.
    printf 'y\r\033\033\r' >"$WORK/keys"
    (cd "$WORK/disk" && {
      timeout 10 "$BIN/$prog" "$word" "${extra[@]}" >"$WORK/out" 2>"$WORK/err"
      echo $? >"$WORK/status"
      cat >"$WORK/left"
    } <"$WORK/keys")
    [ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
    [ -s "$WORK/err" ] && fail "standard error: $(head -c 200 "$WORK/err")"
    cmp -s "$WORK/keys" "$WORK/left" || fail "keys were read from standard input"
    [ "$(snapshot)" = "$before" ] || fail "the drive's files changed"
    if [ "$word" = --version ]; then
      [ "$(cat "$WORK/out")" = "$prog (qv-tools) $version" ] ||
        fail "version line: $(head -c 200 "$WORK/out")"
    else
      head -1 "$WORK/out" | grep -q "^Usage: $prog " || fail "first line: $(head -1 "$WORK/out")"
      for w in $words $common; do
        grep -qF -- "$w" "$WORK/out" || fail "help does not name $w"
      done
      long=$(awk 'length > 79' "$WORK/out")
      [ -z "$long" ] && ! grep -q $'[\t\r]' "$WORK/out" || fail "lines wider than 79 columns: $long"
    fi
  done
done

# The answer on a full disc is a failure with its reason.
for prog in sdconv QVflow install sdview qv-language-server; do
  case="$prog --version >/dev/full"
  "$BIN/$prog" --version >/dev/full 2>"$WORK/err" </dev/null
  status=$?
  [ $status = 1 ] || fail "exit status $status"
  grep -q "write error" "$WORK/err" || fail "no write error on standard error: $(cat "$WORK/err")"
done

# Anywhere before "--": after the other words, the answer is the same and
# nothing of the run is started.
case="sdview --text TYPE4.SD --version"
(cd "$WORK/disk" && "$BIN/sdview" --text TYPE4.SD --version </dev/null >"$WORK/out" 2>"$WORK/err")
status=$?
[ $status = 0 ] && [ "$(cat "$WORK/out")" = "sdview (qv-tools) $version" ] && [ ! -s "$WORK/err" ] ||
  fail "exit status $status: $(head -c 200 "$WORK/out")"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "help and version: all cases pass"
