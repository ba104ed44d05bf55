#!/usr/bin/env python3
"""A product archive of the shipped shape for the benchmarks.

Usage: make_bench_archive.py <output.zip> [--size 25M|300M|1.5G|largest|<bytes>|<N>k]

25M, the default: exactly 24,925,137 bytes: the installation manual and the
readme at the top, the four single-file plug-ins, the AAX bundle with its
folder entries, and the metaData files. The largest entry is 11.5 MB
uncompressed. The binaries are seeded pseudo-random runs mixed with repeated
runs, so that they deflate roughly as real plug-in binaries do. A short ZIP
comment takes up the last few bytes so that the size comes out exact.

Any other size in bytes (300M is 300,000,000 bytes, 1.5G 1,500,000,000;
largest is the largest archive an installer carries, maximumInstallerBytes
less programAndSignatureBytes in src/payload/ProductArchiveCheck.h) is the
same archive plus a content library that makes up the rest, exactly: 500
small presets (.tesk3 and .txt, deflated) and one large incompressible
sample file, stored as zip stores what does not compress. That file is
streamed to disk, never held. A size above the installer's limit is refused.

<N>k (70k) is a product of many small files: the 25M archive's entries and a
content library of N thousand small presets (deflated) in banks of a
thousand, appended by Python's zipfile, which writes ZIP64 end records past
65,535 entries.
"""
import os
import random
import re
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "scripts"))
import kzip  # noqa: E402

P = "Lumetra"
ARCHIVE_SIZE = 24_925_137
DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo")
LIMIT_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "payload", "ProductArchiveCheck.h")


def archive_limit():
    """The installer's largest archive, as the check states it: the largest
    installer less the room of its program and signature."""
    with open(LIMIT_HEADER) as f:
        text = f.read()

    def constant(name):
        return int(re.search(rf"constexpr juce::int64 {name} = (\d+);", text).group(1))
    return constant("maximumInstallerBytes") - constant("programAndSignatureBytes")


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


def parse_files(text):
    """The number of small files of an <N>k product, or None for a size in bytes."""
    match = re.fullmatch(r"(\d+)k", text)
    return int(match.group(1)) * 1000 if match else None


def parse_size(text):
    """25M, 300M, 1.5G, largest (the installer's limit) or a number of bytes."""
    if text == "largest":
        return archive_limit()
    for suffix, scale in (("G", 1_000_000_000), ("M", 1_000_000)):
        if text.upper().endswith(suffix):
            size = round(float(text[:-1]) * scale)
            break
    else:
        size = int(text)
    if size > archive_limit():
        raise ValueError(f"{text}: {size:,} bytes is above the {archive_limit():,} bytes an installer carries")
    return size


def random_stream(size, seed, block=1 << 20):
    """The same incompressible bytes on every call, one block at a time."""
    def chunks():
        rng = random.Random(seed)
        for done in range(0, size, block):
            yield rng.randbytes(min(block, size - done))
    return chunks


def preset(index, category):
    text = f"<preset name=\"{category} {index:03d}\" product=\"{P}\">\n"
    rng = random.Random(1000 + index)
    text += "".join(f"  <param id=\"p{n}\" value=\"{rng.random():.6f}\"/>\n" for n in range(rng.randrange(20, 120)))
    return text + "</preset>\n"


def library(target, base):
    """The content library's entries that bring the archive to target bytes."""
    categories = ["Bass", "Keys", "Leads", "Pads", "Plucks", "Drums", "FX", "Strings", "Brass", "Textures"]
    entries = [kzip.folder("ContentLibrary/"), kzip.folder("ContentLibrary/Presets/")]
    for c, category in enumerate(categories):
        folder = f"ContentLibrary/Presets/{category}/"
        entries.append(kzip.folder(folder))
        for i in range(25):
            n = c * 25 + i
            entries.append(kzip.file(f"{folder}{category} {i + 1:02d}.tesk3", preset(n, category)))
            entries.append(kzip.file(f"{folder}{category} {i + 1:02d}.txt", f"{category} {i + 1:02d}: a preset for {P}.\n"))
    samples = kzip.stored_stream("ContentLibrary/Samples.tesklib", 0, random_stream(0, 8))
    size = target - kzip.size_of(base + entries + [samples])
    assert size > 0, f"{target} bytes leave no room for the library's sample file"
    return entries + [kzip.stored_stream(samples.name, size, random_stream(size, 8))]


def many_files(output, files):
    """Appends a content library of that many small presets to the archive at
    output. zipfile rather than kzip, which writes no ZIP64 records; a fixed
    date, so that the same bytes come out each time."""
    categories = ["Bass", "Keys", "Leads", "Pads", "Plucks", "Drums", "FX", "Strings", "Brass", "Textures"]

    def info(name):
        i = zipfile.ZipInfo(name, (2026, 1, 1, 0, 0, 0))
        i.compress_type = zipfile.ZIP_STORED if name.endswith("/") else zipfile.ZIP_DEFLATED
        i.external_attr = ((0o40755 << 16) | 0x10) if name.endswith("/") else (0o100644 << 16)
        return i

    with zipfile.ZipFile(output, "a") as z:
        z.comment = b""
        z.writestr(info("ContentLibrary/"), b"")
        z.writestr(info("ContentLibrary/Presets/"), b"")
        for n in range(files):
            bank = f"ContentLibrary/Presets/Bank {n // 1000:03d}/"
            if n % 1000 == 0:
                z.writestr(info(bank), b"")
            z.writestr(info(f"{bank}{categories[n % 10]} {n:05d}.tesk3"), preset(n, categories[n % 10]))


def main():
    args = sys.argv[1:]
    size = "25M"
    if "--size" in args:
        i = args.index("--size")
        size = args[i + 1]
        del args[i:i + 2]
    if len(args) != 1:
        sys.exit(__doc__)
    output = args[0]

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

    files = parse_files(size)
    if files:
        kzip.write(output, entries)
        many_files(output, files)
        with zipfile.ZipFile(output) as z:
            count = len(z.infolist())
        print(f"{output}: {os.path.getsize(output)} bytes, {count} entries")
        return

    target = parse_size(size)
    if target != parse_size("25M"):
        entries += library(target, entries)
        written = kzip.write_streamed(output, entries)
        assert written == target, written
        print(f"{output}: {written} bytes")
        return

    gap = ARCHIVE_SIZE - len(kzip.build(entries))
    assert 0 <= gap <= 200, f"the entries leave {gap} bytes for the ZIP comment: change a binary's size"
    comment = "Benchmark archive of the shipped size".ljust(gap, ".").encode()[:gap]
    data = kzip.write(output, entries, comment)
    assert len(data) == ARCHIVE_SIZE, len(data)
    print(f"{output}: {len(data)} bytes")


if __name__ == "__main__":
    main()
