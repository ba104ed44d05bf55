#!/usr/bin/env bash
# A vendor's release in one command: checks a product archive, builds the
# 32-bit Windows installer that carries it, signs it when asked and prints
# the result's path, size and SHA-256.
#
#   tools/make-installer.sh Product.zip [-o Product-Setup.exe]
#       [--sign cert.p12 [--password-file F]] [--timestamp URL] [--build-dir DIR]
#
# --sign takes a PKCS#12 file; its password is read from --password-file or,
# without one, from the environment variable KESTRUNE_SIGN_PASSWORD (never
# from the command line). --timestamp names an RFC 3161 timestamp server.
# The build is the vendor preset's (CMakePresets.json), in its folder
# build-vendor or in --build-dir; the folder is kept, so that the next run
# with another archive only re-embeds and relinks. The output is replaced only
# when everything succeeded.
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
# Too large to carry: said at once, before anything is installed or built.
# The limit is the archive check's (src/payload/ProductArchiveCheck.h).
limit=$(sed -n 's/^constexpr juce::int64 maximumArchiveBytes = \([0-9]*\);$/\1/p' "$ROOT/src/payload/ProductArchiveCheck.h")
[[ -n $limit ]] || fail "no archive size limit in src/payload/ProductArchiveCheck.h"
size=$(stat -c %s -- "$archive")
thousands() { sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$1"; }
if ((size > limit)); then
  fail "$(basename -- "$archive"): the archive is $(thousands "$size") bytes; an installer carries at most $(thousands "$limit") bytes (its 32-bit program holds the archive in its address space)"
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
# The preset reads KESTRUNE_ARCHIVE_CHECKER from the environment.
(cd "$ROOT" && cmake --preset vendor -B "$build_dir" -DKESTRUNE_PRODUCT_ARCHIVE="$archive" \
  -DKESTRUNE_SIGN_PKCS12="$pkcs12" -DKESTRUNE_SIGN_PASSWORD_FILE="$password_file" \
  -DKESTRUNE_SIGN_TIMESTAMP_URL="$timestamp") >"$build_dir/configure.log" 2>&1 ||
  { cat "$build_dir/configure.log" >&2; fail "configuring failed"; }

echo "== checking $archive"
jobs=(-j "${KESTRUNE_JOBS:-$(nproc)}")
cmake --build "$build_dir" --target kestrune_archive_checker "${jobs[@]}" >"$build_dir/checker.log" 2>&1 ||
  { cat "$build_dir/checker.log" >&2; fail "building the archive check failed"; }
checker=$(cat "$build_dir/archive-checker.path")
set +e
"$checker" "$archive"
status=$?
set -e
((status == 0)) || exit "$status"

echo "== building Kestrune.exe"
if [[ -n $pkcs12 ]]; then
  target=Kestrune_signed result=$build_dir/signed/Kestrune.exe
else
  target=Kestrune result=$build_dir/Kestrune.exe
fi
cmake --build "$build_dir" --target "$target" "${jobs[@]}"

tmp=$(mktemp "$output.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT
cp -- "$result" "$tmp"
chmod 755 "$tmp"
mv -f -- "$tmp" "$output"

echo "== done"
echo "installer: $output"
echo "size:      $(stat -c %s "$output") bytes"
echo "SHA-256:   $(sha256sum "$output" | cut -d' ' -f1)"
if [[ -n $pkcs12 ]]; then
  echo "signed:    yes$([[ -n $timestamp ]] && echo ", timestamped by $timestamp")"
  echo "unsigned:  $(sha256sum "$build_dir/Kestrune.exe" | cut -d' ' -f1) (SHA-256 before signing; rebuilds give the same)"
else
  echo "signed:    no"
fi
echo "time:      $SECONDS s"
