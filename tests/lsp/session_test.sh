#!/usr/bin/env bash
# The language server as an editor runs it, through a pipe: initialize,
# a library with a load of a template that is nowhere opened, a request
# and its cancellation, a change that mends the library, shutdown and
# exit.  The diagnostic comes on the quoted name, its columns counted in
# the encoding agreed on after two-byte and three-byte characters, and goes
# again (an empty list) once the change mends it; the request cancelled
# while queued is answered with RequestCancelled; the status is 0 after
# shutdown and 1 when the input ends without it.  A workspace folder's
# files are read from the host and their diagnostics published at the
# start.
# Arguments: BIN_DIR SOURCE_DIR.
source "$(dirname "$0")/../work_lib.sh" || exit 1
export LC_ALL=C
server=$bin/qv-language-server

# msg JSON: the message framed as the protocol frames it.
msg() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }

uri="file://$work/my%20lib.tlb"
# Line 3 (0-based 2) loads ITEMS after two two-byte and one three-byte
# characters: ITEMS is at 26 to 31 in bytes, 22 to 27 in UTF-16 units.
text='<<qvcode>>\r\nFunction F\r\nx = \"é─é\" + LOAD_TEM(\"ITEMS\")\r\nReturn\r\n<<endqvcode>>\r\n'
fixed='<<qvcode>>\r\nFunction F\r\nx = \"é─é\"\r\nReturn\r\n<<endqvcode>>\r\n'

session() {  # ENCODINGS: the whole session's input
  msg '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{"general":{"positionEncodings":'"$1"'}}}}'
  msg '{"jsonrpc":"2.0","method":"initialized","params":{}}'
  msg '{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"'"$uri"'","languageId":"qv","version":1,"text":"'"$text"'"}}}'
  msg '{"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"textDocument":{"uri":"'"$uri"'"},"position":{"line":2,"character":0}}}'
  msg '{"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":5}}'
  msg '{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"'"$uri"'","version":2},"contentChanges":[{"text":"'"$fixed"'"}]}}'
  msg '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
  msg '{"jsonrpc":"2.0","method":"exit"}'
}

for case in '["utf-8","utf-16"]|utf-8|26|31' '["utf-16"]|utf-16|22|27' '[]|utf-16|22|27'; do
  IFS='|' read -r offered agreed from to <<<"$case"
  status=0
  # All of it in one write, so that the cancellation is waiting when the
  # request is read.
  input=$(session "$offered")
  out=$(printf '%s' "$input" | timeout 20 "$server") || status=$?
  [ "$status" = 0 ] || fail "$offered: status $status"
  grep -q "\"positionEncoding\":\"$agreed\"" <<<"$out" || fail "$offered: not $agreed: $out"
  diag='"diagnostics":\[{"message":"Template not found: \\"ITEMS\\"","range":{"end":{"character":'$to',"line":2},"start":{"character":'$from',"line":2}},"severity":2,"source":"QVflow"}\]'
  grep -q "$diag" <<<"$out" || fail "$offered: no diagnostic at line 2 from $from to $to: $out"
  grep -q '"error":{"code":-32800,[^}]*},"id":5' <<<"$out" || fail "$offered: the request cancelled was answered: $out"
  grep -q '"diagnostics":\[\],"uri":"'"$uri"'"' <<<"$out" || fail "$offered: the fixed file's diagnostics not cleared: $out"
  grep -q '"id":2,"jsonrpc":"2.0","result":null' <<<"$out" || fail "$offered: no answer to shutdown: $out"
done

# A workspace folder: the diagnostics of its files without any opened.
mkdir -p "$work/ws/sub"
printf '<<qvcode>>\r\nFunction F\r\nElse\r\nReturn\r\n<<endqvcode>>\r\n' >"$work/ws/sub/BAD.TLB"
status=0
out=$({
  msg '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"rootUri":"file://'"$work"'/ws","capabilities":{}}}'
  msg '{"jsonrpc":"2.0","method":"initialized","params":{}}'
  msg '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
  msg '{"jsonrpc":"2.0","method":"exit"}'
} | timeout 20 "$server") || status=$?
[ "$status" = 0 ] || fail "workspace folder: status $status"
diag='"diagnostics":\[{"message":"Else has no matching If","range":{"end":{"character":4,"line":2},"start":{"character":0,"line":2}},"severity":1,"source":"QVflow"}\],"uri":"file://'"$work"'/ws/sub/BAD.TLB"'
grep -q "$diag" <<<"$out" || fail "workspace folder: no diagnostic for its file: $out"

# The input ends without shutdown and exit; then in the middle of a message.
status=0
msg '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}' | timeout 20 "$server" >/dev/null || status=$?
[ "$status" = 1 ] || fail "end of input without shutdown: status $status"
status=0
printf 'Content-Length: 100\r\n\r\n{"jsonrpc"' | timeout 20 "$server" >/dev/null || status=$?
[ "$status" = 1 ] || fail "end of input inside a message: status $status"
# exit without shutdown.
status=0
msg '{"jsonrpc":"2.0","method":"exit"}' | timeout 20 "$server" >/dev/null || status=$?
[ "$status" = 1 ] || fail "exit without shutdown: status $status"
# A length beyond what the server takes: refused, not waited for.
status=0
out=$(printf 'Content-Length: 99999999999999999999\r\n\r\n{}' | timeout 20 "$server") || status=$?
[ "$status" = 1 ] || fail "huge length: status $status"
grep -q '"code":-32600' <<<"$out" || fail "huge length: no error: $out"
echo PASS
