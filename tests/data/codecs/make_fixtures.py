#!/usr/bin/env python3
"""Makes the codec test fixtures once; they are committed and the tests never run this.

Every fixture is one of a few small source patterns written by ImageMagick 6
(/usr/bin/convert-im6.q16) or, for forms no installed tool writes, assembled here from an
ImageMagick file. tests/unit/imaging/codecs/patterns.cpp computes the same patterns.

Usage: make_fixtures.py [OUTPUT_FOLDER]   (default: the folder of this script)
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

CONVERT = "/usr/bin/convert-im6.q16"
W, H = 17, 13

# Components are multiples of 66 (and 255) so that 5-bit colour keeps them exactly.
PALETTE = [
    (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255),
    (0, 0, 0), (255, 255, 255), (66, 132, 198), (198, 66, 132), (132, 198, 66), (66, 66, 66),
    (198, 198, 198), (132, 0, 66), (0, 66, 132), (255, 132, 0), (66, 255, 132), (132, 66, 255),
    (198, 255, 66), (0, 132, 132),
]


def index(x, y, colours):
    return (x + 3 * y + (x * y) % 7) % colours


def colour(x, y, colours=20):
    return PALETTE[index(x, y, colours)]


def grey(x, y):
    return round(index(x, y, 12) * 255 / 11)


def black(x, y):
    return (x * x + 3 * y) % 7 < 3


def alpha(x, y):
    return (255, 128, 0)[(x + 2 * y) % 3]


def binary_alpha(x, y):
    return 0 if (x + 2 * y) % 3 == 2 else 255


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def ppm(colours=20):
    return b"P6\n%d %d\n255\n" % (W, H) + bytes(
        c for y in range(H) for x in range(W) for c in colour(x, y, colours))


def pgm():
    return b"P5\n%d %d\n255\n" % (W, H) + bytes(grey(x, y) for y in range(H) for x in range(W))


def pack_bits(bits):
    bits = list(bits)
    bits += [0] * (-len(bits) % 8)
    return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def pbm():
    rows = b"".join(pack_bits(int(black(x, y)) for x in range(W)) for y in range(H))
    return b"P4\n%d %d\n" % (W, H) + rows


def grey_pam():
    head = b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n" % (W, H)
    return head + bytes(v for y in range(H) for x in range(W) for v in (grey(x, y), alpha(x, y)))


def pam(alpha_of):
    head = b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (W, H)
    return head + bytes(v for y in range(H) for x in range(W)
                        for v in colour(x, y) + (alpha_of(x, y),))


class Maker:
    def __init__(self, out, work):
        self.out = out
        self.sources = {}
        for name, data in [("colour20.ppm", ppm(20)), ("colour16.ppm", ppm(16)),
                           ("grey.pgm", pgm()), ("mono.pbm", pbm()),
                           ("alpha.pam", pam(alpha)),
                           ("grey_alpha.pam", grey_pam()), ("binary_alpha.pam", pam(binary_alpha))]:
            path = os.path.join(work, name)
            write(path, data)
            self.sources[name] = path

    def convert(self, source, target, *options):
        path = os.path.join(self.out, target.split(":")[-1])
        os.makedirs(os.path.dirname(path), exist_ok=True)
        prefix = target.split(":")[0] + ":" if ":" in target else ""
        subprocess.run([CONVERT, self.sources[source], *options, "-strip", prefix + path],
                       check=True)
        return path

    def put(self, target, data):
        write(os.path.join(self.out, target), data)


def bmp_top_down(data):
    """The same 24-bit BMP with its rows stored top row first (negative height)."""
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    row = (width * 3 + 3) // 4 * 4
    rows = [data[offset + i * row:offset + (i + 1) * row] for i in range(height)]
    head = bytearray(data[:offset])
    struct.pack_into("<i", head, 22, -height)
    return bytes(head) + b"".join(reversed(rows))


def bmp_inverted_mono(data):
    """A 1-bit BMP whose colour table is white, black, with the bits inverted to match."""
    offset, = struct.unpack_from("<I", data, 10)
    head = bytearray(data[:offset])
    head[54:62] = bytes([255, 255, 255, 0, 0, 0, 0, 0])
    return bytes(head) + bytes(b ^ 0xFF for b in data[offset:])


def bmp_rle4(data):
    """Re-codes a 4-bit BMP with RLE4: runs of equal pixels, literal groups, end of line and
    end of bitmap codes."""
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    row = (width * 4 + 31) // 32 * 4
    codes = bytearray()
    for y in range(height):
        stored = data[offset + y * row:offset + (y + 1) * row]
        pixels = [(stored[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 for x in range(width)]
        x = 0
        while x < width:
            run = 1
            while x + run < width and pixels[x + run] == pixels[x]:
                run += 1
            if run >= 2:
                codes += bytes([run, pixels[x] << 4 | pixels[x]])
                x += run
                continue
            literal = pixels[x:x + min(8, width - x)]
            if len(literal) < 3:
                codes += bytes([len(literal), literal[0] << 4 | (literal[-1] if len(literal) > 1 else 0)])
            else:
                packed = bytes((literal[i] << 4) | (literal[i + 1] if i + 1 < len(literal) else 0)
                               for i in range(0, len(literal), 2))
                codes += bytes([0, len(literal)]) + packed + (b"\0" if len(packed) % 2 else b"")
            x += len(literal)
        codes += b"\0\0"
    codes += b"\0\1"
    head = bytearray(data[:offset])
    struct.pack_into("<I", head, 30, 2)
    struct.pack_into("<I", head, 34, len(codes))
    struct.pack_into("<I", head, 2, offset + len(codes))
    return bytes(head) + bytes(codes)


def tga_bottom_left(data):
    """A 24-bit uncompressed top-left TGA stored bottom row first instead."""
    width, height = struct.unpack_from("<HH", data, 12)
    start = 18 + data[0]
    row = width * 3
    rows = [data[start + i * row:start + (i + 1) * row] for i in range(height)]
    head = bytearray(data[:start])
    head[17] &= ~0x20
    return bytes(head) + b"".join(reversed(rows))


def tga_rgb15():
    """A 16-bit (5-5-5) TGA, bottom row first, with the version 2 footer."""
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, W, H, 16, 0)
    body = bytearray()
    for y in reversed(range(H)):
        for x in range(W):
            r, g, b = (c >> 3 for c in colour(x, y))
            body += struct.pack("<H", r << 10 | g << 5 | b)
    return head + bytes(body) + b"\0" * 8 + b"TRUEVISION-XFILE.\0"


def pcx_header(bits, planes, bytes_per_line, ega=b""):
    head = struct.pack("<BBBBHHHHHH", 10, 5, 1, bits, 0, 0, W - 1, H - 1, 72, 72)
    head += ega.ljust(48, b"\0") + struct.pack("<BBHH", 0, planes, bytes_per_line, 1)
    return head.ljust(128, b"\0")


def pcx_rle(line):
    out = bytearray()
    i = 0
    while i < len(line):
        run = 1
        while i + run < len(line) and run < 63 and line[i + run] == line[i]:
            run += 1
        if run > 1 or line[i] >= 0xC0:
            out += bytes([0xC0 | run, line[i]])
        else:
            out.append(line[i])
        i += run
    return bytes(out)


def pcx_mono():
    """1 bit, one plane; bit 1 is white."""
    bpl = (W + 15) // 16 * 2
    body = b"".join(pcx_rle(pack_bits(int(not black(x, y)) for x in range(W)).ljust(bpl, b"\0"))
                    for y in range(H))
    return pcx_header(1, 1, bpl, bytes([0, 0, 0, 255, 255, 255])) + body


def pcx_ega16():
    """16 colours as four 1-bit planes, the colours in the header's table."""
    bpl = (W + 15) // 16 * 2
    ega = b"".join(bytes(c) for c in PALETTE[:16])
    body = bytearray()
    for y in range(H):
        line = b"".join(pack_bits((index(x, y, 16) >> plane) & 1 for x in range(W)).ljust(bpl, b"\0")
                        for plane in range(4))
        body += pcx_rle(line)
    return pcx_header(1, 4, bpl, ega) + bytes(body)


