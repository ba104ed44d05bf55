#!/usr/bin/env bash
# Links against the shipped program under Wine, driven through its window
# (tests/wine/window-driver.sh), with someone else's read-only files in
# C:\victim that must stay whole:
#   - a folder of the library swapped for a link to C:\victim while an update
#     writes its files, after the plan was checked: the update's deletion of
#     the earlier version's files meets the link, refuses with its "Error"
#     box and ends "Installation incomplete!", 1;
#   - each kind of link that Wine makes, planted in an installed library
#     before its uninstallation: a Unix symbolic link to a file named in the
#     record, one to a folder on the record's paths, the record itself a link,
#     and a hard link to a read-only file (Wine's CreateHardLinkW makes one
#     too; its CreateSymbolicLinkW reports success and makes nothing, see
#     docs/wine.md). The links are refused with the "Error" box and the run
#     ends "Uninstallation incomplete!", 1; the hard link's other name keeps
#     its bytes and its read-only mark.
#
#   tests/wine/links.sh <build-dir>
# Prints one PASS/FAIL line per check and exits non-zero on any FAIL.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
BUILD=$(realpath "${1:?usage: links.sh <build-dir>}")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-links.XXXXXX")
PRODUCT=Lumetra
SUITE="wine links"
# shellcheck source=tests/wine/window-driver.sh
source tests/wine/window-driver.sh

echo "== building the installers of the library's versions"
if ! cmake --build "$BUILD" --target kestrune_library_v1 kestrune_library_v2 >"$WORK/build.log" 2>&1; then
  fail "installers of the library's versions build" "$(tail -c 600 "$WORK/build.log")"
  finish
fi
mkdir -p "$WORK/signed"
for product in library-v1 library-v2; do
  if ! tests/release/sign-test-exe.sh "$BUILD/tests/wine/$product.exe" "$WORK/signed/$product.exe" >"$WORK/sign.log" 2>&1; then
    fail "signed copy of $product.exe" "$(tail -c 400 "$WORK/sign.log")"
    finish
  fi
done

enter_prefix 95
library=$programdata/Orvane/$PRODUCT/Library.$PRODUCT
record=$programdata/Orvane/$PRODUCT/.Library.$PRODUCT.kestrune-record
victim=$(to_unix 'C:\victim') || { fail "C:\\victim in the prefix"; finish; }

