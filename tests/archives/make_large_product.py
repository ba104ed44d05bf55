#!/usr/bin/env python3
"""Builds a product archive of about SIZE megabytes as a vendor of a sample
library would, with Python's zipfile: every entry of the demo product, and a
content library of one incompressible file that makes up the size and 500
small presets. The same bytes for the same arguments.

Usage: make_large_product.py <demo archive> <output.zip> <megabytes>
"""
import os
import random
import sys
import zipfile

PRESETS = 500


def main():
    demo, out, megabytes = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(1801)
    tmp = out + ".tmp"
    with zipfile.ZipFile(demo) as source, zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as zf:
        for info in source.infolist():
            zf.writestr(info, source.read(info))
        zf.writestr("ContentLibrary/", b"")
        zf.writestr("ContentLibrary/Presets/", b"")
        for i in range(PRESETS):
            text = f"preset {i}\n".encode() + rng.randbytes(64 + i % 200)
            zf.writestr(f"ContentLibrary/Presets/Preset {i:03}.tesk3", text)
        zf.writestr("ContentLibrary/Samples/", b"")
        remaining = megabytes * 1_000_000 - os.path.getsize(demo) - PRESETS * 300
        # Written through a stream in blocks, as zipfile does for a large file.
        with zf.open("ContentLibrary/Samples/Grand Piano.wav", "w", force_zip64=False) as big:
            while remaining > 0:
                block = rng.randbytes(min(remaining, 1 << 24))
                big.write(block)
                remaining -= len(block)
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
