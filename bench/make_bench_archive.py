#!/usr/bin/env python3
"""A product archive of the shipped size for the engine benchmark.

Usage: make_bench_archive.py <output.zip>

About 25 MB in 25 stored parts, largest entry about 11.5 MB uncompressed.
The binaries are seeded pseudo-random runs mixed with repeated runs, so that
they deflate roughly as real plug-in binaries do.
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import kzip  # noqa: E402

P = "Lumetra"


def binary(size, seed):
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        n = rng.randrange(64, 4096)
        out += rng.randbytes(n) if rng.random() < 0.65 else bytes([rng.randrange(256)]) * n
    return bytes(out[:size])


def main():
    b = f"AAX/{P}.aaxplugin/"
    entries = [
        kzip.file(f"VST 32bit/{P}.dll", binary(7_200_000, 1)),
        kzip.file(f"VST 64bit/{P}.dll", binary(8_900_000, 2)),
        kzip.file(f"VST3 32bit/{P}.vst3", binary(7_300_000, 3)),
        kzip.file(f"VST3 64bit/{P}.vst3", binary(11_500_000, 4)),
        kzip.folder(b), kzip.folder(b + "Contents/"), kzip.folder(b + "Contents/Resources/"),
        kzip.folder(b + "Contents/Win32/"), kzip.file(b + f"Contents/Win32/{P}.aaxplugin", binary(1_400_000, 5)),
        kzip.folder(b + "Contents/x64/"), kzip.file(b + f"Contents/x64/{P}.aaxplugin", binary(1_500_000, 6)),
        kzip.file(b + "desktop.ini", "[.ShellClassInfo]\r\nIconResource=PlugIn.ico,0\r\n"),
        kzip.file(b + "PlugIn.ico", binary(30_000, 7)),
    ]
    demo = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "metaData")
    for name in sorted(os.listdir(demo)):
        with open(os.path.join(demo, name), "rb") as f:
            entries.append(kzip.file("metaData/" + name, f.read()))
    data = kzip.write(sys.argv[1], entries)
    print(f"{sys.argv[1]}: {len(data)} bytes")


if __name__ == "__main__":
    main()
