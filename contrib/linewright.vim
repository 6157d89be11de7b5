" Vim: gq formats the lines it goes over, each to its line of the whole
" file's formatting (`linewright format --stdin --lines A:B`), so that a
" piece of a procedure stands where it belongs. The project style file of
" the file you edit applies. Install: put this file in ~/.vim/plugin/, or
" `source` it from your ~/.vimrc. g:linewright names the program (default:
" linewright on the PATH). If the filter fails, the text stays as it was;
" `:w !linewright format --stdin >/dev/null` shows why.

function! LinewrightFormatExpr() abort
  if mode() ==# 'i' || mode() ==# 'R'
    return 1  " while typing, Vim wraps lines itself
  endif
  let l:last = v:lnum + v:count - 1
  let l:command = get(g:, 'linewright', 'linewright') . ' format --stdin --eol lf'
        \ . ' --lines ' . v:lnum . ':' . l:last
  if expand('%:p') !=# ''
    let l:command .= ' --assume-filename ' . shellescape(expand('%:p'))
  endif
  let l:formatted = systemlist(l:command . ' 2>/dev/null', getline(1, '$'))
  if v:shell_error == 0 && len(l:formatted) == line('$')
    call setline(v:lnum, l:formatted[v:lnum - 1 : l:last - 1])
  endif
  return 0
endfunction

augroup linewright
  autocmd!
  autocmd BufNewFile,BufRead *.bas,*.frm,*.cls,*.ctl setlocal formatexpr=LinewrightFormatExpr()
augroup END
