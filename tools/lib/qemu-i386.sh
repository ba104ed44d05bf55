#!/usr/bin/env bash
# Has QEMU's user mode run 32-bit x86 Linux programs on a machine whose
# kernel runs none itself: no IA-32 emulation, or a hypervisor that offers
# user space no 32-bit code segment at all (there not even Wine's WoW64 mode
# can run 32-bit Windows code). The kernel then hands every 32-bit x86
# program to qemu-i386 through binfmt_misc, and Debian's 32-bit Wine runs
# under it unchanged. Called by tools/lib/setup-windows.sh; does nothing where
# the kernel runs them; safe to run again. The registration lasts until the
# next boot.
#
# Debian 12's QEMU (7.2) takes about two minutes to start each 32-bit Wine
# process: it cannot map at a requested address, so Wine reserves its address
# space in some 130,000 mmap calls. Debian 13's (10.0) starts one in about a
# second, and its qemu-i386 is a static program: that one file is taken from
# trixie's qemu-user package (pinned, SHA-256 checked; apt checks it against
# the signed Release file too), never installed over the system's packages.
set -euo pipefail
cd "$(dirname "$0")/../.."

QEMU_VERSION=1:10.0.13+ds-0+deb13u1
QEMU_DEB_SHA256=ca6ede739327a20ae5a3498230c8a3a9a072c586e131bc6bcc1201eb1725e336

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
log() { echo "qemu-i386: $*" >&2; }

# Named "-binfmt-P": qemu then takes its third argument as the program's own
# argv[0] (binfmt_misc's flag P), which Wine's loader needs to find itself.
INSTALL_DIR=/usr/local/libexec/kestrune-qemu-${QEMU_VERSION#*:}
INTERPRETER=$INSTALL_DIR/i386-binfmt-P

# Another QEMU registered under the same name (an older pin, or Debian 12's
# slow one) is taken out first, or it would pass for the kernel running
# 32-bit programs itself.
binfmt=/proc/sys/fs/binfmt_misc
if [[ -e $binfmt/qemu-i386 ]] && ! grep -qxF "interpreter $INTERPRETER" "$binfmt/qemu-i386"; then
  echo -1 | $SUDO tee "$binfmt/qemu-i386" >/dev/null
fi
tools/lib/runs-32bit.sh && exit 0

if [[ ! -x $INTERPRETER ]]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-qemu.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  # trixie's package lists in a private apt state: the system's sources stay
  # as they are.
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
  printf 'Types: deb\nURIs: http://deb.debian.org/debian\nSuites: trixie\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    >"$work/trixie.sources"
  apt_options=(-o Dir::Etc::SourceList="$work/trixie.sources" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o APT::Sandbox::User=root)
  log "fetching qemu-i386 from Debian 13's qemu-user $QEMU_VERSION"
  apt-get -q "${apt_options[@]}" update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
  request="qemu-user=$QEMU_VERSION"
  if ! apt-cache "${apt_options[@]}" madison qemu-user |
    awk -F' [|] ' -v want="$QEMU_VERSION" '$2 == want { found = 1 } END { exit !found }'; then
    # A security update replaced it: the current one, as apt-pinned.sh does.
    log "warning: qemu-user $QEMU_VERSION is no longer offered, taking trixie's current one"
    request=qemu-user
    QEMU_DEB_SHA256=""
  fi
  (cd "$work" && apt-get -q "${apt_options[@]}" download "$request" >>"$work/apt.log" 2>&1) || {
    cat "$work/apt.log" >&2
    exit 1
  }
  deb=$(compgen -G "$work/qemu-user_*_amd64.deb" | head -n 1)
  if [[ -n $QEMU_DEB_SHA256 ]] && ! echo "$QEMU_DEB_SHA256  $deb" | sha256sum -c --quiet -; then
    log "$(basename "$deb") does not match its pinned SHA-256"
    exit 1
  fi
  dpkg-deb -x "$deb" "$work/x"
  $SUDO install -D -m 0755 "$work/x/usr/bin/qemu-i386" "$INTERPRETER"
fi

[[ -e $binfmt/register ]] || $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
if [[ ! -e $binfmt/qemu-i386 ]]; then
  # An i386 ELF executable or shared object (e_machine 3). F: the kernel
  # opens the interpreter now; O: it hands over the opened program.
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$INTERPRETER"':OPF' |
    $SUDO tee "$binfmt/register" >/dev/null
fi
if ! tools/lib/runs-32bit.sh; then
  log "32-bit programs still do not run ($(head -n 2 "$binfmt/qemu-i386" 2>&1 | tr '\n' ' '))"
  exit 1
fi
log "32-bit x86 programs now run through $INTERPRETER"
