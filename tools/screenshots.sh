#!/usr/bin/env bash
# Makes the README's Linux screenshots in docs/screenshots/ (the Windows ones
# come from the Wine tests, with KESTRUNE_SCREENSHOT_DIR=docs/screenshots):
#   tools/screenshots.sh
# Builds kestrune_autopilot in the linux preset's tree and runs it under its
# own Xvfb display with a throw-away HOME, so nothing is written to the real
# one and nothing is installed: every box is left open and captured, never
# answered.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=tools/lib/presets.sh
source tools/lib/presets.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target kestrune_autopilot_installer kestrune_test_archives
build=$(preset_dir linux)
app=$build/kestrune_autopilot
out=$root/docs/screenshots

work=$(mktemp -d)
home=$work/home
# As in a user's real home; JUCE measures free space on the nearest existing
# folder at most five levels up from the target file.
mkdir -p "$home/.local/share"
trap 'stop_xvfb; rm -rf "$work"' EXIT
# shellcheck source=tools/lib/display.sh
source tools/lib/display.sh
start_xvfb 70

# shot <file> <window name> <line to wait for> <autopilot script> [archive]
shot() {
  local file=$1 window=$2 line=$3 script=$4 archive=${5:-} pid status=0
  env HOME="$home" KESTRUNE_AUTOPILOT="$script" \
    ${KESTRUNE_TEST_64BIT:+KESTRUNE_TEST_64BIT=1} ${KESTRUNE_TEST_PROGRAM_FILES:+KESTRUNE_TEST_PROGRAM_FILES="$KESTRUNE_TEST_PROGRAM_FILES"} \
    ${archive:+KESTRUNE_TEST_ARCHIVE="$archive"} "$app" >"$work/$file.out" 2>&1 &
  pid=$!
  screenshot "$out/$file" "$window" "$pid" "$work/$file.out" "$line" || status=$?
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ((status != 0)); then
    echo "screenshots: no picture for $file (status $status); the program said:" >&2
    cat "$work/$file.out" >&2
    exit 1
  fi
  # A closed window leaves its pixels on Xvfb's screen for a moment.
  sleep 2
  echo "$out/$file"
}

# The licence agreement, first thing a user sees.
shot linux-main-window.png "^Kestrune" "" ""
# The target rows after "I Agree", as under 64-bit Windows (program-files
# folders below the throw-away HOME), once the start-up search has ended.
mkdir -p "$home/Program Files (x86)" "$home/Program Files"
KESTRUNE_TEST_64BIT=1 KESTRUNE_TEST_PROGRAM_FILES="$home/Program Files (x86)" \
  shot linux-rows.png "^Kestrune" "STEP ready" "click:I Agree;ready"
# An archive without its version file: the "Something went wrong" box.
shot linux-info-box.png "^Something went wrong" "" "" "$build/test-archives/missing-version.zip"
# The confirmation before installing, left unanswered.
shot linux-question-box.png "^Please confirm" "BOX Please confirm" "click:I Agree;ready;click:Install Now!"
# The setup log after a Ctrl+Alt click on the main window.
shot linux-setup-log.png "^Setup Log" "STEP ctrlalt" "wait:1000;ctrlalt"
