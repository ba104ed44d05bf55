#!/usr/bin/env python3
"""An NSIS installer of the same payload as a product archive, for the peer
comparison of the Wine benchmark.

Usage: make_nsis_installer.py <archive.zip> <output.exe> [--target x86-unicode|amd64-unicode]

Extracts the archive next to the output, writes an .nsi script that installs
every entry below $INSTDIR (folders included, empty ones too) with zlib, the
compression family of the ZIP archive, and runs makensis (Debian's nsis).
The benchmark builds x86-unicode, the 32-bit installer that matches the
shipped program; amd64-unicode is there for comparing 64-bit builds. Silent
install:
    <output.exe> /S /D=C:\\Some\\Folder
Prints the installer's size.
"""
import os
import shutil
import subprocess
import sys
import zipfile


def nsis_string(path):
    # makensis reads "$" as a variable and the quote as the string's end.
    return path.replace("$", "$$").replace('"', '$\\"')


def main():
    args = sys.argv[1:]
    target = "x86-unicode"
    if "--target" in args:
        i = args.index("--target")
        target = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    archive, output = (os.path.abspath(a) for a in args)

    base = os.path.splitext(output)[0]
    payload = base + "-payload"
    shutil.rmtree(payload, ignore_errors=True)
    with zipfile.ZipFile(archive) as z:
        z.extractall(payload)
        names = z.namelist()

    lines = [
        "Unicode true",
        f"Target {target}",
        "SetCompressor /FINAL zlib",
        'Name "Lumetra"',
        f'OutFile "{nsis_string(output)}"',
        'InstallDir "$PROGRAMFILES64\\Lumetra"' if target.startswith("amd64") else 'InstallDir "$PROGRAMFILES\\Lumetra"',
        "RequestExecutionLevel admin",
        "Section",
    ]
    for name in names:
        folder, leaf = os.path.split(name.rstrip("/"))
        win_folder = "$INSTDIR" + ("\\" + nsis_string(folder.replace("/", "\\")) if folder else "")
        if name.endswith("/"):
            lines.append(f'  CreateDirectory "{win_folder}\\{nsis_string(leaf)}"')
        else:
            lines.append(f'  SetOutPath "{win_folder}"')
            lines.append(f'  File "{nsis_string(os.path.join(payload, name))}"')
    lines.append("SectionEnd")

    script = base + ".nsi"
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run(["makensis", "-V2", "-INPUTCHARSET", "UTF8", script], check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(payload)
    print(f"{output}: {os.path.getsize(output)} bytes ({target}, zlib)")


if __name__ == "__main__":
    main()
