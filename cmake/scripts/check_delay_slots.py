#!/usr/bin/env python3
"""check_delay_slots.py <link map> <exe>: fails when a delay-load import slot
of the linked program does not point to its stub, or when the link map names
no delay-load slot at all.

Each slot's first value is the address of the stub that loads its DLL. The
i686 linker can drop a stub while code still calls through its slot, which
leaves 0 there: the program would call address 0 on first use of that
function (see cmake/windows.cmake). The slots and the archives they come from
are read from the link map (the exe has no symbols), their values from the
exe.
"""
import re
import struct
import sys

INPUT_SECTION = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+) (\S.*)$")
SYMBOL = re.compile(r"^\s+0x([0-9a-f]+)\s+(\S+)$")


def delay_slots(map_path):
    """(address, name) of every slot from a delay-import library."""
    with open(map_path) as f:
        text = f.read()
    start = text.find("Linker script and memory map")
    if start == -1:
        sys.exit(f"{map_path}: not a GNU ld link map")
    slots, source = [], ""
    for line in text[start:].splitlines():
        section = INPUT_SECTION.match(line)
        if section:
            source = section.group(4)
            continue
        symbol = SYMBOL.match(line)
        if symbol and "_delay.a(" in source and "_imp_" in symbol.group(2):
            slots.append((int(symbol.group(1), 16), symbol.group(2)))
    return slots


def main(map_path, exe_path):
    with open(exe_path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0" or struct.unpack_from("<H", data, pe + 24)[0] != 0x10B:
        sys.exit(f"{exe_path}: not a 32-bit PE file")
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    image_base, image_size = struct.unpack_from("<I", data, pe + 24 + 28)[0], struct.unpack_from("<I", data, pe + 24 + 56)[0]
    table = pe + 24 + optional_size
    spans = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]

    def value_at(address):
        rva = address - image_base
        for virtual_size, section_rva, raw_size, raw_pointer in spans:
            if section_rva <= rva < section_rva + min(virtual_size, raw_size):
                return struct.unpack_from("<I", data, raw_pointer + rva - section_rva)[0]
        return 0

    slots = delay_slots(map_path)
    if not slots:
        sys.exit(f"{map_path}: no delay-load slots (cmake/windows.cmake delay-loads some DLLs)")
    bad = [name for address, name in slots if not image_base <= value_at(address) < image_base + image_size]
    if bad:
        sys.exit(f"{exe_path}: {len(bad)} of {len(slots)} delay-load slots point to no stub, so their calls would "
                 f"go to address 0 (first: {bad[0]}); see cmake/windows.cmake")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
