#!/usr/bin/env bash
# fuzz/run.sh [SECONDS]: builds the libFuzzer targets with clang-14 in
# build-fuzz (or $BUILD_DIR) and runs each for SECONDS (default 60) on a copy
# of its seed corpus (for the engine, also the formatter's test inputs in
# tests/format/testdata) in a temporary directory, so that no new corpus file
# lands in the repository. Exits non-zero when a target crashes; the crashing
# input is kept and its path printed.
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
  echo "usage: fuzz/run.sh [SECONDS]" >&2
  exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$root/build-fuzz}"
targets=(fuzz_engine fuzz_project_reader fuzz_ini fuzz_word_splitter fuzz_print_layout fuzz_code_page fuzz_pdf_update fuzz_lsp_messages)

for tool in clang-14 clang++-14 cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "fuzz/run.sh: $tool is not installed (Debian: apt-get install clang-14 cmake)" >&2
    exit 2
  fi
done

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLINEWRIGHT_FUZZ=ON -DLINEWRIGHT_TESTS=OFF -DLINEWRIGHT_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/lw_fuzz.XXXXXX")"
keep=0
cleanup() { if [[ "$keep" -eq 0 ]]; then rm -rf "$work"; fi; }
trap cleanup EXIT

failed=()
for target in "${targets[@]}"; do
  corpus="$work/$target/corpus"
  artifacts="$work/$target/crashes"
  mkdir -p "$corpus" "$artifacts"
  cp "$here/corpus/$target/"* "$corpus/"
  # The engine also starts from the formatter's test inputs.
  if [[ "$target" == fuzz_engine ]]; then cp "$root"/tests/format/testdata/*.input.bas "$corpus/"; fi
  echo "== $target: ${seconds}s"
  if "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" >"$work/$target/log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$work/$target/log" || true
  else
    failed+=("$target")
    keep=1
    tail -n 40 "$work/$target/log"
    echo "fuzz/run.sh: $target crashed; input(s) kept in $artifacts:" >&2
    ls -1 "$artifacts" >&2
  fi
done

if [[ "${#failed[@]}" -gt 0 ]]; then
  echo "fuzz/run.sh: crashes in: ${failed[*]} (logs and inputs kept in $work)" >&2
  exit 1
fi
echo "fuzz/run.sh: no crash in ${#targets[@]} targets, ${seconds}s each"
