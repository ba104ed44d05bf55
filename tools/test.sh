#!/usr/bin/env bash
# Sets up and runs every test: formatting, the Linux build with its test
# suites (under Xvfb when there is no display), and the Windows build under
# Wine. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KESTRUNE_JOBS:-$(nproc)}

tools/setup.sh --windows

echo "== formatting"
clang-format --dry-run -Werror $(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')

echo "== Linux build"
[[ -f build/build.ninja ]] || cmake -S . -B build -G Ninja -DKESTRUNE_WERROR=ON
cmake --build build -j "$jobs"

xvfb_pid=""
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  export DISPLAY=:$((70 + RANDOM % 20))
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
fi

echo "== Linux tests"
(cd build && ctest --output-on-failure -j "$jobs")

if [[ -x tests/wine/run-wine-tests.sh ]]; then
  echo "== Windows build"
  [[ -f build-win/build.ninja ]] || cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
  cmake --build build-win -j "$jobs"
  echo "== Windows tests under Wine"
  tests/wine/run-wine-tests.sh
fi
echo "== all tests passed"
