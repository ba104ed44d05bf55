#!/usr/bin/env bash
# Sets up and runs every test: formatting, the Linux build with its test
# suites (under Xvfb when there is no display), a minute of fuzzing the
# archive handling, and the Windows build under Wine. Exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KESTRUNE_JOBS:-$(nproc)}

tools/setup.sh --windows
# The libraries of the x86-64 build that stands in for the 32-bit one where
# 32-bit programs cannot run (about a minute, once).
tools/setup-windows.sh --x86_64

echo "== formatting"
clang-format --dry-run -Werror $(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'tools/*.cpp' 'fuzz/*.cpp')

echo "== Linux build"
[[ -f build/build.ninja ]] || cmake -S . -B build -G Ninja -DKESTRUNE_WERROR=ON
cmake --build build -j "$jobs"

# shellcheck source=tools/display.sh
source tools/display.sh
ensure_display 70

echo "== Linux tests"
(cd build && ctest --output-on-failure -j "$jobs")

echo "== fuzzing"
tools/fuzz.sh 60

if [[ -x tests/wine/run-wine-tests.sh ]]; then
  echo "== Windows build"
  # The cross builds check their archives with the Linux build's checker
  # instead of building one of their own.
  checker="-DKESTRUNE_ARCHIVE_CHECKER=$PWD/build/kestrune-check-archive"
  [[ -f build-win/build.ninja ]] || cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake "$checker"
  cmake --build build-win -j "$jobs"
  # Only what the Wine tests run: the stand-in for the shipped program, the
  # autopilot and the file holder.
  echo "== Windows x86-64 stand-in build"
  [[ -f build-win64/build.ninja ]] || cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake -DKESTRUNE_WERROR=ON "$checker"
  cmake --build build-win64 -j "$jobs" --target Kestrune kestrune_autopilot kestrune_hold_file
  echo "== Windows tests under Wine"
  tests/wine/run-wine-tests.sh build-win build-win64
fi
echo "== all tests passed"
