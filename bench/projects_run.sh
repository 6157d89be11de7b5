#!/usr/bin/env bash
# bench/projects_run.sh: `linewright format` of many projects beside the
# copy of the same files, the floor of any tool that reads, writes and makes
# durable every byte once. PROJECTS generated projects of FILES files of
# LINES lines each (by default 140 x 50 x 500: 7,000 files, 3.5 M lines) are
# named by one group file; each round copies them afresh (untimed), then
# times `linewright format --jobs JOBS` of the group, and `cp -r` + `sync -f`
# of the same folder, in turns. Printed: every round's pair, and the median
# of the ratios pair by pair (pairing keeps it fair when the machine's speed
# drifts). The runs: the whole machine (JOBS: linewright's default), and two
# processors (`taskset -c 0,1`, `--jobs 2`, the copy pinned the same way).
#
# Environment: BUILD_DIR (default build-bench in the repo), PROJECTS (140),
# FILES (50), LINES (500), SEED (1), INDENT (2), ROUNDS (5), CORES ("all 2":
# which runs), TMPDIR. Every round's trees are kept until the end: about three
# times the projects' size (140 x 50 x 500: 134 MB) a round and a run.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
projects="${PROJECTS:-140}"
files="${FILES:-50}"
lines="${LINES:-500}"
seed="${SEED:-1}"
indent="${INDENT:-2}"
rounds="${ROUNDS:-5}"
cores="${CORES:-all 2}"

# shellcheck source=SCRIPTDIR/common.sh
. "$here/common.sh"
require_numbers bench/projects_run.sh "PROJECTS, FILES, LINES, SEED, INDENT and ROUNDS must be numbers" \
  "$projects" "$files" "$lines" "$seed" "$indent" "$rounds"
if (( rounds == 0 || projects == 0 )); then
  echo "bench/projects_run.sh: ROUNDS and PROJECTS must be positive" >&2
  exit 2
fi

bench_build bench/projects_run.sh "$root" "$build" linewright_bench

work="$(mktemp -d "${TMPDIR:-/tmp}/lw_projects.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export LINEWRIGHT_INI="$work/kavro.ini"  # missing: the defaults

# The projects, each with its own seed, and the group naming them all.
gen="$work/gen"
mkdir -p "$gen"
{
  echo "VBGROUP 5.0"
  for ((p = 1; p <= projects; ++p)); do
    name="$(printf 'p%03d' "$p")"
    "$vbgen" "$gen/$name" "$files" "$lines" $((seed + p)) >/dev/null
    if ((p == 1)); then echo "StartupProject=$name\\bench.vbp"; else echo "Project=$name\\bench.vbp"; fi
  done
} >"$gen/all.vbg"
bytes="$(find "$gen" -type f \( -name '*.bas' -o -name '*.frm' \) -exec cat {} + | wc -c)"
echo "== $projects projects x $files files x $lines lines = $((projects * files)) files," \
  "$((projects * files * lines)) lines, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB"
echo "== linewright: $linewright; $(nproc) processors"

seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# bench_cores LABEL PIN JOBS: ROUNDS pairs of format and copy, pinned to PIN
# (empty: not pinned), format with --jobs JOBS (empty: its default).
bench_cores() {
  local label="$1" pin="$2" jobs="$3"
  local -a run=()
  [[ -n "$pin" ]] && run=(taskset -c "$pin")
  local round t0 t1 fmt_ns cp_ns ratios=() fmts=() cps=()
  echo
  echo "== $label: format${jobs:+ --jobs $jobs}${pin:+, taskset -c $pin}"
  for ((round = 1; round <= rounds; ++round)); do
    # Each round's trees stay until the end: thousands of files deleted just
    # before a timed step make the file system look for free inodes past
    # them, which no real run meets and which would weigh on one side only.
    local fmt="$work/fmt-$label-$round" copy="$work/copy-$label-$round"
    fmt="${fmt// /_}"
    copy="${copy// /_}"
    cp -r "$gen" "$fmt"
    sync
    t0="$(now)"
    if ! "${run[@]}" "$linewright" format --indent "$indent" ${jobs:+--jobs "$jobs"} "$fmt/all.vbg" \
      >"$work/format.log" 2>&1; then
      echo "bench/projects_run.sh: linewright format failed; its output:" >&2
      tail -n 20 "$work/format.log" >&2
      exit 1
    fi
    t1="$(now)"
    fmt_ns=$((t1 - t0))
    if [[ "$(grep -c '^Processing Completed!' "$work/format.log")" -ne "$projects" ]]; then
      echo "bench/projects_run.sh: not every project's run completed" >&2
      exit 1
    fi
    sync
    t0="$(now)"
    "${run[@]}" cp -r "$gen" "$copy"
    "${run[@]}" sync -f "$copy"
    t1="$(now)"
    cp_ns=$((t1 - t0))
    ratios+=("$(awk -v a="$fmt_ns" -v b="$cp_ns" 'BEGIN { printf "%.3f", a / b }')")
    fmts+=("$(seconds "$fmt_ns")")
    cps+=("$(seconds "$cp_ns")")
    printf '  round %d: format %s s, cp -r + sync -f %s s, ratio %s\n' "$round" "${fmts[-1]}" "${cps[-1]}" "${ratios[-1]}"
  done
  printf '  median: format %s s, cp -r + sync -f %s s, ratio %s (min %s, max %s)\n' \
    "$(printf '%s\n' "${fmts[@]}" | median)" "$(printf '%s\n' "${cps[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | sort -g | head -n 1)" "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -n 1)"
}

for c in $cores; do
  case "$c" in
    all) bench_cores "whole machine" "" "" ;;
    2) bench_cores "two processors" "0,1" 2 ;;
    *)
      echo "bench/projects_run.sh: CORES takes 'all' and '2'" >&2
      exit 2
      ;;
  esac
done
