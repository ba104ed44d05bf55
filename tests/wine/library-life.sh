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
#     run installs the new one, leaving nothing beside it;
#   - a run killed between the two renames of the bundle's swap, as it
#     leaves the earlier bundle (moved aside, none under its name): the
#     next start puts it back under its name once "I Agree" is clicked;
#   - a product whose plug-in files, a file of its bundle and presets are
#     empty, installed where an earlier plug-in file and preset of those
#     names lie: every one of them an empty file after "has finished!".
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
if ! cmake --build "$BUILD" --target kestrune_library_v1 kestrune_library_v2 kestrune_aax_large kestrune_empty_files >"$WORK/build.log" 2>&1; then
  fail "installers of the library's versions build" "$(tail -c 600 "$WORK/build.log")"
  finish
fi
mkdir -p "$WORK/signed"
for product in library-v1 library-v2 aax-large empty-files; do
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

# ---- a start after a kill between the swap's two renames -------------------

bundle=$plugins/$PRODUCT.aaxplugin
aside=$plugins/.$PRODUCT.aaxplugin.0badc0de.kestrune-old
earlier=$(cd "$bundle" && find . -type f -exec md5sum {} + | sort)
mv "$bundle" "$aside"
put_back=0
"$WINE" "$WORK/signed/aax-large.exe" >"$WORK/start-after-kill.log" 2>&1 &
run_pid=$!
if main=$(wait_for_window '^Kestrune' "$run_pid"); then
  sleep 2
  click "$main" 600 555
  for _ in $(seq 120); do
    [[ -d $bundle ]] && { put_back=1; break; }
    sleep 0.5
  done
fi
"$WINESERVER" -k 2>/dev/null
wait "$run_pid" 2>/dev/null
if ((put_back)) && [[ ! -e $aside && "$(cd "$bundle" && find . -type f -exec md5sum {} + | sort)" == "$earlier" ]]; then
  pass "a start after a kill between the bundle's two renames: the bundle back under its name once \"I Agree\" is clicked, nothing left aside"
else
  fail "a start after a kill between the bundle's two renames puts the bundle back" "$(find "$plugins" -maxdepth 1 | tr '\n' ' ' | cut -c1-400)"
fi

# ---- entries without bytes -------------------------------------------------

# Presets and markers are often empty: each such entry is written as an empty
# file, the two over an earlier file of the same name.
rm -rf "$appdata/Orvane/Kestrune" "$programdata/Orvane/$PRODUCT" "$pf86/VSTPlugins" "$pf64/VSTPlugins" \
  "$pf86/Common Files/VST3" "$pf64/Common Files/VST3" "$pf64/Common Files/Avid"
mkdir -p "$pf64/Common Files/Avid/Audio/Plug-Ins" "$pf64/Common Files/VST3/Orvane" "$library/Presets"
echo "the earlier version" >"$pf64/Common Files/VST3/Orvane/$PRODUCT.vst3"
echo "an earlier preset" >"$library/Presets/cleared.tesk3"
ends_finished "entries without bytes" "$WORK/signed/empty-files.exe" update || finish
not_empty=""
for f in "$pf64/VSTPlugins/Orvane/$PRODUCT.dll" "$pf64/Common Files/VST3/Orvane/$PRODUCT.vst3" \
  "$plugins/$PRODUCT.aaxplugin/Contents/Resources/empty.marker" "$library/Presets/empty.tesk3" "$library/Presets/cleared.tesk3"; do
  [[ -f $f && ! -s $f ]] || not_empty+=" $f ($(stat -c %s "$f" 2>/dev/null || echo missing))"
done
if [[ -z $not_empty && "$(cat "$library/Presets/a.tesk3" 2>/dev/null)" == "preset a" ]]; then
  pass "entries without bytes: a plug-in file, one over an earlier file, a file of the bundle and presets, one over an earlier preset, each an empty file"
else
  fail "entries without bytes are written as empty files" "not empty files:$not_empty"
fi
finish