# make_victim: someone else's read-only presets, named as version 1's in Bank00.
make_victim() {
  rm -rf "$victim"
  mkdir -p "$victim"
  for i in $(seq 0 8 392); do
    printf "someone's own %d" "$i" >"$victim/Preset $(printf %04d "$i").tesk3"
  done
  printf 'Kestrune installation record 1\nBank00/Preset 0000.tesk3\n' >"$victim/record.txt"
  chmod 0444 "$victim"/*
  (cd "$victim" && find . -type f -exec stat -c '%n %a %s' {} + | sort) >"$WORK/victim-before"
}
victim_whole() { [[ "$(cd "$victim" && find . -type f -exec stat -c '%n %a %s' {} + | sort)" == "$(cat "$WORK/victim-before")" ]]; }

# refused_run <label> <mode> <closing box>: the run of start_through_window
# shows the "Error" box, then that closing box, and ends with 1.
refused_run() {
  local label=$1 closing=$3 id
  # A run that followed the link ends without the box: no need to wait long.
  id=$(wait_for_window '^(Error|.* has finished!)$' "$run_pid" 300)
  if [[ -z $id || "$(xdotool getwindowname "$id" 2>/dev/null)" != Error ]]; then
    fail "$label: the \"Error\" box of the refusal" "windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
    "$WINESERVER" -k 2>/dev/null
    wait "$run_pid" 2>/dev/null
    return 1
  fi
  answer '^Error$' "$run_pid"
  if ! answer "^$closing" "$run_pid" 300; then
    fail "$label: ends with \"$closing\"" "windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
    return 1
  fi
  wait "$run_pid"
  run_rc=$?
  ((run_rc == 1)) || { fail "$label: ends with return code 1" "got $run_rc"; return 1; }
}

# ---- a folder swapped for a link during an update -------------------------

make_victim
if run_through_window "version 1" "$WORK/signed/library-v1.exe" install && ((run_rc == 0)) &&
  start_through_window "version 2 with Bank00 swapped" "$WORK/signed/library-v2.exe" update; then
  # Version 2's first folder shows that its files are being written: the
  # plan was checked, the earlier version's files are not yet deleted.
  swapped=0
  for _ in $(seq 2400); do
    if [[ -d "$library/Factory 00" && -d "$library/Bank00" ]]; then
      mv "$library/Bank00" "$library/Moved Bank00" && ln -s "$victim" "$library/Bank00" && swapped=1
      break
    fi
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.01
  done
  if ((!swapped)); then
    fail "Bank00 swapped for a link during the update" "the update wrote no folder before it ended"
  elif refused_run "update with Bank00 swapped" update "Installation incomplete!" && victim_whole; then
    pass "Bank00 swapped for a link to C:\\victim during an update: refused with \"Error\", \"Installation incomplete!\" and 1, C:\\victim whole"
  else
    fail "Bank00 swapped for a link during an update: C:\\victim whole" "$(cd "$victim" && find . -type f -exec stat -c '%n %a' {} + | sort | head -5 | tr '\n' ' ')"
  fi
fi

# ---- each kind of link, planted before an uninstallation ------------------

# plant <kind>: makes that link in the freshly installed library.
plant() {
  case $1 in
    file_link) rm "$library/Bank00/Preset 0000.tesk3" && ln -s "$victim/Preset 0000.tesk3" "$library/Bank00/Preset 0000.tesk3" ;;
    folder_link) mv "$library/Bank00" "$library/Moved Bank00" && ln -s "$victim" "$library/Bank00" ;;
    record_link) rm "$record" && ln -s "$victim/record.txt" "$record" ;;
    hard_link) rm "$library/Bank00/Preset 0008.tesk3" && ln "$victim/Preset 0008.tesk3" "$library/Bank00/Preset 0008.tesk3" ;;
  esac
}

for kind in "file_link|a Unix symbolic link to a file, named in the record" \
  "folder_link|a Unix symbolic link to a folder, on the record's paths" \
  "record_link|the record a Unix symbolic link to a file" \
  "hard_link|a hard link to a read-only file outside, named in the record"; do
  what=${kind#*|} kind=${kind%%|*}
  make_victim
  if ! run_through_window "version 1 for $kind" "$WORK/signed/library-v1.exe" install || ((run_rc != 0)); then
    continue
  fi
  if ! plant "$kind"; then
    fail "$what: planted" "could not make the link"
    continue
  fi
  start_through_window "uninstall with $kind" "$WORK/signed/library-v1.exe" uninstall || continue
  if [[ $kind == hard_link ]]; then
    # Its name goes with the rest, or stays where Wine refuses to delete a
    # read-only name; either way the other name keeps its mark.
    answer '^Uninstallation' "$run_pid" 300
    wait "$run_pid"
    if victim_whole && [[ $(stat -c %a "$victim/Preset 0008.tesk3") == 444 ]]; then
      pass "$what: the file outside keeps its bytes and its read-only mark"
    else
      fail "$what: the file outside keeps its bytes and its read-only mark" "$(stat -c '%n %a %s' "$victim/Preset 0008.tesk3" 2>&1)"
    fi
  elif refused_run "uninstall with $kind" uninstall "Uninstallation incomplete!" && victim_whole; then
    pass "$what: refused with \"Error\", \"Uninstallation incomplete!\" and 1, C:\\victim whole"
  else
    fail "$what: refused, C:\\victim whole" "$(cd "$victim" && find . -type f -exec stat -c '%n %a' {} + | sort | head -5 | tr '\n' ' ')"
  fi
  rm -rf "$library" "$record"
done
finish
