# shellcheck shell=bash
# Sourced by the scripts that need an X display. One way to start Xvfb and
# one way to take a picture of a window:
#
#   start_xvfb <first number> [WxH]  starts Xvfb on the first free display
#                                    from that number, waits until it takes
#                                    connections and exports DISPLAY
#   ensure_display <first number>    start_xvfb only when there is no DISPLAY
#   stop_xvfb                        stops every Xvfb started here
#   wait_for_window <name> <pid> [s] waits up to 60 s (or s) for a visible window
#                                    whose name matches (xdotool's pattern)
#                                    while that process lives; prints its id
#   screenshot <file> <name> <pid> [<output> <line>]
#                                    the screen once that window is there
#                                    (see below)
#
# The Xvfbs are stopped when the script exits, unless the script has an EXIT
# trap of its own already: then that trap must call stop_xvfb.

xvfb_pids=()
stop_xvfb() {
  local pid
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  xvfb_pids=()
}

start_xvfb() {
  local n=$1 size=${2:-1280x1024} pid
  while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  pid=$!
  xvfb_pids+=("$pid")
  [[ -n "$(trap -p EXIT)" ]] || trap stop_xvfb EXIT
  # Ready once its socket is there; 10 s at most.
  for _ in $(seq 100); do
    if [[ -S /tmp/.X11-unix/X$n ]]; then
      export DISPLAY=:$n
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "display.sh: Xvfb did not start on :$n" >&2
  return 1
}

ensure_display() {
  [[ -n "${DISPLAY:-}" ]] && return 0
  start_xvfb "$1"
}

wait_for_window() {
  local id
  for _ in $(seq $((${3:-60} * 2))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# screenshot <file> <window name> <pid> [<output file> <line>]
# Waits for a visible window of that name (wait_for_window) and, when given,
# for <line> in the program's <output file>; lets it paint for
# SCREENSHOT_SETTLE seconds (default 3: a first paint waits for the repaint
# tick, longer under emulated Wine), then captures the whole screen into
# <file>. Sets screenshot_colours to the picture's number of colours.
# Status 0 when done, 1 when the window or the line did not come while the
# program ran, 2 when the picture has 8 colours or fewer: the window never
# painted.
screenshot_colours=0
screenshot() {
  local file=$1 name=$2 pid=$3 output=${4:-} line=${5:-}
  screenshot_colours=0
  wait_for_window "$name" "$pid" >/dev/null || return 1
  if [[ -n $line ]]; then
    local seen=0
    for _ in $(seq 120); do
      grep -qF -- "$line" "$output" 2>/dev/null && { seen=1; break; }
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.5
    done
    ((seen)) || return 1
  fi
  sleep "${SCREENSHOT_SETTLE:-3}"
  mkdir -p "$(dirname "$file")"
  import -window root "$file" 2>/dev/null || return 2
  screenshot_colours=$(convert "$file" -format '%k' info: 2>/dev/null || echo 0)
  ((screenshot_colours > 8)) || return 2
}
