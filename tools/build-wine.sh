#!/usr/bin/env bash
# Builds Wine 10 in its WoW64 mode (--enable-archs=i386,x86_64) into a cache
# outside the checkout, for machines whose kernel runs no 32-bit Linux
# programs: there Debian's Wine 8 cannot start the 32-bit Kestrune.exe, while
# this Wine runs 32-bit Windows code inside a 64-bit Linux process. Wine 8's
# WoW64 mode starts 32-bit programs but paints nothing in their windows, so
# it is the source of Debian 13 (trixie), pinned, built on Debian 12.
#
#   tools/build-wine.sh          builds once (about 30 to 40 minutes on two
#                                cores), then prints the install folder
#   tools/build-wine.sh --path   only prints the install folder
#
# The install folder is keyed by the source version and the configure
# options, so a new pin or recipe builds anew; KESTRUNE_CACHE (default
# ~/.cache/kestrune) moves it.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

WINE_SOURCE_VERSION=10.0~repack-6

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# What Wine's generation steps, configure and build need on Debian 12.
BUILD_PACKAGES=(
  dpkg-dev quilt autoconf autotools-dev flex bison make perl
  gcc-mingw-w64-i686 gcc-mingw-w64-x86-64 libz-mingw-w64-dev zlib1g-dev
  khronos-api icoutils imagemagick librsvg2-bin fontforge-nox libxml-libxml-perl
  gettext libgettextpo-dev fonts-wine
  libx11-dev libxext-dev libxrender-dev libxrandr-dev libxi-dev libxcursor-dev
  libxinerama-dev libxcomposite-dev libxfixes-dev libxxf86vm-dev libfreetype-dev
  libfontconfig-dev libgl-dev libgnutls28-dev libdbus-1-dev pkg-config
)

# The exact files fetched from trixie: the source package, and the newer
# Unicode, CLDR and Vulkan data its generators want than Debian 12 ships
# (unpacked into the work folder, never installed over the system's).
declare -A SHA256=(
  [wine_10.0~repack-6.dsc]=473ba1ffd6f51ed3025d1d041edc94296e7bfbc6a82baafd660c841fbd7a5453
  [wine_10.0~repack-6.debian.tar.xz]=2a8343e7da627528a348e591fcf4531a9935512d771f896226b5f375d4898679
  [wine_10.0~repack.orig.tar.xz]=e87ff2971c9b2e79fc63341f044d7513e66f3c3782b49609746428caa87c6ee6
  [unicode-data_15.1.0-1_all.deb]=44d03e773a178dc46478b7b8348cd22ee856636138793cee26ff4d5050860995
  [unicode-cldr-core_46-0.1_all.deb]=0348714b267f6f3d252e4f37c509d86da89749b99af8995bd5f85215e33e206b
  [unicode-idna_16.0.0-1_all.deb]=56e04de5f8e3b30ab732a4038ebed8a6016f398d03c1c2b522b83874042911c1
  [libvulkan-dev_1.4.309.0-1_amd64.deb]=8d329d465e16168afff58b1bd0dd6db46aac2cc3f56054a481b25a04e90b345a
)
DATA_PACKAGES=(unicode-data=15.1.0-1 unicode-cldr-core=46-0.1 unicode-idna=16.0.0-1 libvulkan-dev=1.4.309.0-1)

