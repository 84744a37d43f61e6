#!/usr/bin/env python3
"""Draws the window icon: a green hill under a pale sky with a low sun, in a rounded square.

Writes game/Assets/Icons/107.png (107 is the icon number the entry point gives the window).
Standard library only, so it runs anywhere: python3 tools/icon/make_icon.py
"""
import math
import os
import struct
import zlib

SIZE = 64


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def pixel(x, y):
    cx, cy = x + 0.5, y + 0.5
    # Rounded-square mask with a soft edge.
    r, half = 12.0, SIZE / 2
    qx, qy = max(abs(cx - half) - (half - r), 0), max(abs(cy - half) - (half - r), 0)
    alpha = max(0.0, min(1.0, r - math.hypot(qx, qy) + 0.5))
    if alpha == 0:
        return (0, 0, 0, 0)
    colour = mix((120, 190, 235), (250, 225, 170), cy / SIZE)  # sky, warmer toward the horizon
    if math.hypot(cx - 44, cy - 22) < 8:
        colour = (255, 214, 90)  # the sun
    hill = 44 - 18 * math.exp(-((cx - 26) / 17) ** 2)
    if cy > hill:
        colour = mix((110, 180, 70), (55, 120, 45), (cy - hill) / (SIZE - hill))
        if cy - hill < 2.0:
            colour = (150, 205, 95)  # sunlit ridge
    if abs(cx - 26) < 1.0 and hill - 9 < cy <= hill:
        colour = (120, 80, 45)  # a stalk on the top of the hill
    if math.hypot(cx - 26, cy - (hill - 10)) < 2.5:
        colour = (235, 190, 60)  # and its ear of grain
    return colour + (round(255 * alpha),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "game", "Assets", "Icons", "107.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))
    print(out)


if __name__ == "__main__":
    main()
