#!/usr/bin/env bash
# Shows that Kestrune.exe is reproducible: clones the current commit into two
# different folders and builds each from scratch with tools/make-installer.sh
# (its own set-up, JUCE, static libraries and objects; no compiler cache),
# one after the other and so at different times, the second with another
# home, user name, time zone, locale and umask; then compares the SHA-256s.
#   tools/check-reproducible.sh [Product.zip]   (default: the demo product)
# Prints each build's folder, time and SHA-256; exit status 1 when the two
# executables differ. Two full builds: about half an hour on two cores.
# KESTRUNE_REPRO_KEEP=1 keeps the two folders and their logs.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$ROOT" rev-parse HEAD)
[[ -z $(git -C "$ROOT" status --porcelain --untracked-files=no) ]] ||
  echo "check-reproducible: note: uncommitted changes are not built, only $commit" >&2

work=$(mktemp -d /tmp/kestrune-repro.XXXXXX)
if [[ ${KESTRUNE_REPRO_KEEP:-0} == 1 ]]; then
  echo "check-reproducible: keeping $work"
else
  trap 'rm -rf -- "$work"' EXIT
fi

archive=${1:-}
if [[ -z $archive ]]; then
  archive=$work/Lumetra.zip
  python3 "$ROOT/cmake/scripts/make_demo_archive.py" "$ROOT/demo" "$archive"
fi
archive=$(realpath -- "$archive")

# build <folder> <env...>: a fresh clone in <folder>, built there.
build() {
  local dir=$1 start end
  shift
  git clone -q --no-local "$ROOT" "$dir"
  git -C "$dir" checkout -q "$commit"
  start=$(date +%s)
  env CCACHE_DISABLE=1 "$@" "$dir/tools/make-installer.sh" "$archive" -o "$dir/Kestrune.exe" \
    >"$dir.log" 2>&1 || { tail -30 "$dir.log" >&2; echo "check-reproducible: the build in $dir failed" >&2; exit 1; }
  end=$(date +%s)
  echo "$dir: built at $(date -u -d "@$end" +%H:%M:%S) UTC in $((end - start)) s, SHA-256 $(sha256sum "$dir/Kestrune.exe" | cut -d' ' -f1)"
}

echo "commit $commit, archive $archive ($(sha256sum "$archive" | cut -d' ' -f1))"
a=$work/a
b=$work/second-build-in-a-longer-folder-name
mkdir -p "$work/home-b"
build "$a"
(umask 027 && build "$b" HOME="$work/home-b" USER=other LOGNAME=other TZ=Pacific/Chatham LC_ALL=C LANG=C)

if cmp -s "$a/Kestrune.exe" "$b/Kestrune.exe"; then
  echo "reproducible: the two builds are byte-identical"
else
  echo "NOT reproducible: first differing bytes (offset, octal values):"
  cmp -l "$a/Kestrune.exe" "$b/Kestrune.exe" | head -10
  exit 1
fi
