#!/usr/bin/env bash
# Checks of the Windows build that need Wine or the MinGW tools:
#   - the installer's import table holds only DLLs that cannot be planted
#   - its manifest asks for elevation
#   - Wine's own fonts, which draw the windows' caption buttons, are there
#   - restrictDllSearchPath() keeps a DLL planted beside the program from
#     loading (and, as a control, that the same DLL loads without it)
#   - the shipped 32-bit Kestrune.exe, signed as vendors ship it, starts,
#     shows its window (the README's licence screenshot) and keeps the DLLs
#     it delay-loads, planted beside it, from loading
#   - the whole program through its i686 autopilot twin, signed too, in a
#     64-bit prefix (WoW64): start-up facts, metadata failures with their
#     full return codes, earlier installations found below C:\Program
#     Files\Common Files, install, second start and uninstall, a plug-in file
#     held open by a host (answered with "Retry", and with "Ignore"), one run
#     at a time (a second start refused, a killed run freeing its place), and
#     screenshots of the rows and the boxes
#   - the shipped exe started twice: the second start's box and 4001, and
#     a killed first run that blocks no later one
#   - the shipped program with an archive appended unchecked that lacks a
#     row's files: its "Internal Error" box, listing 400 more entries, whole
#     and within the screen (a screenshot)
#   - the same exe in a 32-bit prefix, with the 64-bit rows disabled (not
#     with a Wine of KESTRUNE_WINE_DIR, which has no 32-bit prefix)
#
#   tests/wine/run-wine-tests.sh <build-dir>
#
# The build directory is the windows-i686 preset's, where CTest runs this
# (label wine):
#   cmake --preset windows-i686 && cmake --build --preset windows-i686
#   ctest --preset wine
# tools/wine-env.sh picks the Wine. KESTRUNE_SCREENSHOT_DIR sends the
# screenshots elsewhere (docs/screenshots for the README).
# Prints one PASS/FAIL line per check and exits non-zero on any FAIL.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tools/lib/display.sh
source tools/lib/display.sh
(($# == 1)) || { echo "usage: run-wine-tests.sh <windows build folder>" >&2; exit 2; }
BUILD=$(realpath "$1")
EXE=$BUILD/Kestrune.exe
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-wine-tests.XXXXXX")
SHOTS=$BUILD/wine-screenshots
# Where the screenshots of the main window and its rows go (docs/screenshots
# for the README).
SCREENSHOT_DIR=${KESTRUNE_SCREENSHOT_DIR:-$SHOTS}

PREFIXES_USED=()
cleanup() {
  local p
  for p in "${PREFIXES_USED[@]}"; do WINEPREFIX=$p "$WINESERVER" -k 2>/dev/null || true; done
  stop_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT

# shellcheck source=tests/support/checks.sh
source tests/support/checks.sh

# use_prefix win64|win32: that prefix's variables (WINE, WINEPREFIX, ...) in
# this shell; non-zero when it cannot be made.
use_prefix() {
  local vars
  vars=$(tools/wine-env.sh "$1") || return $?
  eval "$vars"
  PREFIXES_USED+=("$WINEPREFIX")
}
HAVE_WIN32=1
[[ -n "${KESTRUNE_WINE_DIR:-}" ]] && HAVE_WIN32=0
tools/wine-env.sh win64 true 2>"$WORK/wine-env.err"
WINE_STATUS=$?
# shellcheck disable=SC2016 # expanded by the inner shell
((WINE_STATUS == 0)) && echo "wine: $(tools/wine-env.sh win64 sh -c '"$WINE" --version; echo " from $WINE"' | tr -d '\n')"

# ---- the executable itself ------------------------------------------------

# DLLs that Windows always maps from System32 (KnownDLLs), and comctl32,
# which the manifest redirects to the side-by-side assembly. Any other DLL
# in the import table loads from the installer's folder first, before
# restrictDllSearchPath() can run.
SAFE_IMPORTS=(kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
  comdlg32.dll shlwapi.dll ws2_32.dll imm32.dll rpcrt4.dll msvcrt.dll comctl32.dll)

if [[ ! -f "$EXE" ]]; then
  fail "Kestrune.exe exists" "$EXE not found: build the Windows target first"
else
  imports=$(i686-w64-mingw32-objdump -p "$EXE" | awk '/^The Import Tables/{t=1} /^The Delay Import Tables/{t=0} t && /DLL Name:/{print tolower($3)}' | sort -u)
  unsafe=""
  for dll in $imports; do
    [[ " ${SAFE_IMPORTS[*]} " == *" $dll "* ]] || unsafe+=" $dll"
  done
  if [[ -z "$imports" ]]; then
    fail "import table" "objdump found no imports in $EXE"
  elif [[ -n "$unsafe" ]]; then
    fail "import table holds only KnownDLLs" "also imports:$unsafe"
  else
    pass "import table holds only KnownDLLs (${imports//$'\n'/ })"
  fi

  if grep -aq 'requireAdministrator' "$EXE" && grep -aq 'Microsoft.Windows.Common-Controls' "$EXE"; then
    pass "manifest asks for elevation and common controls 6"
  else
    fail "manifest asks for elevation and common controls 6" "no such manifest in $EXE"
  fi
fi

# The runs below are the shipped program's: without a Wine that starts it
# they fail, on every kind of machine.
if ((WINE_STATUS != 0)); then
  fail "a Wine that runs the 32-bit program" "$(tail -n 1 "$WORK/wine-env.err")"
  checks_summary wine
  exit 1
fi

# ---- Wine's own fonts ------------------------------------------------------

# Wine draws the caption buttons with the glyphs of its Marlett font and the
# controls' text in its Tahoma; without them a window's minimise, maximise
# and close buttons read "0 1 r". tools/setup.sh --windows installs them and
# tools/wine-env.sh puts Debian's Wine's into the prefix, where it finds them.
if [[ -n "${KESTRUNE_WINE_DIR:-}" ]]; then
  wine_fonts=$KESTRUNE_WINE_DIR/share/wine/fonts
else
  # shellcheck disable=SC2016 # expanded by the inner shell
  wine_fonts=$(tools/wine-env.sh win64 sh -c 'echo "$WINEPREFIX/drive_c/windows/Fonts"')
fi
missing_fonts=""
for font in marlett.ttf tahoma.ttf; do
  [[ -f "$wine_fonts/$font" ]] || missing_fonts+=" $font"
done
if [[ -n "$missing_fonts" ]]; then
  fail "Wine finds its own fonts" "not in $wine_fonts:$missing_fonts (Debian's fonts-wine)"
else
  pass "Wine finds its own fonts (marlett.ttf, tahoma.ttf in $wine_fonts)"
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

if ! use_prefix win64; then
  fail "64-bit Wine prefix" "tools/wine-env.sh win64 failed"
elif [[ ! -f "$BUILD/tests/wine/kestrune_dll_search_probe.exe" ]]; then
  fail "i686 probe" "$BUILD/tests/wine/kestrune_dll_search_probe.exe not built"
else
  probe_dlls "i686 probe, 64-bit prefix" "$WINE" \
    "$BUILD/tests/wine/kestrune_dll_search_probe.exe" "$BUILD/tests/wine/kestrune_planted_dll.dll"
fi

# ---- Kestrune.exe starts and shows its window ------------------------------

# The DLLs Kestrune.exe delay-loads (cmake/windows.cmake), planted beside it.
# Not version.dll: Wine's own 32-bit user32.dll imports it (Windows' does
# not), so a planted copy loads before any program's code runs; the probe
# above covers it.
PLANTED_BESIDE_EXE=(winmm.dll wininet.dll dxgi.dll wsock32.dll)

# A screen of its own, the size of the README's screenshots.
start_display() { [[ ${#xvfb_pids[@]} -gt 0 ]] || start_xvfb 97 1024x768; }

# shows_window <label> <prefix> <exe>: starts the installer from a folder
# with PLANTED_BESIDE_EXE beside it, waits up to 60 s for its window, takes
# a screenshot, closes it again, and checks that no planted DLL was loaded
# and that comdlg32 was not (it loads when a folder chooser first opens).
shows_window() {
  local label=$1 prefix=$2 exe=$3 pid shot dir dll loaded="" overrides
  use_prefix "$prefix"
  dir=$WORK/$label-$prefix
  mkdir -p "$dir"
  cp "$exe" "$dir/"
  for dll in "${PLANTED_BESIDE_EXE[@]}"; do cp "$BUILD/tests/wine/kestrune_planted_dll.dll" "$dir/$dll"; done
  # Native before builtin, as on Windows, where there are no builtins.
  overrides=$(printf '%s,' "${PLANTED_BESIDE_EXE[@]%.dll}")
  # Disowned: wineserver -k ends it with SIGKILL, which bash would report.
  WINEDEBUG=+loaddll WINEDLLOVERRIDES="${overrides%,}=n,b;$WINEDLLOVERRIDES" "$WINE" "$dir/$(basename "$exe")" >"$WORK/$label.log" 2>&1 &
  pid=$!
  disown "$pid"
  # The README's licence screen is the shipped exe's own.
  shot=$SHOTS/$label-$prefix.png
  [[ $prefix == win64 ]] && shot=$SCREENSHOT_DIR/windows-main-window.png
  screenshot "$shot" "^Kestrune" "$pid"
  case $? in
    0) pass "$label shows its window ($prefix prefix, $screenshot_colours colours), screenshot $shot" ;;
    1) fail "$label shows its window ($prefix prefix)" "no window; log: $(tail -c 400 "$WORK/$label.log")" ;;
    *) fail "$label shows its window ($prefix prefix)" "the screen has $screenshot_colours colours: nothing was painted ($shot)" ;;
  esac
  "$WINESERVER" -k 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  for dll in "${PLANTED_BESIDE_EXE[@]}"; do [[ -f "$dir/$dll.loaded" ]] && loaded+=" $dll"; done
  if [[ -n "$loaded" ]]; then
    fail "$label keeps DLLs planted beside it from loading ($prefix prefix)" "loaded:$loaded"
  else
    pass "$label keeps ${PLANTED_BESIDE_EXE[*]} planted beside it from loading ($prefix prefix)"
  fi
  if ! grep -q 'Loaded .*user32' "$WORK/$label.log"; then
    fail "$label starts without comdlg32 ($prefix prefix)" "no +loaddll lines in its log"
  elif grep -qi 'Loaded .*comdlg32' "$WORK/$label.log"; then
    fail "$label starts without comdlg32 ($prefix prefix)" "$(grep -i -m1 'Loaded .*comdlg32' "$WORK/$label.log")"
  else
    pass "$label starts without comdlg32 ($prefix prefix)"
  fi
  # JUCE lists DXGI's outputs to wait for the vertical blank, which under
  # Wine starts Direct3D on OpenGL for a WaitForVBlank that is a stub
  # (cmake/patches/wine-no-dxgi.patch).
  if grep -qi 'Loaded .*\(dxgi\|wined3d\)' "$WORK/$label.log"; then
    fail "$label starts without Direct3D ($prefix prefix)" "$(grep -i -m1 'Loaded .*\(dxgi\|wined3d\)' "$WORK/$label.log")"
  else
    pass "$label starts without Direct3D: neither dxgi nor wined3d loaded ($prefix prefix)"
  fi
}

# What vendors ship is signed (tools/sign-exe.sh): the programs run here are
# signed copies, with a throw-away certificate, so that a signature that
# disturbed the appended archive or the resources would show.
sign_copy() { tests/release/sign-test-exe.sh "$1" "$2" >"$WORK/sign.log" 2>&1 || { cat "$WORK/sign.log"; return 1; }; }
mkdir -p "$WORK/signed"
SIGNED_EXE=$WORK/signed/Kestrune.exe
if [[ -f "$EXE" ]] && ! sign_copy "$EXE" "$SIGNED_EXE"; then
  fail "signed copy of Kestrune.exe" "tests/release/sign-test-exe.sh failed"
fi

PREFIX_KINDS=(win64)
((HAVE_WIN32)) && PREFIX_KINDS+=(win32)
if [[ ! -f "$EXE" ]]; then
  fail "Kestrune.exe under Wine" "not built"
elif ! start_display; then
  fail "Kestrune.exe under Wine" "could not start Xvfb"
else
  for prefix in "${PREFIX_KINDS[@]}"; do
    if tools/wine-env.sh "$prefix" true; then
      shows_window Kestrune.exe "$prefix" "$SIGNED_EXE"
    else
      fail "Kestrune.exe shows its window ($prefix prefix)" "could not make the $prefix prefix"
    fi
  done
fi

# ---- the whole program under Wine ------------------------------------------

# The autopilot (tests/support/AutopilotMain.cpp): the shipped program's
# sources built for i686 with an entry point that answers boxes and clicks
# buttons, driven through the same runs as tests/FlowTests.cpp and
# tests/ExecutableTests.cpp natively, but against the real Windows folders of
# a 64-bit prefix.
AP_LABEL="i686" AP_EXE="" HOLD_EXE=$BUILD/tests/wine/kestrune_hold_file.exe ARCHIVES=$BUILD/test-archives
if [[ -f "$BUILD/kestrune_autopilot.exe" ]] && sign_copy "$BUILD/kestrune_autopilot.exe" "$WORK/signed/autopilot.exe"; then
  AP_EXE=$WORK/signed/autopilot.exe
fi

# Wine's cmd takes no quotes around the program: a copy in a path without
# spaces. cmd waits for the GUI program, passes its output on and shows its
# full return code, which the shell's exit status cuts to the low 8 bits.
mkdir -p "$WORK/bin"

# to_windows <unix path> / to_unix <windows path>
to_windows() { "$WINE" winepath -w "$1" 2>/dev/null; }
to_unix() { "$WINE" winepath -u "$1" 2>/dev/null; }

# autopilot <name> <script> [archive]: one run; its lines in $WORK/<name>.out,
# the full return code as the line "RC=<code>".
autopilot() {
  local name=$1 script=$2 archive=${3:-}
  KESTRUNE_AUTOPILOT="$script" KESTRUNE_TEST_ARCHIVE="${archive:+$(to_windows "$ARCHIVES/$archive.zip")}" \
    timeout 120 "$WINE" cmd /c "$(to_windows "$WORK/bin/autopilot.exe") & echo RC=%errorlevel%" \
    2>/dev/null | tr -d '\r' >"$WORK/$name.out"
}
saw() { grep -qxF -- "$2" "$WORK/$1.out"; }
rc_of() { sed -n 's/^RC=//p' "$WORK/$1.out" | tail -1; }
tail_of() { tail -n 12 "$WORK/$1.out" | tr '\n' ' ' | cut -c1-900; }

# Every case starts as a user who never ran the installer on a machine
# without plug-in folders.
fresh_state() {
  rm -f "$APPDATA_DIR/Orvane/Kestrune/Kestrune.settings"
  rm -rf "$PF86/VSTPlugins" "$PF64/VSTPlugins" "$PF86/Common Files/VST3" "$PF64/Common Files/VST3" \
    "$PF64/Common Files/Avid"
}

flow_cases() {
  local who="($AP_LABEL, 64-bit prefix)" row ok missing f
  cp "$AP_EXE" "$WORK/bin/autopilot.exe"
  cp "$HOLD_EXE" "$WORK/bin/hold_file.exe"
  PF86=$(to_unix 'C:\Program Files (x86)')
  PF64=$(to_unix 'C:\Program Files')
  APPDATA_DIR=$(to_unix "$("$WINE" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")
  if [[ ! -d "$PF86" || ! -d "$PF64" || ! -d "$APPDATA_DIR" ]]; then
    fail "whole program $who" "prefix folders not found: '$PF86' '$PF64' '$APPDATA_DIR'"
    return
  fi

  # a. Start-up facts: the 64-bit rows are offered; AAX is off without
  # Avid's plug-in folder.
  fresh_state
  autopilot facts "click:I Agree;ready;dump;quit"
  ok=1
  saw facts 'FACTS C:\Program Files (x86)|C:\Program Files' || ok=0
  for row in "VST 64bit|C:\Program Files\VSTPlugins\Orvane|enabled|on" \
    "VST3 64bit|C:\Program Files\Common Files\VST3\Orvane|enabled|on" \
    "AAX 64bit|C:\Program Files\Common Files\Avid\Audio\Plug-Ins\Orvane|enabled|off"; do
    saw facts "ROW $row" || ok=0
  done
  if ((ok)) && [[ $(rc_of facts) == 0 ]]; then
    pass "start-up facts $who: x86 and 64-bit program files, 64-bit rows enabled, AAX off without Avid's folder"
  else
    fail "start-up facts $who" "$(tail_of facts)"
  fi
  # Registering a window for drops marshals it through COM under Wine, for
  # drops the installer never takes (cmake/patches/no-file-drop-target.patch).
  if saw facts 'WINDOW no drop target'; then
    pass "the main window is no OLE drop target $who"
  else
    fail "the main window is no OLE drop target $who" "$(grep '^WINDOW' "$WORK/facts.out" || echo 'no WINDOW line')"
  fi

  # b. A metadata failure and a missing plug-in: box and full return code.
  autopilot logo "box:Something went wrong=OK" missing-logo
  if saw logo "BOX Something went wrong|missing logo" && [[ $(rc_of logo) == 2004 ]]; then
    pass "missing logo $who: its box and return code 2004 (seen through cmd)"
  else
    fail "missing logo $who" "expected the box and RC=2004: $(tail_of logo)"
  fi
  # An archive that cannot be read as a whole: one box, its own code. The
  # bzip2 entry is one the host's libzip reads and the exe's does not.
  for a in damaged-bzip2-entry damaged-encrypted-entry damaged-overlapping damaged-two-archives damaged-cut-short \
    damaged-garbage-after directory-offset-4-high; do
    autopilot "$a" "box:Damaged installer=OK" "$a"
    if [[ $(grep -c '^BOX ' "$WORK/$a.out") == 1 && $(rc_of "$a") == 2005 ]] &&
      saw "$a" "BOX Damaged installer|This installer's data is damaged. Please download the installer again."; then
      pass "$a $who: the one box 'Damaged installer' and return code 2005"
    else
      fail "$a $who" "expected the one box and RC=2005: $(tail_of "$a")"
    fi
  done
  autopilot vst64 "box:Internal Error=OK;click:I Agree" missing-vst64
  if grep -q '^BOX Internal Error|Please contact support:\\n\\npath not found:\\nVST 64bit/Lumetra.dll\\n' "$WORK/vst64.out" &&
    [[ $(rc_of vst64) == 3000 ]]; then
    pass "missing VST 64bit file $who: 'Internal Error' and return code 3000"
  else
    fail "missing VST 64bit file $who" "expected the box and RC=3000: $(tail_of vst64)"
  fi

  # The same in an installer built without the check, over an archive whose
  # list of entries is longer than the screen: the box holds all of it (a
  # box's own lines keep 2,048 characters and were cut at the screen).
  autopilot vst64-long "box:Internal Error=OK;click:I Agree" missing-vst64-long-list
  if grep -q '^BOX Internal Error|Please contact support:\\n\\npath not found:\\nVST 64bit/Lumetra.dll\\n.*Extras/Note399.txt' "$WORK/vst64-long.out" &&
    [[ $(rc_of vst64-long) == 3000 ]]; then
    pass "missing VST 64bit file, 400 more entries $who: 'Internal Error' lists every entry, return code 3000"
  else
    fail "missing VST 64bit file, 400 more entries $who" "expected every entry and RC=3000: $(tail_of vst64-long)"
  fi

  # c. Earlier installations below C:\Program Files\Common Files.
  fresh_state
  mkdir -p "$PF64/Common Files/VST3/Sub/Lumetra.vst3/Contents/x86_64-win" "$PF64/Common Files/Avid/Audio/Plug-Ins"
  echo bundle >"$PF64/Common Files/VST3/Sub/Lumetra.vst3/Contents/x86_64-win/Lumetra.vst3"
  autopilot found "ctrlalt;click:I Agree;ready;dump;log;quit"
  if saw found 'ROW VST3 64bit|C:\Program Files\Common Files\VST3\Sub|enabled|on' &&
    saw found 'ROW AAX 64bit|C:\Program Files\Common Files\Avid\Audio\Plug-Ins\Orvane|enabled|on' &&
    grep -q '^LOG .*Package found after search in preferred location' "$WORK/found.out"; then
    pass "earlier VST3 bundle in Common Files\\VST3\\Sub proposed and logged, AAX on with Avid's folder $who"
  else
    fail "earlier installations found $who" "$(grep -e '^ROW' "$WORK/found.out" | tr '\n' ' ') $(grep -o 'Package found[^\\]*' "$WORK/found.out")"
  fi

  # d. Install every row, start again, then uninstall.
  fresh_state
  mkdir -p "$PF64/Common Files/Avid/Audio/Plug-Ins"
  local install="box:Please confirm the installation settings:=Install Now!;box:Installation has finished!=OK;click:I Agree;ready;click:Install Now!"
  local files=("$PF86/VSTPlugins/Orvane/Lumetra.dll" "$PF64/VSTPlugins/Orvane/Lumetra.dll"
    "$PF86/Common Files/VST3/Orvane/Lumetra.vst3" "$PF64/Common Files/VST3/Orvane/Lumetra.vst3"
    "$PF64/Common Files/Avid/Audio/Plug-Ins/Orvane/Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin")
  local settings="$APPDATA_DIR/Orvane/Kestrune/Kestrune.settings" values settings_before
  autopilot install "$install" complete
  missing=""
  for f in "${files[@]}"; do [[ -f "$f" ]] || missing+=" $f"; done
  values=$(grep -o '<VALUE ' "$settings" 2>/dev/null | wc -l)
  if [[ $(rc_of install) == 0 && -z "$missing" && $values == 10 ]] && saw install "BOX Installation has finished!|"; then
    pass "install of every row $who: the five files in x86 and 64-bit folders, 10 settings values"
  else
    fail "install of every row $who" "RC=$(rc_of install), missing:${missing:-none}, $values settings values; $(tail_of install)"
  fi
  settings_before=$(cat "$settings" 2>/dev/null)

  autopilot second "click:I Agree;ready;dump;quit" complete
  ok=1
  for row in 'VST 32bit|C:\Program Files (x86)\VSTPlugins\Orvane' 'VST 64bit|C:\Program Files\VSTPlugins\Orvane' \
    'VST3 32bit|C:\Program Files (x86)\Common Files\VST3\Orvane' 'VST3 64bit|C:\Program Files\Common Files\VST3\Orvane' \
    'AAX 64bit|C:\Program Files\Common Files\Avid\Audio\Plug-Ins\Orvane'; do
    saw second "ROW $row|enabled|on" || ok=0
  done
  if ((ok)) && saw second "UNINSTALL visible|enabled"; then
    pass "second start $who proposes the same folders and offers Uninstall"
  else
    fail "second start $who" "$(grep -e '^ROW' -e '^UNINSTALL' "$WORK/second.out" | tr '\n' ' ')"
  fi

  # e. The installed VST3 64bit file held open by a host without delete
  # sharing: the box names it, and "Retry" after the holder let go succeeds.
  # The box comes about 3 s after the holder took the file natively and
  # several times later where QEMU runs the 32-bit programs; it holds on for
  # 25 s so that a slow machine still meets it, and later boxes of a "Retry"
  # that came too early are answered again (for 32 s in all).
  local held="$PF64/Common Files/VST3/Orvane/Lumetra.vst3" holder
  : >"$WORK/hold.out"
  "$WINE" "$WORK/bin/hold_file.exe" "$(to_windows "$held")" 25000 >"$WORK/hold.out" 2>&1 &
  holder=$!
  for _ in $(seq 100); do grep -q '^HOLDING' "$WORK/hold.out" && break; sleep 0.05; done
  autopilot held "$install;box:An error has occurred=Retry@4000$(printf ';box:An error has occurred=Retry@2000%.0s' {1..14})" complete
  wait "$holder" 2>/dev/null
  if grep -qF 'BOX An error has occurred|Please close all running applications. Could not remove/replace the file:\nC:\Program Files\Common Files\VST3\Orvane\Lumetra.vst3' "$WORK/held.out" &&
    saw held "BOX Installation has finished!|" && [[ $(rc_of held) == 0 && -f "$held" ]]; then
    pass "file held open without delete sharing $who: 'An error has occurred' names it, Retry after release finishes"
  else
    fail "file held open without delete sharing $who" "holder: $(tr '\n' ' ' <"$WORK/hold.out"); $(grep -e '^BOX' -e '^RC' "$WORK/held.out" | cut -c1-200 | tr '\n' ' ')"
  fi

  # e2. The same file held and "Ignore" at each question: the row is not
  # installed, and its folder holds the plug-in and nothing beside it (Wine's
  # ReplaceFileW left an empty "rf….tmp" there when it could not move the
  # file it was to replace). The holder outlasts the run and goes with the
  # prefix's server.
  : >"$WORK/hold.out"
  "$WINE" "$WORK/bin/hold_file.exe" "$(to_windows "$held")" 90000 >"$WORK/hold.out" 2>&1 &
  holder=$!
  for _ in $(seq 100); do grep -q '^HOLDING' "$WORK/hold.out" && break; sleep 0.05; done
  autopilot ignored "$install;box:Installation incomplete!=OK$(printf ';box:An error has occurred=Ignore%.0s' {1..4})" complete
  "$WINESERVER" -k 2>/dev/null
  wait "$holder" 2>/dev/null
  local beside
  beside=$(cd "$(dirname "$held")" && find . -mindepth 1 -printf '%P ')
  if grep -qF 'BOX An error has occurred|Please close all running applications. Could not remove/replace the file:\nC:\Program Files\Common Files\VST3\Orvane\Lumetra.vst3' "$WORK/ignored.out" &&
    grep -q '^BOX Installation incomplete!|' "$WORK/ignored.out" && [[ $beside == "Lumetra.vst3 " ]]; then
    pass "file held open, \"Ignore\" at each question $who: 'Installation incomplete!', the plug-in folder holds the plug-in alone"
  else
    fail "file held open, \"Ignore\" at each question $who" "in the folder: $beside; holder: $(tr '\n' ' ' <"$WORK/hold.out"); $(grep -e '^BOX' -e '^RC' "$WORK/ignored.out" | cut -c1-200 | tr '\n' ' ')"
  fi

  autopilot uninstall "box:Uninstalling: =Uninstall Now!;box:Uninstallation has finished!=OK;click:I Agree;ready;click:Uninstall" complete
  local left=""
  for f in "${files[@]}"; do [[ -e "$f" ]] && left+=" $f"; done
  [[ -e "$PF64/Common Files/Avid/Audio/Plug-Ins/Orvane/Lumetra.aaxplugin" ]] && left+=" the AAX bundle"
  if [[ $(rc_of uninstall) == 0 && -z "$left" && -d "$PF86/VSTPlugins/Orvane" && -d "$PF64/Common Files/Avid/Audio/Plug-Ins/Orvane" ]] &&
    [[ "$(cat "$settings" 2>/dev/null)" == "$settings_before" ]]; then
    pass "uninstall $who removes the files and the AAX bundle, keeps the folders and the settings"
  else
    fail "uninstall $who" "RC=$(rc_of uninstall), left:${left:-nothing}; $(tail_of uninstall)"
  fi

  # g. One run at a time: a second start while a first holds at its rows
  # says so and ends with 4001, the first then installs as if alone; a
  # first run killed from outside blocks no later one.
  fresh_state
  local go=$WORK/go-ahead first
  rm -f "$go"
  KESTRUNE_AUTOPILOT="${install/;ready;/;ready;file:$(to_windows "$go");}" KESTRUNE_TEST_ARCHIVE="$(to_windows "$ARCHIVES/complete.zip")" \
    timeout 120 "$WINE" cmd /c "$(to_windows "$WORK/bin/autopilot.exe") & echo RC=%errorlevel%" >"$WORK/first.raw" 2>/dev/null &
  first=$!
  # Read as it comes: a pipe through tr would hold the lines back.
  for _ in $(seq 240); do grep -q '^STEP ready' "$WORK/first.raw" && break; sleep 0.5; done
  autopilot second-start "box:Already running=OK;click:I Agree;ready;quit" complete
  : >"$go"
  wait "$first"
  tr -d '\r' <"$WORK/first.raw" >"$WORK/first.out"
  if saw second-start "BOX Already running|The installer of Lumetra is already running." && [[ $(rc_of second-start) == 4001 ]] &&
    ! saw second-start "STEP click:I Agree" && saw first "BOX Installation has finished!|" && [[ $(rc_of first) == 0 ]] &&
    [[ -f "$PF64/VSTPlugins/Orvane/Lumetra.dll" ]]; then
    pass "a second start while the first runs $who: 'Already running' and 4001; the first installs as if alone"
  else
    fail "a second start while the first runs $who" "second: $(tail_of second-start); first: $(tail_of first)"
  fi
  KESTRUNE_AUTOPILOT="click:I Agree;ready" KESTRUNE_TEST_ARCHIVE="$(to_windows "$ARCHIVES/complete.zip")" \
    "$WINE" "$WORK/bin/autopilot.exe" >"$WORK/killed.out" 2>/dev/null &
  first=$!
  for _ in $(seq 240); do grep -q '^STEP ready' "$WORK/killed.out" && break; sleep 0.5; done
  kill -9 "$first" 2>/dev/null
  wait "$first" 2>/dev/null
  autopilot after-kill "click:I Agree;ready;quit" complete
  if grep -q "^STEP ready" "$WORK/killed.out" && [[ $(rc_of after-kill) == 0 ]] && saw after-kill "STEP ready" && ! grep -q '^BOX' "$WORK/after-kill.out"; then
    pass "a run killed while it held the lock blocks no later one $who"
  else
    fail "a run killed while it held the lock blocks no later one $who" "killed: $(tail_of killed); next: $(tail_of after-kill)"
  fi

  # f. Screenshots of the Windows build (the licence screen comes from the
  # shipped exe above): the rows once the start-up search has ended.
  fresh_state
  mkdir -p "$PF64/Common Files/Avid/Audio/Plug-Ins"
  window_shot windows-rows "STEP ready" "target rows" "click:I Agree;ready"
  repainted_after_click "$SCREENSHOT_DIR/windows-main-window.png" "$SCREENSHOT_DIR/windows-rows.png"
  # The installer's own message boxes and the setup log, left unanswered.
  SHOT_WINDOW='^Something went wrong' SHOT_ARCHIVE=$(to_windows "$ARCHIVES/missing-version.zip") \
    window_shot windows-info-box "BOX Something went wrong" "information box"
  SHOT_WINDOW='^Please confirm' window_shot windows-question-box "BOX Please confirm" "question box" "click:I Agree;ready;click:Install Now!"
  SHOT_WINDOW='^Setup Log' window_shot windows-setup-log "STEP ctrlalt" "setup log" "wait:1000;ctrlalt"
  fresh_state
}

# The shipped exe started twice, as a user might: the second shows its
# "Already running" box (a screenshot) and ends with 4001 once answered, the
# first's window stays; once the first is killed from outside, the next
# start shows its own window.
shipped_one_run_at_a_time() {
  local dir=$WORK/one-run first second box rc shot=$SHOTS/already-running.png
  mkdir -p "$dir"
  cp "$SIGNED_EXE" "$dir/Kestrune.exe"
  "$WINE" "$dir/Kestrune.exe" >"$WORK/one-run-first.log" 2>&1 &
  first=$!
  disown "$first"
  if ! wait_for_window '^Kestrune' "$first" >/dev/null; then
    fail "Kestrune.exe: a second start while the first runs" "the first showed no window"
    return
  fi
  "$WINE" cmd /c "$(to_windows "$dir/Kestrune.exe") & echo RC=%errorlevel%" 2>/dev/null | tr -d '\r' >"$WORK/one-run-second.out" &
  second=$!
  screenshot "$shot" '^Already running' "$second"
  box=$?
  if ((box == 0)); then
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Already running' | head -1)" 2>/dev/null
    xdotool key --clearmodifiers Return
  fi
  for _ in $(seq 60); do kill -0 "$second" 2>/dev/null || break; sleep 0.5; done
  rc=$(sed -n 's/^RC=//p' "$WORK/one-run-second.out" | tail -1)
  if ((box == 0)) && [[ $rc == 4001 ]] && kill -0 "$first" 2>/dev/null &&
    xdotool search --onlyvisible --name '^Kestrune' >/dev/null 2>&1; then
    pass "Kestrune.exe: a second start shows 'Already running' (screenshot $shot) and ends with 4001; the first's window stays"
  else
    fail "Kestrune.exe: a second start while the first runs" "box: status $box, RC=${rc:-none}, first $(kill -0 "$first" 2>/dev/null && echo running || echo gone)"
  fi
  kill -9 "$first" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
  "$WINE" "$dir/Kestrune.exe" >"$WORK/one-run-next.log" 2>&1 &
  first=$!
  disown "$first"
  if wait_for_window '^Kestrune' "$first" >/dev/null && ! xdotool search --onlyvisible --name '^Already running' >/dev/null 2>&1; then
    pass "Kestrune.exe: a first run killed from outside blocks no later start"
  else
    fail "Kestrune.exe: a first run killed from outside blocks no later start" "$(tail -c 300 "$WORK/one-run-next.log")"
  fi
  "$WINESERVER" -k 2>/dev/null
}

# The shipped program with that archive appended unchecked: its "Internal
# Error" box after "I Agree" lies within the screen (a screenshot to look at).
shipped_long_box() {
  local exe=$WORK/unchecked/Kestrune.exe pid main box WIDTH HEIGHT X Y border shot=$SHOTS/internal-error-long-list.png
  mkdir -p "$WORK/unchecked"
  if ! python3 cmake/scripts/append_archive.py "$BUILD/program/Kestrune.exe" "$ARCHIVES/missing-vst64-long-list.zip" "$exe" >/dev/null; then
    fail "Kestrune.exe without the check: the long 'Internal Error' box" "append_archive.py failed"
    return
  fi
  "$WINE" "$exe" >"$WORK/unchecked.log" 2>&1 &
  pid=$!
  if ! main=$(wait_for_window '^Kestrune' "$pid"); then
    fail "Kestrune.exe without the check: the long 'Internal Error' box" "no window: $(tail -c 300 "$WORK/unchecked.log")"
    return
  fi
  sleep 2
  # "I Agree", at (600, 555) of the 800 x 600 content within Wine's frame.
  eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(WIDTH|HEIGHT)=')"
  border=$(((WIDTH - 800) / 2))
  xdotool mousemove --window "$main" $((border + 600)) $((HEIGHT - 600 - border + 555)) click 1
  screenshot "$shot" '^Internal Error' "$pid"
  box=$?
  if ((box == 0)); then
    eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name '^Internal Error' | head -1)")"
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Internal Error' | head -1)" 2>/dev/null
    xdotool key --clearmodifiers Return
  fi
  wait "$pid"
  local rc=$?
  if ((box == 0 && X >= 0 && Y >= 0 && X + WIDTH <= 1024 && Y + HEIGHT <= 768 && rc == 3000 % 256)); then
    pass "Kestrune.exe without the check: the long 'Internal Error' box lies within the screen (${WIDTH}x$HEIGHT at $X,$Y; screenshot $shot), exit status 3000 % 256"
  else
    fail "Kestrune.exe without the check: the long 'Internal Error' box" "box status $box, ${WIDTH:-?}x${HEIGHT:-?} at ${X:-?},${Y:-?} on 1024x768, exit status $rc"
  fi
  "$WINESERVER" -k 2>/dev/null
}

# window_shot <file name> <line to wait for> <what> [script]: the autopilot
# left running until its window (SHOT_WINDOW, default the main one) and the
# line are there, then the screen.
window_shot() {
  local name=$1 line=$2 what=$3 script=${4:-} pid shot=$SCREENSHOT_DIR/$1.png
  : >"$WORK/$name.out"
  KESTRUNE_AUTOPILOT="$script" KESTRUNE_TEST_ARCHIVE="${SHOT_ARCHIVE:-}" "$WINE" "$WORK/bin/autopilot.exe" >"$WORK/$name.out" 2>/dev/null &
  pid=$!
  disown "$pid"
  SCREENSHOT_SETTLE=2 screenshot "$shot" "${SHOT_WINDOW:-^Kestrune}" "$pid" "$WORK/$name.out" "$line"
  case $? in
    0) pass "screenshot of the $what ($AP_LABEL, $screenshot_colours colours): $shot" ;;
    1) fail "screenshot of the $what ($AP_LABEL)" "no window or no '$line': $(tr '\r\n' '  ' <"$WORK/$name.out")" ;;
    *) fail "screenshot of the $what ($AP_LABEL)" "only $screenshot_colours colours in $shot" ;;
  esac
  "$WINESERVER" -k 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
}

