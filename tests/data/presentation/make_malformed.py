#!/usr/bin/env python3
"""Writes hand-made damaged presentation files into malformed/, each a small change to the
two-slide seed file. Fuzzer findings are kept in the same folder under their own names."""

import pathlib
import struct
import zlib

here = pathlib.Path(__file__).resolve().parent
seed = (here / "seeds" / "two-slides.pvs").read_bytes()
out = here / "malformed"
out.mkdir(exist_ok=True)

start, table = struct.unpack_from("<ii", seed, len(seed) - 14)
count = struct.unpack_from("<i", seed, start)[0]
entries = []
at = table
for _ in range(count):
    entries.append(at)
    length = struct.unpack_from("<i", seed, at + 34)[0]
    at += 38 + max(length, 0)


def put(data, offset, value):
    struct.pack_into("<i", data, offset, value)


def variant(name, change):
    data = bytearray(seed)
    change(data)
    (out / f"{name}.pvs").write_bytes(bytes(data))


variant("wrong-magic", lambda d: d.__setitem__(len(d) - 1, ord("X")))
(out / "too-short.pvs").write_bytes(b"\0\0\0\0\0\0\0KVTRSL")
variant("no-slides", lambda d: put(d, start, 0))
variant("negative-count", lambda d: put(d, start, -1))
variant("huge-count", lambda d: put(d, start, 0x7FFFFFFF))
variant("start-past-end", lambda d: put(d, len(d) - 14, len(d)))
variant("table-past-end", lambda d: put(d, len(d) - 10, len(d) + 1))
variant("table-in-header", lambda d: put(d, len(d) - 10, 4))
variant("block-past-end", lambda d: put(d, entries[1] + 25, len(d) + 100))
variant("negative-block-length", lambda d: put(d, entries[0] + 29, -5))
variant("block-into-table", lambda d: put(d, entries[1] + 29, len(d)))
variant("label-past-table", lambda d: put(d, entries[1] + 34, 100000))
variant("block-not-jpeg-nor-zlib", lambda d: d.__setitem__(slice(12, 16), b"GGGG"))
variant("compressed-marked-jpeg", lambda d: d.__setitem__(entries[0] + 33, 1))

# A 10 x 10 BMP header followed by 16 MB of pixel bytes it does not need, compressed.
bmp = bytearray(54)
bmp[0:2] = b"BM"
struct.pack_into("<IIiiHH", bmp, 10, 54, 40, 10, 10, 1, 24)
bomb = zlib.compress(bytes(bmp) + bytes(16 * 1024 * 1024), 9)
header = struct.pack("<iii", 1, 10, 10)
record = struct.pack("<iiiBiiiiiB", 0, 0, 0, 1, 100, 10, 10, 12, len(bomb), 0)
body = header + bomb
data = body + record + struct.pack("<i", 0) + struct.pack("<ii", 0, len(body)) + b"KVTRSL"
(out / "zlib-bomb.pvs").write_bytes(data)