# Modules an installer never loads, left out to shorten the build: the many
# versions of the C and C++ runtimes, D3DX, the D3D compiler and XAudio
# (each recompiles the same sources), the browser and script engines, and
# programs nobody starts here. Wine's own programs use msvcrt and ucrtbase.
SKIPPED_MODULES=(
  msvcr70 msvcr71 msvcr80 msvcr90 msvcr100 msvcr110 msvcr120 msvcr120_app msvcrtd msvcirt msvcrt20 msvcrt40
  msvcp60 msvcp70 msvcp71 msvcp80 msvcp90 msvcp100 msvcp110 msvcp120 msvcp120_app msvcp140 msvcp140_1
  msvcp140_2 msvcp140_atomic_wait msvcp140_codecvt_ids msvcp_win vcomp vcomp90 vcomp100 vcomp110 vcomp120 vcomp140
  d3dx9_24 d3dx9_25 d3dx9_26 d3dx9_27 d3dx9_28 d3dx9_29 d3dx9_30 d3dx9_31 d3dx9_32 d3dx9_33 d3dx9_34 d3dx9_35
  d3dx9_36 d3dx9_37 d3dx9_38 d3dx9_39 d3dx9_40 d3dx9_41 d3dx9_42 d3dx9_43 d3dx10_33 d3dx10_34 d3dx10_35
  d3dx10_36 d3dx10_37 d3dx10_38 d3dx10_39 d3dx10_40 d3dx10_41 d3dx10_42 d3dx10_43 d3dx11_42 d3dx11_43 d3dxof
  d3dcompiler_33 d3dcompiler_34 d3dcompiler_35 d3dcompiler_36 d3dcompiler_37 d3dcompiler_38 d3dcompiler_39
  d3dcompiler_40 d3dcompiler_41 d3dcompiler_42 d3dcompiler_43 d3dcompiler_46 d3dcompiler_47
  xaudio2_0 xaudio2_1 xaudio2_2 xaudio2_3 xaudio2_4 xaudio2_5 xaudio2_6 xaudio2_7 xaudio2_8 xaudio2_9
  x3daudio1_0 x3daudio1_1 x3daudio1_2 x3daudio1_3 x3daudio1_4 x3daudio1_5 x3daudio1_6 x3daudio1_7
  xapofx1_1 xapofx1_2 xapofx1_3 xapofx1_4 xapofx1_5 xactengine2_0 xactengine2_4 xactengine2_7 xactengine2_9
  xactengine3_0 xactengine3_1 xactengine3_2 xactengine3_3 xactengine3_4 xactengine3_5 xactengine3_6 xactengine3_7
  mshtml ieframe jscript vbscript msxml msxml2 msxml4 msxml6
  dmband dmcompos dmime dmloader dmscript dmstyle dmsynth dmusic dmusic32 dswave dplay dplayx dpnaddr dpnet
  dpnhpast dpnhupnp dpnlobby dpvoice dpwsockx quartz qedit qcap qasf qdvd amstream devenum mf mfplat
  mfreadwrite mfmediaengine mfplay mfsrcsnk wmvcore wmp wmphoto wmadmod wmvdecod winegstreamer
  d3drm d3dim d3dim700 d3d8 d3d8thk d3d9 ddraw ddrawex d3d10 d3d10_1 d3d10core d3d12 d3d12core dxva2 evr
  dinput dinput8 xinput1_1 xinput1_2 xinput1_3 xinput1_4 xinput9_1_0 xinputuap gdiplus glu32
  winevulkan vulkan-1 odbc32 odbccp32 webservices wbemprox wbemdisp dxdiagn oledb32 msado15 sapi
  wiaservc tapi32 mapi32 inetcomm mp3dmod
  wordpad write winemine winhlp32 winefile taskmgr iexplore hh clock view dxdiag mshta wmplayer oleview
)
# The configure options, and with them the cache key: a changed recipe
# builds anew beside the old one.
CONFIGURE_OPTIONS=(
  "--enable-archs=i386,x86_64" --disable-tests --disable-win16 --enable-maintainer-mode ZLIB_PE_LIBS=z
  --with-gnutls --with-freetype --with-fontconfig --with-x
  --without-gstreamer --without-cups --without-sane --without-gphoto --without-v4l2 --without-pulse
  --without-alsa --without-oss --without-capi --without-pcap --without-netapi --without-krb5
  --without-gssapi --without-opencl --without-osmesa --without-vulkan --without-usb --without-udev
  --without-sdl --without-unwind --without-inotify --without-ffmpeg --without-wayland
  # No debug information: a third of the compile time, and nobody debugs Wine here.
  CFLAGS="-O2 -Wno-error" CROSSCFLAGS="-O2"
)
for m in "${SKIPPED_MODULES[@]}"; do CONFIGURE_OPTIONS+=("--disable-$m"); done

