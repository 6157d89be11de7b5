#!/usr/bin/env bash
# bench/run.sh: formats generated projects and prints, in one run, lines/s
# and MB/s of `linewright format`, its time beside the time of copying the
# same files (`cp -r`, and `cp -r` + `sync -f`, since formatting makes every
# file it writes durable), their ratio, and peak RSS; then time and peak RSS
# of `linewright format --diff` on the same files (its output dropped). The
# cases: many small files (where syncing file by file would cost most), few
# large ones, and the large ones four times larger (the same number of lines
# in total), which shows whether memory grows with file size. A table of the
# ratios to `cp -r` + `sync -f` ends the run.
#
# Environment: BUILD_DIR (default build-bench in the repo), SMALL_FILES
# (7000; 0 leaves the case out) and SMALL_LINES (500) for the small files,
# FILES (40) and LINES per file (25000) for the large ones, SEED (1), INDENT
# (2), JOBS (files formatted at once; default: linewright's own choice, one
# per processor up to 8), ROUNDS (3: the fastest copy and the fastest format
# of each case count), TMPDIR, and BENCH_MICRO=1 to run the Google Benchmark
# program afterwards.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
small_files="${SMALL_FILES:-7000}"
small_lines="${SMALL_LINES:-500}"
files="${FILES:-40}"
lines="${LINES:-25000}"
rounds="${ROUNDS:-3}"
seed="${SEED:-1}"
indent="${INDENT:-2}"
jobs="${JOBS:-}"

# shellcheck source=SCRIPTDIR/common.sh
. "$here/common.sh"
require_numbers bench/run.sh "SMALL_FILES, SMALL_LINES, FILES, LINES, SEED, INDENT, JOBS and ROUNDS must be numbers" \
  "$small_files" "$small_lines" "$files" "$lines" "$seed" "$indent" "$rounds" ${jobs:+"$jobs"}
if (( rounds == 0 )); then
  echo "bench/run.sh: ROUNDS must be positive" >&2
  exit 2
fi
if (( files % 4 != 0 || files == 0 )); then
  echo "bench/run.sh: FILES must be a positive multiple of 4 (the second run uses FILES/4 files)" >&2
  exit 2
fi

bench_build bench/run.sh "$root" "$build" linewright_bench

work="$(mktemp -d "${TMPDIR:-/tmp}/lw_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# A missing options file: the run uses the defaults and --indent only.
export LINEWRIGHT_INI="$work/kavro.ini"

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

if [[ -x /usr/bin/time ]] && /usr/bin/time -v true >/dev/null 2>&1; then
  rss_method="GNU time -v"
else
  rss_method="VmHWM sampled from /proc"
  [[ -r /proc/self/status ]] || rss_method="none"
fi

# measure LOG CMD...: runs CMD with stdout+stderr to LOG; sets elapsed_ns,
# status and peak_kb (empty when it cannot be measured).
measure() {
  local log="$1"
  shift
  local start end
  peak_kb=""
  cpu_s=""
  status=0
  case "$rss_method" in
    "GNU time -v")
      start="$(now)"
      /usr/bin/time -v -o "$work/time.txt" "$@" >"$log" 2>&1 || status=$?
      end="$(now)"
      peak_kb="$(awk -F': *' '/Maximum resident set size/ { print $2 }' "$work/time.txt")"
      cpu_s="$(awk -F': *' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.3f s user, %.3f s system", u, s }' "$work/time.txt")"
      ;;
    "VmHWM sampled from /proc")
      start="$(now)"
      "$@" >"$log" 2>&1 &
      local pid=$! hwm
      while kill -0 "$pid" 2>/dev/null; do
        hwm="$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)"
        [[ -n "$hwm" ]] && peak_kb="$hwm"
        sleep 0.01
      done
      wait "$pid" || status=$?
      end="$(now)"
      ;;
    *)
      start="$(now)"
      "$@" >"$log" 2>&1 || status=$?
      end="$(now)"
      ;;
  esac
  elapsed_ns=$((end - start))
}

