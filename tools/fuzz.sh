#!/usr/bin/env bash
# Builds the fuzzers over the archive handling and the installation record
# (preset fuzz: clang 14 with AddressSanitizer and
# UndefinedBehaviorSanitizer, see cmake/fuzz.cmake) and runs them for
# [seconds] in all (default 60) with fuzz/run-fuzzers.sh: two fifths each to
# the in-memory harness and to the one that extracts into folders, a fifth
# to the record's reader. Exits non-zero when one finds a fault, whose input
# is kept in the tree's artifacts/ folder.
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
