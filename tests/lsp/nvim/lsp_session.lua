-- A Neovim 0.7 session with linewright lsp as its language server, run
-- headless on the buffer of one file. Environment:
--   LW_PROGRAM      the linewright program
--   LW_OUT          where the buffer is written after formatting
--   LW_DIAGNOSTICS  where the diagnostics received are written, one a line:
--                   LINE(from 0) SEVERITY SOURCE: MESSAGE
--   LW_RANGE        "FIRST,LAST" (lines from 1): range formatting of those
--                   lines instead of formatting the whole buffer
-- Exits with status 0 when every step worked, 1 (and a message on standard
-- error) when one did not.

local function fail(message)
  io.stderr:write('nvim: ' .. message .. '\n')
  vim.cmd('cquit! 1')
end

local received = false
local publish = vim.lsp.handlers['textDocument/publishDiagnostics']
vim.lsp.handlers['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
  received = true
  return publish(err, result, ctx, config)
end

local id = vim.lsp.start_client({
  name = 'linewright',
  cmd = { os.getenv('LW_PROGRAM'), 'lsp' },
  root_dir = vim.fn.getcwd(),
})
if id == nil then fail('the client did not start') end
vim.lsp.buf_attach_client(0, id)
local started = vim.wait(20000, function()
  local client = vim.lsp.get_client_by_id(id)
  return client ~= nil and client.initialized
end, 10)
if not started then fail('the server did not initialize') end

if not vim.wait(20000, function() return received end, 10) then fail('no diagnostics came') end
local lines = {}
for _, d in ipairs(vim.diagnostic.get(0)) do
  table.insert(lines, string.format('%d %d %s: %s', d.lnum, d.severity, d.source or '', d.message))
end
vim.fn.writefile(lines, os.getenv('LW_DIAGNOSTICS'))

local range = os.getenv('LW_RANGE')
if range ~= nil and range ~= '' then
  local first, last = range:match('(%d+),(%d+)')
  local tick = vim.b.changedtick
  vim.lsp.buf.range_formatting({}, { tonumber(first), 0 }, { tonumber(last), #vim.fn.getline(tonumber(last)) })
  if not vim.wait(20000, function() return vim.b.changedtick ~= tick end, 10) then fail('range formatting changed nothing') end
else
  vim.lsp.buf.formatting_sync(nil, 20000)
end
vim.cmd('write! ' .. vim.fn.fnameescape(os.getenv('LW_OUT')))
vim.lsp.stop_client(id)
vim.cmd('qall!')
