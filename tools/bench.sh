#!/usr/bin/env bash
# Sets up, builds and runs every benchmark, printing the figures and a
# summary table of ratios (bench/run_benchmarks.py). Figures only: nothing
# here passes or fails on time.
#   tools/bench.sh [--runs N]     (default 5 runs per figure, after a warm-up)
# Builds the Linux tree `build` and the i686 Windows tree `build-win` (the
# Wine comparison runs the shipped program's build). Starts its own Xvfb
# when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KESTRUNE_JOBS:-2}

tools/setup.sh --windows

echo "== building"
cmake --preset bench
cmake --build build -j "$jobs" --target kestrune_engine_bench kestrune_search_bench \
  kestrune_startup_bench_large kestrune_startup_bench_demo
cmake --preset windows-i686
cmake --build build-win -j "$jobs" --target kestrune_bench_autopilot

# shellcheck source=tools/display.sh
source tools/display.sh
ensure_display 90

python3 bench/run_benchmarks.py --build build --win build-win "$@"
