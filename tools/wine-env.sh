#!/usr/bin/env bash
# Wine prefixes for running Kestrune's Windows build.
#
#   tools/wine-env.sh win64|win32 [command...]
#
# Creates the prefix if needed, then runs the command with WINEPREFIX,
# WINEDEBUG, WINE (the program that starts a Windows program) and PATH set
# for it (Wine's own `wineserver` first); without a command it prints the
# variables to eval:  eval "$(tools/wine-env.sh win64)"
#
#   win64  a 64-bit prefix: the 32-bit installer runs in WoW64, as it does on
#          most users' machines; program files are in C:\Program Files (x86)
#   win32  a 32-bit prefix; program files in C:\Program Files. Only with
#          Debian's Wine: exit status 77 with KESTRUNE_WINE_DIR.
#
# Which Wine: Debian's Wine 8, which runs 32-bit Windows programs in a 32-bit
# Linux process. Where the kernel runs no 32-bit Linux programs itself,
# tools/setup.sh --windows has them run through QEMU's user mode
# (tools/lib/qemu-i386.sh), which is slower but runs the same Wine.
# KESTRUNE_WINE_DIR picks a Wine installed elsewhere (its bin/wine is used).
#
# Prefixes live in ${KESTRUNE_WINE_ROOT:-$HOME/.cache/kestrune-wine}/<wine>-<kind>.
# What Wine does not do, so tests must not expect it: elevation (the
# manifest's requireAdministrator is ignored), symbolic links, read-only
# folders. The exit status that reaches the shell is the program's return
# code modulo 256 (2004 arrives as 212); inside Wine,
# `$WINE cmd /c 'start /wait prog.exe & echo %errorlevel%'` shows all of it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

kind=${1:-}
case "$kind" in
  win64 | win32) ;;
  *) echo "usage: $0 win64|win32 [command...]" >&2; exit 2 ;;
esac
shift

if [[ -n "${KESTRUNE_WINE_DIR:-}" ]]; then
  wine_name=custom
  wine_bin=$KESTRUNE_WINE_DIR/bin
  boot_loader=$wine_bin/wine
  if [[ $kind == win32 ]]; then
    echo "wine-env: a 32-bit prefix needs Debian's Wine" >&2
    exit 77
  fi
elif "$here/lib/runs-32bit.sh"; then
  wine_name=debian
  wine_bin=/usr/lib/wine
  boot_loader=$wine_bin/wine64
  [[ $kind == win32 ]] && boot_loader=$wine_bin/wine
  # Debian names its servers wineserver64/32 and puts the chooser on PATH.
  wine_server=$(command -v wineserver || echo "$wine_bin/wineserver64")
else
  echo "wine-env: this machine runs no 32-bit Linux programs: run tools/setup.sh --windows first (it has QEMU run them)" >&2
  exit 1
fi
if [[ ! -x "$boot_loader" ]]; then
  echo "wine-env: $boot_loader not found: run tools/setup.sh --windows first" >&2
  exit 1
fi
# Debian's Wine starts 32-bit programs with its 32-bit loader, also in a
# 64-bit prefix.
export WINE=$wine_bin/wine
export WINESERVER=${wine_server:-$wine_bin/wineserver}
export PATH=$wine_bin:$PATH

root=${KESTRUNE_WINE_ROOT:-$HOME/.cache/kestrune-wine}
export WINEPREFIX="$root/$wine_name-$kind"
export WINEARCH=$kind
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers popping up: Kestrune needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [[ ! -f "$WINEPREFIX/.kestrune-ready" ]]; then
  mkdir -p "$root"
  rm -rf "$WINEPREFIX"
  echo "wine-env: creating the $kind prefix in $WINEPREFIX" >&2
  # wineboot needs no display, but keep it from finding the caller's.
  env -u DISPLAY "$boot_loader" wineboot -i >/dev/null 2>&1 || true
  # Unmanaged windows: without a window manager, Wine otherwise waits 2 s
  # for the window manager's answer every time it hides a window.
  env -u DISPLAY "$boot_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  "$WINESERVER" -w
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "wine-env: wineboot did not create $WINEPREFIX" >&2
    exit 1
  fi
  touch "$WINEPREFIX/.kestrune-ready"
fi

# Debian's Wine 8 looks for its own fonts (fonts-wine: Marlett, whose glyphs
# are the caption buttons, Tahoma, MS Sans Serif) under a path it does not
# resolve (Z:\usr\share\wine\../fonts\ in its +file trace) and finds none of
# them; a window's minimise, maximise and close buttons then read "0 1 r".
# It does read the prefix's Fonts folder, so they are linked there.
if [[ $wine_name == debian ]]; then
  for font in /usr/share/wine/fonts/*; do
    [[ -f $font && ! -e "$WINEPREFIX/drive_c/windows/Fonts/${font##*/}" ]] || continue
    ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
fi

if (($# == 0)); then
  printf 'export WINEPREFIX=%q WINEARCH=%q WINEDEBUG=%q WINEDLLOVERRIDES=%q WINE=%q WINESERVER=%q PATH=%q\n' \
    "$WINEPREFIX" "$WINEARCH" "$WINEDEBUG" "$WINEDLLOVERRIDES" "$WINE" "$WINESERVER" "$PATH"
  exit 0
fi
exec "$@"
