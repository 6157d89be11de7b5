#!/usr/bin/env bash
# bench/print_run.sh: prints a large generated project to PDF files with
# `linewright print -o` and reports its time, pages, pages/s, lines/s and
# peak RSS; then lists the same files with `enscript | ps2pdf`, one PDF per
# file as linewright writes them, and reports the same figures and the ratio
# of the two speeds per page, in one table.
#
# The enscript listing is made comparable to linewright's defaults:
#   -q                      quiet
#   -M A4 (or Letter)       the paper linewright's PDFs have (read back with pdfinfo)
#   -f Courier10            code in 10 pt Courier (linewright: Courier New 10 pt)
#   -F Courier-Bold10       enscript's plain header, bold: file name, date, page number
#   -T 6                    tab stops every 6 columns: half an inch in 10 pt Courier,
#                           linewright's tab step
#   --margins=72:72:50:50   1 inch left and right, 50 pt top and bottom: linewright's
#                           1440 and 1000 twips
# and long lines wrap in both. Differences that remain: linewright prints a footer
# too, wraps at blanks with a hanging indent, and leaves out the form definition
# section of .frm files; enscript prints every line as it is.
#
# Environment: BUILD_DIR (default build-bench in the repo), FILES (20), LINES
# per file (10000), SEED (1), ROUNDS (3: each tool runs that often, in turns,
# and its fastest run counts, as other work on the machine slows single runs),
# TMPDIR, and BENCH_MICRO=1 to run the Google Benchmark program print_bench
# afterwards. Installs enscript, ghostscript, poppler-utils (pdfinfo) and time
# when they are missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
files="${FILES:-20}"
lines="${LINES:-10000}"
seed="${SEED:-1}"
rounds="${ROUNDS:-3}"

# shellcheck source=SCRIPTDIR/common.sh
. "$here/common.sh"
require_numbers bench/print_run.sh "FILES, LINES, SEED and ROUNDS must be numbers" \
  "$files" "$lines" "$seed" "$rounds"
if (( files == 0 || lines == 0 || rounds == 0 )); then
  echo "bench/print_run.sh: FILES, LINES and ROUNDS must be positive" >&2
  exit 2
fi

packages=(enscript ghostscript poppler-utils)
[[ -x /usr/bin/time ]] || packages+=(time)
# shellcheck source=SCRIPTDIR/../tools/install_missing.sh
. "$root/tools/install_missing.sh"
install_missing "${packages[@]}"
for program in enscript ps2pdf pdfinfo; do
  if ! command -v "$program" >/dev/null; then
    echo "bench/print_run.sh: $program is not installed" >&2
    exit 2
  fi
done
if ! /usr/bin/time -v true >/dev/null 2>&1; then
  echo "bench/print_run.sh: /usr/bin/time -v does not work (GNU time is needed for peak RSS)" >&2
  exit 2
fi

bench_build bench/print_run.sh "$root" "$build" print_bench

work="$(mktemp -d "${TMPDIR:-/tmp}/lw_print_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# A missing options file: the listing uses the defaults.
export LINEWRIGHT_INI="$work/kavro.ini"

seconds() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e9 }'; }
per_second() { awk -v n="$1" -v ns="$2" 'BEGIN { printf "%.0f", n / (ns / 1e9) }'; }
megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# measure LOG CMD...: runs CMD under GNU time, stdout to LOG, stderr to
# LOG.err; sets elapsed_ns, cpu_s (user + system), peak_kb (of the largest
# process: for a pipeline, its biggest member) and status.
measure() {
  local log="$1"
  shift
  local start end
  status=0
  start="$(now)"
  /usr/bin/time -v -o "$work/time.txt" "$@" >"$log" 2>"$log.err" || status=$?
  end="$(now)"
  elapsed_ns=$((end - start))
  peak_kb="$(awk -F': *' '/Maximum resident set size/ { print $2 }' "$work/time.txt")"
  cpu_s="$(awk -F': *' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.2f", u + s }' "$work/time.txt")"
}

fail_with_log() {
  echo "bench/print_run.sh: $1; its output:" >&2
  tail -n 20 "$2" "$2.err" >&2
  exit 1
}

# pdf_pages FILE: the page count pdfinfo reads from FILE.
pdf_pages() {
  pdfinfo "$1" | awk '/^Pages:/ { print $2 }'
}

gen="$work/gen"
"$vbgen" "$gen" "$files" "$lines" "$seed" >/dev/null
generated_sources "$gen"
total_lines=$((files * lines))
echo "== project: $files files x $lines lines = $total_lines lines"
echo "== linewright: $linewright"