def ico_with_png(png):
    entry = struct.pack("<BBBBHHII", W, H, 0, 0, 1, 32, len(png), 22)
    return struct.pack("<HHH", 0, 1, 1) + entry + png


def as_cursor(ico):
    """An icon file turned into a cursor: type 2, hot spot (3, 4) in place of planes and depth."""
    data = bytearray(ico)
    struct.pack_into("<H", data, 2, 2)
    count, = struct.unpack_from("<H", data, 4)
    for i in range(count):
        struct.pack_into("<HH", data, 6 + 16 * i + 4, 3, 4)
    return bytes(data)


def plain(kind, values_per_line=12):
    """An ASCII PNM with comments in the header and short lines."""
    if kind == "P1":
        values = ["1" if black(x, y) else "0" for y in range(H) for x in range(W)]
        head = "P1\n# a comment\n%d %d\n" % (W, H)
    elif kind == "P2":
        values = [str(grey(x, y)) for y in range(H) for x in range(W)]
        head = "P2\n# a comment\n%d %d\n# another\n255\n" % (W, H)
    else:
        values = [str(c) for y in range(H) for x in range(W) for c in colour(x, y)]
        head = "P3 %d\n#comment between fields\n%d 255\n" % (W, H)
    lines = [" ".join(values[i:i + values_per_line]) for i in range(0, len(values), values_per_line)]
    return (head + "\n".join(lines) + "\n").encode()


