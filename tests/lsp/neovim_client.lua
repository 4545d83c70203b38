-- neovim's own language client (the 0.7 API: start_client and
-- buf_attach_client) driving qv-language-server over a workspace folder
-- of a template and a library, as a user of the editor would: the
-- template's structure error shown and gone once the line is deleted, a
-- call's definition in the library (a file of the folder that was never
-- opened), the function's references, the hover at the call, and the
-- template formatted.  Every wait has a time limit, so a server that
-- stops answering fails the run.  Run by neovim_test.sh, which gives the
-- server (QV_SERVER), the folder (QV_ROOT) and the file for the outcome
-- (QV_RESULT: "PASS", or one "FAIL: ..." line per fault).

local server = assert(os.getenv("QV_SERVER"))
local root = assert(os.getenv("QV_ROOT"))
local result_file = assert(os.getenv("QV_RESULT"))
local limit = 10000 -- milliseconds for each answer

local failures = {}
local function check(ok, what)
  if not ok then table.insert(failures, what) end
  return ok
end

local exit_code
local client_id = vim.lsp.start_client({
  name = "qv",
  cmd = { server },
  root_dir = root,
  init_options = { indent = 3 },
  flags = { debounce_text_changes = 0 },
  on_exit = function(code) exit_code = code end,
})
assert(client_id, "the client did not start")

-- The set-up a user would have: the templates' and libraries' extensions
-- in either case give the buffer a filetype, and the server is attached
-- to every buffer of it.
vim.api.nvim_create_autocmd({ "BufNewFile", "BufRead" }, {
  pattern = { "*.TEM", "*.tem", "*.TLB", "*.tlb" },
  command = "setfiletype qv",
})
vim.api.nvim_create_autocmd("FileType", {
  pattern = "qv",
  callback = function(args) vim.lsp.buf_attach_client(args.buf, client_id) end,
})

local function client() return vim.lsp.get_client_by_id(client_id) end

local function lines(buf) return vim.api.nvim_buf_get_lines(buf, 0, -1, false) end

local function show(v) return vim.inspect(v, { newline = " ", indent = "" }) end

-- The server's result for a request, nil with a failure noted when it
-- gave none (or does not offer the method).
local function request(method, params)
  if not check(client().supports_method(method), "the server does not offer " .. method) then return nil end
  local answers, err = vim.lsp.buf_request_sync(0, method, params, limit)
  if not check(answers ~= nil, method .. ": no answer in time (" .. tostring(err) .. ")") then return nil end
  local a = answers[client_id]
  if not check(a ~= nil, method .. ": no answer from the server") then return nil end
  if not check(a.err == nil, method .. ": error " .. show(a.err)) then return nil end
  check(a.result ~= nil, method .. ": a null result")
  return a.result
end

local function position_params() return vim.lsp.util.make_position_params(0, client().offset_encoding) end

-- The buffer's file name, without its folder.
local function base(buf) return vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buf), ":t") end