CACHE=${KESTRUNE_CACHE:-$HOME/.cache/kestrune}
recipe=$(printf '%s\n' "$WINE_SOURCE_VERSION" "${CONFIGURE_OPTIONS[@]}" | sha256sum | cut -c1-8)
PREFIX=$CACHE/wine-${WINE_SOURCE_VERSION/\~/-}-wow64-$recipe
if [[ "${1:-}" == "--path" ]]; then
  echo "$PREFIX"
  exit 0
fi
if [[ -x "$PREFIX/bin/wine" && -f "$PREFIX/.kestrune-built" ]]; then
  echo "$PREFIX"
  exit 0
fi

SRC=$CACHE/wine-work
mkdir -p "$SRC"
cd "$SRC"
# One build at a time per cache: a second caller waits, then finds it built.
exec 9>"$CACHE/wine-build.lock"
flock 9
if [[ -x "$PREFIX/bin/wine" && -f "$PREFIX/.kestrune-built" ]]; then
  echo "$PREFIX"
  exit 0
fi
log() { echo "build-wine: $*" >&2; }
# run_logged <name> <command...>: the command's output in <name>.log, its
# tail on failure.
run_logged() {
  local name=$1
  shift
  if ! "$@" >"$SRC/$name.log" 2>&1; then
    tail -n 40 "$SRC/$name.log" >&2
    log "$name failed (log: $SRC/$name.log)"
    exit 1
  fi
}

log "building Wine $WINE_SOURCE_VERSION (WoW64 mode) into $PREFIX"
while $SUDO fuser /var/lib/dpkg/lock-frontend >/dev/null 2>&1; do sleep 5; done
SETUP_NAME=build-wine
# shellcheck source=tools/apt-pinned.sh
source "$ROOT/tools/apt-pinned.sh"
apt_install "${BUILD_PACKAGES[@]}"

# trixie's package lists in a private apt state: the system's sources stay
# as they are.
if [[ ! -f apt/.updated ]]; then
  mkdir -p apt/lists-deb/partial apt/lists-deb-src/partial apt/cache/archives/partial
  for t in deb deb-src; do
    printf 'Types: %s\nURIs: http://deb.debian.org/debian\nSuites: trixie\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$t" >"apt/$t.sources"
  done
fi
trixie_apt() {
  local kind=$1
  shift
  apt-get -q -o Dir::Etc::SourceList="$SRC/apt/$kind.sources" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$SRC/apt/lists-$kind" -o Dir::Cache="$SRC/apt/cache" "$@" 2>&1 | { grep -v unsandboxed || true; }
  return "${PIPESTATUS[0]}"
}
if [[ ! -f apt/.updated ]]; then
  trixie_apt deb update >/dev/null
  trixie_apt deb-src update >/dev/null
  touch apt/.updated
