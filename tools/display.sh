# Sourced by the test and benchmark scripts: when there is no display (CI),
# starts Xvfb on the first free display from the given number and stops it
# when the script exits.
# Usage: source tools/display.sh; ensure_display 70

xvfb_pid=""
stop_xvfb() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }

ensure_display() {
  [[ -n "${DISPLAY:-}" ]] && return 0
  local n=$1
  while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap stop_xvfb EXIT
  sleep 1
}
