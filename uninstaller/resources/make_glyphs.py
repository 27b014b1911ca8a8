#!/usr/bin/env python3
"""Writes the four glyphs of the uninstaller's windows, drawn in code so that
they can be made again byte for byte: 48 x 48 pixel PNG images with 8-bit RGBA,
transparent corners and soft (anti-aliased) edges.

  win7question.png  a blue disc with a white question mark
  win7info.png      a blue disc with a white "i"
  xpquestion.png    a white speech bubble with a blue question mark
  xpinfo.png        a white speech bubble with a blue "i"

Usage: make_glyphs.py [folder]   (default: the folder of this script)"""
import math
import os
import struct
import sys
import zlib

SIZE = 48
SUB = 4   # samples per pixel along each axis

BLUE = (0, 120, 215)
DARK_BLUE = (0, 84, 166)
WHITE = (255, 255, 255)
GREY_EDGE = (96, 112, 128)


def disc(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def question_mark(x, y, cx, cy, scale):
    """The question mark as circles and bars around (cx, cy)."""
    u, v = (x - cx) / scale, (y - cy) / scale
    # The hook: a ring from the left over the top to the right and down.
    ring = 0.20 <= math.hypot(u, v + 0.32) <= 0.36
    hook = ring and (v + 0.32 < 0.05 or u > 0.0)
    stem = abs(u) <= 0.08 and -0.02 <= v <= 0.20 and not (v + 0.32 < 0.05)
    joint = abs(u - 0.02) <= 0.09 and 0.0 <= v <= 0.06
    dot = math.hypot(u, v - 0.40) <= 0.10
    return hook or stem or joint or dot


def info_mark(x, y, cx, cy, scale):
    u, v = (x - cx) / scale, (y - cy) / scale
    dot = math.hypot(u, v + 0.36) <= 0.11
    bar = abs(u) <= 0.09 and -0.14 <= v <= 0.46
    return dot or bar


def sample_win7(x, y, mark):
    """Disc glyph: white mark on blue, a darker rim."""
    c = SIZE / 2
    if not disc(x, y, c, c, 22.5):
        return None
    if mark(x, y, c, c, 36.0):
        return WHITE
    if not disc(x, y, c, c, 21.0):
        return DARK_BLUE
    return BLUE


def sample_xp(x, y, mark):
    """Speech bubble glyph: blue mark on white, a grey outline, a tail below left."""
    cx, cy = 25.0, 21.0
    rx, ry = 21.5, 18.5
    inside = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0
    # The tail: a triangle from the bubble's lower left towards the corner.
    tail = (8.0 <= x <= 20.0 and 30.0 <= y <= 46.0 and (x - 8.0) >= (y - 30.0) * 0.5
            and (20.0 - x) >= (y - 30.0) * 0.45)
    if not (inside or tail):
        return None
    inner = ((x - cx) / (rx - 1.6)) ** 2 + ((y - cy) / (ry - 1.6)) ** 2 <= 1.0
    if inside and not inner and not tail:
        return GREY_EDGE
    if mark(x, y, cx, cy, 30.0):
        return BLUE
    return WHITE


def render(sample, mark):
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    colour = sample(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB, mark)
                    if colour is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += colour[i]
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                alpha = round(255 * hits / (SUB * SUB))
                row.append(tuple(round(a / hits) for a in acc) + (alpha,))
        pixels.append(row)
    return pixels


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_rgba(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


GLYPHS = {
    "win7question.png": (sample_win7, question_mark),
    "win7info.png": (sample_win7, info_mark),
    "xpquestion.png": (sample_xp, question_mark),
    "xpinfo.png": (sample_xp, info_mark),
}


def main(folder):
    for name, (sample, mark) in GLYPHS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png_rgba(render(sample, mark)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