fi
mkdir -p debs
[[ -f "wine_$WINE_SOURCE_VERSION.dsc" ]] || trixie_apt deb-src source --download-only "wine=$WINE_SOURCE_VERSION" >/dev/null
for pkg in "${DATA_PACKAGES[@]}"; do
  name=${pkg%%=*} version=${pkg#*=}
  compgen -G "debs/${name}_${version}_*.deb" >/dev/null || (cd debs && trixie_apt deb download "$pkg" >/dev/null)
done
for f in "${!SHA256[@]}"; do
  path=$f
  [[ -f $path ]] || path=debs/$f
  echo "${SHA256[$f]}  $path" | sha256sum -c --quiet - || { log "$f does not match its pinned SHA-256"; exit 1; }
done

if [[ ! -f src/.generated ]]; then
  rm -rf src data
  run_logged unpack dpkg-source -x "wine_$WINE_SOURCE_VERSION.dsc" src
  mkdir -p data
  for d in debs/*.deb; do dpkg -x "$d" data; done
  data=$SRC/data/usr/share
  (
    cd src
    sed -i -e "s#\"/usr/share/unicode\"#\"$data/unicode\"#g" \
      -e "s#\"/usr/share/unicode/idna\"#\"$data/unicode/idna\"#" \
      -e "s#\"/usr/share/unicode/cldr\"#\"$data/unicode/cldr\"#" \
      -e "s#/usr/share/doc/unicode-data/changelog.Debian.gz#$data/doc/unicode-data/changelog.Debian.gz#" \
      tools/make_unicode
    # The generation steps of the package's own build (debian/rules).
    ./tools/make_unicode
    ./tools/make_requests
    ./tools/make_specfiles
    (cd dlls/dsound && ./make_fir)
    (cd dlls/opengl32 && ./make_opengl)
    (cd dlls/winevulkan && ./make_vulkan -x "$data/vulkan/registry/vk.xml" -X "$data/vulkan/registry/video.xml")
    ln -sf /usr/share/misc/config.sub tools
    ln -sf /usr/share/misc/config.guess tools
    grep -o 'ln -sf \.\./\.\./[^ ]* [^ ]*' debian/rules | while read -r _ _ from to; do ln -sf "$from" "$to"; done
    rm -rf libs/zlib
    autoreconf -f
  ) >generate.log 2>&1 || { tail -n 40 generate.log >&2; log "generating Wine's sources failed"; exit 1; }
  touch src/.generated
fi

cd src
if [[ ! -f Makefile || ! -f .recipe-$recipe ]]; then
  # Built in the source tree: Debian's version patch writes
  # dlls/ntdll/unix/version.h beside its source.
  run_logged configure ./configure --prefix="$PREFIX" "${CONFIGURE_OPTIONS[@]}"
  rm -f .recipe-*
  touch ".recipe-$recipe"
fi
# The fonts come prebuilt from Debian's fonts-wine (building them needs
# fontforge and takes long); newer than their sources, so make keeps them.
cp -n /usr/share/wine/fonts/* fonts/ 2>/dev/null || true
touch fonts/*.ttf fonts/*.fon 2>/dev/null || true
jobs=${KESTRUNE_JOBS:-$(nproc)}
# Wine's own headers first, or MinGW's are picked up for the generated ones.
run_logged make-include make -j "$jobs" -C include
run_logged make make -j "$jobs"
rm -rf "$PREFIX"
# The programs and libraries only: the development files (headers, import
# libraries for Winelib) would be compiled for the install and are never used.
run_logged install make install-lib
# Debian's install-paths patch puts the data (nls, fonts, wine.inf) into
# share/, where the loader looks; the server looks in share/wine/.
ln -sfn . "$PREFIX/share/wine"
# Built against Debian's MinGW zlib (ZLIB_PE_LIBS=z), as Debian builds it:
# user32 and others load its zlib1.dll, which Debian's package ships beside them.
cp /usr/x86_64-w64-mingw32/lib/zlib1.dll "$PREFIX/lib/x86_64-windows/"
cp /usr/i686-w64-mingw32/lib/zlib1.dll "$PREFIX/lib/i386-windows/"
# Wine loads DLLs from its own folders only when they carry its builtin mark.
"$PREFIX/bin/winebuild" --builtin "$PREFIX/lib/x86_64-windows/zlib1.dll"
"$PREFIX/bin/winebuild" --builtin "$PREFIX/lib/i386-windows/zlib1.dll"
touch "$PREFIX/.kestrune-built"
# The work folder (several GB of objects) is not needed any more.
cd "$CACHE" && rm -rf "$SRC"
log "built into $PREFIX"
echo "$PREFIX"
