#!/usr/bin/env bash
# run.sh: installs what the build needs (only what is missing), builds
# Linewright (Release, in build/) and shows it at work: it formats a copy of
# the bundled example project, prints the progress lines and the changes,
# then prints the formatted files' listings to PDF files.
# Safe to run again: every run formats a fresh copy.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
  fonts-liberation fonts-dejavu-core)

# shellcheck source=tools/install_missing.sh
. tools/install_missing.sh

install_missing "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target linewright -j"$(nproc)"
program=build/src/cli/linewright

copy=$(mktemp -d "${TMPDIR:-/tmp}/linewright-example.XXXXXX")
cp -R examples/vb4/. "$copy/"

echo
echo "== linewright format $copy/OrderDesk.vbp"
# Report.bas lacks an End If on purpose: the run reports a nesting error.
status=0
"$program" format "$copy/OrderDesk.vbp" || status=$?

echo
echo "== Changes (diff -u examples/vb4 $copy; backups ending in \"!\" left out)"
diff -ru -x '*!' examples/vb4 "$copy" || true

echo
echo "== linewright print --index -o $copy/listings $copy/OrderDesk.vbp"
"$program" print --index -o "$copy/listings" "$copy/OrderDesk.vbp" || status=$?

echo
echo "The formatted copy is in $copy; its backups end in \"!\"."
echo "Its listings are in $copy/listings."
echo "Try: $program --help"
exit "$status"
