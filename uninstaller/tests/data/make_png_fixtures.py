#!/usr/bin/env python3
"""Writes the small PNG files the glyph loader's tests decode and compare with
libpng: each covers one way PNG data can be laid out. The first block type of
every compressed stream is checked here, so a fixture really holds the blocks
its name promises.

Usage: make_png_fixtures.py [folder]   (default: the folder of this script)"""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_rows(rows, bpp, filters):
    """Filters each row with the filter type filters(y) (0 None .. 4 Paeth)."""
    out = b""
    prior = bytes(len(rows[0]))
    for y, row in enumerate(rows):
        kind = filters(y)
        line = bytearray()
        for i, x in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b = prior[i]
            c = prior[i - bpp] if i >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
            line.append((x - pred) & 0xFF)
        out += bytes([kind]) + bytes(line)
        prior = row
    return out


def first_block_type(stream):
    return (stream[2] >> 1) & 3   # after the 2-byte zlib header


def compress(raw, level=9, strategy=zlib.Z_DEFAULT_STRATEGY, block=None):
    c = zlib.compressobj(level, zlib.DEFLATED, 15, 9, strategy)
    data = c.compress(raw) + c.flush()
    if block is not None and first_block_type(data) != block:
        raise SystemExit("first block is type %d, not %d" % (first_block_type(data), block))
    return data


def png(width, height, depth, colour, idat_parts, extra=b""):
    header = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))
    body = b"".join(chunk(b"IDAT", p) for p in idat_parts)
    return b"\x89PNG\r\n\x1a\n" + header + extra + body + chunk(b"IEND", b"")


def rgba_rows(width, height):
    """Colours and alpha that vary along both axes, with fully transparent,
    half transparent and opaque pixels."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            alpha = [0, 64, 128, 255, 200][(x + y) % 5]
            row += bytes([(x * 37 + y * 11) & 0xFF, (x * 5 + 120) & 0xFF, (215 - y * 9) & 0xFF, alpha])
        rows.append(bytes(row))
    return rows


def fixtures():
    f = {}
    # Compressed block kinds: stored, fixed Huffman codes, dynamic codes.
    rows = rgba_rows(5, 4)
    raw = filter_rows(rows, 4, lambda y: 0)
    f["stored.png"] = png(5, 4, 8, 6, [compress(raw, level=0, block=0)])
    # Fixed codes pay off only where the data repeats: an image of repeated rows.
    fixed_raw = filter_rows([rows[0]] * 12, 4, lambda y: 0)
    f["fixed.png"] = png(5, 12, 8, 6, [compress(fixed_raw, strategy=zlib.Z_FIXED, block=1)])
    rows = rgba_rows(40, 30)
    raw = filter_rows(rows, 4, lambda y: 0)
    data = compress(raw, block=2)
    f["dynamic.png"] = png(40, 30, 8, 6, [data])
    # One stream in two IDAT chunks, split inside the compressed data.
    f["two_idat.png"] = png(40, 30, 8, 6, [data[:57], data[57:]])
    # Every filter type, row by row, with a pixel distance of 4 bytes.
    rows = rgba_rows(9, 10)
    f["filters.png"] = png(9, 10, 8, 6, [compress(filter_rows(rows, 4, lambda y: y % 5))])
    # 16-bit RGBA: only the high bytes count; the low bytes differ from them.
    rows16 = []
    for y, row in enumerate(rgba_rows(7, 6)):
        r = bytearray()
        for i, v in enumerate(row):
            r += bytes([v, (v * 7 + i + y) & 0xFF])
        rows16.append(bytes(r))
    f["rgba16.png"] = png(7, 6, 16, 6, [compress(filter_rows(rows16, 8, lambda y: (y + 1) % 5))])
    # RGB with one transparent colour (tRNS), and a background colour (bKGD).
    rows = []
    for y in range(6):
        row = bytearray()
        for x in range(7):
            row += bytes([10, 20, 30]) if (x + y) % 3 == 0 else bytes([x * 30, y * 40, 200])
        rows.append(bytes(row))
    trns = chunk(b"tRNS", struct.pack(">HHH", 10, 20, 30))
    bkgd = chunk(b"bKGD", struct.pack(">HHH", 255, 0, 128))
    f["rgb_trns.png"] = png(7, 6, 8, 2, [compress(filter_rows(rows, 3, lambda y: y % 5))], trns + bkgd)
    # Plain RGB.
    f["rgb.png"] = png(7, 6, 8, 2, [compress(filter_rows(rows, 3, lambda y: 4))])
    # 2-bit palette of four colours; tRNS for the first three indices only.
    width, height = 11, 5
    rows = []
    for y in range(height):
        indices = [(x + 2 * y) % 4 for x in range(width)]
        packed = bytearray((width * 2 + 7) // 8)
        for x, i in enumerate(indices):
            packed[x // 4] |= i << (6 - 2 * (x % 4))
        rows.append(bytes(packed))
    plte = chunk(b"PLTE", bytes([255, 0, 0, 0, 160, 0, 0, 0, 255, 250, 250, 20]))
    ptrns = chunk(b"tRNS", bytes([0, 128, 255]))
    f["palette2_trns.png"] = png(width, height, 2, 3, [compress(filter_rows(rows, 1, lambda y: y % 5))],
                                 plte + ptrns)
    # 8-bit palette of two colours whose indices run beyond the palette.
    rows = [bytes([0, 1, 2, 200]), bytes([1, 0, 255, 1])]
    small = chunk(b"PLTE", bytes([200, 100, 50, 10, 20, 30])) + chunk(b"tRNS", bytes([255]))
    f["palette_beyond.png"] = png(4, 2, 8, 3, [compress(filter_rows(rows, 1, lambda y: 0))], small)
    # Grey with alpha.
    rows = [bytes(v for x in range(6) for v in ((x * 40 + y * 7) & 0xFF, [0, 90, 255][(x + y) % 3]))
            for y in range(4)]
    f["grey_alpha.png"] = png(6, 4, 8, 4, [compress(filter_rows(rows, 2, lambda y: y % 5))])
    # Text and time chunks.
    text = chunk(b"tEXt", b"Software\0QVL glyph maker") + chunk(b"tEXt", b"Title\0Question")
    time = chunk(b"tIME", struct.pack(">HBBBBB", 2011, 3, 2, 14, 5, 9))
    rows = rgba_rows(3, 3)
    f["text_time.png"] = png(3, 3, 8, 6, [compress(filter_rows(rows, 4, lambda y: 0))], text + time)
    return f


def main(folder):
    for name, data in fixtures().items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
