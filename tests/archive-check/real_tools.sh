#!/usr/bin/env bash
# The vendor's archive check on product archives made by real ZIP tools from
# the demo product's files: Info-ZIP zip with and without folder entries, with
# stored links and with ZIP64 records, Python's zipfile, bsdtar and 7-Zip.
# Usage: real_tools.sh <kestrune-check-archive> <demo product archive>
set -uo pipefail
checker=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

mkdir "$work/tree"
unzip -q "$demo" -d "$work/tree"
bundle="AAX/Lumetra.aaxplugin"

# expect <archive> <exit code> [text the output must hold]
expect() {
  local out rc line
  out=$("$checker" "$work/$1" 2>&1)
  rc=$?
  if [[ $rc -ne $2 || ( -n "${3:-}" && "$out" != *"$3"* ) ]]; then
    echo "FAIL $1: exit $rc, expected $2${3:+ with \"$3\"}"
    while IFS= read -r line; do printf '    %s\n' "$line"; done <<<"$out"
    failures=$((failures + 1))
  else
    echo "ok   $1: $(echo "$out" | tail -1)"
  fi
}

make_all() { # <suffix> : one archive per tool from the tree as it is now
  (cd "$work/tree" && zip -qry "../infozip$1.zip" .)
  (cd "$work/tree" && bsdtar --format zip -cf "../bsdtar$1.zip" -- *)
  (cd "$work/tree" && 7z a -tzip -snl -bd "../7zip$1.zip" . >/dev/null)
}

# Plain trees: every tool lists a folder before the files in it.
make_all ""
(cd "$work/tree" && zip -qrD ../infozip-no-folders.zip .)
python3 -c 'import shutil, sys; shutil.make_archive(sys.argv[1], "zip", sys.argv[2])' "$work/python" "$work/tree"
(cd "$work/tree" && bsdtar --format zip -cf ../bsdtar-dot.zip .)
# Info-ZIP's ZIP64 records on every entry and at the end (zip -fz).
(cd "$work/tree" && zip -qry -fz ../infozip-zip64.zip .)
for a in infozip bsdtar 7zip python infozip-zip64; do expect "$a.zip" 0 "fine"; done
# Names that begin with "./" hide every entry from the installer's lookups:
# one line says so.
expect bsdtar-dot.zip 1 "bsdtar-dot.zip: every entry's name begins with \"./\""
# Without folder entries the bundle's files have no folder to go into: one
# line for them all, naming the cause.
expect infozip-no-folders.zip 1 'infozip-no-folders.zip: the archive has no folder entries (made with "zip -D"?)'
expect infozip-no-folders.zip 1 "infozip-no-folders.zip: 1 problem"
# The product's folder zipped from outside it: one line, not five.
(cd "$work" && zip -qry parent.zip tree)
expect parent.zip 1 'parent.zip: every entry lies under the folder "tree/"'
expect parent.zip 1 "parent.zip: 1 problem"
# What the shipped program's libzip cannot read, though the host's can:
# bzip2 (every entry: one line), and encryption.
(cd "$work/tree" && zip -qry -Z bzip2 ../infozip-bzip2.zip .)
expect infozip-bzip2.zip 1 "is compressed with bzip2 (method 12), and "
(cd "$work/tree" && zip -qry -P secret ../infozip-encrypted.zip .)
expect infozip-encrypted.zip 1 "is encrypted, and "
# Two archives one after the other, the second small: Info-ZIP lists the
# second, libzip reads the first (a second over 64 KB hides the first's end
# record from libzip too).
(cd "$work/tree" && zip -qr ../metadata.zip metaData)
cat "$work/infozip.zip" "$work/metadata.zip" >"$work/two.zip"
expect two.zip 1 "two.zip: the last end record in the file describes other entries than the ones the installer reads"
cat "$work/infozip.zip" "$work/python.zip" >"$work/two-large.zip"
expect two-large.zip 1 "two-large.zip: the central directory does not begin where the end record says"

# Bytes in front of an archive (a stub, a signature block): one line, unless
# the offsets were moved along (zip -A, as for a self-extracting archive).
for a in infozip 7zip; do
  printf 'STUB' | cat - "$work/$a.zip" > "$work/$a-stub.zip"
  expect "$a-stub.zip" 1 "$a-stub.zip: 1 problem"
  expect "$a-stub.zip" 1 "the central directory does not begin where the end record says"
done
cp "$work/infozip-stub.zip" "$work/infozip-sfx.zip" && zip -qA "$work/infozip-sfx.zip"
expect infozip-sfx.zip 0 "fine"

# A relative link inside the bundle is stored as a link and is fine.
ln -s ../Win32/Lumetra.aaxplugin "$work/tree/$bundle/Contents/x64/alias.aaxplugin"
make_all "-link-inside"
for a in infozip bsdtar 7zip; do expect "$a-link-inside.zip" 0 "fine"; done

# A link that leads out of the bundle is refused, whichever tool stored it.
ln -s ../../../Readme.txt "$work/tree/$bundle/Contents/escape.txt"
make_all "-link-outside"
for a in infozip bsdtar 7zip; do
  expect "$a-link-outside.zip" 1 "$bundle/Contents/escape.txt: is a symbolic link to \"../../../Readme.txt\", outside its bundle"
done
rm "$work/tree/$bundle/Contents/escape.txt"

# A plug-in named after more than the product: the file that is there is
# named; a logo that is no picture is a note, and the archive passes.
mv "$work/tree/VST 64bit/Lumetra.dll" "$work/tree/VST 64bit/Lumetra Keys.dll"
(cd "$work/tree" && zip -qry ../near-miss.zip .)
expect near-miss.zip 1 'VST 64bit/Lumetra.dll: is missing: the VST 64bit row is always offered; the installer stops with return code 3000 (the folder "VST 64bit/" holds "Lumetra Keys.dll"'
mv "$work/tree/VST 64bit/Lumetra Keys.dll" "$work/tree/VST 64bit/Lumetra.dll"
cp "$work/tree/metaData/logo.svg" "$work/logo.svg"
printf 'no picture' >"$work/tree/metaData/logo.svg"
(cd "$work/tree" && zip -qry ../text-logo.zip .)
expect text-logo.zip 0 "metaData/logo.svg: note: does not decode as an SVG picture; the installer shows the product's name instead"
mv "$work/logo.svg" "$work/tree/metaData/logo.svg"

# A product name written with a line end, and a damaged byte in a plug-in.
printf 'Lumetra\n' > "$work/tree/metaData/productName.txt"
(cd "$work/tree" && zip -qr ../name-line-end.zip .)
expect name-line-end.zip 1 'the product name "Lumetra\n" cannot be part of a file name'
printf 'Lumetra' > "$work/tree/metaData/productName.txt"
(cd "$work/tree" && zip -qr0 ../damaged.zip .)
python3 - "$work/damaged.zip" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.index(b"Lumetra placeholder plug-in (VST 64bit)")
data[at] ^= 0xFF
open(sys.argv[1], "wb").write(data)
PY
expect damaged.zip 1 "VST 64bit/Lumetra.dll: is damaged"

"$checker" "$work/absent.zip" >/dev/null 2>&1
[[ $? -eq 2 ]] || { echo "FAIL absent archive: expected exit 2"; failures=$((failures + 1)); }

[[ $failures -eq 0 ]] && echo "all archives judged as expected"
exit $((failures > 0))
