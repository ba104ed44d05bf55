#!/usr/bin/env python3
"""append_archive.py [--sha256] PROGRAM ARCHIVE OUTPUT: writes OUTPUT as
PROGRAM followed by ARCHIVE, the way an installer carries its product, and
zeros up to a multiple of 8 bytes: the signing tool would add them before the
certificate table, which Authenticode aligns so, and removing a signature
then gives back these bytes. The copy is made by the kernel
(copy_file_range), and holes in a sparse archive stay holes; OUTPUT appears
only when complete, executable. --sha256 prints the SHA-256 of OUTPUT,
hashed from the inputs while the kernel copies them (a second pass over a
product of gigabytes would take as long again)."""
import hashlib
import os
import sys
import threading


def copy_into(source, destination, at):
    """Copies all of `source` to `destination` from offset `at`, data only."""
    size = os.fstat(source).st_size
    position = 0
    while position < size:
        try:
            data = os.lseek(source, position, os.SEEK_DATA)
        except OSError:  # nothing but a hole up to the end
            break
        try:
            hole = os.lseek(source, data, os.SEEK_HOLE)
        except OSError:
            hole = size
        while data < hole:
            n = os.copy_file_range(source, destination, hole - data, data, at + data)
            if n <= 0:
                raise OSError("short copy")
            data += n
        position = hole
    return size


def padding(size):
    return (8 - size % 8) % 8


def hash_of(names, digest):
    """Hashes the inputs and the padding into `digest`, in blocks."""
    total = 0
    for name in names:
        with open(name, "rb") as f:
            while block := f.read(1 << 22):
                digest.update(block)
                total += len(block)
    digest.update(bytes(padding(total)))


def main():
    args = sys.argv[1:]
    sha = args[:1] == ["--sha256"]
    args = args[1:] if sha else args
    if len(args) != 3:
        sys.exit("usage: append_archive.py [--sha256] PROGRAM ARCHIVE OUTPUT")
    program, archive, output = args
    digest = hashlib.sha256()
    hasher = threading.Thread(target=hash_of, args=((program, archive), digest)) if sha else None
    if hasher:
        hasher.start()
    temporary = output + ".partial"
    with open(temporary, "wb") as out:
        at = 0
        for name in (program, archive):
            with open(name, "rb") as source:
                at += copy_into(source.fileno(), out.fileno(), at)
        out.truncate(at + padding(at))
    os.chmod(temporary, 0o755)
    if hasher:
        hasher.join()
    os.replace(temporary, output)
    if sha:
        print(digest.hexdigest())


if __name__ == "__main__":
    main()
