#!/usr/bin/env bash
# Sets up and runs every test: the formatting checks, then each preset's
# build and its CTest tests (CMakePresets.json; labels in cmake/tests.cmake):
#   ci            the Linux build, warnings as errors: GoogleTest suites,
#                 archive checks, include layers (under Xvfb when there is
#                 no display)
#   fuzz          a minute of fuzzing the archive handling
#   release       signing, reproducibility, the vendor's command  } on the
#   wine          the shipped exe under Wine                      } Windows
#                                                                   build
# Both builds treat a warning in our own code as an error (JUCE's may warn).
# Exits non-zero at the first step that fails; ends with the tests' count.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib/presets.sh
source tools/lib/presets.sh
jobs=${KESTRUNE_JOBS:-$(nproc)}

step() { echo; echo "== $*"; }

# ctest_preset <preset>: runs it, adding its count to the totals.
passed=0 failed=0
ctest_preset() {
  local log rc=0 line
  log=$(mktemp)
  ctest --preset "$1" -j "$jobs" 2>&1 | tee "$log" || rc=$?
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
  rm -f "$log"
  if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
  if ((rc != 0)); then
    echo "tests: $passed passed, $failed failed"
    exit "$rc"
  fi
}

step "set-up"
tools/setup.sh --windows

step "formatting (clang-format) and shell scripts (shellcheck)"
git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'fuzz/*.cpp' |
  xargs -0 clang-format --dry-run -Werror
git ls-files -z '*.sh' .ci/run | xargs -0 shellcheck -x

step "Linux build (preset ci)"
cmake --preset ci
cmake --build --preset ci -j "$jobs"

# shellcheck source=tools/lib/display.sh
source tools/lib/display.sh
ensure_display 70

step "Linux tests (ctest --preset ci)"
ctest_preset ci

step "fuzzing (preset fuzz)"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest_preset fuzz

step "Windows build (preset windows-i686)"
# Its archives are checked with the Linux build's checker rather than one
# built for this tree.
KESTRUNE_ARCHIVE_CHECKER=$(preset_dir ci)/kestrune-check-archive cmake --preset windows-i686
cmake --build --preset windows-i686 -j "$jobs"

step "release: signing, reproducibility, the vendor's command (ctest --preset release)"
ctest_preset release

step "Windows tests under Wine (ctest --preset wine)"
ctest_preset wine

echo
echo "tests: $passed passed, $failed failed"
