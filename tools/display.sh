# shellcheck shell=bash
# Sourced by the scripts that need an X display. One way to start Xvfb:
#
#   start_xvfb <first number> [WxH]  starts Xvfb on the first free display
#                                    from that number, waits until it takes
#                                    connections and exports DISPLAY
#   ensure_display <first number>    start_xvfb only when there is no DISPLAY
#   stop_xvfb                        stops every Xvfb started here
#   wait_for_window <name> <pid>     waits up to 60 s for a visible window
#                                    whose name matches (xdotool's pattern)
#                                    while that process lives; prints its id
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
  for _ in $(seq 120); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}
