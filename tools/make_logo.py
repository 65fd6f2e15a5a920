#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the Tallyvane logo (src/assets/logo.png): a deep purple tile with a weather vane's
arrow crossing a tally 'T'. Pure Python so it runs anywhere: python3 tools/make_logo.py"""
import struct
import zlib
from pathlib import Path

SIZE, SS = 512, 3  # output size, supersampling per axis

PURPLE = (94, 53, 177)
WHITE = (255, 255, 255)
AMBER = (255, 213, 79)


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_polygon(x, y, points):
    hit = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def colour_at(x, y):
    if not inside_rounded(x, y, 16, 16, 496, 496, 96):
        return None
    if inside_rounded(x, y, 136, 112, 376, 168, 24) or inside_rounded(x, y, 228, 112, 284, 400, 24):
        return WHITE
    # the vane: an arrow across the tile, tail to head
    if inside_polygon(x, y, [(96, 300), (356, 300), (356, 262), (428, 326), (356, 390), (356, 352), (96, 352)]):
        return AMBER
    return PURPLE


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in range(SS):
                for sx in range(SS):
                    c = colour_at(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c:
                        r += c[0]; g += c[1]; b += c[2]; a += 255
            n = SS * SS
            covered = a // 255
            if covered:
                row += bytes([r // covered, g // covered, b // covered, a // n])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(data):
    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = Path(__file__).resolve().parent.parent / "src" / "assets" / "logo.png"
    out.write_bytes(png(render()))
    print(out)
