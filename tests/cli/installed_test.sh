#!/usr/bin/env bash
# The installed tree and the Debian package: `cmake --install` into a
# scratch prefix puts every file in its place (the installer as
# qv-install, never bin/install), and each installed program answers
# --version and does one real job from there; `cpack -G DEB` makes a
# package with that content, its metadata and the library dependencies
# that dpkg-shlibdeps found.
#   installed_test.sh BIN_DIR SOURCE_DIR
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
SRC=$(cd "${2:?source directory}" && pwd)
BUILD=$(dirname "$BIN")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/installed.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
failures=0
case=
fail() { echo "FAIL ($case): $*"; failures=$((failures + 1)); }
version=$(sed -n 's/^project([a-z]* VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")

# The files every installation holds, below the prefix.
expected=(
  bin/sdconv bin/QVflow bin/qv-install bin/sdview bin/qv-language-server lib/qv-tools/qvflow-layout.so
  share/man/man1/sdconv.1.gz share/man/man1/QVflow.1.gz share/man/man1/qv-install.1.gz share/man/man1/sdview.1.gz
  share/man/man1/qv-language-server.1.gz
  share/qv-tools/samples/sdconv/TYPE4.SD share/qv-tools/samples/qvflow/ORDERS.TEM
  share/qv-tools/samples/install/INSTALL.CFG share/qv-tools/samples/install/answers.txt
  share/doc/qv-tools/README.md share/doc/qv-tools/copyright share/doc/qv-tools/changelog.gz
  share/lintian/overrides/qv-tools
)
[ -f "$SRC/docs/design.schema.json" ] && expected+=(share/qv-tools/design.schema.json)

# ---- cmake --install --------------------------------------------------------
case="cmake --install"
P=$WORK/prefix
cmake --install "$BUILD" --prefix "$P" >"$WORK/install.log" 2>&1 || fail "$(tail -5 "$WORK/install.log")"
for f in "${expected[@]}"; do
  [ -e "$P/$f" ] || fail "no $f"
done
[ -e "$P/bin/install" ] && fail "bin/install is installed: it would hide the system's install command"
for f in sdconv QVflow qv-install sdview qv-language-server; do
  [ -x "$P/bin/$f" ] || fail "bin/$f is not executable"
done
cmp -s "$P/share/qv-tools/samples/sdconv/TYPE4.SD" "$SRC/samples/sdconv/TYPE4.SD" || fail "the sample differs"
zcat "$P/share/man/man1/sdconv.1.gz" | cmp -s - "$BUILD/man/sdconv.1" || fail "the compressed page is not the page"
[ -x "$BIN/install" ] || fail "the build tree lost bin/install"

# Each installed program, from the prefix alone (the build tree out of the
# way of its search path), with its version and one job.
export PATH="$P/bin:/usr/bin:/bin" PC_HEADLESS=1
unset PC_DRIVES
for f in sdconv QVflow qv-install sdview qv-language-server; do
  case="$f --version"
  out=$("$f" --version 2>&1)
  [ "$out" = "$f (qv-tools) $version" ] || fail "$out"
done
S=$P/share/qv-tools/samples

case="sdconv converts a sample"
mkdir "$WORK/sd" && cp "$S/sdconv/TYPE4.SD" "$WORK/sd/"
(cd "$WORK/sd" && sdconv TYPE4.SD </dev/null >out.txt 2>&1)
status=$?
[ $status = 1 ] || fail "exit status $status (the number of matches, 1, expected)"
[ -s "$WORK/sd/TYPE4.OSD" ] && [ -s "$WORK/sd/TYPE4.DIC" ] || fail "no .OSD and .DIC: $(ls "$WORK/sd")"
cmp -s "$WORK/sd/TYPE4.OSD" "$S/sdconv/TYPE4.SD" || fail "the backup is not the old file"

case="sdview shows the converted design as text"
(cd "$WORK/sd" && sdview --text TYPE4.SD >view.txt 2>&1) || fail "exit status $?"
grep -q '^== TYPE4.SD ' "$WORK/sd/view.txt" || fail "$(head -3 "$WORK/sd/view.txt")"

case="QVflow analyses a sample template"
mkdir "$WORK/tem" && cp "$S"/qvflow/* "$WORK/tem/"
(cd "$WORK/tem" && PC_DRIVES="C=$WORK/tem" QVflow ORDERS '*.TLB' /OORDERS.LST -C </dev/null >out.txt 2>&1) ||
  fail "exit status $?"
grep -qa 'ORDERS' "$WORK/tem/ORDERS.LST" 2>/dev/null || fail "no listing: $(ls "$WORK/tem")"

case="the installed QVflow loads its layout module for the page's call graph"
(cd "$WORK/tem" && PC_DRIVES="C=$WORK/tem" QVflow ORDERS '*.TLB' -C --html=ORDERS.HTM </dev/null >out.txt 2>&1) ||
  fail "exit status $?"
grep -q '<svg' "$WORK/tem/ORDERS.HTM" 2>/dev/null || fail "no graph on the page: $(grep -o 'could not be laid out[^<]*' "$WORK/tem/ORDERS.HTM")"

case="qv-install runs the sample script with its answers file"
mkdir -p "$WORK/inst/floppy" "$WORK/inst/hd" && cp "$S/install/INSTALL.CFG" "$WORK/inst/floppy/"
export PC_DRIVES="A=$WORK/inst/floppy;C=$WORK/inst/hd"
# A dry run first: its report, and nothing on drive C.
qv-install --dry-run --answers "$S/install/answers.txt" </dev/null >"$WORK/inst/dry.txt" 2>&1 ||
  fail "dry run: exit status $? $(tail -3 "$WORK/inst/dry.txt")"
grep -q 'QV.CFG' "$WORK/inst/dry.txt" || fail "the dry run does not name QV.CFG"
[ -z "$(ls -A "$WORK/inst/hd")" ] || fail "the dry run changed drive C: $(ls -A "$WORK/inst/hd")"
qv-install --answers "$S/install/answers.txt" </dev/null >"$WORK/inst/out.txt" 2>&1 || fail "exit status $?"
grep -q 'LANGUAGE=FoxPro' "$WORK/inst/hd/QV/QV.CFG" 2>/dev/null || fail "no configuration file: $(tail -3 "$WORK/inst/out.txt")"
unset PC_DRIVES

case="qv-language-server reports a library's structure error"
# An editor's session through a pipe: the library opened with an Else of
# no If, shutdown, exit.
msg() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
{
  msg '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
  msg '{"jsonrpc":"2.0","method":"initialized","params":{}}'
  msg '{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file://'"$WORK"'/lib.tlb","languageId":"qv","version":1,"text":"<<qvcode>>\nFunction F\nElse\nReturn\n<<endqvcode>>\n"}}}'
  msg '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
  msg '{"jsonrpc":"2.0","method":"exit"}'
} >"$WORK/session.in"
timeout 20 qv-language-server <"$WORK/session.in" >"$WORK/session.out" 2>"$WORK/session.err"
status=$?
[ $status = 0 ] || fail "exit status $status: $(head -c 300 "$WORK/session.err")"
grep -q '"source":"QVflow"' "$WORK/session.out" && grep -q 'Else has no matching If' "$WORK/session.out" ||
  fail "no diagnostic: $(head -c 500 "$WORK/session.out")"

case="man finds the installed pages"
if command -v man >/dev/null 2>&1; then
  for page in sdconv QVflow qv-install sdview qv-language-server; do
    MANPATH="$P/share/man" man -w "$page" 2>/dev/null | grep -qx "$P/share/man/man1/$page.1.gz" || fail "man -w $page"
  done
fi

# ---- the Debian package -----------------------------------------------------
if ! command -v dpkg-deb >/dev/null 2>&1 || ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
  echo "no dpkg-deb or dpkg-shlibdeps: the package is not built"
  [ $failures -eq 0 ] || exit 1
  exit 77
fi
case="cpack -G DEB"
(cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) || fail "$(tail -5 "$WORK/cpack.log")"
deb=$(ls "$WORK"/pkg/*.deb 2>/dev/null | head -1)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "qv-tools_${version}_$arch.deb" ] || fail "package file: $deb"
if [ -n "$deb" ]; then
  dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||' >"$WORK/contents"
  for f in "${expected[@]}"; do
    grep -qx "usr/$f" "$WORK/contents" || fail "the package lacks usr/$f"
  done
  grep -qx 'usr/bin/install' "$WORK/contents" && fail "the package ships usr/bin/install"
  grep -v '^usr/' "$WORK/contents" | grep -qv '^$' && fail "files outside usr/: $(grep -v '^usr/' "$WORK/contents")"
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = qv-tools ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
  field Maintainer | grep -q '<.*@.*>' || fail "Maintainer: $(field Maintainer)"
  synopsis=$(field Description | head -1)
  [ -n "$synopsis" ] && [ ${#synopsis} -lt 80 ] || fail "Description's synopsis: '$synopsis'"
  field Description | sed -n 2p | grep -q '^ [^ ]' || fail "no long description"
  # What dpkg-shlibdeps finds: the C library and the terminal library at
  # least, each with a version, and the graph layout libraries of QVflow's
  # page (their packages give no version).
  depends=$(field Depends)
  for lib in libc6 libncursesw6; do
    grep -Eq "(^|, )$lib \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks $lib: $depends"
  done
  for lib in libgvc6 libcgraph6; do
    grep -Eq "(^|, )$lib( |,|\$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
  done
  # No maintainer scripts: the layout module is private, no folder of the
  # dynamic linker's, so there is no ldconfig to run after it.
  dpkg-deb -e "$deb" "$WORK/control"
  for script in preinst postinst prerm postrm triggers; do
    [ -e "$WORK/control/$script" ] && fail "the package has a $script: $(cat "$WORK/control/$script")"
  done
  # The programs in the package are the ones built (stripped copies).
  mkdir "$WORK/x" && dpkg-deb -x "$deb" "$WORK/x"
  "$WORK/x/usr/bin/qv-install" --version | grep -q "^qv-install (qv-tools) $version\$" ||
    fail "the packaged qv-install does not run"
  "$WORK/x/usr/bin/qv-language-server" <"$WORK/session.in" | grep -q '"source":"QVflow"' ||
    fail "the packaged qv-language-server gives no diagnostic"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "installed tree and package: all cases pass"
