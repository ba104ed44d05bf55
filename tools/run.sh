#!/usr/bin/env bash
# Sets up, builds and starts the Kestrune installer with the demo product.
#   tools/run.sh            the Linux build
#   tools/run.sh --windows  the shipped 32-bit Kestrune.exe under Wine (64-bit
#                           prefix; tools/wine-env.sh says which Wine)
# Without a display it starts Xvfb and saves a screenshot to out/run.png.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}

if [[ "$mode" == "--windows" ]]; then
  tools/setup.sh --windows
  cmake --preset windows-i686
  cmake --build build-win --target Kestrune
  # shellcheck disable=SC2016 # expanded by the inner shell, after wine-env.sh
  cmd=(tools/wine-env.sh win64 sh -c '"$WINE" build-win/Kestrune.exe')
else
  tools/setup.sh
  cmake --preset linux
  cmake --build build --target Kestrune
  cmd=(build/Kestrune)
fi

if [[ -z "${DISPLAY:-}" ]]; then
  mkdir -p out
  echo "run: no display, starting the installer under Xvfb (screenshot: out/run.png)"
  SCREENSHOT_DELAY=${SCREENSHOT_DELAY:-4} tools/screenshot.sh out/run.png "${cmd[@]}"
else
  "${cmd[@]}"
fi
