" The README's set-up for Vim with vim-lsp, which Debian does not ship, checked against the
" plugin's documented registration: sourced as the vimrc, with lsp#register_server standing in
" for the plugin's, it registers one server on the User lsp_setup event, with only keys that
" vim-lsp documents, for the file type that the package's Vim files give system files, run as
" `kinsmith lsp`.
" Run by ctest in the test's own home, which sets the environment: README, and PATH with the
" kinsmith to run first.
function! s:Fail(problem) abort
  call writefile(['vim-lsp.vim: ' . a:problem], '/dev/stderr', 'a')
  cquit 1
endfunction

" The stand-in, where Vim finds the plugin's functions.
let g:registered = []
call mkdir($HOME . '/.vim/autoload', 'p')
call writefile(['function! lsp#register_server(info) abort',
      \ '  call add(g:registered, a:info)', 'endfunction'], $HOME . '/.vim/autoload/lsp.vim')

" The keys of lsp#register_server in vim-lsp's documentation.
let s:documented = ['name', 'cmd', 'allowlist', 'blocklist', 'config', 'workspace_config',
      \ 'languageId', 'root_uri', 'initialization_options', 'semantic_highlight', 'env']

try
  let s:readme = readfile($README)
  let s:at = match(s:readme, '^\V**Vim with vim-lsp**')
  let s:first = index(s:readme, '```vim', s:at)
  let s:last = index(s:readme, '```', s:first + 1)
  if s:at < 0 || s:first < 0 || s:last < 0
    call s:Fail('the README has no Vim with vim-lsp set-up')
  endif
  let s:vimrc = $HOME . '/.vim/vimrc'
  call mkdir($HOME . '/.vim', 'p')
  call writefile(s:readme[s:first + 1 : s:last - 1], s:vimrc)
  execute 'source' s:vimrc
  if !empty(g:registered)
    call s:Fail('registered before vim-lsp sets up')
  endif
  doautocmd User lsp_setup
  if len(g:registered) != 1
    call s:Fail(len(g:registered) . ' servers registered')
  endif
  let s:info = g:registered[0]
  for s:key in keys(s:info)
    if index(s:documented, s:key) < 0
      call s:Fail('the key ' . s:key . ' is not vim-lsp''s')
    endif
  endfor
  let s:cmd = type(s:info.cmd) == v:t_func ? s:info.cmd({}) : s:info.cmd
  if s:cmd !=# ['kinsmith', 'lsp'] || !executable(s:cmd[0])
    call s:Fail('the server is started as ' . string(s:cmd))
  endif
  if type(s:info.name) != v:t_string || s:info.allowlist !=# ['kinsmith']
    call s:Fail('name and file types: ' . string(s:info))
  endif
catch
  call s:Fail(v:exception . ' at ' . v:throwpoint)
endtry
qall!
