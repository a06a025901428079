" Vim with Debian's ALE as the language server's client, set up as the README says, with the
" package's Vim files on the runtimepath: it opens a system file with three mistakes and checks
" the diagnostics that ALE lists for it, each once.
" Run by ctest in the test's own home, which sets the environment: README, STM,
" EXPECTED_DIAGNOSTICS, and PATH with the kinsmith to run first.
function! s:Fail(problem) abort
  call writefile(['ale.vim: ' . a:problem], '/dev/stderr', 'a')
  cquit 1
endfunction

" The README's a:nth block of a:language (from 1) after the line that starts with "**" . a:label
" . "**".
function! s:ReadmeBlock(label, language, nth) abort
  let l:readme = readfile($README)
  let l:last = match(l:readme, '^\V**' . a:label . '**')
  for l:block in range(a:nth)
    let l:first = index(l:readme, '```' . a:language, l:last)
    let l:last = index(l:readme, '```', l:first + 1)
    if l:first < 0 || l:last < 0
      call s:Fail('the README has no ' . a:label . ' set-up')
    endif
  endfor
  return l:readme[l:first + 1 : l:last - 1]
endfunction

try
  call mkdir($HOME . '/.vim/ale_linters/kinsmith', 'p')
  call writefile(s:ReadmeBlock('Vim with ALE', 'vim', 1), $HOME . '/.vim/vimrc')
  call writefile(s:ReadmeBlock('Vim with ALE', 'vim', 2),
        \ $HOME . '/.vim/ale_linters/kinsmith/kinsmith.vim')
  " What Vim does at start-up: the vimrc, file types and highlighting, then the plugins.
  source ~/.vim/vimrc
  filetype plugin on
  syntax on
  runtime! plugin/**/*.vim
  call mkdir($HOME . '/rules', 'p')
  call writefile(readfile($STM), $HOME . '/rules/rules.stm')

  edit ~/rules/rules.stm
  if &filetype !=# 'kinsmith'
    call s:Fail('file type: ' . &filetype)
  endif
  let s:buffer = bufnr('')
  function! s:Listed() abort
    return get(get(g:ale_buffer_info, s:buffer, {}), 'loclist', [])
  endfunction
  let s:waited = 0
  while s:waited < 10000 && len(s:Listed()) < 3
    sleep 50m
    let s:waited += 50
  endwhile
  " Long enough for a second server, had one been started, to have sent its own.
  sleep 1
  let s:found = map(copy(s:Listed()), {_, d -> printf('%d:%d-%d %s %s', d.lnum, d.col,
        \ d.end_col, get(d, 'code', ''), d.type ==# 'E' ? 'error' : 'warning')})
  let s:found = join(sort(s:found), '; ')
  if s:found !=# $EXPECTED_DIAGNOSTICS
    call s:Fail('diagnostics: ' . s:found . ', not ' . $EXPECTED_DIAGNOSTICS)
  endif
catch
  call s:Fail(v:exception . ' at ' . v:throwpoint)
endtry
qall!
