#!/usr/bin/env bash
# Builds the fuzzer over the archive handling (build-fuzz: clang 14 with
# AddressSanitizer and UndefinedBehaviorSanitizer, see cmake/fuzz.cmake) and
# runs it for [seconds] (default 60) from the seeds in fuzz/corpus. Prints
# libFuzzer's figures; exits non-zero when it finds a fault, whose input is
# kept in build-fuzz/artifacts/.
#   tools/fuzz.sh [seconds] [more libFuzzer options, e.g. -fork=2]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${KESTRUNE_JOBS:-$(nproc)}

[[ -f build-fuzz/build.ninja ]] || cmake -S . -B build-fuzz -G Ninja -DKESTRUNE_FUZZ=ON -DKESTRUNE_WERROR=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build-fuzz -j "$jobs"

# libFuzzer adds what it finds to the corpus folder it is given: a working
# copy, kept between runs, so that the committed seeds stay as they are.
corpus=build-fuzz/corpus
mkdir -p "$corpus" build-fuzz/artifacts
cp fuzz/corpus/* "$corpus"/
command -v llvm-symbolizer-14 >/dev/null && export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14)}

# -max_len keeps inputs to 64 KB: enough for archives with dozens of entries,
# small enough that the few huge inputs (an entry inflating a thousandfold)
# do not eat the run. -timeout catches an input that hangs.
log=build-fuzz/fuzz.log
rc=0
build-fuzz/kestrune_archive_fuzzer "$corpus" -max_len=65536 -max_total_time="$seconds" -timeout=30 \
  -dict=fuzz/archive.dict -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$@" 2>"$log" || rc=$?

if ((rc != 0)); then
  tail -n 80 "$log"
  echo "fuzz: FAULT (exit code $rc); the input is in build-fuzz/artifacts/, the whole log in $log" >&2
  exit "$rc"
fi
grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || true
runs=$(awk '/^stat::number_of_executed_units/{print $2}' "$log")
rate=$(awk '/^stat::average_exec_per_sec/{print $2}' "$log")
echo "fuzz: $runs executions in ${seconds} s ($rate exec/s), no fault; corpus $(ls "$corpus" | wc -l) inputs"
