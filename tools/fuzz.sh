#!/usr/bin/env bash
# Builds the fuzzers over the archive handling (preset fuzz: clang 14 with
# AddressSanitizer and UndefinedBehaviorSanitizer, see cmake/fuzz.cmake) and
# runs them for [seconds] in all (default 60) with fuzz/run-fuzzers.sh:
# half to the in-memory harness, half to the one that extracts into
# folders. Exits non-zero when one finds a fault, whose input is kept in the
# tree's artifacts/ folder.
#   tools/fuzz.sh [seconds] [more libFuzzer options, e.g. -fork=2]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib/presets.sh
source tools/lib/presets.sh
seconds=${1:-60}
shift || true

cmake --preset fuzz
cmake --build --preset fuzz -j "${KESTRUNE_JOBS:-$(nproc)}"
fuzz/run-fuzzers.sh "$(preset_dir fuzz)" "$seconds" "$@"
