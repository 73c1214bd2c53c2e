#!/usr/bin/env python3
"""Measures a WAV file that the program is still writing (16-bit PCM, the
header's sizes possibly behind): `frames FILE` prints how many frames it
holds so far, `rate FILE` its frames a second, `level FILE FROM TO` the loudest 50 ms stretch's RMS level
(0-32767) between frames FROM and TO, so that a short click counts as much
as a long sound."""
import struct
import sys


def read(path):
    with open(path, "rb") as wav:
        data = wav.read()
    if len(data) < 44 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"audio: {path} is not a WAV file")
    channels, rate = struct.unpack_from("<HI", data, 22)
    bits = struct.unpack_from("<H", data, 34)[0]
    if bits != 16 or channels < 1:
        raise SystemExit(f"audio: {path}: {bits}-bit, {channels} channels")
    body = data[44:]
    count = len(body) // (2 * channels)
    return channels, rate, body, count


def main(argv):
    channels, rate, body, count = read(argv[2])
    if argv[1] == "frames":
        print(count)
        return
    if argv[1] == "rate":
        print(rate)
        return
    if argv[1] != "level":
        raise SystemExit(f"audio: no measure {argv[1]}")
    start = max(0, min(int(argv[3]), count))
    end = max(start, min(int(argv[4]), count))
    samples = struct.unpack_from(f"<{(end - start) * channels}h", body, start * 2 * channels)
    window = max(1, rate // 20) * channels
    loudest = 0.0
    for at in range(0, len(samples), window):
        piece = samples[at:at + window]
        loudest = max(loudest, (sum(v * v for v in piece) / len(piece)) ** 0.5)
    print(int(loudest))


if __name__ == "__main__":
    main(sys.argv)
