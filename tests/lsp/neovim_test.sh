#!/usr/bin/env bash
# qv-language-server in neovim, through the editor's built-in language
# client (neovim_client.lua): a template and a library in a workspace
# folder, the template's structure error as a diagnostic and gone after
# the fix, a library function's definition, its references, the hover at
# a call, and the template formatted.
#   neovim_test.sh BIN_DIR SOURCE_DIR; exit 77 without neovim 0.7 or later
#   (in CI a failure, see tests/skip_lib.sh)
source "$(dirname "$0")/../work_lib.sh" || exit 1
source "$src/tests/skip_lib.sh" || exit 1
command -v nvim >/dev/null 2>&1 || skip "neovim is not installed"
nvim --headless --clean -u NONE -c 'lua if not (vim.lsp and vim.lsp.start_client and vim.diagnostic) then vim.cmd("cquit 1") end' -c 'qall!' </dev/null >/dev/null 2>&1 ||
  skip "this neovim has no built-in language client (0.7 or later needed)"
[ -x "$bin/qv-language-server" ] || fail "no $bin/qv-language-server"

root=$work/ws
mkdir -p "$root" "$work/home"
# DOS files: CR LF line ends.
dos() { sed 's/$/\r/' >"$1"; }
dos "$root/ORDERS.TEM" <<'TEM'
<<Title Orders>>
<<qvcode>>
LOAD_LIB("lib")
total = 0
For i = 1 TO 3
s = "é─" + Fmt_Money(i)
     If i > 1
total = total + Fmt_Money(i)
  Else
Do Show_Total
        Endif
Else
 Next
<<endqvcode>>
Order total: {total}
  kept as written
TEM
dos "$root/LIB.TLB" <<'TLB'
<<qvcode>>
Function Fmt_Money
Parameters width
Return width * 2

Function Show_Total
Return 0
<<endqvcode>>
TLB

# The editor's own files (its log among them) in the scratch folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/home XDG_DATA_HOME=$work/home XDG_STATE_HOME=$work/home \
  XDG_CACHE_HOME=$work/home
status=0
QV_SERVER=$bin/qv-language-server QV_ROOT=$root QV_RESULT=$work/result \
  timeout 120 nvim --headless --clean -n -i NONE -u NONE -S "$src/tests/lsp/neovim_client.lua" \
  </dev/null >"$work/nvim.out" 2>&1 || status=$?
if [ "$(cat "$work/result" 2>/dev/null)" != PASS ]; then
  cat "$work/result" 2>/dev/null || echo "no outcome written (neovim's status $status)"
  echo "--- neovim's output:"
  cat "$work/nvim.out"
  echo "--- the client's log:"
  cat "$work/home/lsp.log" "$work/home/nvim/lsp.log" 2>/dev/null | tail -40
  exit 1
fi
echo PASS
