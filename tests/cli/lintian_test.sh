#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes, checked by Debian's own
# package checker, lintian: no error and no warning, and every tag the
# package's override file sets aside is one lintian drew (an override left
# over is a stale reason).  Besides: the copyright file holds LICENSE's
# notice and text, and the changelog's latest entry is the project's
# version, so that neither is forgotten when the other changes.
#   lintian_test.sh BIN_DIR SOURCE_DIR; exit 77 without lintian or the
#   packaging tools (in CI a failure, see tests/skip_lib.sh)
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
SRC=$(cd "${2:?source directory}" && pwd)
BUILD=$(dirname "$BIN")
source "$SRC/tests/skip_lib.sh" || exit 1
for tool in lintian dpkg-deb dpkg-shlibdeps dpkg-parsechangelog; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lintian.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
version=$(sed -n 's/^project([a-z]* VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")

(cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log"; fail "cpack"; exit 1; }
deb=$(ls "$WORK"/pkg/*.deb)

# Every tag, the overridden ones too (as O:); lintian's exit status says
# whether any error or warning was drawn.
lintian --fail-on error,warning --display-info --show-overrides "$deb" >"$WORK/lintian.txt" 2>"$WORK/lintian.err"
status=$?
grep -E '^[EW]: ' "$WORK/lintian.txt" && fail "lintian reports the errors or warnings above"
[ $status = 0 ] || fail "lintian's exit status $status: $(cat "$WORK/lintian.err")"
grep -qE '^[A-Z]: ' "$WORK/lintian.txt" || fail "lintian said nothing at all: $(cat "$WORK/lintian.err")"
grep -E 'unused-override|mismatched-override' "$WORK/lintian.txt" && fail "an override no tag needs"
while read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  grep -qxF "O: $line" "$WORK/lintian.txt" || fail "the override '$line' was not drawn"
done <"$SRC/cmake/lintian-overrides"

mkdir "$WORK/x" && dpkg-deb -x "$deb" "$WORK/x"
doc=$WORK/x/usr/share/doc/qv-tools
cmp -s "$SRC/cmake/lintian-overrides" "$WORK/x/usr/share/lintian/overrides/qv-tools" ||
  fail "the package's override file is not cmake/lintian-overrides"

# The copyright file: the notice of LICENSE and its text line by line,
# indented, the empty lines as " .".
notice=$(sed -n 's/^Copyright (c) //p' "$SRC/LICENSE")
grep -qxF "Copyright: $notice" "$doc/copyright" || fail "the copyright file lacks 'Copyright: $notice'"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
sed -n '/^Permission/,$p' "$SRC/LICENSE" | sed 's/^/ /; s/^ $/ ./' >"$WORK/text"
sed -n '/^ Permission/,$p' "$doc/copyright" | cmp -s - "$WORK/text" || fail "the copyright file's text is not LICENSE's"

# The changelog's latest entry is this version.
zcat "$doc/changelog.gz" >"$WORK/changelog" || fail "no changelog.gz"
cmp -s "$WORK/changelog" "$SRC/docs/changelog" || fail "the packaged changelog is not docs/changelog"
latest=$(dpkg-parsechangelog -l "$WORK/changelog" -S Version 2>/dev/null)
[ "$latest" = "$version" ] || fail "the changelog's latest entry is $latest, the project's version $version"

if [ $failures -ne 0 ]; then
  echo "--- lintian:"
  cat "$WORK/lintian.txt"
  exit 1
fi
echo "lintian: no errors or warnings, $(grep -c '^O: ' "$WORK/lintian.txt") tag(s) overridden with a reason"
