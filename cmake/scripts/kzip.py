"""A small deterministic ZIP writer for the demo product and the test archives.

The same entries always give the same bytes (fixed time stamp, fixed
attributes, no extra fields). Besides ordinary files and folders it can write
what a hostile or damaged archive holds: symbolic-link entries, any entry name
(bytes for one that is not UTF-8), and entries whose recorded CRC-32 or size
does not match their data.
"""
import struct
import zlib

DOS_TIME = (0 << 11) | (0 << 5) | 0          # 00:00:00
DOS_DATE = ((2024 - 1980) << 9) | (1 << 5) | 1  # 2024-01-01


class Entry:
    def __init__(self, name, data=b"", *, folder=False, symlink=False,
                 deflate=True, crc=None, recorded_size=None):
        self.name = name
        self.data = data if isinstance(data, bytes) else data.encode("utf-8")
        self.folder = folder
        self.symlink = symlink
        self.deflate = deflate and not folder and len(self.data) > 0
        self.crc = crc
        self.recorded_size = recorded_size


def file(name, data, **kw):
    return Entry(name, data, **kw)


def folder(name):
    slash = b"/" if isinstance(name, bytes) else "/"
    return Entry(name if name.endswith(slash) else name + slash, b"", folder=True)


def symlink(name, target):
    return Entry(name, target, symlink=True, deflate=False)


def stored_stream(name, size, chunks):
    """A file too large to hold: stored as it is, its bytes from chunks(), a
    function that yields them and gives the same bytes each time it is called
    (once for the CRC-32, once to write them)."""
    e = Entry(name, b"", deflate=False)
    e.size, e.chunks = size, chunks
    return e


def _emit(out, entries, comment, directory_offset_shift):
    """Writes the archive to out (a bytearray, a file opened for writing, or
    None to count its bytes only, without reading any stream)."""
    written = 0
    central = bytearray()

    def put(data):
        nonlocal written
        if isinstance(out, bytearray):
            out.extend(data)
        elif out is not None:
            out.write(data)
        written += len(data)

    for e in entries:
        name = e.name if isinstance(e.name, bytes) else e.name.encode("utf-8")
        chunks = getattr(e, "chunks", None)
        if chunks:
            crc = 0
            for chunk in chunks() if out is not None else ():
                crc = zlib.crc32(chunk, crc)
            crc, payload, stored_size, method = crc & 0xFFFFFFFF, None, e.size, 0
        else:
            crc = zlib.crc32(e.data) & 0xFFFFFFFF
            if e.deflate:
                c = zlib.compressobj(9, zlib.DEFLATED, -15)
                payload = c.compress(e.data) + c.flush()
                method = 8
            else:
                payload = e.data
                method = 0
            stored_size = len(payload)
        crc = crc if e.crc is None else e.crc
        size = (e.size if chunks else len(e.data)) if e.recorded_size is None else e.recorded_size
        if e.symlink:
            attrs = (0o120777 << 16)
        elif e.folder:
            attrs = (0o40755 << 16) | 0x10
        else:
            attrs = (0o100644 << 16)
        offset = written
        put(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, DOS_TIME, DOS_DATE,
                        crc, stored_size, size, len(name), 0))
        put(name)
        if chunks and out is None:
            written += e.size
        elif chunks:
            for chunk in chunks():
                put(chunk)
        else:
            put(payload)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (3 << 8) | 20, 20, 0, method,
                               DOS_TIME, DOS_DATE, crc, stored_size, size, len(name),
                               0, 0, 0, 0, attrs, offset)
        central += name
    cd_offset = written
    put(central)
    # Without ZIP64 the count is stored modulo 65,536, as such writers do.
    count = len(entries) & 0xFFFF
    put(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count,
                    len(central), cd_offset + directory_offset_shift, len(comment)))
    put(comment)
    return written


def build(entries, comment=b"", directory_offset_shift=0):
    """directory_offset_shift is added to the central directory's offset as
    the end record states it (some writers store it 4 bytes too high)."""
    out = bytearray()
    _emit(out, entries, comment, directory_offset_shift)
    return bytes(out)


def size_of(entries, comment=b""):
    """The archive's size in bytes, without holding it."""
    return _emit(None, entries, comment, 0)


def write_streamed(path, entries, comment=b""):
    """Like write(), for archives too large to hold: returns the size."""
    with open(path, "wb") as f:
        return _emit(f, entries, comment, 0)


def write(path, entries, comment=b"", directory_offset_shift=0, stub=b""):
    """stub is put in front of the archive without moving its offsets, as a
    program or signature block put in front of it afterwards."""
    data = stub + build(entries, comment, directory_offset_shift)
    with open(path, "wb") as f:
        f.write(data)
    return data
