#!/usr/bin/env bash
# Wine prefixes for running Kestrune's Windows build.
#
#   tools/wine-env.sh win64|win32 [command...]
#
# Creates the prefix if needed (about 23 s), then runs the command with
# WINEPREFIX, WINEARCH and WINEDEBUG set for it; without a command it prints
# the variables to eval:  eval "$(tools/wine-env.sh win64)"
#
#   win64  a 64-bit prefix: the 32-bit installer runs in WoW64, as it does on
#          most users' machines; program files are in C:\Program Files (x86)
#   win32  a 32-bit prefix (WINEARCH=win32); program files in C:\Program Files
#
# Prefixes live in ${KESTRUNE_WINE_ROOT:-$HOME/.cache/kestrune-wine}.
# What Wine 8 does not do, so tests must not expect it: elevation (the
# manifest's requireAdministrator is ignored), symbolic links, read-only
# folders. The exit status that reaches the shell is the program's return
# code modulo 256 (2004 arrives as 212); inside Wine,
# `wine cmd /c 'start /wait prog.exe & echo %errorlevel%'` shows all of it.
set -euo pipefail

kind=${1:-}
case "$kind" in
  win64) arch=win64 ;;
  win32) arch=win32 ;;
  *) echo "usage: $0 win64|win32 [command...]" >&2; exit 2 ;;
esac
shift

root=${KESTRUNE_WINE_ROOT:-$HOME/.cache/kestrune-wine}
export WINEPREFIX="$root/$kind"
export WINEARCH=$arch
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers popping up: Kestrune needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Debian's Wine 8 runs 32-bit Windows programs in a 32-bit Linux process
# (/usr/lib/wine/wine), also in a 64-bit prefix. Kernels started with
# ia32_emulation=off refuse those ("Exec format error"): callers can tell by
# exit status 77 that only 64-bit programs can run here.
wine32_loader=/usr/lib/wine/wine
wine64_loader=/usr/lib/wine/wine64
wine32_runs() { "$wine32_loader" --version >/dev/null 2>&1; }
if [[ $kind == win32 ]] && ! wine32_runs; then
  echo "wine-env: this system cannot run 32-bit Linux programs, so Wine cannot make a 32-bit prefix" >&2
  exit 77
fi
boot_loader=$wine64_loader
[[ $kind == win32 ]] && boot_loader=$wine32_loader

if [[ ! -f "$WINEPREFIX/.kestrune-ready" ]]; then
  mkdir -p "$root"
  rm -rf "$WINEPREFIX"
  echo "wine-env: creating the $kind prefix in $WINEPREFIX" >&2
  # wineboot needs no display, but keep it from finding the caller's.
  env -u DISPLAY "$boot_loader" wineboot -i >/dev/null 2>&1 || true
  # Unmanaged windows: without a window manager, Wine otherwise waits 2 s
  # for the window manager's answer every time it hides a window.
  env -u DISPLAY "$boot_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "wine-env: wineboot did not create $WINEPREFIX" >&2
    exit 1
  fi
  touch "$WINEPREFIX/.kestrune-ready"
fi

if (($# == 0)); then
  printf 'export WINEPREFIX=%q WINEARCH=%q WINEDEBUG=%q WINEDLLOVERRIDES=%q\n' \
    "$WINEPREFIX" "$WINEARCH" "$WINEDEBUG" "$WINEDLLOVERRIDES"
  exit 0
fi
exec "$@"