# repainted_after_click <licence screen> <rows screen>: both of the same
# screen, the main window in the same place. JUCE shows what repaint() asked
# for only on its vertical-blank thread's tick; under Wine there is no
# vertical blank to wait for (cmake/patches/mingw-vblank-fallback.patch), and
# without the tick the rows would never replace the licence screen.
repainted_after_click() {
  local differ
  if [[ ! -f $1 || ! -f $2 ]]; then
    fail "the window repaints after a click ($AP_LABEL)" "no screenshots $1 and $2"
    return
  fi
  differ=$(compare -metric AE "$1" "$2" null: 2>&1 >/dev/null)
  if [[ $differ =~ ^[0-9]+$ ]] && ((differ > 20000)); then
    pass "the window repaints after a click: the rows replace the licence screen ($differ pixels changed, $AP_LABEL)"
  else
    fail "the window repaints after a click ($AP_LABEL)" "the rows' screenshot differs from the licence screen's in ${differ:-?} pixels: $2"
  fi
}

if [[ -z "$AP_EXE" ]]; then
  fail "whole program under Wine" "no kestrune_autopilot.exe in $BUILD"
elif ! start_display; then
  fail "whole program under Wine" "could not start Xvfb"
else
  use_prefix win64
  flow_cases
  shipped_one_run_at_a_time
  shipped_long_box

  # Under 32-bit Windows the 64-bit rows are shown but cannot be chosen.
  if ((!HAVE_WIN32)); then
    echo "note: no 32-bit prefix with KESTRUNE_WINE_DIR; the rows under 32-bit Windows are covered by the Linux tests (MainComponentTests)"
  elif ! use_prefix win32; then
    fail "64-bit rows disabled (i686, 32-bit prefix)" "could not make the win32 prefix"
  else
    cp "$AP_EXE" "$WORK/bin/autopilot.exe"
    autopilot facts32 "click:I Agree;ready;dump;quit"
    if saw facts32 'FACTS C:\Program Files|' && [[ $(grep -c '^ROW [A-Z0-9]* 64bit (not enabled)|.*|disabled|' "$WORK/facts32.out") == 3 ]] &&
      ! grep -q '^ROW [^|]*32bit (not enabled)' "$WORK/facts32.out"; then
      pass "64-bit rows disabled and '(not enabled)' (i686, 32-bit prefix)"
    else
      fail "64-bit rows disabled (i686, 32-bit prefix)" "$(grep -e '^FACTS' -e '^ROW' "$WORK/facts32.out" | tr '\n' ' ')"
    fi
    "$WINESERVER" -k 2>/dev/null
  fi
fi

checks_summary wine
