# shellcheck shell=bash
# Sourced by tools/setup.sh and tools/lib/setup-windows.sh: installs Debian
# packages given as name[:arch]=version, only those that are missing. A
# version that Debian has since replaced by a security update falls back to
# the current one with a warning rather than failing the set-up.
# Needs SUDO ("" as root) and SETUP_NAME (for the warnings).

apt_updated=0
apt_update() {
  if ((apt_updated == 0)); then $SUDO apt-get update -qq; apt_updated=1; fi
}

apt_install() {
  local missing=() resolved=() request name want cand
  for request in "$@"; do
    name=${request%%=*}
    [[ "$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)" == "install ok installed" ]] || missing+=("$request")
  done
  ((${#missing[@]})) || return 0
  apt_update
  for request in "${missing[@]}"; do
    name=${request%%=*}
    want=${request#*=}
    if [[ "$want" != "$request" ]] && ! apt-cache madison "$name" | awk '{print $3}' | grep -qx -- "$want"; then
      cand=$(apt-cache policy "$name" | awk '/Candidate/{print $2}')
      echo "$SETUP_NAME: warning: $name $want is no longer offered, taking $cand" >&2
      request=$name
    fi
    resolved+=("$request")
  done
  $SUDO apt-get install -y -qq --no-install-recommends "${resolved[@]}"
}