declare -a run_rss=()
declare -a diff_rss=()
declare -a summary=()

# bench_run LABEL FILES LINES: one case, its lines printed; its ratio to
# cp -r + sync -f is added to summary.
bench_run() {
  local label="$1" nfiles="$2" nlines="$3"
  local dir="$work/case"
  mkdir -p "$dir"
  "$vbgen" "$dir/gen" "$nfiles" "$nlines" "$seed" >/dev/null

  local total_lines=$((nfiles * nlines))
  local bytes
  local f sources
  generated_sources "$dir/gen"
  bytes="$(cat "${sources[@]}" | wc -c)"

  # --diff first, on the unformatted files: exit 1 (changes) or 0 is success.
  sync
  measure "$dir/diff.log" sh -c 'exec "$@" >/dev/null' sh \
    "$linewright" format --diff --indent "$indent" "$dir/gen/bench.vbp"
  if [[ "$status" -gt 1 ]]; then
    echo "bench/run.sh: linewright format --diff exited with $status; its output:" >&2
    tail -n 20 "$dir/diff.log" >&2
    exit 1
  fi
  local diff_ns="$elapsed_ns" diff_cpu="$cpu_s" diff_kb="$peak_kb"

  # Rounds of copy and format taken in turns, each after a sync of what the
  # round before left, so that neither pays for the other's writing.
  local round t0 t1 t2 cp_ns="" cpsync_ns="" fmt_ns="" fmt_cpu="" fmt_kb="" n
  for ((round = 1; round <= rounds; ++round)); do
    sync
    t0="$(now)"
    cp -r "$dir/gen" "$dir/copy"
    t1="$(now)"
    sync -f "$dir/copy"
    t2="$(now)"
    n=$((t1 - t0))
    [[ -z "$cp_ns" || "$n" -lt "$cp_ns" ]] && cp_ns="$n"
    n=$((t2 - t0))
    [[ -z "$cpsync_ns" || "$n" -lt "$cpsync_ns" ]] && cpsync_ns="$n"
    rm -rf "$dir/copy"

    cp -r "$dir/gen" "$dir/fmt"
    sync
    measure "$dir/format.log" "$linewright" format --indent "$indent" ${jobs:+--jobs "$jobs"} "$dir/fmt/bench.vbp"
    if [[ "$status" -ne 0 ]]; then
      echo "bench/run.sh: linewright format exited with $status; its output:" >&2
      tail -n 20 "$dir/format.log" >&2
      exit 1
    fi
    if ! grep -q "Processing Completed!" "$dir/format.log"; then
      echo "bench/run.sh: the format run did not complete; its output:" >&2
      tail -n 20 "$dir/format.log" >&2
      exit 1
    fi
    if [[ -z "$fmt_ns" || "$elapsed_ns" -lt "$fmt_ns" ]]; then
      fmt_ns="$elapsed_ns" fmt_cpu="$cpu_s" fmt_kb="$peak_kb"
    fi
    if ((round == 1)); then
      # Nothing lost: every backup equals its original, every result keeps the lines.
      local name out_lines=0
      for f in "${sources[@]}"; do
        name="$(basename "$f")"
        if ! cmp -s "$f" "$dir/fmt/${name%?}!"; then
          echo "bench/run.sh: backup of $name differs from the original" >&2
          exit 1
        fi
      done
      out_lines="$(cat "$dir"/fmt/*.bas "$dir"/fmt/*.frm 2>/dev/null | wc -l)"
      if [[ "$out_lines" -ne "$total_lines" ]]; then
        echo "bench/run.sh: formatted files hold $out_lines lines, expected $total_lines" >&2
        exit 1
      fi
    fi
    rm -rf "$dir/fmt"
  done

  echo
  echo "== $label: $nfiles files x $nlines lines = $total_lines lines, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB (fastest of $rounds)"
  printf '  %-26s %s s\n' "cp -r" "$(seconds 0 "$cp_ns")"
  printf '  %-26s %s s\n' "cp -r + sync -f" "$(seconds 0 "$cpsync_ns")"
  printf '  %-26s %s s%s\n' "linewright format" "$(seconds 0 "$fmt_ns")" "${fmt_cpu:+ ($fmt_cpu)}"
  printf '  %-26s %s lines/s, %s MB/s\n' "format speed" \
    "$(awk -v l="$total_lines" -v ns="$fmt_ns" 'BEGIN { printf "%.0f", l / (ns / 1e9) }')" \
    "$(awk -v b="$bytes" -v ns="$fmt_ns" 'BEGIN { printf "%.1f", b / 1e6 / (ns / 1e9) }')"
  printf '  %-26s %s\n' "format / cp -r" "$(ratio "$fmt_ns" "$cp_ns")"
  printf '  %-26s %s\n' "format / (cp -r + sync -f)" "$(ratio "$fmt_ns" "$cpsync_ns")"
  summary+=("$(printf '%-30s %6s %20s' "$nfiles files x $nlines lines" "$(ratio "$fmt_ns" "$cpsync_ns")" \
    "$(ratio $((fmt_ns - startup_ns)) "$cpsync_ns")")")
  if [[ -n "$fmt_kb" ]]; then
    printf '  %-26s %s MB (%s)\n' "peak RSS" "$(awk -v k="$fmt_kb" 'BEGIN { printf "%.1f", k / 1024 }')" "$rss_method"
    run_rss+=("$fmt_kb")
  else
    printf '  %-26s %s\n' "peak RSS" "not measured (no /usr/bin/time and no /proc)"
  fi
  printf '  %-26s %s s%s\n' "linewright format --diff" "$(seconds 0 "$diff_ns")" "${diff_cpu:+ ($diff_cpu)}"
  if [[ -n "$diff_kb" ]]; then
    printf '  %-26s %s MB\n' "--diff peak RSS" "$(awk -v k="$diff_kb" 'BEGIN { printf "%.1f", k / 1024 }')"
    diff_rss+=("$diff_kb")
  fi
  rm -rf "$dir"
}