local function run()
  if not check(vim.wait(limit, function() return client() ~= nil and client().initialized end, 20),
      "the server did not answer initialize") then
    return
  end

  vim.cmd("edit " .. vim.fn.fnameescape(root .. "/ORDERS.TEM"))
  local tem = vim.api.nvim_get_current_buf()
  local original = lines(tem)

  -- The structure error: an Else on the For's level (line 12).
  check(vim.wait(limit, function() return #vim.diagnostic.get(tem) > 0 end, 20), "no diagnostic for the template")
  local d = vim.diagnostic.get(tem)
  check(#d == 1 and d[1].lnum == 11 and d[1].message == "Else has no matching If"
    and d[1].severity == vim.diagnostic.severity.ERROR,
    "diagnostics: " .. show(d))

  -- Deleting the line (an incremental change) clears it.
  vim.api.nvim_buf_set_lines(tem, 11, 12, false, {})
  check(vim.wait(limit, function() return #vim.diagnostic.get(tem) == 0 end, 20),
    "the diagnostic stayed after the fix: " .. show(vim.diagnostic.get(tem)))
  table.remove(original, 12)

  -- The call of Fmt_Money after a string of a two-byte and a three-byte
  -- character: the cursor on its "m" is byte 15, UTF-16 unit 12.
  vim.api.nvim_win_set_cursor(0, { 6, 15 })
  local def = request("textDocument/definition", position_params())
  if def then
    local loc = def[1] or def -- Location, Location[] or LocationLink[]
    check(def[2] == nil, "more than one definition: " .. show(def))
    if check(loc.uri or loc.targetUri, "definition: " .. show(def)) then
      vim.lsp.util.jump_to_location(loc, client().offset_encoding)
      local cur = vim.api.nvim_win_get_cursor(0)
      check(base(0) == "LIB.TLB" and cur[1] == 2, "the jump went to " .. base(0) .. ":" .. cur[1])
    end
  end

  -- References from the definition's name: the two calls in the template
  -- and the definition itself.
  if check(base(0) == "LIB.TLB", "not in the library: no references asked") then
    check(vim.wait(limit, function() return vim.lsp.buf_is_attached(0, client_id) end, 20),
      "the library's buffer was not attached")
    vim.api.nvim_win_set_cursor(0, { 2, 10 })
    local params = position_params()
    params.context = { includeDeclaration = true }
    local refs = request("textDocument/references", params)
    if refs ~= nil then
      local got = {}
      for _, r in ipairs(refs) do
        table.insert(got, vim.fn.fnamemodify(vim.uri_to_fname(r.uri), ":t") .. ":" .. r.range.start.line .. ":"
          .. r.range.start.character)
      end
      table.sort(got)
      local want = { "LIB.TLB:1:9", "ORDERS.TEM:5:11", "ORDERS.TEM:7:16" }
      check(table.concat(got, " ") == table.concat(want, " "), "references: " .. table.concat(got, " "))
    end
  end

  -- Hover at the call says where the function is defined (file and line).
  vim.api.nvim_set_current_buf(tem)
  vim.api.nvim_win_set_cursor(0, { 8, 20 })
  local hover = request("textDocument/hover", position_params())
  if hover and check(hover.contents, "no hover contents: " .. show(hover)) then
    local text = table.concat(vim.lsp.util.convert_input_to_markdown_lines(hover.contents), "\n")
    check(text:find("Fmt_Money", 1, true) and text:find("LIB.TLB", 1, true) and text:find("line 2%f[%D]"),
      "the hover does not say that Fmt_Money is defined in LIB.TLB at line 2: " .. text)
  end

  -- Formatting reindents the code segment by structure, 3 blanks a level,
  -- and changes nothing but the leading blanks.
  local edits = request("textDocument/formatting", vim.lsp.util.make_formatting_params({ tabSize = 3, insertSpaces = true }))
  if edits and check(#edits > 0, "formatting gave no edits") then
    vim.lsp.util.apply_text_edits(edits, tem, client().offset_encoding)
    local got = lines(tem)
    local want = {
      "<<Title Orders>>",
      "<<qvcode>>",
      'LOAD_LIB("lib")',
      "total = 0",
      "For i = 1 TO 3",
      '   s = "é─" + Fmt_Money(i)',
      "   If i > 1",
      "      total = total + Fmt_Money(i)",
      "   Else",
      "      Do Show_Total",
      "   Endif",
      "Next",
      "<<endqvcode>>",
      "Order total: {total}",
      "  kept as written",
    }
    check(#got == #original, "formatting changed the number of lines: " .. show(got))
    for i = 1, math.max(#got, #original) do
      local a, b = (got[i] or ""):gsub("^ +", ""), (original[i] or ""):gsub("^ +", "")
      check(a == b, "formatting changed more than the leading blanks of line " .. i .. ": " .. show(got[i]))
    end
    check(table.concat(got, "\n") == table.concat(want, "\n"), "formatted: " .. show(got))
  end

  -- The editor's stop: shutdown and exit, answered with status 0.
  vim.lsp.stop_client(client_id)
  check(vim.wait(limit, function() return exit_code ~= nil end, 20), "the server did not exit after shutdown")
  check(exit_code == nil or exit_code == 0, "the server's exit status: " .. tostring(exit_code))
end

local ok, err = pcall(run)
check(ok, "the script failed: " .. tostring(err))
local out = assert(io.open(result_file, "w"))
if #failures == 0 then
  out:write("PASS\n")
else
  for _, f in ipairs(failures) do out:write("FAIL: " .. f .. "\n") end
end
out:close()
if exit_code == nil then vim.lsp.stop_client(client_id, true) end
vim.cmd("qall!")
