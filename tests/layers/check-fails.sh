#!/usr/bin/env bash
# The include check on small trees: it must pass a tree whose includes
# follow the links and fail each kind of fault.
set -uo pipefail
check=$(dirname "$0")/check-includes.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/low" "$work/src/mid" "$work/src/top"
echo '#include "low/A.h"' >"$work/src/mid/B.h"
echo '#include "mid/B.h"' >"$work/src/top/C.cpp"

failed=0
# <expected status>|<layer links, lines split by ;>|<what>
while IFS='|' read -r expected lines what; do
  tr ';' '\n' <<<"$lines" >"$work/links.txt"
  bash "$check" "$work/links.txt" "$work/src" >"$work/out.txt" 2>&1
  status=$?
  if ((status == expected)); then
    echo "PASS: $what"
  else
    echo "FAIL: $what -- status $status: $(tail -n 2 "$work/out.txt" | tr '\n' ' ')"
    failed=$((failed + 1))
  fi
done <<'CASES'
0|low;mid low;top mid|includes along the links, one through another layer
1|low mid;mid;top mid|an include up the layers
1|low;mid low;top low|an include of a layer not linked
1|mid low;top mid|a folder that is no library
1|low top;mid low;top mid|a cycle of links
CASES
((failed == 0))
