#!/usr/bin/env python3
"""A product archive of the shipped shape for the benchmarks.

Usage: make_bench_archive.py <output.zip>

Exactly 24,925,137 bytes, which the build embeds as 25 parts (24 of
1,000,000 bytes and one of 925,137): the installation manual and the readme
at the top, the four single-file plug-ins, the AAX bundle with its folder
entries, and the metaData files. The largest entry is 11.5 MB uncompressed.
The binaries are seeded pseudo-random runs mixed with repeated runs, so that
they deflate roughly as real plug-in binaries do. A short ZIP comment takes up
the last few bytes so that the size comes out exact.
"""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "scripts"))
import kzip  # noqa: E402

P = "Lumetra"
ARCHIVE_SIZE = 24_925_137
DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo")


def binary(size, seed):
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        n = rng.randrange(64, 4096)
        out += rng.randbytes(n) if rng.random() < 0.65 else bytes([rng.randrange(256)]) * n
    return bytes(out[:size])


def demo_file(rel):
    with open(os.path.join(DEMO, rel), "rb") as f:
        return f.read()


def main():
    b = f"AAX/{P}.aaxplugin/"
    entries = [
        kzip.file("Installation Manual.txt", demo_file("Installation Manual.txt")),
        kzip.file("Readme.txt", demo_file("Readme.txt")),
        kzip.file(f"VST 32bit/{P}.dll", binary(7_327_200, 1)),
        kzip.file(f"VST 64bit/{P}.dll", binary(8_900_000, 2)),
        kzip.file(f"VST3 32bit/{P}.vst3", binary(7_300_000, 3)),
        kzip.file(f"VST3 64bit/{P}.vst3", binary(11_500_000, 4)),
        kzip.folder(b), kzip.folder(b + "Contents/"), kzip.folder(b + "Contents/Resources/"),
        kzip.folder(b + "Contents/Win32/"), kzip.file(b + f"Contents/Win32/{P}.aaxplugin", binary(1_400_000, 5)),
        kzip.folder(b + "Contents/x64/"), kzip.file(b + f"Contents/x64/{P}.aaxplugin", binary(1_500_000, 6)),
        kzip.file(b + "desktop.ini", demo_file("desktop.ini")),
        kzip.file(b + "PlugIn.ico", binary(30_000, 7)),
    ]
    for name in sorted(os.listdir(os.path.join(DEMO, "metaData"))):
        entries.append(kzip.file("metaData/" + name, demo_file(os.path.join("metaData", name))))

    gap = ARCHIVE_SIZE - len(kzip.build(entries))
    assert 0 <= gap <= 200, f"the entries leave {gap} bytes for the ZIP comment: change a binary's size"
    comment = "Benchmark archive of the shipped size".ljust(gap, ".").encode()[:gap]
    data = kzip.write(sys.argv[1], entries, comment)
    assert len(data) == ARCHIVE_SIZE, len(data)
    print(f"{sys.argv[1]}: {len(data)} bytes")


if __name__ == "__main__":
    main()
