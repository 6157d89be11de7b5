#!/usr/bin/env bash
# editor_lsp_test.sh EDITOR PROGRAM EXAMPLES: a real editor on the language
# server. EDITOR (nvim: Neovim 0.7 headless; eglot: Emacs 28 with eglot, in
# batch mode) opens each source of the example projects with `linewright
# lsp` as its language server, takes its diagnostics and formats the buffer;
# the file written must be what `format --stdin --eol keep` gives, and the
# diagnostics must sit on the lines format reports nesting errors at. One
# file is range-formatted: its lines in the range must be those of the whole
# formatting, the others as they were. Exits 77 (skipped) when the editor is
# not installed.
set -euo pipefail
editor="$1"
program="$(realpath "$2")"
examples="$(realpath "$3")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
case "$editor" in
  nvim) command -v nvim >/dev/null || { echo "nvim is not installed"; exit 77; } ;;
  eglot) { command -v emacs >/dev/null && compgen -G "/usr/share/emacs/site-lisp/elpa/eglot-*" >/dev/null; } ||
           { echo "emacs with eglot is not installed"; exit 77; } ;;
  *) echo "editor_lsp_test.sh: EDITOR is nvim or eglot" >&2; exit 2 ;;
esac

work="$(mktemp -d "${TMPDIR:-/tmp}/lw_nvim.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export LINEWRIGHT_INI="$work/absent.ini" LW_PROGRAM="$program" LW_DIAGNOSTICS="$work/diagnostics"
failed=0
errors_seen=0

# edit FILE [RANGE]: runs the session on a copy of FILE; leaves the buffer
# written in $work/out.
edit() {
  local source="$1"
  copy="$work/$(basename "$source")"
  cp "$source" "$copy"
  rm -f "$work/out" "$LW_DIAGNOSTICS"
  local run=(nvim --headless -u NONE -i NONE -n "+set ff=dos sw=2 ts=8 et" "+luafile $here/nvim/lsp_session.lua" "$copy")
  if [ "$editor" = eglot ]; then run=(emacs --batch -Q -l "$here/emacs/eglot_session.el" "$copy"); fi
  (cd "$work" && LW_OUT="$work/out" LW_RANGE="${2:-}" timeout 120 "${run[@]}" </dev/null >"$work/editor.log" 2>&1) || {
    echo "FAIL $source: $editor failed"; cat "$work/editor.log"; failed=1; return 1; }
}

while IFS= read -r -d '' source; do
  edit "$source" || continue
  "$program" format --stdin --eol keep --assume-filename "$copy" --indent 2 <"$source" >"$work/expected" 2>"$work/filter.err"
  if ! cmp -s "$work/out" "$work/expected"; then
    echo "FAIL $source: the buffer formatted by $editor differs from format --stdin"
    diff "$work/expected" "$work/out" | head -20 || true
    failed=1
  fi
  # The lines of the diagnostics, against those format reports.
  sed -n 's/^linewright: <stdin>:\([0-9]*\): nesting error$/\1/p' "$work/filter.err" |
    while read -r n; do echo "$((n - 1)) 2 linewright"; done >"$work/expected.diagnostics"
  cut -d: -f1 "$LW_DIAGNOSTICS" >"$work/got.diagnostics"
  if ! cmp -s "$work/got.diagnostics" "$work/expected.diagnostics"; then
    echo "FAIL $source: diagnostics differ from format's nesting errors"
    diff "$work/expected.diagnostics" "$work/got.diagnostics" || true
    failed=1
  fi
  errors_seen=$((errors_seen + $(wc -l <"$work/got.diagnostics")))
  echo "ok $source ($(wc -l <"$work/got.diagnostics") diagnostics)"
done < <(find "$examples" -type f \( -iname '*.bas' -o -iname '*.frm' -o -iname '*.cls' -o -iname '*.ctl' \
  -o -iname '*.pag' -o -iname '*.dob' \) -print0 | sort -z)

if [ "$errors_seen" -eq 0 ]; then
  echo "FAIL: no diagnostics at all (Report.bas lacks an End If)"
  failed=1
fi

# Range formatting of lines 8 to 14 of a module.
source="$examples/vb4/Orders.bas"
if edit "$source" "8,14"; then
  "$program" format --stdin --eol keep --indent 2 <"$source" >"$work/whole"
  awk 'NR < 8 || NR > 14' "$source" >"$work/outside.before"
  awk 'NR < 8 || NR > 14' "$work/out" >"$work/outside.after"
  awk 'NR >= 8 && NR <= 14' "$work/whole" >"$work/inside.expected"
  awk 'NR >= 8 && NR <= 14' "$work/out" >"$work/inside.after"
  if ! cmp -s "$work/outside.before" "$work/outside.after" || ! cmp -s "$work/inside.expected" "$work/inside.after"; then
    echo "FAIL $source: range formatting of lines 8-14"
    diff "$work/whole" "$work/out" || true
    failed=1
  elif cmp -s "$source" "$work/out"; then
    echo "FAIL $source: range formatting changed nothing"
    failed=1
  else
    echo "ok $source (range 8-14)"
  fi
fi
exit "$failed"
