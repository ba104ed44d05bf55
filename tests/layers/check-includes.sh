#!/usr/bin/env bash
# Fails on an include from one src/ folder into another that the first's
# library does not link, directly or through the layers it links, and on a
# cycle of links. Each folder is a library (kestrune_<folder>) whose links
# the build writes, one line per folder, "<folder> <folders it links>"
# (kestrune_write_layer_links, cmake/layers.cmake): those declarations are
# the order; the README's table says it for readers.
# Prints every edge "from -> to (includes)" with its verdict.
#   tests/layers/check-includes.sh <layer links file> [src folder]
set -euo pipefail
links_file=${1:?usage: check-includes.sh <layer links file> [src folder]}
src=${2:-$(cd "$(dirname "$0")/../../src" && pwd)}

declare -A links=()
while read -r folder deps; do
  [[ -n $folder ]] && links[$folder]=$deps
done <"$links_file"

failures=0

# A cycle of links: tsort names the folders of each cycle it finds on stderr.
link_edges=$(for f in "${!links[@]}"; do
  echo "$f $f"
  for d in ${links[$f]}; do echo "$d $f"; done
done)
cycles=$(tsort <<<"$link_edges" 2>&1 >/dev/null | sed -n 's/^tsort: //p' | grep -v 'input contains a loop' || true)
if [[ -n $cycles ]]; then
  echo "FAIL: a cycle of links between folders: $(sort -u <<<"$cycles" | tr '\n' ' ' | sed 's/ $//')"
  failures=$((failures + 1))
fi

# below <folder>: every folder it links, directly or not (cycles reported above).
declare -A below=()
reach() {
  local f=$1 d
  [[ -n ${seen[$f]:-} ]] && return
  seen[$f]=1
  for d in ${links[$f]:-}; do
    reached+=" $d"
    reach "$d"
  done
}
for f in "${!links[@]}"; do
  declare -A seen=()
  reached=""
  reach "$f"
  below[$f]="$reached "
  unset seen
done

edges=$(cd "$src" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' --include='*.h' --include='*.cpp' . |
  sed -E 's|^\./([a-z]+)/[^:]*:.*"([a-z]+)/$|\1 \2|' |
  awk '$1 != $2 { n[$1 " " $2]++ } END { for (k in n) print k, n[k] }' | sort)

while read -r from to count; do
  [[ -n $from ]] || continue
  verdict=ok
  if [[ -z ${links[$from]+x} || -z ${links[$to]+x} ]]; then
    verdict="FAIL: a folder that is no library of the build (kestrune_add_layer)"
  elif [[ ${below[$from]} != *" $to "* ]]; then
    verdict="FAIL: $from does not link $to"
  fi
  printf '%s -> %s (%s) %s\n' "$from" "$to" "$count" "$verdict"
  [[ $verdict == ok ]] || failures=$((failures + 1))
done <<<"$edges"

if ((failures)); then
  echo "include layers: $failures failed"
  exit 1
fi
echo "include layers: every include follows the links"
