#!/usr/bin/env bash
# Tests of a vendor's release, on a Windows build tree that holds a built
# Kestrune.exe with the demo product: Authenticode signing with a throw-away
# CA (tools/sign-exe.sh), the reproducibility guards, and the vendor's
# command (tools/make-installer.sh), which rebuilds the same exe in a folder
# of its own from the same objects (compiler cache).
#   tests/release/run-release-tests.sh [--no-vendor-build] build-win
# CTest runs it in the Windows tree (label release: ctest --preset release).
# --no-vendor-build leaves out the one test that builds the whole exe again
# in a folder of its own (minutes without a warm compiler cache; CTest
# passes it to stay within CI's time, tools/check-reproducible.sh makes the
# full proof).
# Prints a PASS or FAIL line per test; exit status 1 when any failed.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE=$ROOT/tests/release
VENDOR_BUILD_TEST=1
[[ ${1:-} == --no-vendor-build ]] && { VENDOR_BUILD_TEST=0; shift; }
(($# == 1)) || { echo "usage: run-release-tests.sh [--no-vendor-build] <windows build folder>" >&2; exit 2; }
BUILD=$(realpath -- "$1")
EXE=$BUILD/Kestrune.exe
[[ -f $EXE ]] || { echo "no $EXE: build the Kestrune target first" >&2; exit 2; }

TMP=$(mktemp -d)
tsa_pid=""
cleanup() {
  [[ -z $tsa_pid ]] || kill "$tsa_pid" 2>/dev/null || true
  rm -rf -- "$TMP"
}
trap cleanup EXIT

# shellcheck source=tests/support/checks.sh
source "$ROOT/tests/support/checks.sh"

# shellcheck source=tests/release/throwaway-ca.sh
source "$HERE/throwaway-ca.sh"
PASSWORD='Vendor pass$ word "1"'
CA=$TMP/ca
make_throwaway_ca "$CA" "$PASSWORD"

sign() { "$ROOT/tools/sign-exe.sh" --pkcs12 "$CA/signer.p12" --password-file "$CA/password" "$@"; }
verifies() { osslsigncode verify -CAfile "$1" -TSA-CAfile "$CA/ca.crt" -in "$2" >"$TMP/verify.log" 2>&1; }

# ---- signing ---------------------------------------------------------------

SIGNED=$TMP/signed.exe
if sign "$EXE" "$SIGNED" && verifies "$CA/ca.crt" "$SIGNED" &&
   grep -q 'Message digest algorithm *: SHA256' "$TMP/verify.log"; then
  pass "a signed Kestrune.exe verifies against the test CA, SHA-256 digest"
else
  fail "a signed Kestrune.exe verifies against the test CA, SHA-256 digest" "$(tail -1 "$TMP/verify.log" 2>/dev/null)"
fi

if [[ -f $SIGNED ]] && ! verifies "$CA/other-ca.crt" "$SIGNED"; then
  pass "an unrelated CA does not verify it"
else
  fail "an unrelated CA does not verify it"
fi

PROGRAM=$BUILD/program/Kestrune.exe
program_size=$(stat -c %s "$PROGRAM")

# The program and its signature fit the room that the archive check leaves
# them below Windows' limit (src/payload/ProductArchiveCheck.h).
room=$(sed -n 's/^constexpr juce::int64 programAndSignatureBytes = \([0-9]*\);$/\1/p' "$ROOT/src/payload/ProductArchiveCheck.h")
signature=$(($(stat -c %s "$SIGNED") - $(stat -c %s "$EXE")))
if [[ -n $room ]] && ((program_size + 4 * signature <= room)); then
  pass "the program ($program_size bytes) and four times its signature ($signature bytes) fit the $room bytes left to them"
else
  fail "the program ($program_size bytes) and four times its signature ($signature bytes) fit the ${room:-?} bytes left to them"
fi

# Taking the signature away must give back the built bytes: signing moved
# nothing in the code, the appended archive or the resources. Only the
# header's checksum differs, which signing computes over the whole file
# (the program's covers the program alone; Windows checks it for drivers).
checksum=$(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(4096); print(struct.unpack_from("<I", d, 0x3c)[0] + 24 + 64)' "$EXE")
same_but_checksum() { cmp -s -n "$checksum" "$1" "$2" && cmp -s -i $((checksum + 4)) "$1" "$2"; }
if [[ -f $SIGNED ]] && osslsigncode remove-signature -in "$SIGNED" -out "$TMP/unsigned.exe" >/dev/null 2>&1 &&
   same_but_checksum "$EXE" "$TMP/unsigned.exe"; then
  pass "signing changes nothing but the signature and the header's checksum"
else
  fail "signing changes nothing but the signature and the header's checksum"
fi

# One byte changed after signing, in each part of the file that matters,
# must fail the verification.
if [[ -f $SIGNED ]]; then
  while IFS='|' read -r part offset; do
    cp "$SIGNED" "$TMP/tampered.exe"
    python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(int(sys.argv[2])); b = f.read(1); f.seek(int(sys.argv[2])); f.write(bytes([b[0] ^ 0x01]))' \
      "$TMP/tampered.exe" "$offset"
    if verifies "$CA/ca.crt" "$TMP/tampered.exe"; then
      fail "a byte changed in the $part after signing fails the verification" "offset $offset"
    else
      pass "a byte changed in the $part after signing fails the verification"
    fi
  done < <(python3 - "$SIGNED" "$BUILD/demo/Lumetra.zip" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
sections = struct.unpack_from("<H", data, pe + 6)[0]
table = pe + 24 + struct.unpack_from("<H", data, pe + 20)[0]
offsets = {}
for i in range(sections):
    name, _, _, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
    offsets[name.rstrip(b"\0").decode()] = (raw_ptr, raw_size)
print("code|%d" % (offsets[".text"][0] + offsets[".text"][1] // 2))
print("resources|%d" % (offsets[".rsrc"][0] + 64))
archive = open(sys.argv[2], "rb").read()
print("appended archive|%d" % (data.index(archive[:4096]) + len(archive) // 2))
EOF
)
fi

# The password given through the environment reaches osslsigncode in a
# private file that is gone afterwards, never on a command line (where ps
# and logs show it). Wrappers record the commands the script runs.
mkdir -p "$TMP/bin" "$TMP/out-env"
for tool in osslsigncode openssl; do
  cat >"$TMP/bin/$tool" <<EOF
#!/usr/bin/env bash
printf '%s\n' "$tool \$*" >>"$TMP/commands.log"
for ((i = 1; i < \$#; i++)); do
  if [[ \${!i} == -readpass ]]; then j=\$((i + 1)); stat -c '%a' "\${!j}" >>"$TMP/modes.log"; fi
done
exec $(command -v "$tool") "\$@"
EOF
  chmod +x "$TMP/bin/$tool"
done
if PATH=$TMP/bin:$PATH KESTRUNE_SIGN_PASSWORD=$PASSWORD "$ROOT/tools/sign-exe.sh" \
     --pkcs12 "$CA/signer.p12" "$EXE" "$TMP/out-env/Kestrune.exe" &&
   verifies "$CA/ca.crt" "$TMP/out-env/Kestrune.exe" &&
   ! grep -qF "$PASSWORD" "$TMP/commands.log" && [[ $(sort -u "$TMP/modes.log") == 600 ]] &&
   [[ $(ls -A "$TMP/out-env") == Kestrune.exe ]]; then
  pass "a password from the environment is on no command line and in no file left behind"
else
  fail "a password from the environment is on no command line and in no file left behind"
fi

# An RFC 3161 timestamp from a local server signed by the test CA.
python3 "$HERE/tsa_server.py" "$CA" "$TMP/tsa.port" &
tsa_pid=$!
for _ in $(seq 100); do [[ -f $TMP/tsa.port ]] && break; sleep 0.1; done
if [[ -f $TMP/tsa.port ]] &&
   sign --timestamp "http://127.0.0.1:$(cat "$TMP/tsa.port")" "$EXE" "$TMP/stamped.exe" &&
   verifies "$CA/ca.crt" "$TMP/stamped.exe" &&
   grep -q 'Timestamp Server Signature verification: ok' "$TMP/verify.log"; then
  pass "a timestamp from an RFC 3161 server verifies"
else
  fail "a timestamp from an RFC 3161 server verifies"
fi

# Each way a signing can fail: status 1, one line, and no file at the output
# (a file from an earlier run is removed rather than left to be shipped).
openssl pkcs12 -export -nokeys -in "$CA/signer.crt" -passout "file:$CA/password" -out "$TMP/nokey.p12"
echo "not the password" >"$TMP/wrong-password"
mkdir -p "$TMP/out-err"
while IFS='|' read -r case env args; do
  echo "an older signed file" >"$TMP/out-err/Kestrune.exe"
  read -ra argv <<<"$args"
  envs=()
  [[ -z $env ]] || envs=("$env")
  set +e
  env -u KESTRUNE_SIGN_PASSWORD "${envs[@]}" "$ROOT/tools/sign-exe.sh" "${argv[@]}" "$EXE" "$TMP/out-err/Kestrune.exe" \
    >/dev/null 2>"$TMP/err.log"
  status=$?
  set -e
  if ((status == 1)) && [[ $(wc -l <"$TMP/err.log") == 1 ]] && grep -q '^sign: ' "$TMP/err.log" &&
     [[ -z $(ls -A "$TMP/out-err") ]]; then
    pass "signing stops with one line and no output file: $case"
  else
    fail "signing stops with one line and no output file: $case" "status $status: $(head -3 "$TMP/err.log")"
  fi
done <<EOF
missing certificate||--pkcs12 $TMP/none.p12 --password-file $CA/password
wrong password in the file||--pkcs12 $CA/signer.p12 --password-file $TMP/wrong-password
wrong password in the environment|KESTRUNE_SIGN_PASSWORD=wrong|--pkcs12 $CA/signer.p12
missing password file||--pkcs12 $CA/signer.p12 --password-file $TMP/none
no password at all||--pkcs12 $CA/signer.p12
not a PKCS#12 file||--pkcs12 $CA/ca.crt --password-file $CA/password
certificate without its private key||--pkcs12 $TMP/nokey.p12 --password-file $CA/password
unreachable timestamp server||--pkcs12 $CA/signer.p12 --password-file $CA/password --timestamp http://127.0.0.1:1
EOF

if "$HERE/sign-test-exe.sh" "$EXE" "$TMP/wine-signed.exe" >/dev/null; then
  pass "sign-test-exe.sh makes a verified signed copy for the Wine run"
else
  fail "sign-test-exe.sh makes a verified signed copy for the Wine run"
fi

# ---- reproducibility --------------------------------------------------------

# A path in the program would make its bytes depend on where it was built.
{ strings -a "$EXE"; strings -a -e l "$EXE"; } >"$TMP/strings.txt"
leaks=""
for path in "$ROOT" "$BUILD" "$HOME"; do
  [[ ${#path} -gt 1 ]] || continue
  ! grep -qF "$path" "$TMP/strings.txt" || leaks+=" $path"
done
if [[ -z $leaks ]]; then
  pass "Kestrune.exe names neither its source nor its build folder nor a home"
else
  fail "Kestrune.exe names neither its source nor its build folder nor a home" "found:$leaks"
fi

# JUCE's compilation date and time (__DATE__, __TIME__) are SOURCE_DATE_EPOCH's.
epoch=$(cat "$BUILD/source-date-epoch")
stamp_date=$(date -u -d "@$epoch" '+%b %e %Y') stamp_time=$(date -u -d "@$epoch" +%H:%M:%S)
if grep -qxF "$stamp_date" "$TMP/strings.txt" && grep -qxF "$stamp_time" "$TMP/strings.txt"; then
  pass "the compilation date in Kestrune.exe is SOURCE_DATE_EPOCH's ($stamp_date $stamp_time)"
else
  fail "the compilation date in Kestrune.exe is SOURCE_DATE_EPOCH's ($stamp_date $stamp_time)"
fi

# The link time in the PE header would make every build differ: it must be 0.
stamp=$(i686-w64-mingw32-objdump -p "$EXE" | sed -n 's/^Time\/Date[[:space:]]*//p')
if [[ $stamp == *" 1970" ]]; then
  pass "no link time in Kestrune.exe's PE header ($stamp)"
else
  fail "no link time in Kestrune.exe's PE header" "$stamp"
fi

# Wine maps a section from the file only when its bytes start on a page there;
# any other it reads into private memory.
unaligned=""
while read -r name offset; do
  if ((0x$offset % 4096)); then unaligned+=" $name@0x$offset"; fi
done < <(i686-w64-mingw32-objdump -h "$EXE" | awk '/^ *[0-9]+ / { name = $2; offset = $6; getline; if (/CONTENTS/) print name, offset }')
if [[ -z $unaligned ]]; then
  pass "every section of Kestrune.exe starts on a page of the file"
else
  fail "every section of Kestrune.exe starts on a page of the file" "not:$unaligned"
fi

# ---- what the program links ---------------------------------------------------

# libstdc++'s standard streams start from ios_init.o's ios_base::Init, which
# every translation unit that includes <iostream> constructs before main, and
# the classic locale from locale_init.o, which installs every facet of every
# C++ locale category: together a large part of the exe, for streams a GUI
# installer never uses and a point in String's numbers (bench/RESULTS.md).
# JUCE takes them in unless patched (cmake/patches/no-iostream-in-standard-header.patch,
# string-numbers-without-locale.patch). The link map names each archive
# member the linker took.
MAP=$BUILD/Kestrune_program.map
for member in ios_init.o:"no standard streams" locale_init.o:"no C++ locale"; do
  what="the program links ${member#*:} from libstdc++ (${member%%:*})"
  if [[ ! -f $MAP ]]; then
    fail "$what" "no link map $MAP"
  elif grep -qF "libstdc++.a(${member%%:*})" "$MAP"; then
    fail "$what" "$(grep -m1 -F "libstdc++.a(${member%%:*})" "$MAP")"
  else
    pass "$what"
  fi
done

# ---- the vendor's command ---------------------------------------------------

# A folder of its own, as a vendor's clone would have. KESTRUNE_ARCHIVE_CHECKER
# (CTest sets it to the Windows tree's checker) saves building another.
VENDOR_BUILD=$ROOT/build-release-test
vendor() { SOURCE_DATE_EPOCH="$epoch" "$ROOT/tools/make-installer.sh" --build-dir "$VENDOR_BUILD" "$@"; }

# Same sources, archive and date in another folder, linked later: the same
# bytes as the tree under test, and the signed output as printed.
OUT=$TMP/Lumetra-Setup.exe
if ((!VENDOR_BUILD_TEST)); then
  echo "note: the vendor command's full build in a folder of its own was left out (--no-vendor-build)"
elif KESTRUNE_SIGN_PASSWORD=$PASSWORD vendor "$BUILD/demo/Lumetra.zip" -o "$OUT" --sign "$CA/signer.p12" \
     >"$TMP/vendor.log" 2>&1; then
  sha=$(sha256sum "$OUT" | cut -d' ' -f1)
  if grep -qx "installer: $OUT" "$TMP/vendor.log" && grep -qx "SHA-256:   $sha" "$TMP/vendor.log" &&
     grep -qx "size:      $(stat -c %s "$OUT") bytes" "$TMP/vendor.log" && verifies "$CA/ca.crt" "$OUT"; then
    pass "make-installer.sh builds and signs, printing path, size and SHA-256"
  else
    fail "make-installer.sh builds and signs, printing path, size and SHA-256" "$(tail -5 "$TMP/vendor.log")"
  fi
  if grep -qx "unsigned:  $(sha256sum "$EXE" | cut -d' ' -f1) (SHA-256 before signing; rebuilds give the same)" "$TMP/vendor.log"; then
    pass "make-installer.sh in another folder gives the same unsigned bytes as $(basename "$BUILD")"
  else
    fail "make-installer.sh in another folder gives the same unsigned bytes as $(basename "$BUILD")" \
      "$(grep unsigned "$TMP/vendor.log"; cmp "$VENDOR_BUILD/program/Kestrune.exe" "$PROGRAM" 2>&1 | head -1)"
  fi
else
  fail "make-installer.sh builds and signs, printing path, size and SHA-256" "$(tail -15 "$TMP/vendor.log")"
fi

# A broken archive: the check's own lines, status 1, nothing written.
python3 - "$TMP/broken.zip" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("metaData/productName.txt", "Broken")
    z.writestr("VST 64bit/Broken.dll", "not a plug-in")
EOF
set +e
vendor "$TMP/broken.zip" -o "$TMP/broken.exe" >"$TMP/broken.log" 2>&1
status=$?
set -e
if ((status == 1)) && grep -qx 'metaData/license.txt: is missing or empty; the installer stops with return code 2003' "$TMP/broken.log" &&
   grep -qx 'broken.zip: 6 problems' "$TMP/broken.log" && [[ -z $(find "$TMP" -maxdepth 1 -name 'broken.exe*') ]]; then
  pass "make-installer.sh stops at a broken archive with the check's lines and status 1, writing nothing"
else
  fail "make-installer.sh stops at a broken archive with the check's lines and status 1, writing nothing" "status $status"
fi

# A vendor's first archives, made with Info-ZIP from the demo's files: each
# is one line naming the cause (a logo that is no picture a note, and the
# installer is written); "<archive>|<status>|<line>".
mkdir -p "$TMP/first/Lumetra"
unzip -q "$BUILD/demo/Lumetra.zip" -d "$TMP/first/Lumetra"
(cd "$TMP/first" && zip -qr ../parent.zip Lumetra)
(cd "$TMP/first/Lumetra" && zip -qrD ../../no-folders.zip . && zip -qr -Z bzip2 ../../bzip2.zip .)
mv "$TMP/first/Lumetra/VST 64bit/Lumetra.dll" "$TMP/first/Lumetra/VST 64bit/Lumetra Keys.dll"
(cd "$TMP/first/Lumetra" && zip -qr ../../near-miss.zip .)
mv "$TMP/first/Lumetra/VST 64bit/Lumetra Keys.dll" "$TMP/first/Lumetra/VST 64bit/Lumetra.dll"
printf 'no picture' >"$TMP/first/Lumetra/metaData/logo.svg"
(cd "$TMP/first/Lumetra" && zip -qr ../../text-logo.zip .)
for c in 'parent|1|parent.zip: every entry lies under the folder "Lumetra/"' \
  'no-folders|1|no-folders.zip: the archive has no folder entries (made with "zip -D"?)' \
  'bzip2|1|bzip2.zip: the entry "' \
  'near-miss|1|VST 64bit/Lumetra.dll: is missing: the VST 64bit row is always offered; the installer stops with return code 3000 (the folder "VST 64bit/" holds "Lumetra Keys.dll"' \
  "text-logo|0|metaData/logo.svg: note: does not decode as an SVG picture; the installer shows the product's name instead"; do
  IFS='|' read -r name expected line <<<"$c"
  set +e
  vendor "$TMP/$name.zip" -o "$TMP/$name.exe" >"$TMP/$name.log" 2>&1
  status=$?
  set -e
  lines=$(grep -c "^[^=].*: " "$TMP/$name.log")
  if ((status == expected)) && grep -qF -- "$line" "$TMP/$name.log" &&
     { ((expected == 0)) && [[ -f $TMP/$name.exe ]] || { grep -qx "$name.zip: 1 problem" "$TMP/$name.log" && [[ ! -e $TMP/$name.exe ]]; }; }; then
    pass "make-installer.sh on the vendor's $name archive: status $expected and the line naming it"
  else
    fail "make-installer.sh on the vendor's $name archive" "status $status, $lines lines: $(head -4 "$TMP/$name.log")"
  fi
done

# An archive too large to carry: one line naming both sizes, before
# anything is installed or built (a sparse file: only its size counts).
truncate -s 4194000001 "$TMP/Huge.zip"
set +e
vendor "$TMP/Huge.zip" -o "$TMP/huge.exe" >"$TMP/huge.log" 2>"$TMP/huge.err"
status=$?
set -e
if ((status == 1)) && [[ $(cat "$TMP/huge.err") == "make-installer: Huge.zip: the archive is 4,194,000,001 bytes; an installer carries at most 4,194,000,000 bytes of archive (Windows starts no installer above 4,200,000,000 bytes"* ]] &&
   [[ $(wc -l <"$TMP/huge.err") == 1 && ! -s $TMP/huge.log && ! -e $TMP/huge.exe ]]; then
  pass "make-installer.sh refuses an archive too large to carry in one line, before anything else"
else
  fail "make-installer.sh refuses an archive too large to carry in one line, before anything else" "status $status: $(head -3 "$TMP/huge.err" "$TMP/huge.log")"
fi
rm -f "$TMP/Huge.zip"

# A wrong password stops the run before the build, in one line, and leaves
# an earlier output as it was.
echo "last release" >"$TMP/kept.exe"
set +e
vendor "$BUILD/demo/Lumetra.zip" -o "$TMP/kept.exe" --sign "$CA/signer.p12" --password-file "$TMP/wrong-password" \
  >"$TMP/wrong.log" 2>"$TMP/wrong.err"
status=$?
set -e
if ((status == 1)) && [[ $(wc -l <"$TMP/wrong.err") == 1 ]] && grep -q 'wrong password' "$TMP/wrong.err" &&
   ! grep -q '== building' "$TMP/wrong.log" && [[ $(cat "$TMP/kept.exe") == "last release" ]]; then
  pass "make-installer.sh stops at a wrong password in one line, before building, output untouched"
else
  fail "make-installer.sh stops at a wrong password in one line, before building, output untouched" "status $status: $(head -3 "$TMP/wrong.err")"
fi

# What the vendor's command printed in every run above says what happened and
# nothing else: no "Terminated" from the build that a failed check ends, no
# npm notice of a newer npm, no warning from the libraries' builds (libzip's
# "AES support disabled").
noise=$(cat "$TMP"/vendor.log "$TMP"/broken.log "$TMP"/huge.log "$TMP"/huge.err "$TMP"/wrong.log "$TMP"/wrong.err 2>/dev/null |
  grep -m 3 -E 'Terminated|npm (notice|warn|WARN)|version of npm|AES support disabled|CMake Warning' || true)
if [[ -z $noise ]]; then
  pass "make-installer.sh's output carries no noise (Terminated, npm's notices, build warnings)"
else
  fail "make-installer.sh's output carries no noise (Terminated, npm's notices, build warnings)" "${noise//$'\n'/ | }"
fi

checks_summary "release tests"
