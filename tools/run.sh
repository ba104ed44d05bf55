#!/usr/bin/env bash
# Sets up, builds and starts the Kestrune installer with the demo product.
#   tools/run.sh            the Linux build
#   tools/run.sh --windows  Kestrune.exe under Wine (64-bit prefix)
# Without a display it starts Xvfb and saves a screenshot to out/run.png.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}

if [[ "$mode" == "--windows" ]]; then
  tools/setup.sh --windows
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    [[ -f build-win/build.ninja ]] || cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
    cmake --build build-win --target Kestrune
    cmd=(tools/wine-env.sh win64 wine build-win/Kestrune.exe)
  else
    # This kernel runs no 32-bit programs, so Wine cannot run the 32-bit
    # build: start the 64-bit build of the same sources instead.
    echo "run: 32-bit programs cannot run here; starting the x86-64 build"
    tools/setup-windows.sh --x86_64
    [[ -f build-win64/build.ninja ]] || cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake
    cmake --build build-win64 --target Kestrune
    cmd=(tools/wine-env.sh win64 wine build-win64/Kestrune.exe)
  fi
else
  tools/setup.sh
  [[ -f build/build.ninja ]] || cmake -S . -B build -G Ninja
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