# run_linewright DIR: linewright print -o DIR, one PDF per file, "name: N
# pages to PATH" per file on stdout; checks it and sets pages.
run_linewright() {
  local out="$1" log="$1.log" sum=0 pdf reported
  measure "$log" "$linewright" print -o "$out" "$gen/bench.vbp"
  if [[ "$status" -ne 0 ]]; then fail_with_log "linewright print exited with $status" "$log"; fi
  reported="$(awk 'match($0, /: [0-9]+ pages? to /) { split(substr($0, RSTART + 2), w, " "); sum += w[1]; n++ }
    END { print sum + 0, n + 0 }' "$log")"
  pages="${reported% *}"
  if [[ "${reported#* }" -ne "${#sources[@]}" ]]; then
    fail_with_log "linewright printed ${reported#* } files, expected ${#sources[@]}" "$log"
  fi
  # The pages it reports are the pages of its PDFs.
  for pdf in "$out"/*.pdf; do
    sum=$((sum + $(pdf_pages "$pdf")))
  done
  if [[ "$sum" -ne "$pages" ]]; then fail_with_log "linewright reported $pages pages, its PDFs hold $sum" "$log"; fi
}

# run_enscript DIR: enscript | ps2pdf, one pipeline per file, one file after
# the other as linewright prints them; sets pages (counted with pdfinfo).
run_enscript() {
  local out="$1" log="$1.log" pdf count=0
  mkdir "$out"
  # shellcheck disable=SC2016 # the loop's variables belong to the inner shell
  measure "$log" bash -c 'set -euo pipefail
    out="$1" media="$2" paper="$3"
    shift 3
    for f; do
      enscript -q -M "$media" -f Courier10 -F Courier-Bold10 -T 6 --margins=72:72:50:50 -p - "$f" |
        ps2pdf -sPAPERSIZE="$paper" - "$out/$(basename "$f").pdf"
    done' _ "$out" "$media" "$paper" "${sources[@]}"
  if [[ "$status" -ne 0 ]]; then fail_with_log "enscript | ps2pdf exited with $status" "$log"; fi
  pages=0
  for pdf in "$out"/*.pdf; do
    [[ -e "$pdf" ]] || continue
    pages=$((pages + $(pdf_pages "$pdf")))
    count=$((count + 1))
  done
  if [[ "$count" -ne "${#sources[@]}" ]]; then
    fail_with_log "enscript | ps2pdf wrote $count PDFs, expected ${#sources[@]}" "$log"
  fi
}

# The rounds alternate between the two, so that both meet the same load of
# the machine; the fastest round of each counts.
lw_ns="" en_ns="" media=A4 paper=a4
for ((round = 1; round <= rounds; round++)); do
  run_linewright "$work/lw$round"
  if [[ -z "$lw_ns" || "$elapsed_ns" -lt "$lw_ns" ]]; then
    lw_ns="$elapsed_ns" lw_cpu="$cpu_s" lw_kb="$peak_kb" lw_pages="$pages"
  fi
  round_lw="$elapsed_ns"
  if ((round == 1)); then
    # enscript and ghostscript print on the paper linewright's PDFs have.
    first_pdf="$(find "$work/lw1" -name '*.pdf' | head -n 1)"
    if pdfinfo "$first_pdf" | grep -qi '^Page size:.*letter'; then media=Letter paper=letter; fi
  fi
  run_enscript "$work/en$round"
  if [[ -z "$en_ns" || "$elapsed_ns" -lt "$en_ns" ]]; then
    en_ns="$elapsed_ns" en_cpu="$cpu_s" en_kb="$peak_kb" en_pages="$pages"
  fi
  echo "   round $round of $rounds: linewright $(seconds "$round_lw") s, enscript | ps2pdf $(seconds "$elapsed_ns") s"
  rm -rf "$work/lw$round" "$work/en$round"
done

lw_rate="$(per_second "$lw_pages" "$lw_ns")"
en_rate="$(per_second "$en_pages" "$en_ns")"
echo
echo "== printing $total_lines lines in $files files to PDF ($media), one file after the other; fastest of $rounds rounds"
printf '%-22s %9s %9s %7s %9s %9s %10s\n' "" "wall" "CPU" "pages" "pages/s" "lines/s" "peak RSS"
printf '%-22s %7s s %7s s %7s %9s %9s %7s MB\n' "linewright print -o" "$(seconds "$lw_ns")" "$lw_cpu" "$lw_pages" \
  "$lw_rate" "$(per_second "$total_lines" "$lw_ns")" "$(megabytes "$lw_kb")"
printf '%-22s %7s s %7s s %7s %9s %9s %7s MB\n' "enscript | ps2pdf" "$(seconds "$en_ns")" "$en_cpu" "$en_pages" \
  "$en_rate" "$(per_second "$total_lines" "$en_ns")" "$(megabytes "$en_kb")"
echo
awk -v lp="$lw_pages" -v lns="$lw_ns" -v lc="$lw_cpu" -v ep="$en_pages" -v ens="$en_ns" -v ec="$en_cpu" 'BEGIN {
  wall = (lp / lns) / (ep / ens)
  printf "pages/s, linewright / enscript|ps2pdf: %.2f by wall time", wall
  if (lc > 0 && ec > 0) printf ", %.2f by CPU time", (lp / lc) / (ep / ec)
  print " (above 1: linewright is faster)"
}'
echo "peak RSS: of the one linewright process; for enscript | ps2pdf, of its largest process (GNU time -v)."
echo "CPU: user + system; the two processes of a pipeline run at once, so its CPU time can pass its wall time."

if [[ "${BENCH_MICRO:-0}" == 1 ]]; then
  echo
  echo "== Google Benchmark"
  "$(find_program "$build" print_bench)"
fi
