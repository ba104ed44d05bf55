#!/usr/bin/env bash
# Authenticode-signs a Windows executable with osslsigncode (SHA-256).
#   tools/sign-exe.sh --pkcs12 cert.p12 [--password-file F] [--timestamp URL] IN.exe OUT.exe
#   tools/sign-exe.sh --check --pkcs12 cert.p12 [--password-file F]
#       only checks that the certificate opens with the password
# The password comes from the file F or, without one, from the environment
# variable KESTRUNE_SIGN_PASSWORD; it never appears on a command line, where
# ps and build logs would show it. --timestamp names an RFC 3161 server.
# OUT.exe appears only once it is completely signed: a failure leaves no file
# there (and removes an older one, so that a stale signed copy is not
# mistaken for this build's). Errors are one line on stderr, exit status 1.
# Both tools/make-installer.sh and the build (cmake/signing.cmake) sign
# through this script.
set -euo pipefail

die() { echo "sign: $*" >&2; exit 1; }

pkcs12="" password_file="" timestamp="" check_only=0
args=()
while (($#)); do
  case $1 in
    --check) check_only=1; shift ;;
    --pkcs12) pkcs12=${2:-}; shift 2 || die "--pkcs12 needs a file" ;;
    --password-file) password_file=${2:-}; shift 2 || die "--password-file needs a file" ;;
    --timestamp) timestamp=${2:-}; shift 2 || die "--timestamp needs a URL" ;;
    -*) die "unknown option $1" ;;
    *) args+=("$1"); shift ;;
  esac
done
if ((check_only)); then
  ((${#args[@]} == 0)) || die "usage: sign-exe.sh --check --pkcs12 cert.p12 [--password-file F]"
  tmpparent=${TMPDIR:-/tmp}
else
  ((${#args[@]} == 2)) || die "usage: sign-exe.sh --pkcs12 cert.p12 [--password-file F] [--timestamp URL] IN.exe OUT.exe"
  in=${args[0]} out=${args[1]}
  [[ -d $(dirname -- "$out") ]] || die "no folder for $out"
  [[ $(realpath -m -- "$in") != "$(realpath -m -- "$out")" ]] || die "sign into another file than $in"
  # Whatever happens below, OUT is either this run's signed file or absent.
  rm -f -- "$out"
  [[ -f $in ]] || die "no executable to sign at $in"
  tmpparent=$(dirname -- "$out")
fi
[[ -n $pkcs12 ]] || die "no certificate given (--pkcs12)"
[[ -f $pkcs12 && -r $pkcs12 ]] || die "certificate $pkcs12 not found or not readable"
command -v osslsigncode >/dev/null || die "osslsigncode is not installed (tools/setup.sh --vendor installs it)"

# Next to OUT, so that the final rename cannot cross file systems.
tmpdir=$(mktemp -d "$tmpparent/.sign.XXXXXX")
trap 'rm -rf -- "$tmpdir"' EXIT
if [[ -n $password_file ]]; then
  [[ -f $password_file && -r $password_file ]] || die "password file $password_file not found or not readable"
  passfile=$password_file
elif [[ -n ${KESTRUNE_SIGN_PASSWORD+set} ]]; then
  passfile=$tmpdir/password
  (umask 077 && printf '%s\n' "$KESTRUNE_SIGN_PASSWORD" >"$passfile")
else
  die "no password: give --password-file or set KESTRUNE_SIGN_PASSWORD"
fi

# osslsigncode's own messages on a bad password are many lines of OpenSSL
# errors; openssl says yes or no first (-legacy for the RC2 files that older
# Windows exports write).
if ! openssl pkcs12 -in "$pkcs12" -passin "file:$passfile" -noout 2>/dev/null &&
   ! openssl pkcs12 -legacy -in "$pkcs12" -passin "file:$passfile" -noout 2>/dev/null; then
  die "cannot open $pkcs12: wrong password, or not a PKCS#12 file"
fi
key=$(openssl pkcs12 -in "$pkcs12" -passin "file:$passfile" -nocerts -nodes 2>/dev/null ||
     openssl pkcs12 -legacy -in "$pkcs12" -passin "file:$passfile" -nocerts -nodes 2>/dev/null || true)
if [[ $key != *"PRIVATE KEY"* ]]; then
  die "$pkcs12 holds no private key"
fi
unset key
((check_only == 0)) || exit 0

cmd=(osslsigncode sign -pkcs12 "$pkcs12" -readpass "$passfile" -h sha256)
[[ -z $timestamp ]] || cmd+=(-ts "$timestamp")
signed=$tmpdir/$(basename -- "$out")
if ! "${cmd[@]}" -in "$in" -out "$signed" >"$tmpdir/log" 2>&1; then
  reason=$(grep -v -e '^Succeeded' -e '^[[:space:]]*$' "$tmpdir/log" | head -1)
  [[ -z $timestamp ]] || reason="$reason (timestamp server $timestamp)"
  die "osslsigncode could not sign $in: $reason"
fi
chmod --reference="$in" -- "$signed"
mv -f -- "$signed" "$out"
