#!/usr/bin/env python3
"""Draws Kestrune's application icon and writes it as a Windows .ico file.

    make_icon.py OUTPUT.ico

A light ring on the installer's background colour (ARGB 0xFF001F36), as
32-bit images of 16, 32 and 48 pixels plus one 256-pixel PNG image (the
form Windows Vista and later expect for the large size). Only the standard
library is used and the output is the same bytes on every run, so the icon is
made at build time instead of being committed as a binary.
"""
import struct
import sys
import zlib

BACKGROUND = (0x00, 0x1F, 0x36)   # 0xFF001F36 without its alpha
RING = (0xE8, 0xF1, 0xF7)
SUPERSAMPLE = 4


def draw(size):
    """Returns size*size (r, g, b, a) pixels, top row first: a rounded square
    of the background colour with an anti-aliased ring in the middle."""
    corner = size * 0.18
    centre = size / 2.0
    outer, inner = size * 0.36, size * 0.24
    pixels = []
    n = SUPERSAMPLE
    for y in range(size):
        for x in range(size):
            cover_square = cover_ring = 0
            for sy in range(n):
                for sx in range(n):
                    px = x + (sx + 0.5) / n
                    py = y + (sy + 0.5) / n
                    # distance outside the rounded square's corner arcs
                    dx = max(corner - px, 0.0, px - (size - corner))
                    dy = max(corner - py, 0.0, py - (size - corner))
                    if dx * dx + dy * dy <= corner * corner:
                        cover_square += 1
                        r2 = (px - centre) ** 2 + (py - centre) ** 2
                        if inner * inner <= r2 <= outer * outer:
                            cover_ring += 1
            total = n * n
            if cover_square == 0:
                pixels.append((0, 0, 0, 0))
                continue
            t = cover_ring / cover_square
            rgb = tuple(round(b + (r - b) * t) for b, r in zip(BACKGROUND, RING))
            pixels.append(rgb + (round(255 * cover_square / total),))
    return pixels


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(c for p in pixels[y * size:(y + 1) * size] for c in p)
                    for y in range(size))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def dib(size, pixels):
    """A 32-bit BGRA DIB as icons store it: bottom row first, twice the
    height in the header (image plus AND mask), then the 1-bit AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for y in reversed(range(size))
                      for (r, g, b, a) in pixels[y * size:(y + 1) * size])
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):
        row = bytearray(mask_stride)
        for x in range(size):
            if pixels[y * size + x][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + colour + bytes(mask)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = [(s, dib(s, draw(s))) for s in (16, 32, 48)]
    images.append((256, png(256, draw(256))))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size == 256 else size   # 0 means 256 in an icon directory
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
