#!/usr/bin/env bash
# Sets up, builds and runs every benchmark, printing the figures and a
# summary table of ratios (bench/run_benchmarks.py). Figures only: nothing
# here passes or fails on time.
#   tools/bench.sh [--runs N] [--sizes 25M,300M,largest] [run_benchmarks.py options]
#     --runs   runs per figure, after a warm-up (default 5)
#     --sizes  the product sizes of the sizes section (default all three;
#              largest is the largest archive an installer carries,
#              1,000,000,000 bytes); each size's installers are built once
#              and kept in the trees
# Builds the Linux preset bench and the i686 Windows preset windows-i686 (the
# Wine comparison runs the shipped program's build). Starts its own Xvfb
# when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib/presets.sh
source tools/lib/presets.sh
jobs=${KESTRUNE_JOBS:-2}

sizes=25M,300M,largest
args=()
while (($#)); do
  case $1 in
    --sizes) sizes=$2; shift 2 ;;
    --sizes=*) sizes=${1#--sizes=}; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
tools/setup.sh --windows

echo "== building"
cmake --preset bench -DKESTRUNE_BENCH_SIZES="${sizes//,/;}"
cmake --build --preset bench -j "$jobs"
cmake --preset windows-i686 -DKESTRUNE_BENCH_SIZES="${sizes//,/;}"
cmake --build --preset bench-wine -j "$jobs"

# shellcheck source=tools/lib/display.sh
source tools/lib/display.sh
ensure_display 90

python3 bench/run_benchmarks.py --build "$(preset_dir bench)" --win "$(preset_dir windows-i686)" \
  --sizes "$sizes" ${args[@]+"${args[@]}"}

# A sample library's life at several sizes (bench/library_life.py).
python3 bench/library_life.py "$(preset_dir bench)/bench/kestrune_library_bench"
