"""Minimal RGBA PNG reading and writing with the standard library only.

Writes 8-bit RGBA, non-interlaced, filter 0. Reads the same kind of file and
any of the five row filters, which is all our own sheets ever contain.
"""
import struct
import zlib


class Canvas:
    """An RGBA pixel grid; (0, 0) is the top-left pixel."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(fill) for _ in range(width * height)]

    def get(self, x, y):
        return tuple(self.pixels[y * self.width + x])

    def set(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            if len(color) == 3:
                color = (*color, 255)
            self.pixels[y * self.width + x] = list(color)

    def blend(self, x, y, color):
        """Source-over blend, so translucent strokes layer the way the game draws them."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            return
        if len(color) == 3:
            color = (*color, 255)
        dst = self.pixels[y * self.width + x]
        sa = color[3] / 255.0
        da = dst[3] / 255.0
        oa = sa + da * (1 - sa)
        if oa == 0:
            self.pixels[y * self.width + x] = [0, 0, 0, 0]
            return
        out = [round((color[i] * sa + dst[i] * da * (1 - sa)) / oa) for i in range(3)]
        self.pixels[y * self.width + x] = out + [round(oa * 255)]

    def paste(self, other, ox, oy, flip_x=False):
        for y in range(other.height):
            for x in range(other.width):
                sx = other.width - 1 - x if flip_x else x
                self.blend(ox + x, oy + y, other.get(sx, y))

    def crop(self, x0, y0, w, h):
        out = Canvas(w, h)
        for y in range(h):
            for x in range(w):
                out.set(x, y, self.get(x0 + x, y0 + y))
        return out


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, canvas):
    raw = bytearray()
    for y in range(canvas.height):
        raw.append(0)
        for x in range(canvas.width):
            raw.extend(bytes(canvas.pixels[y * canvas.width + x]))
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, header = 8, bytearray(), None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.extend(body)
        pos += 12 + length
    width, height, depth, ctype, _, _, interlace = header
    if depth != 8 or ctype != 6 or interlace != 0:
        raise ValueError(path + ": only 8-bit RGBA non-interlaced PNGs are read")
    raw = zlib.decompress(bytes(idat))
    stride = width * 4
    canvas = Canvas(width, height)
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + _paeth(a, b, c)) & 0xFF
        for x in range(width):
            canvas.pixels[y * width + x] = list(row[x * 4:x * 4 + 4])
        prev = row
    return canvas
