#!/usr/bin/env bash
# Sets up, builds and starts the Kestrune installer with the demo product.
#   tools/run.sh            the Linux build (preset linux)
#   tools/run.sh --windows  the shipped 32-bit Kestrune.exe under Wine (preset
#                           windows-i686, 64-bit prefix; tools/wine-env.sh
#                           says which Wine)
# Without a display it starts Xvfb and saves a screenshot to out/run.png.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib/presets.sh
source tools/lib/presets.sh
mode=${1:-}

if [[ "$mode" == "--windows" ]]; then
  tools/setup.sh --windows
  cmake --preset windows-i686
  cmake --build --preset windows-i686 --target Kestrune_installer
  # shellcheck disable=SC2016 # expanded by the inner shell, after wine-env.sh
  cmd=(tools/wine-env.sh win64 sh -c '"$WINE" "$0"' "$(preset_dir windows-i686)/Kestrune.exe")
else
  tools/setup.sh
  cmake --preset linux
  cmake --build --preset linux --target Kestrune_installer
  cmd=("$(preset_dir linux)/Kestrune")
fi

if [[ -n "${DISPLAY:-}" ]]; then
  exec "${cmd[@]}"
fi

# shellcheck source=tools/lib/display.sh
source tools/lib/display.sh
mkdir -p out
echo "run: no display, starting the installer under Xvfb (screenshot: out/run.png)"
start_xvfb 90 1024x768
"${cmd[@]}" >/dev/null 2>&1 &
app=$!
status=0
SCREENSHOT_SETTLE=${SCREENSHOT_SETTLE:-4} screenshot out/run.png "^Kestrune" "$app" || status=$?
# wine-env.sh execs Wine: ending it ends the program; Wine's server follows.
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
case $status in
  0) echo "run: screenshot in out/run.png" ;;
  1) echo "run: the installer showed no window" >&2; exit 1 ;;
  *) echo "run: the installer's window stayed blank (out/run.png)" >&2; exit 1 ;;
esac
