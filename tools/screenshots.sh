#!/usr/bin/env bash
# Makes the README's Linux screenshots in docs/screenshots/:
#   tools/screenshots.sh [build-dir]        (default: build)
# Runs the build's kestrune_autopilot under its own Xvfb display with a
# throw-away HOME, so nothing is written to the real one and nothing is
# installed: every box is left open and captured, never answered.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
app=$build/kestrune_autopilot
out=$root/docs/screenshots
[ -x "$app" ] || { echo "build kestrune_autopilot in $build first" >&2; exit 1; }
mkdir -p "$out"

home=$(mktemp -d)
# As in a user's real home; JUCE measures free space on the nearest existing
# folder at most five levels up from the target file.
mkdir -p "$home/.local/share"
trap 'stop_xvfb; rm -rf "$home"' EXIT
# shellcheck source=tools/display.sh
source "$root/tools/display.sh"
start_xvfb 70
display=$DISPLAY

# shot <file> <seconds to wait> <autopilot script> [archive]
shot() {
    local file=$1 delay=$2 script=$3 archive=${4:-}
    env HOME="$home" DISPLAY="$display" KESTRUNE_AUTOPILOT="$script" \
        ${KESTRUNE_TEST_64BIT:+KESTRUNE_TEST_64BIT=1} ${KESTRUNE_TEST_PROGRAM_FILES:+KESTRUNE_TEST_PROGRAM_FILES="$KESTRUNE_TEST_PROGRAM_FILES"} \
        ${archive:+KESTRUNE_TEST_ARCHIVE="$archive"} "$app" >/dev/null 2>&1 &
    local pid=$!
    sleep "$delay"
    DISPLAY=$display import -window root "$out/$file"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # A closed window leaves its pixels on Xvfb's screen for a moment.
    sleep 3
    echo "$out/$file"
}

# The licence agreement, first thing a user sees.
shot linux-main-window.png 4 ""
# The target rows after "I Agree", as under 64-bit Windows (program-files
# folders below the throw-away HOME).
mkdir -p "$home/Program Files (x86)" "$home/Program Files"
KESTRUNE_TEST_64BIT=1 KESTRUNE_TEST_PROGRAM_FILES="$home/Program Files (x86)" shot linux-rows.png 6 "click:I Agree"
# An archive without its version file: the "Something went wrong" box.
shot linux-info-box.png 4 "" "$build/test-archives/missing-version.zip"
# The confirmation before installing, left unanswered.
shot linux-question-box.png 7 "click:I Agree;wait:1500;click:Install Now!"
# The setup log after a Ctrl+Alt click on the main window.
shot linux-setup-log.png 6 "wait:1000;ctrlalt"
