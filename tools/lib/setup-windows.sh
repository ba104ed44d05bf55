#!/usr/bin/env bash
# What the Windows cross-build and its Wine tests need on Debian 12, pinned:
# MinGW-w64 (posix threads), a Wine that runs the 32-bit program (Debian's
# Wine 8 with its 32-bit half; where the kernel runs no 32-bit Linux
# programs, tools/lib/qemu-i386.sh has QEMU's user mode run them), static zlib,
# NSIS (the benchmarks' peer), and static MinGW builds of libpng,
# libjpeg-turbo and libzip made from Debian's own source packages into
# .deps/mingw-i686.
# Called by tools/setup.sh --windows (--vendor); safe to run again: it only installs or
# builds what is missing.
#   --vendor  only what building and signing the exe needs (tools/setup.sh
#             --vendor, tools/make-installer.sh): no Wine, no test tools
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
VENDOR=0
[[ ${1:-} == --vendor ]] && VENDOR=1

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

WINE_VERSION=8.0~repack-4
MESA_VERSION=22.3.6-1+deb12u2
BUILD_PACKAGES=(
  g++-mingw-w64-i686-posix=12.2.0-14+deb12u1+25.2+b1 binutils-mingw-w64-i686
  libz-mingw-w64-dev=1.2.13+dfsg-1
  # dpkg-source unpacks the source packages built below.
  dpkg-dev cmake ninja-build python3
  # Authenticode signing (tools/sign-exe.sh); bookworm's own version, which
  # a fresh machine gets without backports.
  osslsigncode=2.5-4 openssl
)
TEST_PACKAGES=(
  xdotool xvfb xauth imagemagick
  # The peer of the Wine benchmark (bench/make_nsis_installer.py): NSIS
  # builds Windows installers on Linux, with x86 and amd64 stubs.
  nsis=3.08-3+deb12u1 nsis-common=3.08-3+deb12u1
)
# Debian's Wine 8 runs 32-bit Windows programs in a 32-bit Linux process.
DEBIAN_WINE_PACKAGES=(
  "wine=$WINE_VERSION" "wine64=$WINE_VERSION" "wine32:i386=$WINE_VERSION" "libwine:i386=$WINE_VERSION"
  # Without these the 32-bit exe crashes in Wine as soon as it creates a window.
  libgl1:i386=1.6.0-1 "libgl1-mesa-dri:i386=$MESA_VERSION" "libglx-mesa0:i386=$MESA_VERSION"
  libxrandr2:i386=2:1.5.2-2+b1 libxrender1:i386=1:0.9.10-1.1 libxcursor1:i386=1:1.2.1-1
  libxi6:i386=2:1.8-1+b1 libxinerama1:i386=2:1.1.4-3 libxcomposite1:i386=1:0.4.5-1
  libxfixes3:i386=1:6.0.0-2 libxxf86vm1:i386=1:1.1.4-1+b2
  # The fonts Wine draws Windows' own controls with (Marlett's caption-button
  # glyphs, Tahoma, MS Sans Serif), which libwine only recommends: without
  # them a window's minimise, maximise and close buttons read "0 1 r".
  "fonts-wine=$WINE_VERSION"
)

# Source packages built below: name, version, and the SHA-256 of each file
# apt downloads for it. apt checks them against the signed Release files too;
# these pin the exact bytes that the static libraries are built from.
PNG_SRC=libpng1.6 PNG_VERSION=1.6.39-2+deb12u5
JPEG_SRC=libjpeg-turbo JPEG_VERSION=1:2.1.5-2
ZIP_SRC=libzip ZIP_VERSION=1.7.3-1
declare -A SOURCE_SHA256=(
  [libpng1.6_1.6.39-2+deb12u5.dsc]=7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188
  [libpng1.6_1.6.39.orig.tar.gz]=a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441
  [libpng1.6_1.6.39-2+deb12u5.debian.tar.xz]=ab14906eda9fddf14cbb1e589b9ba7439c22e233dc3c5e3cf9356c9625565a82
  [libjpeg-turbo_2.1.5-2.dsc]=d718ead0dfbcbc8523665c02a7f7152e31039ded641d022868722623bb3b486d
  [libjpeg-turbo_2.1.5.orig.tar.gz]=254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c
  [libjpeg-turbo_2.1.5-2.debian.tar.xz]=cdb2433c2f7101345c1ffa14efb943787c675b86354691a32490845fe4bc9237
  [libzip_1.7.3-1.dsc]=2b905c3e6277bb4ae62c4464c5c7bbbd6661715d5b3c0f94523c34df6d1f4d1e
  [libzip_1.7.3.orig.tar.xz]=a60473ffdb7b4260c08bfa19c2ccea0438edac11193c3afbbb1f17fbcf6c6132
  [libzip_1.7.3-1.debian.tar.xz]=40e53fe29b6572f6a7e68d274e759487a72d44a8cb46bf4483f990b9b5683cae
)

