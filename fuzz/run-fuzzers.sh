#!/usr/bin/env bash
# Runs the three fuzzers of a fuzz tree for <seconds> in all, each from its
# seeds: two fifths each to the in-memory harness (reads, lookups, checks,
# from fuzz/corpus) and to the one that extracts into folders (the same
# seeds), one fifth to the installation record's reader (fuzz/corpus-record).
# Prints libFuzzer's figures for each; exits non-zero when one finds a fault,
# whose input is kept in <build>/artifacts/.
#   fuzz/run-fuzzers.sh <build-fuzz> <seconds> [more libFuzzer options]
# tools/fuzz.sh builds the tree and runs this; CTest runs it for a minute
# (label fuzz: ctest --preset fuzz).
set -euo pipefail
(($# >= 2)) || { echo "usage: run-fuzzers.sh <fuzz build folder> <seconds> [libFuzzer options]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -- "$1")
seconds=$2
shift 2
mkdir -p "$build/artifacts"
command -v llvm-symbolizer-14 >/dev/null && export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14)}

# fuzz <harness> <corpus folder> <seeds> <dictionary> <seconds> [options]
fuzz() {
  local harness=$1 corpus=$build/$2 seeds=$here/$3 dict=$here/$4 time=$5 log=$build/$2.log rc=0
  shift 5
  # libFuzzer adds what it finds to the corpus folder it is given: a working
  # copy, kept between runs, so that the committed seeds stay as they are.
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus"/

  # -max_len keeps inputs to 64 KB: enough for archives with dozens of
  # entries, small enough that the few huge inputs (an entry inflating a
  # thousandfold) do not eat the run. -timeout catches an input that hangs.
  "$build/$harness" "$corpus" -max_len=65536 -max_total_time="$time" -timeout=30 \
    -dict="$dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1 "$@" 2>"$log" || rc=$?

  if ((rc != 0)); then
    tail -n 80 "$log"
    echo "fuzz: $harness FAULT (exit code $rc); the input is in $build/artifacts/, the whole log in $log" >&2
    return "$rc"
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || true
  local runs rate
  runs=$(awk '/^stat::number_of_executed_units/{print $2}' "$log")
  rate=$(awk '/^stat::average_exec_per_sec/{print $2}' "$log")
  # With -fork=N no final figures are printed: the last status line
  # ("#<runs>: cov: ... exec/s <rate> ...") has the whole run's.
  if [[ -z "$runs" ]]; then
    runs=$(awk '/^#[0-9]+:/{n=substr($1, 2); sub(/:$/, "", n)} END{print n}' "$log")
    rate=$(awk '/^#[0-9]+:/{for (i = 1; i < NF; i++) if ($i == "exec/s" || $i == "exec/s:") r=$(i + 1)} END{print r}' "$log")
  fi
  echo "fuzz: $harness: ${runs:-?} executions in ${time} s (${rate:-?} exec/s), no fault; corpus $(find "$corpus" -type f | wc -l) inputs"
}

fifth=$(((seconds + 4) / 5))
fuzz kestrune_lookup_fuzzer corpus-lookup corpus archive.dict "$((2 * fifth))" "$@"
fuzz kestrune_archive_fuzzer corpus corpus archive.dict "$((seconds - 3 * fifth > 0 ? seconds - 3 * fifth : 1))" "$@"
fuzz kestrune_record_fuzzer corpus-record corpus-record record.dict "$fifth" "$@"
