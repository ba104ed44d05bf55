#!/usr/bin/env bash
# A vendor's release in one command: checks a product archive, appends it to
# the 32-bit Windows installer program, signs the result when asked and
# prints its path, size and SHA-256.
#
#   tools/make-installer.sh Product.zip [-o Product-Setup.exe]
#       [--sign cert.p12 [--password-file F]] [--timestamp URL] [--build-dir DIR]
#
# --sign takes a PKCS#12 file; its password is read from --password-file or,
# without one, from the environment variable KESTRUNE_SIGN_PASSWORD (never
# from the command line). --timestamp names an RFC 3161 timestamp server.
# The program is the vendor preset's build (CMakePresets.json), in its folder
# build-vendor or in --build-dir; it does not depend on the product, so it is
# built once and kept: the next product is checked while it is appended to a
# copy of the program and hashed, seconds for gigabytes (bench/RESULTS.md).
# The output is replaced only when everything succeeded.
# KESTRUNE_ARCHIVE_CHECKER may name a checker already built for this machine
# (a Linux tree's kestrune-check-archive), which saves building one; SOURCE_DATE_EPOCH
# sets the compilation date (default: the time of the last commit).
# Exit status: 0 done; 1 a broken archive (with the check's lines), a
# certificate or password that does not work, or a failed build; 2 usage or
# an archive that cannot be read.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: tools/make-installer.sh Product.zip [-o Product-Setup.exe] [--sign cert.p12 [--password-file F]] [--timestamp URL] [--build-dir DIR]" >&2
  exit 2
}
fail() { echo "make-installer: $*" >&2; exit "${2:-1}"; }