def ppm16():
    return b"P6\n%d %d\n65535\n" % (W, H) + b"".join(
        struct.pack(">H", c * 257) for y in range(H) for x in range(W) for c in colour(x, y))


def pgm15():
    """maxval 15: grey levels 0..11 scaled to 0..15 cannot all be exact, so store the indices
    of a 12-level grey with maxval 11."""
    return b"P5\n%d %d\n11\n" % (W, H) + bytes(index(x, y, 12) for y in range(H) for x in range(W))


def patched(data, offset, fmt, *values):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, *values)
    return bytes(data)


def png_chunks(data):
    chunks, at = [], 8
    while at + 8 <= len(data):
        length, = struct.unpack_from(">I", data, at)
        chunks.append((data[at + 4:at + 8], data[at + 8:at + 8 + length]))
        at += 12 + length
    return chunks


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def tiff_entries(data):
    """The first directory's entries of a little-endian TIFF: tag -> offset of the entry."""
    assert data[:2] == b"II"
    ifd, = struct.unpack_from("<I", data, 4)
    count, = struct.unpack_from("<H", data, ifd)
    return {struct.unpack_from("<H", data, ifd + 2 + 12 * i)[0]: ifd + 2 + 12 * i for i in range(count)}


def tiff_set(data, tag, value):
    """Sets a one-value SHORT or LONG field in place."""
    entry = tiff_entries(data)[tag]
    kind, = struct.unpack_from("<H", data, entry + 2)
    return patched(data, entry + 8, "<H" if kind == 3 else "<I", value)


