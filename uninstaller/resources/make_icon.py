#!/usr/bin/env python3
"""Writes qvluninstall.ico: the uninstaller's icon, drawn in code so that the
file can be made again byte for byte (a 32 x 32 picture with 32-bit colour: a
blue box with a white arrow pointing out of it)."""
import struct
import sys

SIZE = 32


def pixel(x, y):
    # y counts from the top here.
    blue = (0xC8, 0x64, 0x1E, 0xFF)      # B, G, R, A
    white = (0xFF, 0xFF, 0xFF, 0xFF)
    clear = (0, 0, 0, 0)
    if 3 <= x <= 28 and 3 <= y <= 28:
        edge = x in (3, 28) or y in (3, 28)
        # The arrow: a shaft and a head pointing up.
        shaft = 14 <= x <= 17 and 12 <= y <= 24
        head = 6 <= y <= 12 and abs(x - 15.5) <= (y - 5)
        if shaft or head:
            return white
        return (0x90, 0x40, 0x10, 0xFF) if edge else blue
    return clear


def main(path):
    rows = []
    for y in range(SIZE - 1, -1, -1):          # bottom-up rows
        rows.append(b"".join(bytes(pixel(x, y)) for x in range(SIZE)))
    xor = b"".join(rows)
    and_mask = b"\0" * (SIZE * 4)               # 32 bits a row, all opaque via alpha
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + xor + and_mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(icondir + entry + image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "qvluninstall.ico")
