#!/usr/bin/env bash
# Sets up, builds and runs every benchmark, printing the figures and a
# summary table of ratios (bench/run_benchmarks.py). Figures only: nothing
# here passes or fails on time.
#   tools/bench.sh [--runs N] [--sizes 25M,300M,1.5G,largest,70k] [run_benchmarks.py options]
#     --runs   runs per figure, after a warm-up (default 5)
#     --sizes  the products of the vendor's command and sizes sections
#              (default all five; largest is the largest archive an
#              installer carries, src/payload/ProductArchiveCheck.h; 70k a
#              product of 70,000 small files); each size's archive and
#              installers are made once and kept in the trees
# Builds the Linux preset bench and the i686 Windows preset windows-i686 (the
# Wine comparison runs the shipped program's build); the vendor's command
# keeps its own folder, build-bench-vendor. Starts its own Xvfb when there is
# no display.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib/presets.sh
source tools/lib/presets.sh
jobs=${KESTRUNE_JOBS:-2}

sizes=25M,300M,1.5G,largest,70k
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
# The Linux tree's checker serves the Windows tree and the vendor's command:
# none of them builds another.
KESTRUNE_ARCHIVE_CHECKER=${KESTRUNE_ARCHIVE_CHECKER:-$(cat "$(preset_dir bench)/archive-checker.path")}
export KESTRUNE_ARCHIVE_CHECKER
cmake --preset windows-i686 -DKESTRUNE_BENCH_SIZES="${sizes//,/;}"
cmake --build --preset bench-wine -j "$jobs"

# shellcheck source=tools/lib/display.sh
source tools/lib/display.sh
ensure_display 90

python3 bench/run_benchmarks.py --build "$(preset_dir bench)" --win "$(preset_dir windows-i686)" \
  --sizes "$sizes" ${args[@]+"${args[@]}"}

# A sample library's life at several sizes (bench/library_life.py).
python3 bench/library_life.py "$(preset_dir bench)/bench/kestrune_library_bench"
