#!/usr/bin/env bash
# Sets up, builds and runs every benchmark, printing the figures and a
# summary table of ratios (bench/run_benchmarks.py). Figures only: nothing
# here passes or fails on time.
#   tools/bench.sh [--runs N]     (default 5 runs per figure, after a warm-up)
# Builds the Linux tree `build` and the x86-64 Windows tree `build-win64`
# (the Wine comparison; Wine here runs no 32-bit programs). Starts its own
# Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KESTRUNE_JOBS:-2}

tools/setup.sh --windows
tools/setup-windows.sh --x86_64

echo "== building"
[[ -f build/build.ninja ]] || cmake -S . -B build -G Ninja
cmake --build build -j "$jobs" --target kestrune_engine_bench kestrune_search_bench \
  kestrune_startup_bench_large kestrune_startup_bench_demo
[[ -f build-win64/build.ninja ]] || cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake
cmake --build build-win64 -j "$jobs" --target kestrune_bench_autopilot

# shellcheck source=tools/display.sh
source tools/display.sh
ensure_display 90

python3 bench/run_benchmarks.py --build build --win64 build-win64 "$@"
