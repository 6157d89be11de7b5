#!/bin/bash
# Checks that the layer table of docs/architecture.md tells the truth: for
# each folder of src/, the other folders its CMake targets link and its
# sources include are exactly the ones its "May use" column names (besides
# outside libraries, which the column names too). Run by the tests.
set -euo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
doc="$root/docs/architecture.md"
if [ ! -f "$doc" ] || [ ! -d "$root/src" ]; then
  echo "tools/check_layers.sh: $root holds no docs/architecture.md and src/" >&2
  exit 2
fi
cd "$root/src"
folders=$(for d in */; do [ -f "$d/CMakeLists.txt" ] && echo "${d%/}"; done)
is_folder() { grep -qx "$1" <<<"$folders"; }

# Target name -> folder, for every library or executable defined under src/
# (and data/, whose pictures library belongs to no layer).
declare -A owner
for f in $folders; do
  for t in $(grep -oE '^add_(library|executable)\(([A-Za-z0-9_]+)' "$f/CMakeLists.txt" | sed -E 's/.*\(//'); do
    owner[$t]=$f
  done
done

status=0
rows=0
while IFS='|' read -r _ folder _ may _; do
  f=$(sed -nE 's/.*`src\/([a-z]+)\/`.*/\1/p' <<<"$folder")
  [ -n "$f" ] || continue
  rows=$((rows + 1))
  if ! is_folder "$f"; then
    echo "architecture.md names src/$f/, which has no CMakeLists.txt"; status=1; continue
  fi
  # The folders the row says it may use.
  allowed=$(tr -c 'a-z' '\n' <<<"$may" | while read -r w; do
      if [ -n "$w" ] && [ "$w" != "$f" ] && is_folder "$w"; then echo "$w"; fi; done | sort -u)
  # The folders its targets link: every lw_* name of its target_link_libraries.
  linked=$(awk '/target_link_libraries\(/ {on=1} on {print} /\)/ {on=0}' "$f/CMakeLists.txt" |
    (grep -oE '\blw_[a-z_]+|linewright_qt' || true) | sort -u | while read -r t; do
      o="${owner[$t]:-}"; if [ -n "$o" ] && [ "$o" != "$f" ]; then echo "$o"; fi; done | sort -u)
  # The folders its sources include.
  included=$( (grep -hoE '^#include "[a-z]+/' "$f"/*.h "$f"/*.cpp 2>/dev/null || true) | sed -E 's/#include "//; s/\///' |
    sort -u | while read -r g; do if [ "$g" != "$f" ] && is_folder "$g"; then echo "$g"; fi; done | sort -u)
  used=$(printf '%s\n%s\n' "$linked" "$included" | grep -v '^$' | sort -u || true)
  missing=$(comm -23 <(echo "$used") <(echo "$allowed") | grep -v '^$' || true)
  stale=$(comm -13 <(echo "$used") <(echo "$allowed") | grep -v '^$' || true)
  for g in $missing; do
    why=""
    if grep -qx "$g" <<<"$linked"; then why="links"; fi
    if grep -qx "$g" <<<"$included"; then why="${why:+$why and }includes"; fi
    echo "src/$f/ $why src/$g/, which its row of the layer table does not name"; status=1
  done
  for g in $stale; do echo "src/$f/: its row names $g, which it neither links nor includes"; status=1; done
done < <(sed -n '/^| Folder | Holds | May use |/,/^$/p' "$doc")
if [ "$rows" = 0 ]; then
  echo "docs/architecture.md has no layer table (a \"| Folder | Holds | May use |\" header and rows)"; status=1
fi
[ "$status" = 0 ] && echo "The layer table matches the link lines and the includes."
exit "$status"
