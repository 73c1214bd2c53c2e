#!/usr/bin/env python3
"""`same_png.py A B` prints 1 when the two PNG pictures hold the same size
and pixels (8-bit RGB or RGBA, alpha compared when both have it), else 0:
the program writes an imported picture afresh, so its bytes may differ
from the file the user picked while what it shows is the same."""
import struct
import sys
import zlib


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    at, idat, width, height, kind = 8, b"", 0, 0, None
    while at < len(data):
        (size,) = struct.unpack(">I", data[at:at + 4])
        name, body = data[at + 4:at + 8], data[at + 8:at + 8 + size]
        at += 12 + size
        if name == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or kind not in (2, 6) or interlace:
                return None
        elif name == b"IDAT":
            idat += body
    step = 3 if kind == 2 else 4
    stride = width * step
    raw = zlib.decompress(idat)
    rows, prev, k = [], bytearray(stride), 0
    for _ in range(height):
        kind_of_filter, line = raw[k], bytearray(raw[k + 1:k + 1 + stride])
        k += 1 + stride
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = prev[x]
            c = prev[x - step] if x >= step else 0
            if kind_of_filter == 1:
                line[x] = (line[x] + a) & 255
            elif kind_of_filter == 2:
                line[x] = (line[x] + b) & 255
            elif kind_of_filter == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    # As RGBA, opaque where the picture has no alpha.
    out = []
    for line in rows:
        for x in range(width):
            px = line[x * step:x * step + step]
            out.append(tuple(px) + ((255,) if step == 3 else ()))
    return width, height, out


def main(argv):
    a, b = pixels(argv[1]), pixels(argv[2])
    print(1 if a is not None and a == b else 0)


if __name__ == "__main__":
    main(sys.argv)
