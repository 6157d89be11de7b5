#!/usr/bin/env bash
# bench/print_memory.sh: peak memory of `linewright print` against the size of
# the source. For each size it generates one module of about that many
# megabytes and prints it with `print -o FILE.pdf` (one PDF with an outline)
# and `print -o DIR` (a PDF per file), reporting peak RSS (GNU time -v), wall
# time and the PDF's size. Memory should stay flat: pages are painted into
# the file as they are made and the outline and links are appended to it,
# so that no step holds the whole listing.
#
# Measured (15 processors, Qt 6.4.2, qpdf 11.3; one lw_vbgen module, seed 1):
#   source               print -o FILE.pdf        print -o DIR
#   33 MB (14k pages)     32 MB,   7 s             32 MB,   6 s
#   282 MB (117k pages)   39 MB,  66 s             39 MB,  57 s
#   1054 MB (437k pages)  60 MB, 249 s             59 MB, 211 s
# When the PDFs went through qpdf whole, the same peaked at 157 MB, 1118 MB
# and 4083 MB (-o FILE.pdf) and 267 MB, 2060 MB and 7604 MB (-o DIR).
#
# Environment: BUILD_DIR (default build-bench in the repo); SIZES (megabytes,
# default "32 256 1024"); SEED (1); TMPDIR, where the sources and PDFs go
# (a size whose source and PDFs would not fit in its free space, about six
# times the size, is skipped with a note). Installs time when it is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
sizes="${SIZES:-32 256 1024}"
seed="${SEED:-1}"

# shellcheck source=SCRIPTDIR/common.sh
. "$here/common.sh"
# shellcheck disable=SC2086 # a list of numbers
require_numbers bench/print_memory.sh "SIZES (megabytes) and SEED must be numbers" $sizes "$seed"

packages=()
[[ -x /usr/bin/time ]] || packages+=(time)
if ((${#packages[@]} > 0)); then
  # shellcheck source=SCRIPTDIR/../tools/install_missing.sh
  . "$root/tools/install_missing.sh"
  install_missing "${packages[@]}"
fi
require_gnu_time bench/print_memory.sh

bench_build bench/print_memory.sh "$root" "$build" print_bench

work="$(mktemp -d "${TMPDIR:-/tmp}/lw_print_memory.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export LINEWRIGHT_INI="$work/kavro.ini"

megabytes() { awk -v b="$1" 'BEGIN { printf "%.0f", b / 1048576 }'; }

echo "== linewright: $linewright"
printf '%-10s %-16s %10s %10s %10s\n' "source" "command" "peak RSS" "wall" "PDF"
for size in $sizes; do
  free_kb="$(df -Pk "$work" | awk 'NR == 2 { print $4 }')"
  if ((free_kb < size * 1024 * 6)); then
    echo "${size} MB: skipped, $((free_kb / 1024)) MB free in $work"
    continue
  fi
  gen="$work/gen"
  rm -rf "$gen"
  # vbgen's lines average some 36 bytes.
  "$vbgen" "$gen" 1 $((size * 1048576 / 36)) "$seed" >/dev/null
  bytes="$(stat -c %s "$gen"/*.bas)"
  for command in "-o FILE" "-o DIR"; do
    out="$work/out"
    rm -rf "$out"
    mkdir -p "$out"
    target="$out/dir"
    [[ "$command" == "-o FILE" ]] && target="$out/all.pdf"
    status=0
    /usr/bin/time -v -o "$work/time.txt" "$linewright" print -o "$target" "$gen/bench.vbp" >"$work/log" 2>&1 || status=$?
    if [[ "$status" -ne 0 ]]; then
      echo "bench/print_memory.sh: linewright print $command exited with $status:" >&2
      tail -n 5 "$work/log" >&2
      exit 1
    fi
    peak_kb="$(awk -F': *' '/Maximum resident set size/ { print $2 }' "$work/time.txt")"
    wall="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")"
    pdf_bytes="$(du -sb "$out" | cut -f1)"
    printf '%-10s %-16s %7s MB %10s %7s MB\n' "$(megabytes "$bytes") MB" "print $command" "$((peak_kb / 1024))" \
      "$wall" "$(megabytes "$pdf_bytes")"
  done
  rm -rf "$gen" "$work/out"
done
echo "peak RSS: of the linewright process (GNU time -v)."
