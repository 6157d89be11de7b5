#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything with warnings as
# errors (Release, in build/) and runs every test; then builds the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/) and runs
# them again. With LINEWRIGHT_FUZZ_SECONDS set it also runs a short fuzzing
# session (fuzz/run.sh). Safe to run again: builds are incremental.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev)
if [ -n "${LINEWRIGHT_FUZZ_SECONDS:-}" ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

install_missing() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

install_missing "${packages[@]}"
jobs=$(nproc)

echo "== Release build and tests (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLINEWRIGHT_WERROR=ON -DLINEWRIGHT_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== Sanitizer build and tests (build-asan/)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINEWRIGHT_WERROR=ON -DLINEWRIGHT_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

if [ -n "${LINEWRIGHT_FUZZ_SECONDS:-}" ] && [ -f fuzz/run.sh ]; then
  echo "== Fuzzing for ${LINEWRIGHT_FUZZ_SECONDS}s per target"
  bash fuzz/run.sh "$LINEWRIGHT_FUZZ_SECONDS"
fi

echo "All tests passed."
