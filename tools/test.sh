#!/usr/bin/env bash
# Sets up and runs every test: formatting, the Linux build with its test
# suites (under Xvfb when there is no display), a minute of fuzzing the
# archive handling, and the Windows build under Wine. Exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KESTRUNE_JOBS:-$(nproc)}

tools/setup.sh --windows

echo "== formatting and shell scripts"
git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'tools/*.cpp' 'fuzz/*.cpp' |
  xargs -0 clang-format --dry-run -Werror
git ls-files -z '*.sh' .ci/run | xargs -0 shellcheck -x

echo "== Linux build"
cmake --preset ci
cmake --build build-ci -j "$jobs"

# shellcheck source=tools/display.sh
source tools/display.sh
ensure_display 70

echo "== Linux tests"
(cd build-ci && ctest --output-on-failure -j "$jobs")

echo "== fuzzing"
tools/fuzz.sh 60

if [[ -x tests/wine/run-wine-tests.sh ]]; then
  echo "== Windows build"
  # The cross builds check their archives with the Linux build's checker
  # instead of building one of their own.
  cmake --preset windows-i686 -DKESTRUNE_ARCHIVE_CHECKER="$PWD/build-ci/kestrune-check-archive"
  cmake --build build-win -j "$jobs"
  echo "== release: signing, reproducibility, the vendor's command"
  tests/release/run-release-tests.sh --no-vendor-build build-win
  echo "== Windows tests under Wine"
  tests/wine/run-wine-tests.sh build-win
fi
echo "== all tests passed"
