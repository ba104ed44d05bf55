#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora: small archives that each reach a
different part of the archive handling (fuzz/corpus), so that mutations
start from bundles, links, hostile names and damaged entries rather than
from nothing; and installation records (fuzz/corpus-record) of every shape
the reader meets: whole, of the first form, cut short, damaged, binary,
hostile, a line of hundreds of megabytes without an end. The same bytes on
every run.

Usage: fuzz/make_corpus.py [folder [record folder]]
       (default: fuzz/corpus, fuzz/corpus-record)
"""
import io
import os
import struct
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "scripts"))
import kzip  # noqa: E402

P = "Lumetra"
B = f"AAX/{P}.aaxplugin/"


def meta(name=P):
    return [kzip.file("metaData/productName.txt", name),
            kzip.file("metaData/version.txt", "1.0.0")]


def bundle(*extra):
    return [kzip.folder("AAX/"), kzip.folder(B), kzip.folder(B + "Contents/"),
            kzip.folder(B + "Contents/x64/"),
            kzip.file(B + "Contents/x64/" + P + ".aaxplugin", b"\x4d\x5a" + bytes(range(64)) * 4),
            *extra]


def seeds():
    yield "bundle", meta() + [
        kzip.file("VST 32bit/" + P + ".dll", b"vst2" * 40),
        kzip.file("VST3 64bit/" + P + ".vst3", b"vst3" * 40, deflate=False),
    ] + bundle(kzip.file(B + "desktop.ini", "[.ShellClassInfo]\r\n", deflate=False)) + [
        kzip.folder("ContentLibrary/"),
        kzip.file("ContentLibrary/sound.tesk3", b"\0\1\2\3" * 32),
    ]
    yield "links", meta() + bundle(
        kzip.folder(B + "Shared/"),
        kzip.file(B + "Shared/lib.dll", "library"),
        kzip.symlink(B + "Contents/lib.dll", "../Shared/lib.dll"),
        kzip.symlink(B + "Contents/Shared", "../Shared"),
    )
    # A link that leads out, then entries that would write through it.
    yield "link-out", meta() + bundle(
        kzip.symlink(B + "Contents/out", "../../.."),
        kzip.file(B + "Contents/out/escaped.txt", "escaped"),
        kzip.folder(B + "Contents/out/escaped/"),
    )
    for tag, name in [("dotdot", "../escaped.txt"), ("backslash", "..\\..\\escaped.txt"),
                      ("absolute", "/tmp/escaped.txt"), ("drive", "C:\\escaped.txt"),
                      ("nested-dotdot", "Contents/../../escaped.txt")]:
        yield "hostile-" + tag, meta() + bundle(kzip.file(B + name, "escaped"))
    yield "top-level-dotdot", meta() + [kzip.file("../escaped.txt", "escaped"),
                                        kzip.file("ContentLibrary/../../escaped.txt", "x")]
    yield "damaged-crc", meta() + bundle(
        kzip.file(B + "bad-crc.bin", b"payload" * 8, crc=0x12345678),
        kzip.file(B + "good.bin", "good"),
    )
    yield "wrong-size", meta() + bundle(
        kzip.file(B + "short.bin", b"data" * 8, recorded_size=4),
        kzip.file(B + "long.bin", b"data" * 8, deflate=False, recorded_size=64),
    )
    # Names and a link target that are not UTF-8, and sizes recorded as 4 GB.
    yield "not-utf8", meta() + bundle(
        kzip.folder(B.encode() + b"caf\xe8/"),
        kzip.file(B.encode() + b"caf\xe8/x.bin", "x"),
        kzip.symlink(B.encode() + b"link", b"caf\xe8"),
    )
    yield "huge-recorded-sizes", [
        kzip.file("metaData/productName.txt", P, recorded_size=0xFFFFFFFF),
        kzip.file("VST3 64bit/" + P + ".vst3", b"vst3" * 40, recorded_size=0xFFFFFFFF),
        kzip.file("VST 32bit/" + P + ".dll", b"vst2" * 40, deflate=False, recorded_size=0xFFFFFFFF),
    ] + bundle(kzip.file(B + "big.bin", b"big" * 20, recorded_size=0xFFFFFFFF))
    # Written by Python's zipfile, the way other tools write archives: a
    # link through the attributes, a deflated file and upper-case names.
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in [("METADATA/PRODUCTNAME.TXT", P), ("metaData/version.txt", "2")]:
            info = zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0))
            z.writestr(info, data, zipfile.ZIP_STORED)
        for folder in ["AAX/", B]:
            z.writestr(zipfile.ZipInfo(folder, (2024, 1, 1, 0, 0, 0)), b"")
        info = zipfile.ZipInfo(B + "PlugIn.ico", (2024, 1, 1, 0, 0, 0))
        z.writestr(info, b"icon" * 64, zipfile.ZIP_DEFLATED)
        link = zipfile.ZipInfo(B + "link", (2024, 1, 1, 0, 0, 0))
        link.create_system = 3
        link.external_attr = 0o120777 << 16
        z.writestr(link, "PlugIn.ico", zipfile.ZIP_STORED)
    yield "python-zipfile", buf.getvalue()
    # Every record in its ZIP64 form (zipfile with its limits at 0: ZIP64 end
    # record and locator, ZIP64 extra fields in the directory and in each
    # local header).
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT = zipfile.ZIP_FILECOUNT_LIMIT = 0
    try:
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
            for e in meta() + bundle(kzip.file(B + "Contents/x64/big.bin", b"zip64" * 40)):
                with z.open(zipfile.ZipInfo(e.name, (2026, 1, 1, 0, 0, 0)), "w", force_zip64=not e.folder) as f:
                    f.write(e.data)
        yield "zip64-everywhere", buf.getvalue()
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits
    # The end record's directory offset 4 bytes too high, bytes in front of
    # the archive (neither of which the reader can follow), and folder
    # entries that name the bundle itself.
    yield "directory-offset-4-high", kzip.build(meta() + bundle(), directory_offset_shift=4)
    yield "stub-in-front", b"STUB" + kzip.build(meta() + bundle())
    yield "folders-naming-the-bundle", meta() + bundle(kzip.folder(B + "./"), kzip.folder(B + "/"),
                                                       kzip.folder("ContentLibrary//"))
    # Two archives one after the other, and a directory whose last record
    # names the first entry's bytes again (entries sharing their data).
    yield "two-archives", kzip.build(meta() + bundle()) + kzip.build(meta("Other"))
    data = bytearray(kzip.build(meta() + bundle()))
    end = data.rindex(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    first = data[offset:offset + 46 + struct.unpack_from("<H", data, offset + 28)[0]]
    again = first[:28] + struct.pack("<H", 9) + first[30:46] + b"again.txt"
    tail = data[end:]
    struct.pack_into("<HHI", tail, 8, count + 1, count + 1, size + len(again))
    yield "shared-data", bytes(data[:end] + again + tail)


RECORD_HEADER = b"Kestrune installation record 2\n"


def whole_record(lines):
    """A record with its last line: the number of paths and the FNV-1a
    checksum of every byte before it."""
    body = RECORD_HEADER + b"".join(line + b"\n" for line in lines)
    value = 14695981039346656037
    for byte in body:
        value = ((value ^ byte) * 1099511628211) % (1 << 64)
    return body + b"end %d %016x\n" % (len(lines), value)


def record_seeds():
    # The harness reads the first byte as the repeat count of the record's
    # last byte: 0 for none, 0xFC for 13 x 32 MiB.
    lines = [b"folder Bank00/", b"file 18 1767225600000 Bank00/Preset 0000.tesk3",
             b"file 400 - Samples/kick.wav", b"link Shared", b"file 9 1767225600000 readme.txt"]
    whole = whole_record(lines)
    yield "whole", b"\0" + whole
    yield "named-twice", b"\0" + whole_record(lines + [b"file 12 1767225600001 readme.txt"])
    yield "first-form", b"\0Kestrune installation record 1\nBank00/\nBank00/Preset 0000.tesk3\r\nreadme.txt\n\n"
    yield "cut-short", b"\0" + whole[:len(whole) // 2]
    yield "only-first-line", b"\0" + RECORD_HEADER
    yield "damaged", b"\0" + whole.replace(b"Preset 0000", b"Preset 0001")
    yield "wrong-count", b"\0" + whole.replace(b"end 5 ", b"end 6 ")
    yield "binary", b"\0" + RECORD_HEADER + b"file 1 - a\0\xff\xfe\n"
    yield "hostile", b"\0" + whole_record([b"file 1 - ../../victim.txt", b"file 1 - C:/victim.txt", b"folder ~root/"])
    yield "empty", b"\0"
    yield "line-of-416-mib", b"\xfc" + RECORD_HEADER + b"file 1 - a"
    yield "empty-lines-of-first-form", b"\xf4Kestrune installation record 1\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "corpus")
    record_folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "corpus-record")
    os.makedirs(folder, exist_ok=True)
    for name, content in seeds():
        data = content if isinstance(content, bytes) else kzip.build(content)
        with open(os.path.join(folder, name + ".zip"), "wb") as f:
            f.write(data)
    os.makedirs(record_folder, exist_ok=True)
    for name, data in record_seeds():
        with open(os.path.join(record_folder, name + ".record"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
