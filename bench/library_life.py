#!/usr/bin/env python3
"""A sample library's life at several sizes, beside its floors.

For each number of presets: two versions of a product archive (Python's
zipfile; version 2 renames every bank), then kestrune_library_bench installs
version 1, updates to version 2 and uninstalls, each with its plan; beside
it, `unzip -o -q` of version 1 and `rm -rf` of the unzipped tree. Prints one
row per size, the benchmark's peak resident memory (both versions' archives
open, read from their files) and the cost per file, which stays flat where
the work grows with the number of files and no faster. zipfile writes ZIP64
end records past 65,535 entries, which the reader takes: 80,000 is one such.

    bench/library_life.py <kestrune_library_bench> [--sizes 10000,20000,40000,60000,80000]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

META = {"productName.txt": "Lumetra", "productNameAdd.txt": "Demo", "version.txt": "1",
        "license.txt": "Licence.", "logo.svg": '<svg xmlns="http://www.w3.org/2000/svg"/>'}


def make_archive(path, presets, version):
    banks = [("Bank{:02}" if version == 1 else "Factory {:02}").format(b) for b in range(40)]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in META.items():
            z.writestr("metaData/" + name, text)
        z.writestr("VST3 64bit/Lumetra.vst3", b"vst3")
        z.writestr("VST 64bit/Lumetra.dll", b"vst")
        z.writestr("AAX/Lumetra.aaxplugin/", b"")
        z.writestr("AAX/Lumetra.aaxplugin/x.bin", b"x")
        z.writestr("ContentLibrary/", b"")
        for b in banks:
            z.writestr(f"ContentLibrary/{b}/", b"")
        for i in range(presets):
            z.writestr(f"ContentLibrary/{banks[i % 40]}/Preset {i:06}.tesk3", b"preset %d version %d " % (i, version) * 8)


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--sizes", default="10000,20000,40000,60000,80000")
    args = parser.parse_args()
    print(f"{'presets':>8} {'plan':>6} {'install':>8} {'plan':>6} {'update':>7} {'uninst':>7} {'gap':>6}"
          f" {'unzip':>7} {'rm -rf':>7} {'peak':>7}   per file (ms): install update uninstall / unzip rm -rf")
    for presets in [int(s) for s in args.sizes.split(",")]:
        with tempfile.TemporaryDirectory(prefix="kestrune-library-") as work:
            v1, v2 = os.path.join(work, "v1.zip"), os.path.join(work, "v2.zip")
            make_archive(v1, presets, 1)
            make_archive(v2, presets, 2)
            target = os.path.join(work, "installed")
            os.mkdir(target)
            out = subprocess.run([args.bench, v1, v2, target], check=True, capture_output=True, text=True).stdout
            f = dict(kv.split("=") for kv in out.split())
            unzipped = os.path.join(work, "unzipped")
            unzip = timed(["unzip", "-o", "-q", v1, "ContentLibrary/*", "-d", unzipped])
            rm = timed(["rm", "-rf", unzipped])
            per = [float(f[k]) / presets * 1000 for k in ("install", "update", "uninstall")] + [unzip / presets * 1000, rm / presets * 1000]
            print(f"{presets:>8} {float(f['plan1']):>6.2f} {float(f['install']):>8.2f} {float(f['plan2']):>6.2f}"
                  f" {float(f['update']):>7.2f} {float(f['uninstall']):>7.2f} {float(f['gap']):>6.2f}"
                  f" {unzip:>7.2f} {rm:>7.2f} {int(f['peak_kb']) / 1024:>5.1f}MB   " + " ".join(f"{p:.3f}" for p in per), flush=True)
            shutil.rmtree(target, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
