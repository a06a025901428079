-- Neovim (0.7 and newer) as the language server's client, set up as the README says, with the
-- package's Vim files on the runtimepath: it opens a system file with three mistakes, waits for
-- the diagnostics, checks that they came once from one server, asks for a hover on a class line,
-- the outline, and the definition of the class's first flag; then a second file of the same folder
-- shares that server, and one of another folder gets a server of its own.
-- Run by ctest, which sets the environment: README, STM, the EXPECTED_ values, HOVER_LINE, and
-- PATH with the kinsmith to run first. The files it opens are copies in the test's own home.
local function finish(problem)
  if problem then
    io.stderr:write('neovim.lua: ' .. problem .. '\n')
    vim.cmd('cquit 1')
  else
    vim.cmd('qall!')
  end
end

local ok, problem = pcall(function()
  -- The README's set-up: the first lua block after "**Neovim**".
  local readme = table.concat(vim.fn.readfile(os.getenv('README')), '\n')
  local after = readme:find('**Neovim**', 1, true)
  assert(after, 'the README has no Neovim set-up')
  local first = readme:find('```lua\n', after, true)
  local last = readme:find('\n```', first + 1, true)
  assert(loadstring(readme:sub(first + 7, last)))()

  local home = os.getenv('HOME')
  local function copy(folder, name)
    vim.fn.mkdir(home .. '/' .. folder, 'p')
    local path = home .. '/' .. folder .. '/' .. name
    vim.fn.writefile(vim.fn.readfile(os.getenv('STM')), path)
    return path
  end
  local one, two, other = copy('rules', 'one.stm'), copy('rules', 'two.stm'), copy('more', 'three.stm')
  local function servers()
    local count = 0
    for _ in pairs(vim.lsp.get_active_clients()) do count = count + 1 end
    return count
  end

  vim.cmd('edit ' .. vim.fn.fnameescape(one))
  local buffer = vim.api.nvim_get_current_buf()
  assert(vim.bo.filetype == 'kinsmith', 'file type: ' .. vim.bo.filetype)
  assert(vim.b.current_syntax == 'kinsmith', 'no highlighting of system files')
  local got = vim.wait(10000, function() return #vim.diagnostic.get(buffer) >= 2 end, 20)
  assert(got, 'no diagnostics arrived')
  -- Long enough for a second server, had one been started, to have sent its own.
  vim.wait(1000, function() return false end, 20)
  assert(servers() == 1, servers() .. ' servers for one file')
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

  local client_id = next(vim.lsp.buf_get_clients(buffer))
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

  -- A file of the same folder shares the server; one of another folder gets its own.
  vim.cmd('edit ' .. vim.fn.fnameescape(two))
  local second = vim.api.nvim_get_current_buf()
  assert(vim.wait(10000, function() return #vim.diagnostic.get(second) >= 3 end, 20),
    'no diagnostics for the second file')
  assert(servers() == 1, servers() .. ' servers for two files of one folder')
  assert(vim.lsp.buf_get_clients(second)[client_id], 'the second file has another server')
  vim.cmd('edit ' .. vim.fn.fnameescape(other))
  assert(vim.wait(10000, function() return servers() == 2 end, 20),
    servers() .. ' servers for files of two folders')
  vim.lsp.stop_client(vim.lsp.get_active_clients())
end)
finish(not ok and tostring(problem) or nil)
