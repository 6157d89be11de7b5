#!/usr/bin/env bash
# bench/linear_run.sh: inputs that once took time growing faster than their
# size, each at several sizes, with the time per unit beside the time: a
# flat time per unit is linear.
#
#   check   `format --check` of a project of N modules whose names on disk
#           are upper case while the project lists them in lower case (each
#           lookup ignores letter case)
#   list    `list` of a project of N entries written in reverse order
#   word    `print -o` of one module holding a single unbroken word of N
#           bytes, beside a module of the same size made of short words
#
# Environment: BUILD_DIR (default build-bench in the repo), CHECK_SIZES
# ("1000 2000 4000 8000"), LIST_SIZES ("100000 200000 300000"), WORD_SIZES
# ("1000000 4000000 10000000"), ROUNDS (3: the fastest run of each counts),
# TMPDIR.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
check_sizes="${CHECK_SIZES:-1000 2000 4000 8000}"
list_sizes="${LIST_SIZES:-100000 200000 300000}"
word_sizes="${WORD_SIZES:-1000000 4000000 10000000}"
rounds="${ROUNDS:-3}"

# shellcheck source=SCRIPTDIR/common.sh
. "$here/common.sh"
# shellcheck disable=SC2086  # the sizes are lists of words
require_numbers bench/linear_run.sh "the sizes and ROUNDS must be numbers" $check_sizes $list_sizes $word_sizes "$rounds"
if (( rounds == 0 )); then
  echo "bench/linear_run.sh: ROUNDS must be positive" >&2
  exit 2
fi

bench_build bench/linear_run.sh "$root" "$build" linewright_bench

work="$(mktemp -d "${TMPDIR:-/tmp}/lw_linear.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export LINEWRIGHT_INI="$work/kavro.ini"  # missing: the defaults
export QT_QPA_PLATFORM=offscreen

# fastest CMD...: runs CMD ROUNDS times (output thrown away) and sets
# seconds to the fastest run's wall time.
fastest() {
  local best="" start end status
  for ((round = 0; round < rounds; ++round)); do
    start="$(now)"
    status=0
    "$@" >/dev/null 2>&1 || status=$?
    end="$(now)"
    if (( status > 1 )); then
      echo "bench/linear_run.sh: '$*' failed with status $status" >&2
      exit 2
    fi
    if [[ -z "$best" || $((end - start)) -lt "$best" ]]; then best=$((end - start)); fi
  done
  seconds="$(awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }')"
}

# row NAME SIZE UNIT: one line of the table from seconds.
row() {
  awk -v name="$1" -v n="$2" -v unit="$3" -v s="$seconds" \
    'BEGIN { printf "%-8s %10d %9.3f s %12.3f us/%s\n", name, n, s, s * 1e6 / n, unit }'
}

printf '%-8s %10s %11s %15s\n' case size time "per unit"

for n in $check_sizes; do
  dir="$work/check$n"
  mkdir -p "$dir"
  awk -v n="$n" -v dir="$dir" 'BEGIN {
    project = dir "/P.vbp"
    for (i = 0; i < n; i++) {
      printf "Module=M%d; mod%d.bas\r\n", i, i > project
      file = dir "/MOD" i ".BAS"
      printf "Sub S%d()\r\nx = %d\r\nEnd Sub\r\n", i, i > file
      close(file)
    }
  }'
  fastest "$linewright" format --check "$dir/P.vbp"
  row check "$n" file
done

for n in $list_sizes; do
  project="$work/list$n.vbp"
  awk -v n="$n" 'BEGIN { for (i = n; i > 0; i--) printf "Form=F%08d.frm\r\n", i }' >"$project"
  fastest "$linewright" list "$project"
  row list "$n" entry
done

for n in $word_sizes; do
  for kind in word text; do
    dir="$work/$kind$n"
    mkdir -p "$dir"
    printf 'Module=W; w.bas\r\n' >"$dir/P.vbp"
    # One line either way: the word without a blank, or words of seven
    # characters with a blank after each.
    {
      printf 'x = '
      if [[ "$kind" == word ]]; then
        head -c "$n" /dev/zero | tr '\0' 'a'
      else
        head -c "$n" < <(yes abcdefg) | tr '\n' ' '
      fi
      printf '\r\n'
    } >"$dir/w.bas"
    fastest "$linewright" print -o "$dir/out" "$dir/P.vbp"
    row "$kind" "$n" byte
  done
done
