#!/usr/bin/env bash
# Checks of the Windows build that need Wine or the MinGW tools:
#   - the installer's import table holds only DLLs that cannot be planted
#   - its manifest asks for elevation
#   - restrictDllSearchPath() keeps a DLL planted beside the program from
#     loading (and, as a control, that the same DLL loads without it)
#   - Kestrune.exe starts and shows its window in a 64-bit and a 32-bit prefix
#
#   tests/wine/run-wine-tests.sh [build-dir]     (default: build-win)
#
# The build directory is the one made by
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
#   cmake --build build-win
# Prints one PASS/FAIL/SKIP line per check and exits non-zero on any FAIL.
set -uo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=$(realpath "${1:-build-win}")
EXE=$BUILD/Kestrune.exe
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-wine-tests.XXXXXX")
SHOTS=$BUILD/wine-screenshots
XVFB_PID=""

cleanup() {
  for prefix in win64 win32; do
    WINEPREFIX="${KESTRUNE_WINE_ROOT:-$HOME/.cache/kestrune-wine}/$prefix" wineserver -k 2>/dev/null || true
  done
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

passed=0 failed=0 skipped=0
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1${2:+ -- $2}"; failed=$((failed + 1)); }
skip() { echo "SKIP: $1${2:+ -- $2}"; skipped=$((skipped + 1)); }

WINE32_LOADER=/usr/lib/wine/wine
WINE64_LOADER=/usr/lib/wine/wine64
if "$WINE32_LOADER" --version >/dev/null 2>&1; then
  WINE32_OK=1
else
  WINE32_OK=0
  WINE32_WHY="this kernel runs no 32-bit Linux programs (ia32_emulation=off), so Debian's Wine cannot run 32-bit Windows programs"
fi

# ---- the executable itself ------------------------------------------------

# DLLs that Windows always maps from System32 (KnownDLLs), and comctl32,
# which the manifest redirects to the side-by-side assembly. Any other DLL
# in the import table loads from the installer's folder first, before
# restrictDllSearchPath() can run.
SAFE_IMPORTS="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
  comdlg32.dll shlwapi.dll ws2_32.dll imm32.dll rpcrt4.dll msvcrt.dll comctl32.dll"

if [[ ! -f "$EXE" ]]; then
  fail "Kestrune.exe exists" "$EXE not found: build the Windows target first"
else
  imports=$(i686-w64-mingw32-objdump -p "$EXE" | awk '/^The Import Tables/{t=1} /^The Delay Import Tables/{t=0} t && /DLL Name:/{print tolower($3)}' | sort -u)
  unsafe=""
  for dll in $imports; do
    [[ " $(echo $SAFE_IMPORTS) " == *" $dll "* ]] || unsafe+=" $dll"
  done
  if [[ -z "$imports" ]]; then
    fail "import table" "objdump found no imports in $EXE"
  elif [[ -n "$unsafe" ]]; then
    fail "import table holds only KnownDLLs" "also imports:$unsafe"
  else
    pass "import table holds only KnownDLLs ($(echo $imports))"
  fi

  if grep -aq 'requireAdministrator' "$EXE" && grep -aq 'Microsoft.Windows.Common-Controls' "$EXE"; then
    pass "manifest asks for elevation and common controls 6"
  else
    fail "manifest asks for elevation and common controls 6" "no such manifest in $EXE"
  fi
fi

# ---- planted DLLs ----------------------------------------------------------

# probe_dlls <label> <wine loader> <probe.exe> <planted.dll>
# For each DLL name: a copy of the fake DLL under that name beside the probe;
# without the restriction it must load (else the check proves nothing), with
# it the system's copy must load instead.
probe_dlls() {
  local label=$1 loader=$2 probe=$3 planted=$4 dll dir out
  for dll in version.dll winmm.dll; do
    dir=$WORK/$label-${dll%.dll}
    mkdir -p "$dir"
    cp "$probe" "$dir/probe.exe"
    cp "$planted" "$dir/$dll"
    # Native before builtin, as on Windows, where there are no builtins.
    export WINEDLLOVERRIDES="${dll%.dll}=n,b"

    rm -f "$dir/$dll.loaded"
    out=$("$loader" "$dir/probe.exe" unrestricted "$dll" 2>&1)
    if [[ ! -f "$dir/$dll.loaded" ]]; then
      fail "$label: planted $dll loads without the restriction (control)" "$out"
      continue
    fi

    rm -f "$dir/$dll.loaded"
    out=$("$loader" "$dir/probe.exe" restricted "$dll" 2>&1)
    if [[ -f "$dir/$dll.loaded" ]]; then
      fail "$label: planted $dll is not loaded" "the planted copy ran: $out"
    elif [[ "${out,,}" != *"system32\\$dll"* && "${out,,}" != *"syswow64\\$dll"* ]]; then
      fail "$label: planted $dll is not loaded" "expected the system's copy, got: $out"
    else
      pass "$label: planted $dll is not loaded ($out)"
    fi
  done
  unset WINEDLLOVERRIDES
}

if ! tools/wine-env.sh win64 true; then
  fail "64-bit Wine prefix" "tools/wine-env.sh win64 failed"
else
  eval "$(tools/wine-env.sh win64)"

  # The same source built for x86-64 runs here even where 32-bit cannot.
  if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    x86_64-w64-mingw32-g++-posix -O2 -municode -static -o "$WORK/probe64.exe" \
      tests/wine/dll_search_probe.cpp src/platform/DllSearchPathWindows.cpp &&
    x86_64-w64-mingw32-g++-posix -O2 -shared -static -o "$WORK/planted64.dll" tests/wine/planted_dll.cpp &&
    probe_dlls "x86-64 probe, 64-bit prefix" "$WINE64_LOADER" "$WORK/probe64.exe" "$WORK/planted64.dll"
  else
    skip "x86-64 probe" "x86_64-w64-mingw32-g++-posix is not installed"
  fi

  if [[ ! -f "$BUILD/tests/wine/kestrune_dll_search_probe.exe" ]]; then
    fail "i686 probe" "$BUILD/tests/wine/kestrune_dll_search_probe.exe not built"
  elif ((WINE32_OK)); then
    probe_dlls "i686 probe, 64-bit prefix" "$WINE32_LOADER" \
      "$BUILD/tests/wine/kestrune_dll_search_probe.exe" "$BUILD/tests/wine/kestrune_planted_dll.dll"
  else
    skip "i686 probe, 64-bit prefix" "$WINE32_WHY"
  fi
fi

# ---- Kestrune.exe starts and shows its window ------------------------------

start_display() {
  [[ -n "$XVFB_PID" ]] && return 0
  local n
  for n in 97 98 99 101 103; do
    [[ -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && return 0; sleep 0.1; done
    kill "$XVFB_PID" 2>/dev/null; XVFB_PID=""
  done
  return 1
}

# shows_window <label> <prefix> <loader> <exe>: starts the installer, waits up
# to 60 s for its window, takes a screenshot and closes it again.
shows_window() {
  local label=$1 prefix=$2 loader=$3 exe=$4 id="" pid shot
  eval "$(tools/wine-env.sh "$prefix")"
  # Disowned: wineserver -k ends it with SIGKILL, which bash would report.
  "$loader" "$exe" >"$WORK/$label.log" 2>&1 &
  pid=$!
  disown "$pid"
  for _ in $(seq 120); do
    id=$(xdotool search --onlyvisible --name '^Kestrune' 2>/dev/null | head -1)
    [[ -n "$id" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if [[ -z "$id" ]]; then
    fail "$label shows its window ($prefix prefix)" "no window; log: $(tail -c 400 "$WORK/$label.log")"
  else
    sleep 3   # the first paint has to go through the repaint tick
    mkdir -p "$SHOTS"
    shot=$SHOTS/$label-$prefix.png
    import -window root "$shot" 2>/dev/null
    # A window that never painted stays one flat colour.
    colours=$(convert "$shot" -format '%k' info: 2>/dev/null || echo 0)
    if ((colours > 8)); then
      pass "$label shows its window ($prefix prefix, $colours colours), screenshot $shot"
    else
      fail "$label shows its window ($prefix prefix)" "the screen has $colours colours: nothing was painted ($shot)"
    fi
  fi
  wineserver -k 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
}

if [[ ! -f "$EXE" ]]; then
  skip "Kestrune.exe under Wine" "not built"
elif ! start_display; then
  fail "Kestrune.exe under Wine" "could not start Xvfb"
else
  for prefix in win64 win32; do
    if ((! WINE32_OK)); then
      skip "Kestrune.exe shows its window ($prefix prefix)" "$WINE32_WHY"
    elif tools/wine-env.sh "$prefix" true; then
      shows_window Kestrune.exe "$prefix" "$WINE32_LOADER" "$EXE"
    else
      fail "Kestrune.exe shows its window ($prefix prefix)" "could not make the $prefix prefix"
    fi
  done
  # The 64-bit build of the same sources (cmake/toolchain-mingw-x86_64.cmake),
  # where one has been made: it runs where 32-bit programs cannot.
  EXE64=$ROOT/build-win64/Kestrune.exe
  if [[ -f "$EXE64" ]]; then
    shows_window "Kestrune.exe-x86-64" win64 "$WINE64_LOADER" "$EXE64"
  fi
fi

echo "wine: $passed passed, $failed failed, $skipped skipped"
((failed == 0))
