#!/usr/bin/env python3
"""Builds a product archive of about SIZE megabytes as a vendor of a sample
library would, with Python's zipfile (which writes ZIP64 end records past
65,535 entries or 2 GB): every entry of the demo product, and a content
library of small presets in banks of a thousand and incompressible sample
files that make up the size. The same bytes for the same arguments.

Usage: make_large_product.py <demo archive> <output.zip> <megabytes>
           [--presets N] [--samples N] [--gap BYTES]
--presets: the number of presets (500); --samples: the number of sample
files the size is shared among (1); --gap: that many unreferenced bytes
after the metadata (a hole: the file is sparse), so that the plug-ins and
the library lie beyond them.
"""
import argparse
import os
import random
import zipfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("demo")
    parser.add_argument("out")
    parser.add_argument("megabytes", type=int)
    parser.add_argument("--presets", type=int, default=500)
    parser.add_argument("--samples", type=int, default=1)
    parser.add_argument("--gap", type=int, default=0)
    args = parser.parse_args()
    rng = random.Random(1801)
    tmp = args.out + ".tmp"
    with zipfile.ZipFile(args.demo) as source, zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as zf:
        infos = sorted(source.infolist(), key=lambda i: not i.filename.startswith("metaData/"))
        for n, info in enumerate(infos):
            if args.gap and n > 0 and not info.filename.startswith("metaData/") and infos[n - 1].filename.startswith("metaData/"):
                zf.start_dir += args.gap  # zipfile writes the next header there
            zf.writestr(info, source.read(info))
        zf.writestr("ContentLibrary/", b"")
        zf.writestr("ContentLibrary/Presets/", b"")
        written = 0
        for i in range(args.presets):
            bank = f"ContentLibrary/Presets/Bank {i // 1000:03}/"
            if i % 1000 == 0:
                zf.writestr(bank, b"")
            text = f"preset {i}\n".encode() + rng.randbytes(64 + i % 200)
            zf.writestr(f"{bank}Preset {i:05}.tesk3", text)
            written += len(text)
        zf.writestr("ContentLibrary/Samples/", b"")
        total = args.megabytes * 1_000_000 - os.path.getsize(args.demo) - written
        for n in range(args.samples if total > 0 else 0):
            remaining = total // args.samples + (total % args.samples if n == 0 else 0)
            name = "Grand Piano.wav" if args.samples == 1 else f"Grand Piano {n + 1}.wav"
            # Written through a stream in blocks, as zipfile does for a large file.
            with zf.open("ContentLibrary/Samples/" + name, "w", force_zip64=remaining > 2_000_000_000) as big:
                while remaining > 0:
                    block = rng.randbytes(min(remaining, 1 << 24))
                    big.write(block)
                    remaining -= len(block)
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