echo "== linewright: $linewright"
echo "== $(nproc) processors, jobs: ${jobs:-the default}"
# What every run pays before it formats anything (loading the program and
# its libraries): a large part of a short run.
startup_ns=""
for ((round = 1; round <= rounds; ++round)); do
  t0="$(now)"
  "$linewright" --version >/dev/null
  n=$(($(now) - t0))
  [[ -z "$startup_ns" || "$n" -lt "$startup_ns" ]] && startup_ns="$n"
done
printf '== start-up (linewright --version): %s s\n' "$(seconds 0 "$startup_ns")"
if ((small_files > 0)); then
  bench_run "many small files" "$small_files" "$small_lines"
  # The RSS comparison below is of the two large-file cases only.
  run_rss=()
  diff_rss=()
fi
bench_run "few large files" "$files" "$lines"
bench_run "files 4x larger" $((files / 4)) $((lines * 4))

echo
echo "== format / (cp -r + sync -f), $(nproc) processors"
printf '  %-30s %6s %20s\n' "case" "ratio" "less the start-up"
printf '  %s\n' "${summary[@]}"

if [[ "${#run_rss[@]}" -eq 2 ]]; then
  echo
  echo "peak RSS, run 2 / run 1: $(ratio "${run_rss[1]}" "${run_rss[0]}") (flat when memory does not grow with file size)"
fi
if [[ "${#diff_rss[@]}" -eq 2 ]]; then
  echo "--diff peak RSS, run 2 / run 1: $(ratio "${diff_rss[1]}" "${diff_rss[0]}")"
fi

if [[ "${BENCH_MICRO:-0}" == 1 ]]; then
  echo
  echo "== Google Benchmark"
  "$(find_program "$build" linewright_bench)"
fi
