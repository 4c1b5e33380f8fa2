#!/usr/bin/env python3
"""pack-png.py FILE.png...: rewrites each picture in fewer bytes, the same pixels.

A picture with no see-through pixel loses its alpha channel; each row takes
the PNG filter that leaves it smallest, and the whole is deflated at the
strongest level. What the game decodes is what it decoded before."""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        n = struct.unpack(">I", data[at:at + 4])[0]
        yield data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 255
        rows.append(line)
        prev = line
    return rows


def filtered(line, prev, bpp, kind):
    out = bytearray(len(line))
    for i in range(len(line)):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        out[i] = (line[i] - (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 255
    return out


def encode(rows, bpp, choose):
    prev, out = bytearray(len(rows[0])), bytearray()
    for line in rows:
        if choose is None:  # the filter whose bytes sum smallest, read as signed
            best = min(range(5), key=lambda k: sum(v if v < 128 else 256 - v for v in filtered(line, prev, bpp, k)))
        else:
            best = choose
        out.append(best)
        out += filtered(line, prev, bpp, best)
        prev = line
    return zlib.compress(bytes(out), 9)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def pack(path):
    data = open(path, "rb").read()
    parts = list(chunks(data))
    ihdr = parts[0][1]
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", ihdr)
    if depth != 8 or colour not in (2, 6) or interlace:
        return len(data), len(data)
    bpp = 4 if colour == 6 else 3
    rows = unfilter(zlib.decompress(b"".join(b for k, b in parts if k == b"IDAT")), width, height, bpp)
    if bpp == 4 and all(line[i] == 255 for line in rows for i in range(3, len(line), 4)):
        rows = [bytearray(v for i, v in enumerate(line) if i % 4 != 3) for line in rows]
        bpp, colour = 3, 2
    idat = min((encode(rows, bpp, k) for k in (None, 0, 1, 2, 4)), key=len)
    out = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)) +
           chunk(b"IDAT", idat) + chunk(b"IEND", b""))
    if len(out) < len(data):
        open(path, "wb").write(out)
        return len(data), len(out)
    return len(data), len(data)


if __name__ == "__main__":
    before = after = 0
    for p in sys.argv[1:]:
        a, b = pack(p)
        before, after = before + a, after + b
    print("%d -> %d bytes" % (before, after))
