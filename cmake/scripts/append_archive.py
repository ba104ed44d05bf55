#!/usr/bin/env python3
"""append_archive.py PROGRAM ARCHIVE OUTPUT: writes OUTPUT as PROGRAM followed
by ARCHIVE, the way an installer carries its product, and zeros up to a
multiple of 8 bytes: the signing tool would add them before the certificate
table, which Authenticode aligns so, and removing a signature then gives back
these bytes. The copy is made by the kernel (copy_file_range), and holes in a
sparse archive stay holes; OUTPUT appears only when complete, executable."""
import os
import sys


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


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: append_archive.py PROGRAM ARCHIVE OUTPUT")
    program, archive, output = sys.argv[1:]
    temporary = output + ".partial"
    with open(temporary, "wb") as out:
        at = 0
        for name in (program, archive):
            with open(name, "rb") as source:
                at += copy_into(source.fileno(), out.fileno(), at)
        out.truncate((at + 7) // 8 * 8)
    os.chmod(temporary, 0o755)
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
