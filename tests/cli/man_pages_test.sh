#!/usr/bin/env bash
# The manual pages, as the build makes them from docs/man (with the
# project's version filled in): each renders without a warning, has the sections a
# user looks for, names the PC layer's environment, and documents every
# option that its program's --help names.
#   man_pages_test.sh BIN_DIR SOURCE_DIR
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
SRC=$(cd "${2:?source directory}" && pwd)
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 77; }
failures=0
fail() { echo "FAIL ($page): $*"; failures=$((failures + 1)); }

# program in the build tree | its page
pages=("sdconv|sdconv.1" "QVflow|QVflow.1" "install|qv-install.1" "sdview|sdview.1"
  "qv-language-server|qv-language-server.1")
for entry in "${pages[@]}"; do
  IFS='|' read -r prog page <<<"$entry"
  file=$BIN/../man/$page
  [ -f "$file" ] || { fail "missing"; continue; }
  warnings=$(groff -man -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "groff: $warnings"
  if command -v mandoc >/dev/null 2>&1; then
    lint=$(mandoc -T lint -W warning "$file" 2>&1)
    [ -z "$lint" ] || fail "mandoc: $lint"
  fi
  text=$(groff -man -Tutf8 -P-cbou -rLL=100n "$file" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -q "^$section\$" <<<"$text" || fail "no section $section"
  done
  for var in PC_DRIVES PC_ADAPTER PC_MEMORY PC_HEADLESS COMSPEC; do
    grep -q "$var" <<<"$text" || fail "does not name $var"
  done
  # Every long option of --help (the words beginning with -- in its option
  # lines) stands in the page; groff may print - as a Unicode hyphen.
  plain=$(sed 's/‐/-/g; s/−/-/g' <<<"$text")
  for opt in $("$BIN/$prog" --help | grep -o -- '--[a-z0-9-]*' | sort -u); do
    [ "$opt" = -- ] && continue
    grep -qF -- "$opt" <<<"$plain" || fail "does not document $opt"
  done
  grep -q "qv-tools $(sed -n 's/^project([a-z]* VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")" <<<"$plain" ||
    fail "the footer does not carry the project's version"
done
if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "manual pages: all clean"
