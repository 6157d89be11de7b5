#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything with warnings as
# errors (Release, in build/) and runs every test; then builds the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/) and runs
# them again; last, a short fuzzing run (fuzz/run.sh, 10 s per target, set
# LINEWRIGHT_FUZZ_SECONDS to change it, 0 to leave it out). Safe to run again:
# builds are incremental.
set -euo pipefail
cd "$(dirname "$0")"

# A short fuzzing run of every fuzz target comes last; LINEWRIGHT_FUZZ_SECONDS=0
# leaves it out.
fuzz_seconds="${LINEWRIGHT_FUZZ_SECONDS:-10}"
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-svg-dev libqt6svg6
  fonts-liberation fonts-dejavu-core poppler-utils cups cups-bsd cups-client printer-driver-cups-pdf
  xvfb xauth xdotool neovim emacs-nox elpa-eglot fonts-ipafont-gothic fonts-droid-fallback fonts-wqy-microhei fonts-nanum vim git dosfstools fusefat e2fsprogs pkgconf libqpdf-dev qpdf libicu-dev nlohmann-json3-dev)
if [ "$fuzz_seconds" != 0 ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

# shellcheck source=tools/install_missing.sh
. tools/install_missing.sh

install_missing "${packages[@]}"
# The SARIF validator the report tests run.
install_sarif_validator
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

if [ "$fuzz_seconds" != 0 ]; then
  echo "== Fuzzing for ${fuzz_seconds}s per target (build-fuzz/)"
  bash fuzz/run.sh "$fuzz_seconds"
fi

echo "All tests passed."
