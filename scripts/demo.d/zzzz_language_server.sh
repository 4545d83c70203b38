#!/usr/bin/env bash
# qv-language-server as an editor runs it, over the bundled sample
# templates and libraries (samples/qvflow) as the workspace folder: the
# session's messages written to the server as the protocol frames them,
# and its answers shown one a line: the diagnostics of every template and
# library of the folder (ORDERS.TEM's While closed by an Endfor, a
# function defined in both libraries), the hover at a call of a library
# function and that function's definitions in the libraries, files never
# opened.
set -euo pipefail
rm -rf language-server && mkdir language-server
cp "$SAMPLES"/qvflow/* language-server/
cd language-server
command -v jq >/dev/null || { echo "(jq is not installed: the session is not shown)"; exit 0; }
root="file://$PWD"
uri="$root/ORDERS.TEM"
# The template as the editor holds it: UTF-8.
text=$(if command -v iconv >/dev/null; then iconv -f CP437 -t UTF-8 ORDERS.TEM; else cat ORDERS.TEM; fi | jq -Rs .)
at='{"textDocument":{"uri":"'"$uri"'"},"position":{"line":15,"character":24}}'
msg() { printf 'Content-Length: %d\r\n\r\n%s' "$(printf %s "$1" | wc -c)" "$1"; }
session() {
  msg '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"rootUri":"'"$root"'","capabilities":{}}}'
  msg '{"jsonrpc":"2.0","method":"initialized","params":{}}'
  msg '{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"'"$uri"'","languageId":"qv","version":1,"text":'"$text"'}}}'
  msg '{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":'"$at"'}'
  msg '{"jsonrpc":"2.0","id":3,"method":"textDocument/definition","params":'"$at"'}'
  msg '{"jsonrpc":"2.0","id":4,"method":"shutdown"}'
  msg '{"jsonrpc":"2.0","method":"exit"}'
}
echo "### qv-language-server, a session over $PWD"
status=0
session | "$BIN/qv-language-server" >answers.txt || status=$?
# The answers without their headers, each shown with the workspace's
# folder as "."; the initialize result is long, only its capabilities'
# names are shown.
sed -E 's/Content-Length: [0-9]+//g' answers.txt | jq -c --arg root "$root" '
  if .id == 1 then {id, capabilities: (.result.capabilities | keys)}
  else . end | tostring | split($root) | join(".") | fromjson'
echo "--- exit status $status"
