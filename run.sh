#!/usr/bin/env bash
# run.sh: installs what the build needs (only what is missing), builds
# Linewright (Release, in build/) and shows it at work: it formats a copy of
# the bundled example project from the command line, prints the progress
# lines and the changes, prints the formatted files' listings to PDF files,
# and then starts the desktop window on a second, unformatted copy.
# Safe to run again: every run works on fresh copies.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-svg-dev
  libqt6svg6 fonts-liberation fonts-dejavu-core pkgconf libqpdf-dev libicu-dev nlohmann-json3-dev)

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

window=$(mktemp -d "${TMPDIR:-/tmp}/linewright-window.XXXXXX")
cp -R examples/vb4/. "$window/"
echo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here, so the window cannot open. In a desktop session, run:"
  echo "  $program $window/OrderDesk.vbp"
  exit "$status"
fi
echo "== $program $window/OrderDesk.vbp (the desktop window; close it to end)"
"$program" "$window/OrderDesk.vbp" || status=$?
exit "$status"
