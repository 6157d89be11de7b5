#!/usr/bin/env bash
# bench/window_run.sh: how long the desktop program takes from its start to
# its main window on the screen, with a generated project of 70 entries
# given on the command line, on a private Xvfb display. Each round starts the
# program afresh, waits until xdotool sees the "Linewright" window mapped
# (looking every few milliseconds), and ends it; the report gives the fastest, median and slowest round.
#
# Environment: BUILD_DIR (default build-bench in the repo), ROUNDS (15),
# TMPDIR, and BENCH_MICRO=1 to run the Google Benchmark program window_bench
# afterwards (in-process start-up with the project loaded, preview page
# switch and zoom on a 500-page listing, Preview to the first page shown and
# Page Down in the page view on a 150-page listing at the size the preview
# opens at on a 1920 x 1080 screen). Installs xvfb, xauth and xdotool when
# they are missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
rounds="${ROUNDS:-15}"
# shellcheck source=bench/common.sh
. "$here/common.sh"
require_numbers bench/window_run.sh "ROUNDS must be a number from 1" "$rounds"
if [ "$rounds" -lt 1 ]; then
  echo "bench/window_run.sh: ROUNDS must be a number from 1" >&2
  exit 2
fi

# shellcheck source=tools/install_missing.sh
. "$root/tools/install_missing.sh"
install_missing xvfb xauth xdotool
bench_build bench/window_run.sh "$root" "$build" window_bench

work="$(mktemp -d "${TMPDIR:-/tmp}/lw-window-run.XXXXXX")"
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" LINEWRIGHT_INI="$work/kavro.ini" QT_QPA_PLATFORM=xcb

"$vbgen" "$work/project" 70 200 7 >/dev/null
project="$work/project/bench.vbp"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

times=()
for _ in $(seq "$rounds"); do
  start=$(now)
  "$linewright" "$project" &
  app_pid=$!
  # Polled every few milliseconds: xdotool's own --sync waits half a second
  # between its looks.
  until xdotool search --onlyvisible --name '^Linewright$' >/dev/null 2>&1; do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      echo "bench/window_run.sh: linewright ended before its window showed" >&2
      exit 2
    fi
    sleep 0.005
  done
  end=$(now)
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  times+=($(( (end - start) / 1000000 )))
done

sorted=$(printf '%s\n' "${times[@]}" | sort -n)
fastest=$(echo "$sorted" | head -n 1)
slowest=$(echo "$sorted" | tail -n 1)
median=$(echo "$sorted" | sed -n "$(( (rounds + 1) / 2 ))p")
echo
echo "Start to shown main window, 70-entry project, $rounds rounds (ms):"
printf '  fastest %s   median %s   slowest %s\n' "$fastest" "$median" "$slowest"

if [[ "${BENCH_MICRO:-0}" == 1 ]]; then
  echo
  "$(find_program "$build" window_bench)"
fi
