-- Neovim (0.7 and newer) as the language server's client: it opens a system file with three
-- mistakes, waits for the diagnostics, checks their lines, asks for a hover on a class line, the
-- outline, and the definition of the class's first flag.
-- Run by ctest, which sets the environment: KINSMITH, STM, the EXPECTED_ values, HOVER_LINE.
local function finish(problem)
  if problem then
    io.stderr:write('neovim.lua: ' .. problem .. '\n')
    vim.cmd('cquit 1')
  else
    vim.cmd('qall!')
  end
end

local ok, problem = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('STM')))
  local buffer = vim.api.nvim_get_current_buf()
  local client_id = vim.lsp.start_client({
    name = 'kinsmith',
    cmd = { os.getenv('KINSMITH'), 'lsp' },
    root_dir = vim.fn.fnamemodify(os.getenv('STM'), ':h'),
  })
  assert(client_id, 'the server did not start')
  vim.lsp.buf_attach_client(buffer, client_id)

  local got = vim.wait(10000, function() return #vim.diagnostic.get(buffer) >= 2 end, 20)
  assert(got, 'no diagnostics arrived')
  local found = {}
  for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(found, string.format('%d:%d-%d %s %s', diagnostic.lnum + 1, diagnostic.col,
      diagnostic.end_col, diagnostic.code, diagnostic.severity == vim.diagnostic.severity.ERROR
      and 'error' or 'warning'))
  end
  table.sort(found)
  local expected = os.getenv('EXPECTED_DIAGNOSTICS')
  assert(table.concat(found, '; ') == expected,
    'diagnostics: ' .. table.concat(found, '; ') .. ', not ' .. expected)

  local client = vim.lsp.get_client_by_id(client_id)
  local answer = client.request_sync('textDocument/hover', {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    position = { line = tonumber(os.getenv('HOVER_LINE')) - 1, character = 0 },
  }, 10000, buffer)
  assert(answer and answer.result, 'no hover: ' .. vim.inspect(answer))
  local text = answer.result.contents.value
  assert(text:find(os.getenv('EXPECTED_HOVER'), 1, true), 'hover: ' .. text)
  -- The outline's sections, and the definition of the class's first flag: its skill's line.
  local symbols = client.request_sync('textDocument/documentSymbol', {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
  }, 10000, buffer)
  local names = {}
  for _, symbol in ipairs(symbols.result) do table.insert(names, symbol.name) end
  assert(table.concat(names, ' ') == os.getenv('EXPECTED_SECTIONS'),
    'outline: ' .. table.concat(names, ' '))
  local definition = client.request_sync('textDocument/definition', {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    position = { line = tonumber(os.getenv('HOVER_LINE')) - 1, character = 22 },
  }, 10000, buffer)
  assert(definition.result and definition.result.range.start.line == 7,
    'definition: ' .. vim.inspect(definition))
  client.stop()
end)
finish(not ok and tostring(problem) or nil)
