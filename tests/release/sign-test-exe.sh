#!/usr/bin/env bash
# Signs a copy of a built exe the way a vendor's release is signed
# (tools/sign-exe.sh), with a throw-away CA and code-signing certificate, and
# verifies it: for running a signed Kestrune.exe under Wine.
#   tests/release/sign-test-exe.sh IN.exe OUT.exe [CA_DIR]
# CA_DIR, when given, keeps the CA (ca.crt verifies OUT.exe); else it is
# made in a temporary folder and removed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(($# == 2 || $# == 3)) || { echo "usage: sign-test-exe.sh IN.exe OUT.exe [CA_DIR]" >&2; exit 2; }
# shellcheck source=tests/release/throwaway-ca.sh
source "$here/throwaway-ca.sh"
ca=${3:-}
if [[ -z $ca ]]; then
  ca=$(mktemp -d)
  trap 'rm -rf -- "$ca"' EXIT
fi
make_throwaway_ca "$ca" "throw-away $RANDOM"
"$here/../../tools/sign-exe.sh" --pkcs12 "$ca/signer.p12" --password-file "$ca/password" "$1" "$2"
osslsigncode verify -CAfile "$ca/ca.crt" -in "$2" >"$ca/verify.log" 2>&1 ||
  { cat "$ca/verify.log" >&2; echo "sign-test-exe: $2 does not verify" >&2; exit 1; }
echo "sign-test-exe: $2 signed with a throw-away CA and verified"