def make_malformed(out):
    """Damaged and truncated files; every one of them must fail to decode."""
    def fixture(name):
        return read(os.path.join(out, name))

    def put(name, data):
        write(os.path.join(out, "malformed", name), data)

    rgb24, pal8, rle8 = fixture("bmp/rgb24.bmp"), fixture("bmp/pal8.bmp"), fixture("bmp/rle8.bmp")
    put("bmp/file_header_only.bmp", rgb24[:14])
    put("bmp/info_header_cut.bmp", rgb24[:30])
    put("bmp/pixels_cut.bmp", rgb24[:len(rgb24) // 2])
    put("bmp/last_row_cut.bmp", rgb24[:-4])
    put("bmp/palette_cut.bmp", pal8[:200])
    put("bmp/rle8_without_end.bmp", rle8[:len(rle8) - 40])
    put("bmp/os2_cut.bmp", fixture("bmp/os2_rgb24.bmp")[:20])
    put("bmp/header_size_41.bmp", patched(rgb24, 14, "<I", 41))
    put("bmp/header_size_huge.bmp", patched(rgb24, 14, "<I", 0xFFFFFFF0))
    put("bmp/zero_width.bmp", patched(rgb24, 18, "<i", 0))
    put("bmp/negative_width.bmp", patched(rgb24, 18, "<i", -17))
    put("bmp/zero_height.bmp", patched(rgb24, 22, "<i", 0))
    put("bmp/lowest_height.bmp", patched(rgb24, 22, "<i", -2 ** 31))
    put("bmp/huge_size.bmp", patched(rgb24, 18, "<ii", 0x7FFFFFFF, 0x7FFFFFFF))
    put("bmp/too_many_pixels.bmp", patched(rgb24, 18, "<ii", 30000, 30000))
    put("bmp/depth_7.bmp", patched(rgb24, 28, "<H", 7))
    put("bmp/depth_0.bmp", patched(rgb24, 28, "<H", 0))
    put("bmp/rle8_at_24_bits.bmp", patched(rgb24, 30, "<I", 1))
    put("bmp/rle4_at_8_bits.bmp", patched(pal8, 30, "<I", 2))
    put("bmp/jpeg_inside.bmp", patched(rgb24, 30, "<I", 4))
    put("bmp/compression_99.bmp", patched(rgb24, 30, "<I", 99))
    put("bmp/pixel_offset_past_end.bmp", patched(rgb24, 10, "<I", 0xFFFFFF00))
    put("bmp/pixel_offset_in_header.bmp", patched(rgb24, 10, "<I", 30))
    put("bmp/no_palette.bmp", patched(pal8, 10, "<I", 54))
    put("bmp/colours_used_huge.bmp", patched(pal8[:600], 46, "<I", 0xFFFFFFFF))
    bitfields = fixture("bmp/v5_rgb555.bmp")
    put("bmp/scattered_mask.bmp", patched(bitfields, 54, "<I", 0x5555))
    put("bmp/mask_wider_than_pixel.bmp", patched(bitfields, 54, "<I", 0x1F0000))

    jpeg, progressive = fixture("jpeg/rgb.jpg"), fixture("jpeg/progressive.jpg")
    sof = jpeg.index(b"\xff\xc0")
    scan = jpeg.index(b"\xff\xda")
    put("jpeg/start_only.jpg", jpeg[:3])
    put("jpeg/header_cut.jpg", jpeg[:sof + 6])
    put("jpeg/scan_cut.jpg", jpeg[:(scan + len(jpeg)) // 2])
    put("jpeg/progressive_cut.jpg", progressive[:len(progressive) * 2 // 3])
    put("jpeg/zero_width.jpg", patched(jpeg, sof + 7, ">H", 0))
    put("jpeg/huge_size.jpg", patched(jpeg, sof + 5, ">HH", 65000, 65000))
    put("jpeg/no_components.jpg", patched(jpeg, sof + 9, ">B", 0))
    huffman = jpeg.index(b"\xff\xc4")
    put("jpeg/bad_huffman_table.jpg", patched(jpeg, huffman + 5, ">16B", *[255] * 16))
    put("jpeg/no_frame.jpg", jpeg[:sof] + jpeg[scan:])
    middle = (scan + len(jpeg)) // 2
    put("jpeg/marker_in_scan.jpg", jpeg[:middle] + b"\xff\xd9" + jpeg[middle + 2:])

    png = fixture("png/rgb8.png")
    chunks = png_chunks(png)
    ihdr = chunks[0][1]
    idat = b"".join(data for kind, data in chunks if kind == b"IDAT")
    signature = png[:8]

    def png_file(*parts):
        return signature + b"".join(png_chunk(kind, data) for kind, data in parts)

    put("png/signature_only.png", signature)
    put("png/header_cut.png", png[:20])
    put("png/header_crc.png", patched(png, 29, ">I", 0))
    put("png/zero_width.png", png_file((b"IHDR", patched(ihdr, 0, ">I", 0)), (b"IDAT", idat), (b"IEND", b"")))
    put("png/huge_size.png", png_file((b"IHDR", patched(ihdr, 0, ">II", 30000, 30000)), (b"IDAT", idat), (b"IEND", b"")))
    put("png/depth_3.png", png_file((b"IHDR", patched(ihdr, 8, ">B", 3)), (b"IDAT", idat), (b"IEND", b"")))
    put("png/colour_type_5.png", png_file((b"IHDR", patched(ihdr, 9, ">B", 5)), (b"IDAT", idat), (b"IEND", b"")))
    put("png/no_pixels.png", png_file((b"IHDR", ihdr), (b"IEND", b"")))
    put("png/pixels_cut.png", png[:len(png) - 40])
    put("png/too_few_pixels.png", png_file((b"IHDR", patched(ihdr, 4, ">I", 40)), (b"IDAT", idat), (b"IEND", b"")))
    put("png/not_zlib.png", png_file((b"IHDR", ihdr), (b"IDAT", bytes(range(64))), (b"IEND", b"")))
    put("png/palette_missing.png", png_file((b"IHDR", patched(ihdr, 8, ">BB", 8, 3)), (b"IDAT", idat), (b"IEND", b"")))

    gif = fixture("gif/pattern.gif")
    table = 13 + 3 * (2 << (gif[10] & 7))
    image = gif.index(b"\x2c", table)
    put("gif/signature_only.gif", gif[:6])
    put("gif/screen_cut.gif", gif[:10])
    put("gif/colour_table_cut.gif", gif[:table - 20])
    put("gif/image_header_cut.gif", gif[:image + 5])
    put("gif/pixels_cut.gif", gif[:(image + len(gif)) // 2])
    put("gif/no_picture.gif", gif[:table] + b"\x3b")
    put("gif/unknown_block.gif", gif[:table] + b"\x00" + gif[table + 1:])
    put("gif/no_colour_table.gif", patched(gif[:13], 10, "<B", gif[10] & 0x7F) + gif[image:])
    put("gif/zero_width.gif", patched(gif, image + 5, "<H", 0))
    put("gif/huge_frame.gif", patched(gif, image + 5, "<HH", 65535, 65535))
    put("gif/code_size_12.gif", patched(gif, image + 10, "<B", 12))

    tiff = fixture("tiff/lzw.tif")
    ifd, = struct.unpack_from("<I", tiff, 4)
    put("tiff/header_only.tif", tiff[:8])
    put("tiff/directory_past_end.tif", patched(tiff, 4, "<I", 0xFFFFFF00))
    put("tiff/directory_cut.tif", tiff[:ifd + 40])
    put("tiff/entry_count_huge.tif", patched(tiff, ifd, "<H", 0xFFFF))
    put("tiff/half.tif", tiff[:len(tiff) // 2])
    put("tiff/strip_longer_than_file.tif", tiff_set(tiff, 279, 100000))
    put("tiff/zero_width.tif", tiff_set(tiff, 256, 0))
    put("tiff/huge_size.tif", tiff_set(tiff_set(tiff, 256, 0xFFFF), 257, 0xFFFF))
    put("tiff/strips_past_end.tif", tiff_set(tiff, 273, 0xFFFFFF00))
    put("tiff/compression_12345.tif", tiff_set(tiff, 259, 12345))
    put("tiff/photometric_99.tif", tiff_set(tiff, 262, 99))
    put("tiff/samples_0.tif", tiff_set(tiff, 277, 0))
    put("tiff/not_lzw.tif", tiff_set(fixture("tiff/uncompressed.tif"), 259, 5))

    ico, png_ico = fixture("ico/rgb.ico"), fixture("ico/png.ico")
    image, = struct.unpack_from("<I", ico, 18)
    put("ico/header_only.ico", ico[:6])
    put("ico/directory_cut.ico", ico[:14])
    put("ico/no_pictures.ico", patched(ico, 4, "<H", 0))
    put("ico/not_an_icon.ico", patched(ico, 2, "<H", 3))
    put("ico/offset_past_end.ico", patched(ico, 18, "<I", 0xFFFFFF00))
    put("ico/offset_in_directory.ico", patched(ico, 18, "<I", 8))
    put("ico/size_past_end.ico", patched(ico, 14, "<I", len(ico)))
    put("ico/size_zero.ico", patched(ico, 14, "<I", 0))
    put("ico/pixels_cut.ico", ico[:len(ico) // 2])
    put("ico/bitmap_header_size_7.ico", patched(ico, image, "<I", 7))
    put("ico/bitmap_depth_7.ico", patched(ico, image + 14, "<H", 7))
    put("ico/bitmap_huge.ico", patched(ico, image + 4, "<ii", 0x7FFFFFFF, 0x7FFFFFFF))
    put("ico/png_cut.ico", png_ico[:len(png_ico) - 60])
    put("ico/png_damaged.ico", png_ico[:40] + bytes(20) + png_ico[60:])
    cur = fixture("cur/rgb.cur")
    put("cur/header_only.cur", cur[:6])
    put("cur/an_icon.cur", ico)
    put("cur/size_past_end.cur", patched(cur, 14, "<I", len(cur)))
    put("cur/pixels_cut.cur", cur[:len(cur) - 100])
    put("cur/bitmap_zero_width.cur", patched(cur, image + 4, "<i", 0))

    tga, rle, mapped = fixture("tga/rgb24.tga"), fixture("tga/rle24.tga"), fixture("tga/palette.tga")
    put("tga/header_cut.tga", tga[:10])
    put("tga/pixels_cut.tga", tga[:len(tga) // 2])
    put("tga/rle_cut.tga", rle[:len(rle) // 2])
    put("tga/rle_without_pixels.tga", rle[:18])
    put("tga/type_5.tga", patched(tga, 2, "<B", 5))
    put("tga/type_32.tga", patched(tga, 2, "<B", 32))
    put("tga/depth_7.tga", patched(tga, 16, "<B", 7))
    put("tga/zero_width.tga", patched(tga, 12, "<H", 0))
    put("tga/huge_size.tga", patched(tga, 12, "<HH", 65535, 65535))
    put("tga/map_cut.tga", mapped[:40])
    put("tga/mapped_without_map.tga", patched(mapped, 1, "<B", 0))
    put("tga/map_entry_bits_9.tga", patched(mapped, 7, "<B", 9))
    put("tga/interleaved.tga", patched(tga, 17, "<B", 0xC0))
    put("tga/identification_past_end.tga", patched(tga, 0, "<B", 255)[:200])

    put("pnm/magic_only.ppm", b"P6")
    put("pnm/header_cut.ppm", b"P6\n17 ")
    put("pnm/maxval_0.pgm", b"P5\n2 2\n0\n\0\0\0\0")
    put("pnm/maxval_70000.pgm", b"P5\n2 2\n70000\n" + bytes(8))
    put("pnm/zero_width.ppm", b"P6\n0 13\n255\n")
    put("pnm/huge_size.ppm", b"P6\n100000 100000\n255\n" + bytes(30))
    put("pnm/too_many_pixels.pbm", b"P4\n30000 30000\n" + bytes(30))
    put("pnm/size_overflow.pgm", b"P5\n99999999999999999999 2\n255\n" + bytes(8))
    put("pnm/negative_width.pgm", b"P2\n-2 2\n255\n1 2 3 4\n")
    put("pnm/raster_cut.ppm", fixture("pnm/raw.ppm")[:300])
    put("pnm/raster_cut.pbm", fixture("pnm/raw.pbm")[:30])
    put("pnm/plain_cut.ppm", fixture("pnm/plain.ppm")[:1000])
    put("pnm/plain_bad_character.pbm", b"P1\n2 2\n0 1\n1 x\n")
    put("pnm/plain_sample_too_big.pgm", b"P2\n2 2\n15\n1 2 16 4\n")
    put("pnm/binary_sample_too_big.pgm", b"P5\n2 2\n300\n" + bytes([0, 1, 0, 2, 1, 45, 0, 4]))
    put("pnm/no_space_after_header.pgm", b"P5\n2 2\n255x" + bytes(4))
    put("pnm/letters_for_size.ppm", b"P3\nab cd\n255\n")

    pcx, pal8 = fixture("pcx/rgb24.pcx"), fixture("pcx/pal8.pcx")
    put("pcx/header_cut.pcx", pcx[:60])
    put("pcx/pixels_cut.pcx", pcx[:len(pcx) // 2])
    put("pcx/header_only.pcx", pcx[:128])
    put("pcx/palette_cut.pcx", pal8[:len(pal8) - 300])
    put("pcx/palette_marker_lost.pcx", patched(pal8, len(pal8) - 769, "<B", 0))
    put("pcx/right_before_left.pcx", patched(pcx, 4, "<HH", 20, 0))
    put("pcx/bytes_per_line_0.pcx", patched(pcx, 66, "<H", 0))
    put("pcx/bytes_per_line_short.pcx", patched(pcx, 66, "<H", 2))
    put("pcx/depth_3.pcx", patched(pcx, 3, "<B", 3))
    put("pcx/two_8bit_planes.pcx", patched(pcx, 65, "<B", 2))
    put("pcx/encoding_7.pcx", patched(pcx, 2, "<B", 7))
    put("pcx/huge_size.pcx", patched(pcx, 8, "<HH", 65535, 65535))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as work:
        m = Maker(out, work)

        m.convert("colour20.ppm", "BMP3:bmp/rgb24.bmp")
        m.convert("colour20.ppm", "BMP3:bmp/pal8.bmp", "-type", "Palette", "-compress", "None")
        m.convert("colour20.ppm", "BMP3:bmp/rle8.bmp", "-type", "Palette", "-compress", "RLE")
        pal4 = m.convert("colour16.ppm", "BMP3:bmp/pal4.bmp", "-type", "Palette", "-compress", "None")
        m.put("bmp/rle4.bmp", bmp_rle4(read(pal4)))
        m.convert("colour20.ppm", "BMP2:bmp/os2_pal8.bmp", "-type", "Palette")
        m.convert("colour20.ppm", "BMP2:bmp/os2_rgb24.bmp")
        m.put("bmp/top_down.bmp", bmp_top_down(read(os.path.join(out, "bmp/rgb24.bmp"))))
        m.convert("colour20.ppm", "BMP:bmp/v5_rgb24.bmp", "-density", "300", "-units", "PixelsPerInch")
        m.convert("colour20.ppm", "BMP:bmp/v5_rgb555.bmp", "-define", "bmp:subtype=RGB555")
        m.convert("alpha.pam", "BMP:bmp/v5_argb32.bmp", "-define", "bmp:subtype=ARGB8888")
        mono = m.convert("mono.pbm", "BMP3:bmp/mono.bmp", "-type", "Bilevel")
        m.put("bmp/mono_inverted.bmp", bmp_inverted_mono(read(mono)))

        q100 = ["-quality", "100", "-sampling-factor", "1x1"]
        m.convert("colour20.ppm", "JPEG:jpeg/rgb.jpg", *q100, "-density", "300",
                  "-units", "PixelsPerInch")
        m.convert("colour20.ppm", "JPEG:jpeg/progressive.jpg", *q100, "-interlace", "JPEG")
        m.convert("grey.pgm", "JPEG:jpeg/grey.jpg", "-quality", "100")
        m.convert("colour20.ppm", "JPEG:jpeg/cmyk.jpg", *q100, "-colorspace", "CMYK")

        m.convert("colour20.ppm", "PNG24:png/rgb8.png", "-density", "150", "-units",
                  "PixelsPerInch", "-define", "png:include-chunk=pHYs")
        m.convert("colour20.ppm", "PNG48:png/rgb16.png")
        m.convert("colour20.ppm", "PNG24:png/interlaced.png", "-interlace", "PNG")
        m.convert("colour20.ppm", "PNG8:png/palette.png")
        m.convert("grey.pgm", "PNG:png/grey8.png", "-define", "png:bit-depth=8",
                  "-define", "png:color-type=0")
        m.convert("grey.pgm", "PNG:png/grey16.png", "-define", "png:bit-depth=16",
                  "-define", "png:color-type=0")
        m.convert("mono.pbm", "PNG:png/mono.png")
        m.convert("mono.pbm", "PNG:png/mono_palette.png", "-define", "png:color-type=3",
                  "-define", "png:bit-depth=1")
        m.convert("grey_alpha.pam", "PNG:png/grey_alpha.png")
        m.convert("alpha.pam", "PNG32:png/rgba8.png")
        m.convert("alpha.pam", "PNG64:png/rgba16.png")

        m.convert("colour20.ppm", "GIF:gif/pattern.gif")
        m.convert("colour20.ppm", "GIF:gif/interlaced.gif", "-interlace", "GIF")
        m.convert("binary_alpha.pam", "GIF:gif/transparent.gif")
        m.convert("mono.pbm", "GIF:gif/mono.gif")

        m.convert("colour20.ppm", "TIFF:tiff/lzw.tif", "-compress", "LZW")
        m.convert("colour20.ppm", "TIFF:tiff/uncompressed.tif", "-compress", "None")
        m.convert("colour20.ppm", "TIFF:tiff/zip.tif", "-compress", "Zip")
        m.convert("colour20.ppm", "TIFF:tiff/palette.tif", "-type", "Palette")
        m.convert("grey.pgm", "TIFF:tiff/grey.tif", "-compress", "LZW")
        m.convert("mono.pbm", "TIFF:tiff/mono_g4.tif", "-compress", "Group4")
        m.convert("alpha.pam", "TIFF:tiff/rgba.tif", "-compress", "LZW")

        icon = m.convert("colour20.ppm", "ICO:ico/rgb.ico")
        m.convert("alpha.pam", "ICO:ico/alpha.ico")
        m.put("ico/png.ico", ico_with_png(read(os.path.join(out, "png/rgb8.png"))))
        m.put("cur/rgb.cur", as_cursor(read(icon)))

        # ImageMagick 6 stores rows top first whatever its header says unless told the
        # orientation; told, it writes proper top-left files.
        top = ["-orient", "TopLeft"]
        m.convert("colour20.ppm", "TGA:tga/rgb24.tga", *top, "-compress", "None")
        m.convert("colour20.ppm", "TGA:tga/rle24.tga", *top, "-compress", "RLE")
        m.convert("colour20.ppm", "TGA:tga/palette.tga", *top, "-type", "Palette", "-compress", "None")
        m.convert("colour20.ppm", "TGA:tga/rle_palette.tga", *top, "-type", "Palette", "-compress", "RLE")
        m.convert("grey.pgm", "TGA:tga/grey.tga", *top, "-compress", "None")
        m.convert("grey.pgm", "TGA:tga/rle_grey.tga", *top, "-compress", "RLE")
        m.convert("alpha.pam", "TGA:tga/rgba32.tga", *top, "-compress", "None")
        m.put("tga/bottom_left.tga", tga_bottom_left(read(os.path.join(out, "tga/rgb24.tga"))))
        m.put("tga/rgb15.tga", tga_rgb15())

        m.put("pnm/plain.pbm", plain("P1"))
        m.convert("mono.pbm", "PBM:pnm/raw.pbm")
        m.put("pnm/plain.pgm", plain("P2"))
        m.convert("grey.pgm", "PGM:pnm/raw.pgm")
        m.put("pnm/plain.ppm", plain("P3"))
        m.convert("colour20.ppm", "PPM:pnm/raw.ppm")
        m.put("pnm/raw16.ppm", ppm16())
        m.put("pnm/maxval11.pgm", pgm15())

        m.convert("colour20.ppm", "PCX:pcx/rgb24.pcx")
        m.convert("colour20.ppm", "PCX:pcx/pal8.pcx", "-type", "Palette")
        m.put("pcx/mono.pcx", pcx_mono())
        m.put("pcx/ega16.pcx", pcx_ega16())

    make_malformed(out)


if __name__ == "__main__":
    main()
