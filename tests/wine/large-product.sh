#!/usr/bin/env bash
# A product of about 300 MB through the shipped program under Wine, as a
# vendor of a sample library ships it and a user installs it:
#   - the exe built from that product (the cmake target
#     kestrune_large_product: tests/archives/make_large_product.py's
#     archive, checked and appended like any product), signed as vendors ship
#     it;
#   - started in the 64-bit prefix and installed through its window: "I
#     Agree", "Install Now!", the confirmation and the closing box, clicked
#     and answered with the Return key as a user does;
#   - it must end with "Installation has finished!" and 0, and every file it
#     wrote must equal its archive entry byte for byte;
#   - its peak anonymous memory must stay within the demo product's,
#     installed the same way first, and 300 bytes for each further entry: a
#     program that held the archive or a whole entry in memory would not;
#   - then the same installer updates that installation and uninstalls it,
#     through the window: its library holds far more than the 150 files a
#     removal may take that neither the archive nor the installation's
#     record names, and each run must end with its "has finished!" box and 0,
#     the uninstallation leaving nothing of the library.
#
#   tests/wine/large-product.sh <build-dir> [<installer.exe> <its archive>]
# With an installer and its archive, that one is installed instead of the
# 300 MB product's (CTest's products past the ZIP64 limits, the benchmark's
# largest).
# Prints one PASS/FAIL line per check and exits non-zero on any FAIL.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
BUILD=$(realpath "${1:?usage: large-product.sh <build-dir>}")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-large-product.XXXXXX")
PRODUCT=Lumetra
SUITE="wine large product"
# shellcheck source=tests/wine/window-driver.sh
source tests/wine/window-driver.sh

if (($# == 3)); then
  installer=$(realpath "$2") archive=$(realpath "$3")
else
  echo "== building the installer of a 300 MB product"
  if ! cmake --build "$BUILD" --target kestrune_large_product >"$WORK/build.log" 2>&1; then
    fail "installer of a 300 MB product builds" "$(tail -c 600 "$WORK/build.log")"
    finish
  fi
  installer=$BUILD/LargeProduct.exe
  archive=$(sed -n 's/^KESTRUNE_LARGE_PRODUCT_ARCHIVE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
fi
exe=$WORK/signed/LargeProduct.exe
mkdir -p "$WORK/signed"
if ! tests/release/sign-test-exe.sh "$installer" "$exe" >"$WORK/sign.log" 2>&1 ||
  ! tests/release/sign-test-exe.sh "$BUILD/Kestrune.exe" "$WORK/signed/Kestrune.exe" >>"$WORK/sign.log" 2>&1; then
  fail "signed copies of the installers" "$(tail -c 400 "$WORK/sign.log")"
  finish
fi
echo "archive: $(stat -c %s "$archive") bytes, installer: $(stat -c %s "$exe") bytes"

enter_prefix 93
library=$programdata/Orvane/$PRODUCT/Library.$PRODUCT

# The demo product first, through the same window: what the program needs
# whatever the product's size.
run_through_window demo "$WORK/signed/Kestrune.exe" || finish
demo_peak_kb=$peak_kb
label="$(($(stat -c %s "$archive") / 1000000)) MB product"
run_through_window "$label" "$exe" || finish
if ((run_rc == 0)); then
  pass "$label: shown, installed, \"Installation has finished!\" and return code 0 ($run_seconds s after the confirmation)"
else
  fail "$label: the install ends with return code 0" "got $run_rc"
fi

# Every entry of the rows that were ticked, compared with what was written.
mkdir -p "$WORK/entries"
unzip -q "$archive" -d "$WORK/entries"
mismatches=""
compare() { cmp -s "$1" "$2" || mismatches+=" $2"; }
compare "$WORK/entries/VST 64bit/$PRODUCT.dll" "$pf64/VSTPlugins/Orvane/$PRODUCT.dll"
compare "$WORK/entries/VST3 64bit/$PRODUCT.vst3" "$pf64/Common Files/VST3/Orvane/$PRODUCT.vst3"
compare "$WORK/entries/VST 32bit/$PRODUCT.dll" "$pf86/VSTPlugins/Orvane/$PRODUCT.dll"
compare "$WORK/entries/VST3 32bit/$PRODUCT.vst3" "$pf86/Common Files/VST3/Orvane/$PRODUCT.vst3"
# compare_tree <entries folder> <installed folder>: every file, and no more.
compared=0
compare_tree() {
  diff -rq "$1" "$2" >"$WORK/diff.log" 2>&1 || mismatches+=" $(head -c 300 "$WORK/diff.log")"
  compared=$((compared + $(find "$1" -type f | wc -l)))
}
compare_tree "$WORK/entries/ContentLibrary" "$library"
compare_tree "$WORK/entries/AAX/$PRODUCT.aaxplugin" "$pf64/Common Files/Avid/Audio/Plug-Ins/Orvane/$PRODUCT.aaxplugin"
if [[ -z "$mismatches" ]] && ((compared > 500)); then
  pass "every installed file equals its entry: four plug-ins, the AAX bundle and the library, $compared files in the bundles ($(du -sm "$library" | cut -f1) MB)"
else
  fail "every installed file equals its entry" "differ or missing:${mismatches:0:600}"
fi

# Nothing of the archive is held, nor a whole entry: only its directory, at
# most 300 bytes more for each entry than the demo product has. The samples
# are 0.2 s apart and Wine's heap grows in steps, so two runs of the same
# product differ by up to a few hundred kilobytes: 1 MB of that is allowed.
slack_kb=1024
entries=$(unzip -Z1 "$archive" | wc -l)
demo_entries=$(unzip -Z1 "$BUILD/demo/$PRODUCT.zip" | wc -l)
bound_kb=$((demo_peak_kb + (entries - demo_entries) * 300 / 1024 + slack_kb))
if ((peak_kb > 0 && demo_peak_kb > 0 && peak_kb <= bound_kb)); then
  pass "peak anonymous memory $peak_kb kB with $entries entries in $(($(stat -c %s "$archive") / 1000000)) MB, $demo_peak_kb kB with the demo product: $(((peak_kb - demo_peak_kb) * 1024 / (entries > demo_entries ? entries - demo_entries : 1))) bytes per further entry (at most $bound_kb kB: 300 bytes per entry, and 1 MB)"
else
  fail "peak anonymous memory within the demo's and 300 bytes per entry" \
    "$peak_kb kB with $entries entries, $demo_peak_kb kB with the demo product's $demo_entries, bound $bound_kb kB"
fi

# An update over that installation, then its removal: the library's files
# are the archive's own, however many they are.
presets=$(find "$library" -type f | wc -l)
for mode in update uninstall; do
  run_through_window "$label $mode" "$exe" "$mode" || finish
  if ((run_rc == 0)); then
    pass "$label: $mode of a library of $presets files through the window, \"has finished!\" and return code 0 ($run_seconds s after the confirmation, peak anonymous memory $peak_kb kB)"
  else
    fail "$label: the $mode ends with return code 0" "got $run_rc"
  fi
done
# Every file the installation wrote goes, samples too, and with them the
# library's folder.
left=$(find "$library" -type f 2>/dev/null | head -3)
if [[ -z "$left" && ! -e "$library" && ! -e "$pf64/Common Files/VST3/Orvane/$PRODUCT.vst3" && ! -e "$pf64/VSTPlugins/Orvane/$PRODUCT.dll" ]]; then
  pass "$label: the uninstall removed the plug-ins and the whole library, samples too"
else
  fail "$label: the uninstall removed the plug-ins and the whole library" "left: ${left:-the library folder}"
fi
finish
