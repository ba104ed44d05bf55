#!/usr/bin/env bash
# Prints which src/ folders include headers from which others, with counts:
# "from -> to (n)". Run from anywhere in the tree.
set -euo pipefail
cd "$(dirname "$0")/../src"
grep -rHoE '^#include "[a-z]+/' --include='*.h' --include='*.cpp' . \
    | sed -E 's|^\./([a-z]+)/[^:]*:#include "([a-z]+)/|\1 \2|' \
    | awk '$1 != $2 { n[$1 " -> " $2]++ } END { for (k in n) print k " (" n[k] ")" }' \
    | sort
