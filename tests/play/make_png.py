#!/usr/bin/env python3
"""Writes a small RGBA PNG for the scripted plays: `make_png.py OUT W H R G B
[X1 Y1 X2 Y2 R G B ...]` fills the picture with one colour and then each
rectangle with its own."""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main(argv):
    out, w, h = argv[1], int(argv[2]), int(argv[3])
    fill = bytes(map(int, argv[4:7])) + b"\xff"
    rows = [bytearray(fill * w) for _ in range(h)]
    rest = argv[7:]
    for i in range(0, len(rest) - 6, 7):
        x1, y1, x2, y2 = map(int, rest[i:i + 4])
        colour = bytes(map(int, rest[i + 4:i + 7])) + b"\xff"
        for y in range(max(y1, 0), min(y2, h)):
            rows[y][x1 * 4:x2 * 4] = colour * (x2 - x1)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv)
