#!/usr/bin/env bash
# Installs what building and testing Kestrune needs on Debian 12, pinned.
#   tools/setup.sh            Linux build and tests, and the fuzzer (clang 14)
#   tools/setup.sh --windows  also Wine, MinGW and the Windows static libraries
#   tools/setup.sh --vendor   only what building the signed Windows exe needs
#                             (tools/make-installer.sh): no Wine, no test tools
# Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
MODE=${1:-}
[[ -z $MODE || $MODE == --windows || $MODE == --vendor ]] || { echo "usage: tools/setup.sh [--windows|--vendor]" >&2; exit 2; }

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# package=version (see tools/lib/apt-pinned.sh)
LINUX_PACKAGES=(
  cmake=3.25.1-1 ninja-build=1.11.1-2~deb12u1 "g++=4:12.2.0-3" ccache=4.8+really4.7.5-1
  pkg-config=1.8.1-1 python3=3.11.2-1+b1 patch zip=3.0-13+deb12u1 unzip=6.0-28+deb12u1
  libfreetype-dev=2.12.1+dfsg-5+deb12u4 libpng-dev=1.6.39-2+deb12u6 libjpeg-dev=1:2.1.5-2
  zlib1g-dev=1:1.2.13.dfsg-1+deb12u1 libzip-dev=1.7.3-1+b1
  libx11-dev=2:1.8.4-2+deb12u2 libxext-dev=2:1.3.4-1+b1
  libxrandr-dev=2:1.5.2-2+b1 libxinerama-dev=2:1.1.4-3 libxcursor-dev=1:1.2.1-1
  libxrender-dev=1:0.9.10-1.1 libgtest-dev=1.12.1-0.2 libbenchmark-dev=1.7.1-1
  xvfb=2:21.1.7-3+deb12u13 xauth=1:1.1.2-1 x11-utils=7.7+5 xdotool=1:3.20160805.1-5
  imagemagick=8:6.9.11.60+dfsg-1.6+deb12u16 fonts-dejavu-core=2.37-6 locales=2.36-9+deb12u15
  clang-format=1:14.0-55.7~deb12u1 shellcheck=0.9.0-1
  libarchive-tools=3.6.2-1+deb12u5 p7zip-full=16.02+really26.02+dfsg-0+deb12u1
  clang-14=1:14.0.6-12 libclang-rt-14-dev=1:14.0.6-12 llvm-14=1:14.0.6-12
)

# A vendor's build: the host build of the archive check (g++, juce_core with
# the system's zlib, libzip, libpng and libjpeg), the build tools and the scripts'
# Python; MinGW and the signing tools come from tools/lib/setup-windows.sh
# --vendor.
VENDOR_PACKAGES=(
  cmake=3.25.1-1 ninja-build=1.11.1-2~deb12u1 "g++=4:12.2.0-3" ccache=4.8+really4.7.5-1
  pkg-config=1.8.1-1 python3=3.11.2-1+b1 patch
  libpng-dev=1.6.39-2+deb12u6 libjpeg-dev=1:2.1.5-2 zlib1g-dev=1:1.2.13.dfsg-1+deb12u1
  libzip-dev=1.7.3-1+b1
)

SETUP_NAME=setup
# shellcheck source=tools/lib/apt-pinned.sh
source "$ROOT/tools/lib/apt-pinned.sh"

if [[ $MODE == --vendor ]]; then
  apt_install "${VENDOR_PACKAGES[@]}"
else
  apt_install "${LINUX_PACKAGES[@]}"
fi
command -v npm >/dev/null || apt_install npm=9.2.0~ds1-1

# JUCE 7.0.5 from Debian, unpacked rather than installed: the package pulls
# about 590 -dev packages (1.3 GB) that this project does not use, and the
# Windows build needs a patched copy of the modules anyway.
JUCE_VERSION=7.0.5+ds-1
declare -A JUCE_SHA256=(
  [juce-modules-source_${JUCE_VERSION}_amd64.deb]=41e7434520f93f82c628c6e40ba30168a37181d0d45b2a541573b2669040f725
  [juce-modules-source-data_${JUCE_VERSION}_all.deb]=f507ffa6c64ce1a15b2ac98296396a590ad109aaf8ba20275a5c9d2071edccd2
)
if [[ ! -f .deps/juce/.unpacked-$JUCE_VERSION ]]; then
  mkdir -p .deps/debs
  download_juce() {
    (cd .deps/debs && { apt-get download -q "juce-modules-source=$JUCE_VERSION" "juce-modules-source-data=$JUCE_VERSION" 2>&1 | grep -v 'unsandboxed' || true; })
    [[ -f .deps/debs/juce-modules-source_${JUCE_VERSION}_amd64.deb && -f .deps/debs/juce-modules-source-data_${JUCE_VERSION}_all.deb ]]
  }
  # Package lists may be missing or stale on a machine that needed nothing else.
  download_juce || { apt_update; download_juce; }
  for deb in "${!JUCE_SHA256[@]}"; do
    echo "${JUCE_SHA256[$deb]}  .deps/debs/$deb" | sha256sum -c --quiet -
  done
  rm -rf .deps/juce && mkdir -p .deps/juce
  for deb in "${!JUCE_SHA256[@]}"; do dpkg -x ".deps/debs/$deb" .deps/juce; done
  touch ".deps/juce/.unpacked-$JUCE_VERSION"
fi

# Rubik Bold Italic for the fallback text logo, from the npm registry (pinned
# in package-lock.json); the build checks its SHA-256 as well.
if [[ ! -f node_modules/@expo-google-fonts/rubik/Rubik_700Bold_Italic.ttf ]]; then
  # Without npm's notice of a newer npm, which it prints whatever the log
  # level: the setup's output says what the setup did.
  npm ci --no-audit --no-fund --no-update-notifier --loglevel=error
fi

case $MODE in
  --windows) "$ROOT/tools/lib/setup-windows.sh" ;;
  --vendor) "$ROOT/tools/lib/setup-windows.sh" --vendor ;;
esac
echo "setup: done"
