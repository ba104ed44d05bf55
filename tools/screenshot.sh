#!/usr/bin/env bash
# Takes a screenshot of a running window under Xvfb.
#   tools/screenshot.sh <output.png> <command...>
# Starts its own Xvfb, runs the command, waits for the window to settle,
# captures the screen and ends the command.
set -euo pipefail
out=$1; shift
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display "$@" >/dev/null 2>&1 &
app=$!
sleep "${SCREENSHOT_DELAY:-3}"
DISPLAY=$display import -window root "$out"
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
