#!/usr/bin/env bash
# A library's life through the shipped program under Wine, driven through
# its window as a user does (tests/wine/window-driver.sh), each installer
# built from its product like any vendor's and signed as vendors ship it:
#   - version 1 of a product installed; the user saves presets and notes of
#     their own into the library folder; version 2, whose banks are all
#     renamed and whose samples moved, installed over it; then uninstalled:
#     each run ends with its "has finished!" box and 0, version 1's files go
#     with the update, every installed file with the uninstallation (samples
#     too), and the user's files stay, an installed preset they saved over
#     too (the record's size and time, read through Windows, tell it);
#   - an update of the AAX bundle killed while the new bundle is written:
#     the bundle's name still holds the earlier bundle whole, and the next
#     run installs the new one, leaving nothing beside it.
#
#   tests/wine/library-life.sh <build-dir>
# Prints one PASS/FAIL line per check and exits non-zero on any FAIL.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
BUILD=$(realpath "${1:?usage: library-life.sh <build-dir>}")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-library-life.XXXXXX")
PRODUCT=Lumetra
SUITE="wine library life"
# shellcheck source=tests/wine/window-driver.sh
source tests/wine/window-driver.sh

echo "== building the installers of the library's versions"
if ! cmake --build "$BUILD" --target kestrune_library_v1 kestrune_library_v2 kestrune_aax_large >"$WORK/build.log" 2>&1; then
  fail "installers of the library's versions build" "$(tail -c 600 "$WORK/build.log")"
  finish
fi
mkdir -p "$WORK/signed"
for product in library-v1 library-v2 aax-large; do
  if ! tests/release/sign-test-exe.sh "$BUILD/tests/wine/$product.exe" "$WORK/signed/$product.exe" >"$WORK/sign.log" 2>&1; then
    fail "signed copy of $product.exe" "$(tail -c 400 "$WORK/sign.log")"
    finish
  fi
done

enter_prefix 94
library=$programdata/Orvane/$PRODUCT/Library.$PRODUCT
plugins="$pf64/Common Files/Avid/Audio/Plug-Ins/Orvane"

# ends_finished <label> <exe> <mode>: a run through the window that must end
# with its "has finished!" box and 0.
ends_finished() {
  run_through_window "$1" "$2" "$3" || return 1
  ((run_rc == 0)) || { fail "$1: ends with return code 0" "got $run_rc"; return 1; }
}
# files_below <folder>: every file below it, sorted, relative.
files_below() { (cd "$1" 2>/dev/null && find . -type f | sort); }

# ---- a library renamed between versions ------------------------------------

user_files=("My Presets/Mine 01.tesk3" "My Presets/Mine 02.tesk3" "My Presets/notes.txt")
ends_finished "version 1" "$WORK/signed/library-v1.exe" install || finish
for f in "${user_files[@]}"; do mkdir -p "$library/$(dirname "$f")" && echo "the user's own" >"$library/$f"; done
ends_finished "version 2 over version 1" "$WORK/signed/library-v2.exe" update || finish
mkdir -p "$WORK/v2"
unzip -q "$BUILD/test-archives/library-v2.zip" 'ContentLibrary/*' -d "$WORK/v2"
expected=$( (files_below "$WORK/v2/ContentLibrary"; for f in "${user_files[@]}"; do echo "./$f"; done) | sort)
if [[ "$(files_below "$library")" == "$expected" ]] && cmp -s "$WORK/v2/ContentLibrary/Factory 07/Preset 0399.tesk3" "$library/Factory 07/Preset 0399.tesk3"; then
  pass "library renamed between versions: the update ends \"Installation has finished!\" and 0, version 1's files gone, the user's kept"
else
  fail "library renamed between versions: update" "$(diff <(echo "$expected") <(files_below "$library") | head -5 | tr '\n' ' ')"
fi
# An installed preset the user saved over is theirs from then on.
changed="Factory 03/Preset 0003.tesk3"
echo "the user's version" >"$library/$changed"
ends_finished "version 2 uninstalled" "$WORK/signed/library-v2.exe" uninstall || finish
if [[ "$(files_below "$library")" == "$( (for f in "${user_files[@]}" "$changed"; do echo "./$f"; done) | sort)" ]] &&
  [[ "$(cat "$library/${user_files[0]}")" == "the user's own" && "$(cat "$library/$changed")" == "the user's version" && ! -e "$plugins/$PRODUCT.aaxplugin" ]]; then
  pass "library renamed between versions: the uninstallation ends \"Uninstallation has finished!\" and 0, every installed file gone, samples too, the user's kept, and an installed preset they saved over"
else
  fail "library renamed between versions: uninstallation" "left: $(files_below "$library" | head -5 | tr '\n' ' ')"
fi

# ---- a bundle update killed during its write -------------------------------

ends_finished "bundle version 1" "$WORK/signed/library-v1.exe" install || finish
earlier=$(cd "$plugins/$PRODUCT.aaxplugin" && find . -type f -exec md5sum {} + | sort)
staged="$plugins/.$PRODUCT.aaxplugin.*.kestrune-partial/Contents/x64/.big.bin.*"
killed=0
if start_through_window "killed bundle update" "$WORK/signed/aax-large.exe" update; then
  for _ in $(seq 1200); do
    compgen -G "$staged" >/dev/null && { killed=1; break; }
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.05
  done
  "$WINESERVER" -k 2>/dev/null
  wait "$run_pid" 2>/dev/null
fi
if ((killed)) && [[ "$(cd "$plugins/$PRODUCT.aaxplugin" && find . -type f -exec md5sum {} + | sort)" == "$earlier" ]]; then
  pass "bundle update killed while the new bundle was written: the earlier bundle whole under its name"
else
  fail "bundle update killed while the new bundle was written" "killed: $killed; $(find "$plugins" -maxdepth 1 | tr '\n' ' ' | cut -c1-400)"
fi
ends_finished "bundle update after the kill" "$WORK/signed/aax-large.exe" update || finish
if [[ $(stat -c %s "$plugins/$PRODUCT.aaxplugin/Contents/x64/big.bin" 2>/dev/null) == $((400 << 20)) &&
  -z "$(find "$plugins" -name '*.kestrune-partial' -o -name '*.kestrune-old')" ]]; then
  pass "the next run installs the new bundle whole and leaves nothing beside it"
else
  fail "the next run installs the new bundle whole" "$(find "$plugins" -maxdepth 1 | tr '\n' ' ' | cut -c1-400)"
fi
finish
