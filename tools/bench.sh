#!/usr/bin/env bash
# Sets up, builds and runs every benchmark, printing the figures and a
# summary table of ratios (bench/run_benchmarks.py). Figures only: nothing
# here passes or fails on time.
#   tools/bench.sh [--runs N]     (default 5 runs per figure, after a warm-up)
# Builds the Linux preset bench and the i686 Windows preset windows-i686 (the
# Wine comparison runs the shipped program's build). Starts its own Xvfb
# when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib/presets.sh
source tools/lib/presets.sh
jobs=${KESTRUNE_JOBS:-2}

tools/setup.sh --windows

echo "== building"
cmake --preset bench
cmake --build --preset bench -j "$jobs"
cmake --preset windows-i686
cmake --build --preset bench-wine -j "$jobs"

# shellcheck source=tools/lib/display.sh
source tools/lib/display.sh
ensure_display 90

python3 bench/run_benchmarks.py --build "$(preset_dir bench)" --win "$(preset_dir windows-i686)" "$@"