SETUP_NAME=setup-windows
# shellcheck source=tools/lib/apt-pinned.sh
source "$ROOT/tools/lib/apt-pinned.sh"

# Where the kernel runs no 32-bit Linux programs, QEMU's user mode runs them.
((VENDOR)) || tools/lib/qemu-i386.sh
if ((VENDOR == 0)) && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  apt_updated=0
fi

# Debian's image ships binary package lists only; the source packages come
# from the same mirrors, signed by the same key.
SRC_LIST=/etc/apt/sources.list.d/kestrune-deb-src.sources
if [[ ! -f $SRC_LIST ]]; then
  $SUDO tee "$SRC_LIST" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt_updated=0
fi

apt_install "${BUILD_PACKAGES[@]}"
# A vendor's build runs nothing under Wine.
((VENDOR)) || apt_install "${TEST_PACKAGES[@]}" "${DEBIAN_WINE_PACKAGES[@]}"

# ---- static libpng, libjpeg-turbo and libzip for MinGW ---------------------

SRC_DIR=$ROOT/.deps/mingw-src
mkdir -p "$SRC_DIR"

# fetch_source <source package> <version>: downloads and unpacks it into
# $SRC_DIR, printing the unpacked folder.
fetch_source() {
  local pkg=$1 version=$2 upstream dir f
  upstream=${version#*:}; upstream=${upstream%-*}
  dir="$SRC_DIR/$pkg-$upstream"
  if [[ ! -d "$dir" ]]; then
    if ! (apt-cache showsrc "$pkg" | grep -qx "Version: $version"); then
      apt_update
    fi
    local request="$pkg=$version"
    if ! (cd "$SRC_DIR" && apt-get source --download-only -qq "$request" 2>&1 | { grep -v -e unsandboxed || true; } >&2; exit "${PIPESTATUS[0]}"); then
      # The pinned version is gone from the mirrors (replaced by a later
      # update): take the current one, whose files apt still verifies.
      echo "setup-windows: warning: source $pkg $version could not be fetched, taking the current one" >&2
      request=$pkg
      (cd "$SRC_DIR" && apt-get source --download-only -qq "$request" 2>&1 | { grep -v -e unsandboxed || true; } >&2; exit "${PIPESTATUS[0]}")
    fi
    for f in "${!SOURCE_SHA256[@]}"; do
      if [[ $f == "${pkg}_"* && $request == *=* ]]; then
        echo "${SOURCE_SHA256[$f]}  $SRC_DIR/$f" | sha256sum -c --quiet - >&2
      fi
    done
    # The uploaders' keyring is not installed; apt has verified the files.
    local dsc
    dsc=$(find "$SRC_DIR" -maxdepth 1 -name "${pkg}_*.dsc" -printf '%T@ %p\n' | sort -rn | head -n 1 | cut -d' ' -f2-)
    (cd "$SRC_DIR" && dpkg-source --no-copy -x "$dsc" "$dir" >"$SRC_DIR/unpack.log" 2>&1) || { cat "$SRC_DIR/unpack.log" >&2; exit 1; }
  fi
  echo "$dir"
}

# quietly <command>...: its output kept in a log and shown only when it
# fails. The builds' own notes are no news to whoever runs the setup: among
# them libzip's warning that AES support is disabled, which is what this
# build asks for (the installer reads no encrypted entries).
quietly() {
  "$@" >"$SRC_DIR/step.log" 2>&1 || { tail -n 40 "$SRC_DIR/step.log" >&2; return 1; }
}

# build_static_libs <arch>: static libpng, libjpeg-turbo and libzip for
# <arch>-w64-mingw32 in .deps/mingw-<arch>, unless already there.
build_static_libs() {
  local arch=$1 triple=$1-w64-mingw32 prefix=$ROOT/.deps/mingw-$1 stamp build
  # "-dated": libjpeg's version string carries the source's date, not the day
  # of the build; "-small": built for size as below.
  stamp="$prefix/.built-png-$PNG_VERSION-jpeg-$JPEG_VERSION-zip-$ZIP_VERSION-dated-small"
  [[ -f "$stamp" ]] && return 0
  # Built for size, as the exe's own code is (cmake/size.cmake): -Os, every
  # function in a section of its own so that the link drops what the loaders
  # never call (libpng's writer, libjpeg's compressor, libzip's writer), and
  # no unwind tables: no C++ exception passes through this C code (they
  # report errors with longjmp or a flag), and an unwind table would keep its function in the
  # exe whether called or not.
  local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw-$arch.cmake"
                -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
                "-DCMAKE_C_FLAGS_RELEASE=-Os -DNDEBUG -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables")
  rm -rf "$prefix" && mkdir -p "$prefix"

  local png_dir jpeg_dir
  png_dir=$(fetch_source "$PNG_SRC" "$PNG_VERSION")
  build=$SRC_DIR/build-png-$arch
  rm -rf "$build"
  quietly cmake -S "$png_dir" -B "$build" "${common[@]}" -Wno-dev \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
    -DZLIB_INCLUDE_DIR="/usr/$triple/include" -DZLIB_LIBRARY="/usr/$triple/lib/libz.a"
  quietly cmake --build "$build" -j "$(nproc)"
  quietly cmake --install "$build"

  jpeg_dir=$(fetch_source "$JPEG_SRC" "$JPEG_VERSION")
  build=$SRC_DIR/build-jpeg-$arch
  rm -rf "$build"
  # No SIMD: it needs nasm, and an installer decodes a handful of small images.
  # BUILD, which libjpeg writes into every program that links it, is the
  # date of the source package rather than today's (as Debian builds it), so
  # that Kestrune.exe does not depend on the day this ran.
  local jpeg_date
  jpeg_date=$(date -u -d "@$(dpkg-parsechangelog -l "$jpeg_dir/debian/changelog" -STimestamp)" +%Y%m%d)
  quietly cmake -S "$jpeg_dir" -B "$build" "${common[@]}" -Wno-dev -DBUILD="$jpeg_date" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
  quietly cmake --build "$build" -j "$(nproc)"
  quietly cmake --install "$build"
  # JUCE's JPEG loader includes libjpeg's internal jpegint.h as well.
  cp "$jpeg_dir/jpegint.h" "$prefix/include/"

  # The installer reads stored and deflated entries alone: no bzip2, LZMA or
  # encryption, none of the command-line tools. src/payload/Archive.cpp
  # refuses every other method in both builds, and the check with it.
  local zip_dir
  zip_dir=$(fetch_source "$ZIP_SRC" "$ZIP_VERSION")
  build=$SRC_DIR/build-zip-$arch
  rm -rf "$build"
  quietly cmake -S "$zip_dir" -B "$build" "${common[@]}" -Wno-dev -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DZLIB_INCLUDE_DIR="/usr/$triple/include" -DZLIB_LIBRARY="/usr/$triple/lib/libz.a"
  quietly cmake --build "$build" -j "$(nproc)"
  quietly cmake --install "$build"

  # Only what the build links against is kept.
  rm -rf "${prefix:?}/bin" "$prefix/share" "$prefix/lib/cmake" "$prefix/lib/pkgconfig" "$prefix/lib/libpng"
  touch "$stamp"
  echo "setup-windows: static libpng, libjpeg-turbo and libzip in $prefix"
}

build_static_libs i686
echo "setup-windows: done"
