# shellcheck shell=bash
# bench/common.sh: what the benchmark scripts share. Sourced, not run.

# bench_build SCRIPT ROOT BUILD MICRO_TARGET: builds linewright and lw_vbgen,
# and MICRO_TARGET too when BENCH_MICRO=1, from the repository ROOT in
# Release into BUILD; sets linewright and vbgen to the built programs. SCRIPT
# names the caller in messages.
bench_build() {
  local script="$1" root="$2" build="$3" micro="$4"
  echo "== building (Release) in $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLINEWRIGHT_BENCH=ON -DLINEWRIGHT_TESTS=OFF >/dev/null
  local targets=(linewright lw_vbgen_tool)
  if [[ "${BENCH_MICRO:-0}" == 1 ]]; then targets+=("$micro"); fi
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
  linewright="$(find_program "$build" linewright)"
  vbgen="$(find_program "$build" lw_vbgen)"
  if [[ -z "$linewright" || -z "$vbgen" ]]; then
    echo "$script: built programs not found below $build" >&2
    exit 2
  fi
}

# find_program BUILD NAME: the built executable NAME below BUILD.
find_program() {
  find "$1" -type f -name "$2" -perm -u+x -not -path '*/CMakeFiles/*' | head -n 1
}

# require_numbers SCRIPT MESSAGE VALUE...: exits 2 with "SCRIPT: MESSAGE"
# unless every VALUE is a whole number.
require_numbers() {
  local script="$1" message="$2" n
  shift 2
  for n in "$@"; do
    if ! [[ "$n" =~ ^[0-9]+$ ]]; then
      echo "$script: $message" >&2
      exit 2
    fi
  done
}

# require_gnu_time SCRIPT: exits 2 with a note unless /usr/bin/time -v
# works (GNU time, for peak RSS).
require_gnu_time() {
  if ! /usr/bin/time -v true >/dev/null 2>&1; then
    echo "$1: /usr/bin/time -v does not work (GNU time is needed for peak RSS)" >&2
    exit 2
  fi
}

# generated_sources DIR: sets sources to the forms and modules lw_vbgen
# wrote into DIR (few files may hold no form at all).
generated_sources() {
  local f
  sources=()
  for f in "$1"/*.bas "$1"/*.frm; do
    [[ -e "$f" ]] && sources+=("$f")
  done
  return 0
}

# now: nanoseconds since the epoch.
now() { date +%s%N; }
