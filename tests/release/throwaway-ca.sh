# shellcheck shell=bash
# Sourced by the release tests: a throw-away certificate authority and a
# code-signing certificate it issued, made with openssl, for signing tests
# that must not depend on a real certificate.
#
# make_throwaway_ca <dir> <password>: writes into <dir>
#   ca.crt            the CA (the only trust anchor for verification)
#   signer.p12        the code-signing key and certificate, with the CA's
#                     certificate, encrypted with <password>
#   password          <password> followed by a line end, as editors save it
#   other-ca.crt      an unrelated CA, which must not verify the signature
#   tsa.crt, tsa.key  an RFC 3161 time-stamping certificate from the CA

make_throwaway_ca() {
  local dir=$1 password=$2
  mkdir -p "$dir"
  (
    cd "$dir" || exit 1
    umask 077
    printf '%s\n' "$password" >password
    _ca() {
      openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=$2" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
        -keyout "$1.key" -out "$1.crt" 2>/dev/null
    }
    _ca ca "Kestrune Test CA"
    _ca other-ca "Unrelated Test CA"
    # leaf <name> <CN> <extended key usage>: a certificate issued by the CA.
    _leaf() {
      openssl req -newkey rsa:2048 -nodes -subj "/CN=$2" -keyout "$1.key" -out "$1.csr" 2>/dev/null
      printf '%s\n' basicConstraints=CA:FALSE "keyUsage=critical,digitalSignature" \
        "extendedKeyUsage=$3" >"$1.ext"
      openssl x509 -req -in "$1.csr" -CA ca.crt -CAkey ca.key -CAcreateserial -days 30 \
        -extfile "$1.ext" -out "$1.crt" 2>/dev/null
    }
    _leaf signer "Kestrune Test Vendor" codeSigning
    _leaf tsa "Kestrune Test Time Stamping" critical,timeStamping
    openssl pkcs12 -export -inkey signer.key -in signer.crt -certfile ca.crt \
      -passout file:password -out signer.p12
  )
}
