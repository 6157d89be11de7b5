#!/usr/bin/env bash
# bench/print_run.sh: prints generated projects to PDF files with
# `linewright print -o` and reports its time, pages, pages/s, lines/s and
# peak RSS; then lists the same files with `enscript | ps2pdf` in one job
# (one PDF of them all) and reports the same figures and the ratio of the
# two speeds per page, in one table per project. The projects: 40 files of
# 200 to 2,000 lines, and one of 100,000 lines in 100 files of 500 to 1,500
# lines; peak RSS of the two shows
# whether memory grows with the number of files. linewright lays out and
# writes its files on one worker per processor, at most 8 (JOBS sets it).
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
# Environment: BUILD_DIR (default build-bench in the repo); FILES and LINES
# (a number, or MIN-MAX for files of different lengths) print that one
# project instead; SEED (1), JOBS (linewright's --jobs), ROUNDS (3: each tool
# runs that often, in turns, and its fastest run counts, as other work on the
# machine slows single runs),
# TMPDIR, and BENCH_MICRO=1 to run the Google Benchmark program print_bench
# afterwards. Installs enscript, ghostscript, poppler-utils (pdfinfo) and time
# when they are missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
seed="${SEED:-1}"
rounds="${ROUNDS:-3}"
jobs="${JOBS:-}"
# The projects: "FILES MIN MAX" each.
cases=("40 200 2000" "100 500 1500")
if [[ -n "${FILES:-}" || -n "${LINES:-}" ]]; then
  one_lines="${LINES:-10000}"
  cases=("${FILES:-20} ${one_lines%-*} ${one_lines#*-}")
fi

# shellcheck source=SCRIPTDIR/common.sh
. "$here/common.sh"
for one in "${cases[@]}"; do
  read -r c_files c_min c_max <<<"$one"
  require_numbers bench/print_run.sh "FILES, LINES (N or MIN-MAX), SEED, ROUNDS and JOBS must be numbers" \
    "$c_files" "$c_min" "$c_max" "$seed" "$rounds" ${jobs:+"$jobs"}
  if (( c_files == 0 || c_min == 0 || c_max < c_min || rounds == 0 )); then
    echo "bench/print_run.sh: FILES, LINES and ROUNDS must be positive, and MIN at most MAX" >&2
    exit 2
  fi
done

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
require_gnu_time bench/print_run.sh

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

# run_linewright DIR: linewright print -o DIR, one PDF per file, "name: N
# pages to PATH" per file on stdout; checks it and sets pages.
run_linewright() {
  local out="$1" log="$1.log" sum=0 pdf reported
  measure "$log" "$linewright" print ${jobs:+--jobs "$jobs"} -o "$out" "$gen/bench.vbp"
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

# run_enscript DIR: enscript | ps2pdf of all the files in one job (one
# PostScript stream, one PDF; a pipeline per file would mostly time
# ghostscript's start); sets pages (counted with pdfinfo).
run_enscript() {
  local out="$1" log="$1.log"
  mkdir "$out"
  # shellcheck disable=SC2016 # the pipeline's variables belong to the inner shell
  measure "$log" bash -c 'set -euo pipefail
    out="$1" media="$2" paper="$3"
    shift 3
    enscript -q -M "$media" -f Courier10 -F Courier-Bold10 -T 6 --margins=72:72:50:50 -p - "$@" |
      ps2pdf -sPAPERSIZE="$paper" - "$out/all.pdf"' _ "$out" "$media" "$paper" "${sources[@]}"
  if [[ "$status" -ne 0 ]]; then fail_with_log "enscript | ps2pdf exited with $status" "$log"; fi
  pages="$(pdf_pages "$out/all.pdf")"
}

echo "== linewright: $linewright"
echo "== machine: $(nproc) processors; linewright --jobs ${jobs:-default (one per processor, at most 8)}"
media=A4 paper=a4
summary=()
for one in "${cases[@]}"; do
  read -r c_files c_min c_max <<<"$one"
  gen="$work/gen"
  rm -rf "$gen"
  "$vbgen" "$gen" "$c_files" "$c_min" "$seed" "$c_max" >/dev/null
  generated_sources "$gen"
  total_lines="$(cat "${sources[@]}" | wc -l)"
  echo
  echo "== project: $c_files files of $c_min to $c_max lines, $total_lines lines"

  # The rounds alternate between the two, so that both meet the same load of
  # the machine; the fastest round of each counts.
  lw_ns="" en_ns=""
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
  echo "== printing $total_lines lines in $c_files files to PDF ($media); fastest of $rounds rounds"
  printf '%-22s %9s %9s %7s %9s %9s %10s\n' "" "wall" "CPU" "pages" "pages/s" "lines/s" "peak RSS"
  printf '%-22s %7s s %7s s %7s %9s %9s %7s MB\n' "linewright print -o" "$(seconds "$lw_ns")" "$lw_cpu" "$lw_pages" \
    "$lw_rate" "$(per_second "$total_lines" "$lw_ns")" "$(megabytes "$lw_kb")"
  printf '%-22s %7s s %7s s %7s %9s %9s %7s MB\n' "enscript | ps2pdf" "$(seconds "$en_ns")" "$en_cpu" "$en_pages" \
    "$en_rate" "$(per_second "$total_lines" "$en_ns")" "$(megabytes "$en_kb")"
  ratio="$(awk -v lp="$lw_pages" -v lns="$lw_ns" -v lc="$lw_cpu" -v ep="$en_pages" -v ens="$en_ns" -v ec="$en_cpu" 'BEGIN {
    printf "%.2f by wall time", (lp / lns) / (ep / ens)
    if (lc > 0 && ec > 0) printf ", %.2f by CPU time", (lp / lc) / (ep / ec)
  }')"
  echo "pages/s, linewright / enscript|ps2pdf: $ratio (above 1: linewright is faster)"
  summary+=("$c_files files, $total_lines lines: $ratio; linewright peak RSS $(megabytes "$lw_kb") MB")
done

echo
echo "== summary (pages/s, linewright / enscript|ps2pdf)"
printf '  %s\n' "${summary[@]}"
echo "peak RSS: of the one linewright process; for enscript | ps2pdf, of its largest process (GNU time -v)."
echo "CPU: user + system; the two processes of a pipeline run at once, so its CPU time can pass its wall time."

if [[ "${BENCH_MICRO:-0}" == 1 ]]; then
  echo
  echo "== Google Benchmark"
  "$(find_program "$build" print_bench)"
fi
