#!/usr/bin/env bash
# The protocol driver (driver.mjs) against the built server: its Node.js
# packages, pinned by package-lock.json, installed with `npm ci` into a
# folder of the build tree, and again only when the lock changes.
#   run_driver.sh BIN_DIR SOURCE_DIR NODE_DIR
# Exit 77 without node and npm, or when the packages cannot be fetched (in
# CI a failure, see tests/skip_lib.sh).
set -u
BIN=$(cd "${1:?bin directory}" && pwd)
SRC=$(cd "${2:?source directory}" && pwd)
NODE_DIR=${3:?folder for the packages}
source "$SRC/tests/skip_lib.sh" || exit 1
here=$SRC/tests/lsp/driver
for tool in node npm; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null)
[ "${major:-0}" -ge 18 ] 2>/dev/null || skip "node $(node --version 2>&1) is older than 18"

mkdir -p "$NODE_DIR" || exit 1
stamp=$NODE_DIR/node_modules/.installed-lock
if ! cmp -s "$here/package-lock.json" "$stamp" 2>/dev/null; then
  cp "$here/package.json" "$here/package-lock.json" "$NODE_DIR/" || exit 1
  if ! (cd "$NODE_DIR" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) >"$NODE_DIR/npm.log" 2>&1; then
    skip "npm ci failed ($(tail -3 "$NODE_DIR/npm.log" | tr '\n' ' '))"
  fi
  cp "$here/package-lock.json" "$stamp" || exit 1
fi
# Beside its packages: an ES module finds them from its own folder.
cp "$here/driver.mjs" "$NODE_DIR/" || exit 1
exec node "$NODE_DIR/driver.mjs" "$BIN/qv-language-server"
