#!/usr/bin/env python3
"""Builds the archives that the tests install from, into <output folder>.

Each archive is small and shows one case: complete products with three to six
rows, products with one metadata item missing, damaged and hostile entries.
"""
import os
import struct
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "scripts"))
import kzip  # noqa: E402

P = "Lumetra"
LOGO = ('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="40">'
        '<rect x="0" y="0" width="200" height="40" fill="#ffffff"/></svg>')
META = {
    "productName.txt": P,
    "FullName.txt": "",
    "productNameAdd.txt": "Demo",
    "version.txt": "1.6.049",
    "license.txt": "Test licence.\n" + "Line of the licence agreement.\n" * 80,
    "logo.svg": LOGO,
}


def meta(skip=(), **override):
    values = dict(META)
    values.update({k.replace("_", "."): v for k, v in override.items()})
    return [kzip.file("metaData/" + k, v) for k, v in values.items() if k not in skip]


def aax(product=P, files=None):
    b = f"AAX/{product}.aaxplugin/"
    entries = [kzip.folder(b), kzip.folder(b + "Contents/"), kzip.folder(b + "Contents/Resources/"),
               kzip.folder(b + "Contents/Win32/"), kzip.file(b + f"Contents/Win32/{product}.aaxplugin", b"aax32" * 100),
               kzip.folder(b + "Contents/x64/"), kzip.file(b + f"Contents/x64/{product}.aaxplugin", b"aax64" * 120),
               kzip.file(b + "desktop.ini", "[.ShellClassInfo]\r\n"), kzip.file(b + "PlugIn.ico", b"\0\0\1\0")]
    return entries + (files or [])


def plugins(with32=True):
    e = [kzip.file(f"VST 64bit/{P}.dll", b"vst64" * 200), kzip.file(f"VST3 64bit/{P}.vst3", b"vst3-64" * 200)]
    if with32:
        e = [kzip.file(f"VST 32bit/{P}.dll", b"vst32" * 150)] + e[:1] + [kzip.file(f"VST3 32bit/{P}.vst3", b"vst3-32" * 150)] + e[1:]
    return e


def library():
    return [kzip.folder("ContentLibrary/"), kzip.file("ContentLibrary/Presets/a.tesk3", b"preset a"),
            kzip.file("ContentLibrary/Presets/b.tesk3", b"preset b"), kzip.file("ContentLibrary/readme.txt", "library")]


