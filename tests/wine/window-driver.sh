#!/usr/bin/env bash
# Drives the shipped program through its window under Wine, as a user does:
# sourced first by the Wine scripts that run it (large-product.sh,
# library-life.sh), once they set WORK, PRODUCT and SUITE (the name of their
# summary line). Cleans up when the script exits.
#   finish                the summary line, and exit
#   enter_prefix <display>
#                         the 64-bit prefix (WINE, ...), an Xvfb of its own,
#                         and its folders appdata, programdata, pf86, pf64
#   click <window id> <x> <y>
#   answer <window name> <pid>
#   start_through_window <label> <exe> [install|update|uninstall]
#   run_through_window <label> <exe> [install|update|uninstall]
# run_rc, run_seconds and peak_kb go to the script that sources this.
# shellcheck disable=SC2034

# shellcheck source=tools/lib/display.sh
source tools/lib/display.sh
# shellcheck source=tests/support/checks.sh
source tests/support/checks.sh

# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
  [[ -n "${WINESERVER:-}" ]] && "$WINESERVER" -k 2>/dev/null
  stop_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT
finish() {
  checks_summary "$SUITE"
  exit
}

# to_unix <Windows path>: its place in the prefix. winepath now and then
# prints nothing while the prefix's server is busy (seen beside another
# prefix's runs): asked again, and an empty answer ends the script.
to_unix() {
  local path
  for _ in 1 2 3 4 5; do
    path=$("$WINE" winepath -u "$1" 2>/dev/null)
    [[ -n $path ]] && { echo "$path"; return 0; }
    sleep 1
  done
  return 1
}

# enter_prefix <display number>
enter_prefix() {
  local vars
  vars=$(tools/wine-env.sh win64) || { fail "64-bit Wine prefix" "tools/wine-env.sh win64 failed"; finish; }
  eval "$vars"
  start_xvfb "$1" 1024x768 || { fail "Xvfb"; finish; }
  if ! { appdata=$(to_unix "$("$WINE" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')") &&
    programdata=$(to_unix 'C:\ProgramData') && pf86=$(to_unix 'C:\Program Files (x86)') &&
    pf64=$(to_unix 'C:\Program Files'); }; then
    fail "64-bit Wine prefix" "winepath gave no folder"
    finish
  fi
}

# click <window id> <x> <y>: a click at that point of the 800 x 600 content,
# whatever frame Wine puts around it.
click() {
  local WIDTH HEIGHT border
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  border=$(((WIDTH - 800) / 2))
  xdotool mousemove --window "$1" $((border + $2)) $((HEIGHT - 600 - border + $3)) click 1
}
# answer <window name> <pid> [seconds]: waits for that box (60 s, or as
# long as given, while the program runs) and presses Return, its first
# button ("Install Now!", "OK").
answer() {
  local id
  id=$(wait_for_window "$1" "$2" "${3:-60}") || return 1
  sleep 1
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  xdotool key --clearmodifiers Return
}

# start_through_window <label> <exe> [install|update|uninstall]: a user who
# never installed the product starts installing every row it offers (AAX
# too: Avid's folder is there); or, over what an earlier run installed,
# starts installing it again or uninstalling it: the program is started, its
# rows set up and the confirmation answered. Sets run_pid and run_closing
# (the closing box's title) and samples the largest anonymous memory that
# the process that runs the program (under QEMU's user mode, the emulator's
# process) holds for 0.2 s, until it ends; false with a FAIL line when the
# window or the confirmation did not come.
start_through_window() {
  local label=$1 exe=$2 mode=${3:-install} pid main confirmed=0 name
  local x=600 y=555 question='^Please confirm'
  run_closing='Installation has finished!'
  if [[ $mode == uninstall ]]; then
    # "Uninstall" shows beside the rows once they are set up.
    x=745 y=90 question='^Uninstalling' run_closing='Uninstallation has finished!'
  fi
  name=$(basename "$exe")
  if [[ $mode == install ]]; then
    rm -rf "$appdata/Orvane/Kestrune" "$programdata/Orvane/$PRODUCT" "$pf86/VSTPlugins" "$pf64/VSTPlugins" \
      "$pf86/Common Files/VST3" "$pf64/Common Files/VST3" "$pf64/Common Files/Avid"
    mkdir -p "$pf64/Common Files/Avid/Audio/Plug-Ins"
  fi
  rm -f "$WORK/peak-kb"
  "$WINE" "$exe" >"$WORK/$label.log" 2>&1 &
  pid=$!
  run_pid=$pid
  (
    peak=0
    declare -A previous=()
    while kill -0 "$pid" 2>/dev/null; do
      for p in $(pgrep -f "${name//./\\.}"); do
        # Only this prefix's: another run of the same program elsewhere on
        # the machine is not this one.
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$p/environ" 2>/dev/null || continue
        kb=$(awk '/^RssAnon:/ {print $2}' "/proc/$p/status" 2>/dev/null)
        kb=${kb:-0}
        # What two samples in a row see: on the first screens blocks of up
        # to 1.7 MB live about 15 ms each, and a sample that hit one or
        # missed it made two runs of one program differ by that much. What
        # a program holds, an archive, an entry or the list of entries,
        # stays.
        held=$((kb < ${previous[$p]:-0} ? kb : ${previous[$p]:-0}))
        previous[$p]=$kb
        ((held > peak)) && peak=$held && echo "$peak" >"$WORK/peak-kb"
      done
      sleep 0.2
    done
  ) &
  main=$(wait_for_window '^Kestrune' "$pid")
  if [[ -z "$main" ]]; then
    fail "$label: the installer shows its window" "$(tail -c 400 "$WORK/$label.log")"
    return 1
  fi
  sleep 2
  # "I Agree" and, once the rows are set up, "Install Now!" lie at the same
  # place; "Install Now!" does nothing until the rows are ready, and
  # "Uninstall" is not there until then.
  click "$main" 600 555
  for _ in $(seq 40); do
    sleep 3
    if xdotool search --onlyvisible --name "$question" >/dev/null 2>&1; then
      answer "$question" "$pid" && confirmed=1
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    click "$main" "$x" "$y"
  done
  if ((!confirmed)); then
    fail "$label: $mode asks for confirmation" "$(tail -c 400 "$WORK/$label.log")"
    return 1
  fi
}

# run_through_window <label> <exe> [install|update|uninstall]: the same run
# to its end. Sets run_rc, run_seconds (confirmation to the closing box) and
# peak_kb; false with a FAIL line when a box did not come.
run_through_window() {
  local start
  start_through_window "$@" || return 1
  start=$SECONDS
  # Tens of thousands of files take minutes under Wine.
  if ! answer "^$run_closing" "$run_pid" 1200; then
    fail "$1: the ${3:-install} ends with \"$run_closing\"" \
      "windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
    return 1
  fi
  wait "$run_pid"
  run_rc=$?
  run_seconds=$((SECONDS - start))
  sleep 0.5
  peak_kb=$(cat "$WORK/peak-kb" 2>/dev/null || echo 0)
}