# shellcheck source=tools/lib/presets.sh
source "$ROOT/tools/lib/presets.sh"
archive="" output="" pkcs12="" password_file="" timestamp="" build_dir=""
while (($#)); do
  case $1 in
    -o|--output) [[ $# -ge 2 ]] || usage; output=$2; shift 2 ;;
    --sign) [[ $# -ge 2 ]] || usage; pkcs12=$2; shift 2 ;;
    --password-file) [[ $# -ge 2 ]] || usage; password_file=$2; shift 2 ;;
    --timestamp) [[ $# -ge 2 ]] || usage; timestamp=$2; shift 2 ;;
    --build-dir) [[ $# -ge 2 ]] || usage; build_dir=$2; shift 2 ;;
    -h|--help) usage ;;
    -*) echo "make-installer: unknown option $1" >&2; usage ;;
    *) [[ -z $archive ]] || usage; archive=$1; shift ;;
  esac
done
[[ -n $archive ]] || usage
[[ -f $archive && -r $archive ]] || fail "cannot read the product archive $archive" 2
[[ -z $password_file && -z $timestamp ]] || [[ -n $pkcs12 ]] || fail "--password-file and --timestamp go with --sign" 2
archive=$(realpath -- "$archive")
# Too large to carry: said at once, before anything is installed or built,
# with the check's own limits and words (src/payload/ProductArchiveCheck.h).
constant() { sed -n "s/^constexpr juce::int64 $1 = \([0-9]*\);\$/\1/p" "$ROOT/src/payload/ProductArchiveCheck.h"; }
installer_limit=$(constant maximumInstallerBytes) room=$(constant programAndSignatureBytes)
[[ -n $installer_limit && -n $room ]] || fail "no installer size limit in src/payload/ProductArchiveCheck.h"
limit=$((installer_limit - room))
size=$(stat -c %s -- "$archive")
thousands() { sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$1"; }
if ((size > limit)); then
  fail "$(basename -- "$archive"): the archive is $(thousands "$size") bytes; an installer carries at most $(thousands "$limit") bytes of archive (Windows starts no installer above $(thousands "$installer_limit") bytes, and its program and signature take up to $(thousands "$room") of them)"
fi
# GCC stops at a SOURCE_DATE_EPOCH that is set but empty; empty means unset.
[[ -n ${SOURCE_DATE_EPOCH:-} ]] || unset SOURCE_DATE_EPOCH
[[ -n $output ]] || output="$(basename -- "${archive%.[zZ][iI][pP]}")-Setup.exe"
output=$(realpath -m -- "$output")
[[ -d $(dirname -- "$output") ]] || fail "no folder for $output" 2
[[ -n $build_dir ]] || build_dir=$(preset_dir vendor)
build_dir=$(realpath -m -- "$build_dir")
sign_args=()
if [[ -n $pkcs12 ]]; then
  pkcs12=$(realpath -m -- "$pkcs12")
  sign_args=(--pkcs12 "$pkcs12")
  if [[ -n $password_file ]]; then
    password_file=$(realpath -m -- "$password_file")
    sign_args+=(--password-file "$password_file")
  fi
fi

echo "== installing what the build needs"
"$ROOT/tools/setup.sh" --vendor

# A certificate or password that does not work stops the run now, not after
# the build.
if [[ -n $pkcs12 ]]; then
  "$ROOT/tools/sign-exe.sh" --check "${sign_args[@]}"
fi

echo "== configuring $build_dir"
mkdir -p "$build_dir"
# The preset reads KESTRUNE_ARCHIVE_CHECKER from the environment. A folder
# that the preset configured with the same checker is configured already (a
# build configures itself again when the build's own files change).
jobs=(-j "${KESTRUNE_JOBS:-$(nproc)}")
cache=$build_dir/CMakeCache.txt
configure=(cmake --preset vendor -B "$build_dir")
if [[ -f $cache && $cache -nt $ROOT/CMakePresets.json ]] &&
  grep -qxF "KESTRUNE_ARCHIVE_CHECKER:FILEPATH=${KESTRUNE_ARCHIVE_CHECKER:-}" "$cache"; then
  configure=(true)
fi
(cd "$ROOT" && "${configure[@]}" && cmake --build "$build_dir" --target kestrune_archive_checker "${jobs[@]}") \
  >"$build_dir/configure.log" 2>&1 || { tail -40 "$build_dir/configure.log" >&2; fail "configuring failed"; }
checker=$(cat "$build_dir/archive-checker.path")

# The check reads every entry while the program is built (once: it does not
# depend on the product) and the archive is appended to a copy of it; a
# broken archive stops it all, and nothing is written.
echo "== checking $archive"
tmp=$(mktemp "$output.XXXXXX")
trap 'rm -f -- "$tmp" "$tmp.partial" "$tmp.signed" "$tmp.check" "$tmp.sha256"' EXIT
"$checker" "$archive" >"$tmp.check" 2>&1 &
check=$!
echo "== building the program and appending the archive"
# Its shell's own errors go to the log too: among them the "Terminated" that
# it says of the build when a broken archive ends it, which is no news.
(cmake --build "$build_dir" --target Kestrune_program "${jobs[@]}" >"$build_dir/build.log" 2>&1 &&
  python3 "$ROOT/cmake/scripts/append_archive.py" --sha256 "$build_dir/program/Kestrune.exe" "$archive" "$tmp" >"$tmp.sha256") \
  2>>"$build_dir/build.log" &
build=$!
set +e
wait "$check"
status=$?
cat "$tmp.check"
if ((status != 0)); then
  pkill -TERM -P "$build" 2>/dev/null
  wait "$build"
  exit "$status"
fi
wait "$build"
built=$?
set -e
((built == 0)) || { tail -40 "$build_dir/build.log" >&2; fail "building the program or writing $tmp failed"; }

unsigned_sha=$(cat "$tmp.sha256") sha=$unsigned_sha
if [[ -n $pkcs12 ]]; then
  echo "== signing"
  "$ROOT/tools/sign-exe.sh" "${sign_args[@]}" ${timestamp:+--timestamp "$timestamp"} "$tmp" "$tmp.signed"
  mv -f -- "$tmp.signed" "$tmp"
  sha=$(openssl dgst -sha256 -r "$tmp" | cut -d' ' -f1)
fi
chmod 755 "$tmp"
mv -f -- "$tmp" "$output"

echo "== done"
echo "installer: $output"
echo "size:      $(stat -c %s "$output") bytes"
echo "SHA-256:   $sha"
if [[ -n $pkcs12 ]]; then
  echo "signed:    yes$([[ -n $timestamp ]] && echo ", timestamped by $timestamp")"
  echo "unsigned:  $unsigned_sha (SHA-256 before signing; rebuilds give the same)"
else
  echo "signed:    no"
fi
echo "time:      $SECONDS s"