def archives():
    yield "complete", plugins() + aax() + meta()
    yield "three-rows", plugins(with32=False) + aax() + meta()
    yield "six-rows", library() + plugins() + aax() + meta()
    yield "four-rows", library() + plugins(with32=False) + aax() + meta()
    yield "missing-productName", plugins() + aax() + meta(skip=("productName.txt",))
    yield "missing-productNameAdd", plugins() + aax() + meta(productNameAdd_txt="")
    yield "missing-version", plugins() + aax() + meta(skip=("version.txt",))
    yield "missing-license", plugins() + aax() + meta(skip=("license.txt",))
    yield "missing-logo", plugins() + aax() + meta(skip=("logo.svg",))
    yield "missing-name-and-logo", plugins() + aax() + meta(skip=("productName.txt", "logo.svg"))
    yield "undecodable-logo", plugins() + aax() + meta(logo_svg="this is no picture")
    # Another product of the same vendor: its installer runs beside this one's.
    yield "other-product", meta(productName_txt="Nimbra")
    # The 64-bit VST row's file is missing: only a folder of that name.
    yield "missing-vst64", [kzip.file(f"VST 64bit/{P}.dll/inner.bin", b"x")] + [
        e for e in plugins() if not e.name.startswith("VST 64bit/")] + aax() + meta()
    # The same, as an installer built without the check shows it, with a list
    # of entries longer than a screen is high.
    yield "missing-vst64-long-list", [kzip.file(f"VST 64bit/{P}.dll/inner.bin", b"x")] + [
        e for e in plugins() if not e.name.startswith("VST 64bit/")] + aax() + meta() + [
        kzip.file(f"Extras/Note{i:03}.txt", "note") for i in range(400)]
    # Text decoding and the lookups' case rules.
    yield "lookups", [
        kzip.file("metaData/version.txt", "first"),
        kzip.file("METADATA/VERSION.TXT", "second"),
        kzip.file("texts/utf16le.txt", b"\xff\xfe" + "Grüße".encode("utf-16-le")),
        kzip.file("texts/utf16be.txt", b"\xfe\xff" + "Grüße".encode("utf-16-be")),
        kzip.file("texts/utf8bom.txt", b"\xef\xbb\xbf" + "Grüße".encode()),
        kzip.file("texts/utf8.txt", "Grüße\n"),
        kzip.folder("VST 32bit/"),
        kzip.file(f"VST 32bit/{P}.dll", b"a" * 1000),
        kzip.file("VST 32bit/link", "target", symlink=True),
    ]
    # Damaged entries: a CRC that does not match, and fewer bytes than recorded.
    yield "damaged", plugins() + aax(files=[
        kzip.file(f"AAX/{P}.aaxplugin/Contents/bad-crc.bin", b"payload" * 50, crc=0x12345678),
    ]) + meta()
    # A sample library and a bundle of more files than a removal may delete
    # unless the archive itself puts them there: 200 presets in four folders,
    # 160 resources.
    yield "many-files", [kzip.folder("ContentLibrary/")] + [
        kzip.folder(f"ContentLibrary/Bank{b}/") for b in range(4)] + [
        kzip.file(f"ContentLibrary/Bank{i % 4}/p{i:03}.tesk3", b"preset %d" % i) for i in range(200)] + plugins() + aax(
        files=[kzip.file(f"AAX/{P}.aaxplugin/Contents/Resources/r{i:03}.bin", b"r") for i in range(160)]) + meta()
    # A library's two versions: 400 presets in eight banks, and samples that
    # no pattern of the library takes; version 2 has renamed the banks, moved
    # a sample and changed the presets' bytes.
    for version, bank, sample in ((1, "Bank{:02}", "Samples/kick{}.wav"), (2, "Factory {:02}", "Drums/kick{}.wav")):
        banks = [bank.format(b) for b in range(8)]
        yield f"library-v{version}", [kzip.folder("ContentLibrary/")] + [
            kzip.folder(f"ContentLibrary/{b}/") for b in banks] + [
            kzip.file(f"ContentLibrary/{banks[i % 8]}/Preset {i:04}.tesk3", b"v%d preset %d" % (version, i) * version)
            for i in range(400)] + [kzip.folder("ContentLibrary/" + sample.split("/")[0] + "/")] + [
            kzip.file("ContentLibrary/" + sample.format(i), b"RIFF" * 100 * version) for i in range(5)] + [
            kzip.file("ContentLibrary/readme.txt", b"version %d" % version)] + plugins() + aax(
            files=[kzip.file(f"AAX/{P}.aaxplugin/Contents/Resources/v{version}-{i}.bin", b"r" * version)
                   for i in range(40)]) + meta(version_txt=f"{version}.0")
    # A bundle whose write takes long enough to be killed in the middle: a
    # 400 MB binary of zeros, 400 KB deflated.
    yield "aax-large", plugins() + aax(files=[kzip.file(f"AAX/{P}.aaxplugin/Contents/x64/big.bin", bytes(400 << 20))]) + meta()
    # Files without bytes, as presets and markers often are: two plug-in
    # files, one of the bundle and two presets of the library.
    yield "empty-files", [kzip.file(e.name, b"" if e.name.startswith(("VST 64bit/", "VST3 64bit/")) else e.data)
                          for e in plugins()] + aax(files=[
        kzip.file(f"AAX/{P}.aaxplugin/Contents/Resources/empty.marker", b"")]) + [
        kzip.folder("ContentLibrary/"), kzip.folder("ContentLibrary/Presets/"),
        kzip.file("ContentLibrary/Presets/a.tesk3", b"preset a"), kzip.file("ContentLibrary/Presets/empty.tesk3", b""),
        kzip.file("ContentLibrary/Presets/cleared.tesk3", b"")] + meta()
    # Nothing of any row can be read whole.
    yield "nothing-readable", damaged(plugins(with32=False) + aax()) + meta()
    yield "damaged-vst3", [e if not e.name.startswith("VST3 64bit/") else
                           kzip.file(e.name, e.data, recorded_size=len(e.data) + 100, deflate=False)
                           for e in plugins()] + aax() + meta()
    yield "damaged-vst3-crc", [e if not e.name.startswith("VST3 64bit/") else kzip.file(e.name, e.data, crc=0x12345678)
                               for e in plugins()] + aax() + meta()
    # A plug-in file far larger than any buffer: 128 MB of zeros, 130 KB deflated.
    yield "large-vst3", [e if not e.name.startswith("VST3 64bit/") else kzip.file(e.name, bytes(128 << 20))
                         for e in plugins()] + aax() + meta()
    # A link whose text is longer than any path: refused unread.
    yield "long-link", plugins() + aax(files=[
        kzip.symlink(f"AAX/{P}.aaxplugin/Contents/long.dll", "a/" * 2500),
    ]) + meta()
    # Hostile bundle entries that would write outside the destination.
    for tag, name in (("dotdot", "../escaped.txt"), ("dotdot-backslash", "..\\escaped.txt"),
                      ("absolute", "//tmp/kestrune-escaped.txt"), ("drive", "C:/escaped.txt"),
                      ("nested-dotdot", "Contents/../../escaped.txt")):
        yield "hostile-" + tag, plugins() + aax(files=[kzip.file(f"AAX/{P}.aaxplugin/" + name, b"escaped")]) + meta()
    # Names that Windows would write under another name, or not at all, and
    # a link to a home folder: each beside a whole library and bundle.
    for tag, entry in (("backslash", kzip.file("ContentLibrary\\Sub\\inside.txt", b"x")),
                       ("backslash-dotdot", kzip.file("ContentLibrary\\..\\..\\pwned-bs.txt", b"x")),
                       ("long", kzip.file("ContentLibrary/" + "a" * 300 + ".txt", b"x")),
                       ("device", kzip.file("ContentLibrary/CON.txt", b"x")),
                       ("device-bare", kzip.file("ContentLibrary/Presets/NUL", b"x")),
                       ("trailing-dot", kzip.file("ContentLibrary/Presets/c.tesk3.", b"x")),
                       ("trailing-space", kzip.file("ContentLibrary/Presets/c.tesk3 ", b"x")),
                       ("dot-part", kzip.file("ContentLibrary/Presets/.", b"x")),
                       ("character", kzip.file("ContentLibrary/Presets/a?b.tesk3", b"x")),
                       ("tilde", kzip.file("ContentLibrary/~root/x.txt", b"x")),
                       ("tilde-link", kzip.symlink(f"AAX/{P}.aaxplugin/Contents/home", "~"))):
        yield "names-" + tag, [kzip.folder("ContentLibrary/"), kzip.folder("ContentLibrary/Presets/")] + library()[1:] + [
            entry] + plugins() + aax() + meta()
    yield "hostile-link", plugins() + aax(files=[
        kzip.symlink(f"AAX/{P}.aaxplugin/Contents/out", "../../.."),
        kzip.file(f"AAX/{P}.aaxplugin/Contents/out/escaped.txt", b"escaped"),
    ]) + meta()
    yield "links", plugins() + aax(files=[
        kzip.folder(f"AAX/{P}.aaxplugin/Shared/"),
        kzip.file(f"AAX/{P}.aaxplugin/Shared/lib.dll", b"library"),
        kzip.symlink(f"AAX/{P}.aaxplugin/Contents/lib.dll", "../Shared/lib.dll"),
    ]) + meta()
    # Names and a link target that are not UTF-8: 0xe8 is "è" in Windows-1252
    # and, taken as UTF-8, starts a three-byte sequence that swallows the "/".
    b = f"AAX/{P}.aaxplugin/".encode()
    yield "names-not-utf8", plugins() + aax(files=[
        kzip.folder(b + b"caf\xe8/"),
        kzip.file(b + b"caf\xe8/x.bin", b"x"),
        kzip.symlink(b + b"link", b"caf\xe8"),
    ]) + meta()
    # Entries that record 4 GB over a few bytes: metadata text, the logo, a
    # plug-in file (deflated and stored) and a file of the bundle.
    huge = {"metaData/version.txt", "metaData/logo.svg", f"VST3 64bit/{P}.vst3", f"VST 64bit/{P}.dll",
            f"AAX/{P}.aaxplugin/Contents/x64/{P}.aaxplugin"}
    yield "huge-recorded-sizes", [
        kzip.file(e.name, e.data, recorded_size=0xFFFFFFFE, deflate=not e.name.startswith("VST 64bit/"))
        if e.name in huge else e for e in plugins() + aax() + meta()]
    # Folder entries that name the bundle or the library itself.
    yield "folders-naming-the-bundle", [
        kzip.folder("ContentLibrary/"), kzip.folder("ContentLibrary//"), kzip.folder("ContentLibrary/Presets/"),
        kzip.file("ContentLibrary/Presets/a.tesk3", b"preset a"),
    ] + plugins() + aax(files=[kzip.folder(f"AAX/{P}.aaxplugin/./"), kzip.folder(f"AAX/{P}.aaxplugin//")]) + meta()
    yield "bundle-missing-folder", plugins() + aax(files=[
        kzip.file(f"AAX/{P}.aaxplugin/NoFolder/file.bin", b"x"),
    ]) + meta()
    # Archives that the vendor's check refuses (besides the broken ones above).
    yield "check-name-line-end", plugins() + aax() + meta(productName_txt=P + "\n")
    yield "check-32bit-folder-only", plugins(with32=False) + [kzip.file("VST 32bit/readme.txt", "x")] + aax() + meta()
    yield "check-library-prefix-only", plugins() + aax() + meta() + [kzip.file("ContentLibrary.txt", "x")]
    # Every row offered and none of their files there.
    yield "check-no-plug-ins", meta() + [kzip.file(n, "x") for n in ("ContentLibrary.txt", "VST 32bit/readme.txt", "VST3 32bit/readme.txt")]
    yield "check-letter-case", [kzip.file(f"vst 64bit/{P}.dll", b"x")] + [
        e for e in plugins() if not e.name.startswith("VST 64bit/")] + aax() + meta()
    # bsdtar run on ".": every name begins with "./".
    yield "check-dot-slash", [kzip.file("./" + e.name, e.data) for e in plugins() + meta()]
    yield "check-empty-bundle", plugins() + [kzip.folder(f"AAX/{P}.aaxplugin/")] + meta()
    # The product's own folder zipped rather than what it holds.
    yield "check-parent-folder", [kzip.folder(P + "/")] + [
        kzip.folder(P + "/" + e.name) if e.folder else kzip.file(P + "/" + e.name, e.data)
        for e in library() + plugins() + aax() + meta()]
    # No folder entries at all (zip -D): neither the library's nor the bundle's.
    yield "check-no-folder-entries", [e for e in library() + plugins() + aax() + meta() if not e.folder]
    # A plug-in named after more than the product.
    yield "check-near-miss", [kzip.file(f"VST 64bit/{P} Keys.dll", b"x")] + [
        e for e in plugins() if not e.name.startswith("VST 64bit/")] + aax() + meta()
    yield "check-links", plugins() + aax(files=[
        kzip.symlink(f"AAX/{P}.aaxplugin/Contents/absolute.dll", "/usr/lib/x.dll"),
        kzip.symlink(f"AAX/{P}.aaxplugin/Contents/x64/up.dll", "../../../Other/x.dll"),
        kzip.symlink(f"AAX/{P}.aaxplugin/Contents/x64/inside.dll", f"../Win32/{P}.aaxplugin"),
    ]) + meta() + [kzip.symlink("Readme.txt", "metaData/license.txt")]


