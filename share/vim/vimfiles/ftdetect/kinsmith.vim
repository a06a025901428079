" A Simple Kinsmith game system: a .stm file whose first line is a header ("//System"). Vim
" takes other .stm files for server-side HTML, and still does.
autocmd BufRead *.stm if getline(1) =~# '^//' | set filetype=kinsmith | endif
autocmd BufNewFile *.stm set filetype=kinsmith
