#!/usr/bin/env python3
"""Builds the demo product's archive from demo/, the same bytes every time.

Usage: make_demo_archive.py <demo folder> <output.zip>

The plug-in binaries are placeholders (a text line and seeded pseudo-random
bytes): they are installed, never loaded. Their sizes keep the archive above
1,000,000 bytes, so the installer always joins more than one stored part.
"""
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kzip  # noqa: E402

PRODUCT = "Lumetra"


def placeholder(label, size, seed):
    head = f"{PRODUCT} placeholder plug-in ({label}); installed, never loaded.\n".encode()
    return head + random.Random(seed).randbytes(size - len(head))


def icon16():
    """A 16 x 16 32-bit icon: a white ring on the installer's blue."""
    pixels = bytearray()
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            pixels += bytes((255, 255, 255, 255)) if 20 <= d <= 42 else bytes((0x36, 0x1F, 0x00, 255))
    bmp = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 32, 0, len(pixels) + 64, 0, 0, 0, 0)
    image = bmp + bytes(pixels) + bytes(64)  # colour data, then the 1-bit AND mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(image), 22) + image


def main():
    src, out = sys.argv[1], sys.argv[2]

    def read(rel):
        with open(os.path.join(src, rel), "rb") as f:
            return f.read()

    bundle = f"AAX/{PRODUCT}.aaxplugin/"
    entries = [
        kzip.file("Installation Manual.txt", read("Installation Manual.txt")),
        kzip.file("Readme.txt", read("Readme.txt")),
        kzip.file(f"VST 32bit/{PRODUCT}.dll", placeholder("VST 32bit", 260_000, 1)),
        kzip.file(f"VST 64bit/{PRODUCT}.dll", placeholder("VST 64bit", 310_000, 2)),
        kzip.file(f"VST3 32bit/{PRODUCT}.vst3", placeholder("VST3 32bit", 270_000, 3)),
        kzip.file(f"VST3 64bit/{PRODUCT}.vst3", placeholder("VST3 64bit", 320_000, 4)),
        kzip.folder(bundle),
        kzip.folder(bundle + "Contents/"),
        kzip.folder(bundle + "Contents/Resources/"),
        kzip.folder(bundle + "Contents/Win32/"),
        kzip.file(bundle + f"Contents/Win32/{PRODUCT}.aaxplugin", placeholder("AAX 32bit", 150_000, 5)),
        kzip.folder(bundle + "Contents/x64/"),
        kzip.file(bundle + f"Contents/x64/{PRODUCT}.aaxplugin", placeholder("AAX 64bit", 180_000, 6)),
        kzip.file(bundle + "desktop.ini", read("desktop.ini")),
        kzip.file(bundle + "PlugIn.ico", icon16()),
    ]
    for name in ("productName.txt", "FullName.txt", "productNameAdd.txt", "version.txt", "license.txt", "logo.svg"):
        entries.append(kzip.file("metaData/" + name, read(os.path.join("metaData", name))))
    kzip.write(out, entries)


if __name__ == "__main__":
    main()