def with_shared_data(data, name, copies):
    """The archive with `copies` more directory records for the entry
    `name`: entries of other names whose bytes are that entry's."""
    data = bytearray(data)
    end = data.rindex(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    pos = offset
    while pos < offset + size:
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, pos + 28)
        if data[pos + 46:pos + 46 + name_len] == name.encode():
            record = bytes(data[pos:pos + 46])
            break
        pos += 46 + name_len + extra_len + comment_len
    extra = bytearray()
    for i in range(copies):
        copy = f"ContentLibrary/Presets/{i}.tesk3".encode()  # as long as the name it shares
        extra += record[:28] + struct.pack("<H", len(copy)) + record[30:] + copy
    tail = data[end:]
    struct.pack_into("<HHI", tail, 8, count + copies, count + copies, size + len(extra))
    return bytes(data[:end]) + bytes(extra) + bytes(tail)


def with_encryption_flag(data, name):
    """The archive with the entry `name` marked as encrypted (traditional
    PKWARE encryption) in its local header and its directory record."""
    data = bytearray(data)
    for signature, flags, lengths, name_at in ((b"PK\x03\x04", 6, 26, 30), (b"PK\x01\x02", 8, 28, 46)):
        pos = data.index(signature)
        while data[pos:pos + 4] == signature:
            name_len, extra_len = struct.unpack_from("<HH", data, pos + lengths)
            comment_len = struct.unpack_from("<H", data, pos + 32)[0] if name_at == 46 else 0
            if data[pos + name_at:pos + name_at + name_len] == name.encode():
                data[pos + flags] |= 1
            size = struct.unpack_from("<I", data, pos + 18)[0] if name_at == 30 else 0
            pos += name_at + name_len + extra_len + comment_len + size
    return bytes(data)


