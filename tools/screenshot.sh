#!/usr/bin/env bash
# Takes a screenshot of a running window under Xvfb.
#   tools/screenshot.sh <output.png> <command...>
# Starts its own Xvfb, runs the command, waits for the window to settle,
# captures the screen and ends the command.
set -euo pipefail
out=$1
shift
# shellcheck source=tools/display.sh
source "$(dirname "$0")/display.sh"
start_xvfb 90 1024x768
"$@" >/dev/null 2>&1 &
app=$!
# A program under Wine, and more so under emulation, takes a while to show
# its window: wait for it, then let it paint.
if command -v xdotool >/dev/null; then
  wait_for_window "${SCREENSHOT_WINDOW:-^Kestrune}" "$app" >/dev/null || true
fi
sleep "${SCREENSHOT_DELAY:-3}"
import -window root "$out"
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
