#!/usr/bin/env bash
# run_under_xvfb.sh PROGRAM: runs a test program that needs a real X server
# on a private Xvfb display (xvfb-run), with Qt's xcb platform. Exits 77
# (skipped) with a note when Xvfb, xauth or xdotool is not there.
set -euo pipefail
program="$1"
for tool in xvfb-run Xvfb xauth xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (apt-get install xvfb xauth xdotool); no X server for the drag test"
    exit 77
  fi
done
runtime=$(mktemp -d "${TMPDIR:-/tmp}/lw-xdg.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb
# Sanitizer builds: what the X platform's D-Bus client keeps is not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/xcb_leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$program"