def write_with_methods(path, entries, methods):
    """The entries as zipfile writes them, those named in `methods` with
    that compression method."""
    with zipfile.ZipFile(path, "w") as z:
        for e in entries:
            info = zipfile.ZipInfo(e.name, (2026, 1, 1, 0, 0, 0))
            info.compress_type = methods.get(e.name, zipfile.ZIP_DEFLATED if e.deflate else zipfile.ZIP_STORED)
            info.external_attr = (0o40755 << 16) | 0x10 if e.folder else (0o100644 << 16)
            z.writestr(info, e.data)


def damaged(entries):
    """Every file with a CRC-32 that does not match its data."""
    return [kzip.file(e.name, e.data, crc=0x12345678) if not e.folder else e for e in entries]


def write_with_zipfile(path, entries, *, zip64_everywhere=False, gap=0):
    """The entries as Python's zipfile writes them. zip64_everywhere: with its
    limits at 0, zipfile writes ZIP64 end records, and ZIP64 extra fields
    wherever a size or offset exceeds 0; each file's local header gets one
    too. gap: that many unreferenced bytes (a hole in the file) after the
    metadata, so that every other entry lies beyond them."""
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    if zip64_everywhere:
        zipfile.ZIP64_LIMIT = zipfile.ZIP_FILECOUNT_LIMIT = 0
    try:
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            ordered = sorted(entries, key=lambda e: not e.name.startswith("metaData/")) if gap else entries
            for i, e in enumerate(ordered):
                if gap and i > 0 and not e.name.startswith("metaData/") and ordered[i - 1].name.startswith("metaData/"):
                    z.start_dir += gap  # zipfile writes the next header there
                info = zipfile.ZipInfo(e.name, (2026, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED if e.deflate else zipfile.ZIP_STORED
                info.external_attr = (0o40755 << 16) | 0x10 if e.folder else (0o100644 << 16)
                with z.open(info, "w", force_zip64=zip64_everywhere and not e.folder) as f:
                    f.write(e.data)
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits


def record_sizes(path, names, size):
    """Rewrites the uncompressed size in the ZIP64 field of these entries'
    directory records (written by write_with_zipfile with zip64_everywhere)."""
    data = bytearray(open(path, "rb").read())
    pos = data.index(b"PK\x01\x02")
    while data[pos:pos + 4] == b"PK\x01\x02":
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, pos + 28)
        name = data[pos + 46:pos + 46 + name_len].decode()
        extra = pos + 46 + name_len
        if name in names:
            tag, _ = struct.unpack_from("<HH", data, extra)
            assert tag == 1, name
            struct.pack_into("<Q", data, extra + 4, size)
        pos = extra + extra_len + comment_len
    open(path, "wb").write(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, entries in archives():
        kzip.write(os.path.join(out, name + ".zip"), entries)
    # The end record's directory offset 4 bytes too high, and 4 bytes put in
    # front: the reader cannot make sense of either.
    complete = plugins() + aax() + meta()
    kzip.write(os.path.join(out, "directory-offset-4-high.zip"), complete, directory_offset_shift=4)
    kzip.write(os.path.join(out, "stub-in-front.zip"), complete, stub=b"STUB")
    # Archives that cannot be read as a whole: cut short, 70 KB of other
    # bytes after the end, another archive appended, three entries sharing
    # the bytes of a fourth, a plug-in marked as encrypted, one compressed
    # with bzip2.
    whole = kzip.build(complete)
    garbage = bytes((i * 7 + 3) % 251 for i in range(70 * 1024))
    other = kzip.build(plugins() + meta(productName_txt="Other"))
    for name, data in (("damaged-cut-short", whole[:len(whole) // 2]), ("damaged-garbage-after", whole + garbage),
                       ("damaged-two-archives", whole + other),
                       ("damaged-encrypted-entry", with_encryption_flag(whole, f"VST 64bit/{P}.dll")),
                       ("damaged-overlapping", with_shared_data(kzip.build(library() + complete), "ContentLibrary/Presets/a.tesk3", 3))):
        with open(os.path.join(out, name + ".zip"), "wb") as f:
            f.write(data)
    write_with_methods(os.path.join(out, "damaged-bzip2-entry.zip"), complete, {f"VST3 64bit/{P}.vst3": zipfile.ZIP_BZIP2})
    write_with_zipfile(os.path.join(out, "zip64-everywhere.zip"), complete, zip64_everywhere=True)
    # Two entries of a bundle recording the largest sizes that 64 bits hold.
    write_with_zipfile(os.path.join(out, "zip64-huge-sizes.zip"), complete, zip64_everywhere=True)
    record_sizes(os.path.join(out, "zip64-huge-sizes.zip"), {f"AAX/{P}.aaxplugin/Contents/x64/{P}.aaxplugin",
                                                             f"AAX/{P}.aaxplugin/desktop.ini"}, (1 << 63) - 1)
    # Everything but the metadata 2.2 GB into the file, past what a signed
    # 32-bit offset reaches: a sparse file, a few kilobytes on disk.
    write_with_zipfile(os.path.join(out, "beyond-2gib.zip"), complete, gap=2_200_000_000)
    # More entries than the end record's 16-bit count holds, the metadata
    # last: zipfile adds ZIP64 end records.
    with zipfile.ZipFile(os.path.join(out, "check-many-entries.zip"), "w") as z:
        for e in plugins() + aax():
            z.writestr(e.name, e.data)
        for i in range(70019 - len(plugins() + aax()) - len(META)):
            z.writestr(f"ContentLibrary/{i:05}.txt", b"")
        for k, v in META.items():
            z.writestr("metaData/" + k, v)
    # Exactly 65,536 entries: the end record's 16-bit count wraps to 0.
    kzip.write(os.path.join(out, "check-65536-entries.zip"), plugins() + aax() + [
        kzip.file(f"ContentLibrary/{i:05}.txt", b"") for i in range(65536 - len(plugins() + aax()) - len(META))] + meta())
    with open(os.path.join(out, "not-a-zip.zip"), "wb") as f:
        f.write(b"This is not a ZIP archive at all.\n" * 100)


if __name__ == "__main__":
    main()
