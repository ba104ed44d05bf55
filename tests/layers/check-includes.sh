#!/usr/bin/env bash
# Fails on an include between src/ folders that points up the layers, or
# that closes a cycle between folders of one layer. Each folder is a static
# library of its name (kestrune_<folder>, cmake/layers.cmake and
# cmake/gui-layers.cmake) that links only folders of lower layers:
#   0  payload, platform      juce_core alone
#   1  engine, settings       engine on juce_core alone
#   2  targets, setuplog
#   3  wizard
#   4  app, checker           the programs
# Prints every edge "from -> to (includes)" with its verdict.
#   tests/layers/check-includes.sh [src folder]   (default: this tree's src)
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../../src" && pwd)}

declare -A layer=([payload]=0 [platform]=0 [engine]=1 [settings]=1
  [targets]=2 [setuplog]=2 [wizard]=3 [app]=4 [checker]=4)

edges=$(cd "$src" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' --include='*.h' --include='*.cpp' . |
  sed -E 's|^\./([a-z]+)/[^:]*:.*"([a-z]+)/$|\1 \2|' |
  awk '$1 != $2 { n[$1 " " $2]++ } END { for (k in n) print k, n[k] }' | sort)

failures=0
while read -r from to count; do
  [[ -n $from ]] || continue
  verdict=ok
  if [[ -z ${layer[$from]:-} || -z ${layer[$to]:-} ]]; then
    verdict="FAIL: a folder without a layer (add it to tests/layers/check-includes.sh)"
  elif ((layer[$to] > layer[$from])); then
    verdict="FAIL: points up from layer ${layer[$from]} to ${layer[$to]}"
  fi
  printf '%s -> %s (%s) %s\n' "$from" "$to" "$count" "$verdict"
  [[ $verdict == ok ]] || failures=$((failures + 1))
done <<<"$edges"

# A cycle between folders of one layer: folders of different layers cannot
# close one without an edge that points up, reported above.
same_layer=$(while read -r from to _; do
  if [[ -n $from && ${layer[$from]:-x} == "${layer[$to]:-y}" ]]; then echo "$from $to"; fi
done <<<"$edges")
if [[ -n $same_layer ]]; then
  # tsort names the folders of each cycle it finds on stderr.
  cycles=$(tsort <<<"$same_layer" 2>&1 >/dev/null | sed -n 's/^tsort: //p' | grep -v 'input contains a loop' || true)
  if [[ -n $cycles ]]; then
    members=$(sort -u <<<"$cycles" | tr '\n' ' ' | sed 's/ $//')
    echo "FAIL: a cycle of includes between folders of one layer: $members"
    failures=$((failures + 1))
  fi
fi

if ((failures)); then
  echo "include layers: $failures failed"
  exit 1
fi
echo "include layers: no include points up or closes a cycle"
