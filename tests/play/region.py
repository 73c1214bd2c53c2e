#!/usr/bin/env python3
"""Measures a rectangle of XWD window dumps: `mean FILE X1 Y1 X2 Y2` prints its
mean brightness (0-255), `yellow FILE X1 Y1 X2 Y2` how many of its pixels in
a thousand are the front end's yellow, `white FILE X1 Y1 X2 Y2` how many
are near white (text), `diff A B X1 Y1 X2 Y2 ...` the mean
absolute difference of the two pictures there, the largest of several
rectangles. Rectangles are given in panel pixels (see to_window), or in the
window's own with PLAY_WINDOW_PIXELS=1."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "smoke"))
from xwd_to_png import read_xwd  # noqa: E402


def panel_area(width, height, bar):
    """Where the program draws the 1024 x 768 panel on a window of this size
    below its menu bar: as large as fits with its shape kept, centred."""
    room_h = height - bar
    panel_w, panel_h = width, room_h
    wide, tall = width * 768, room_h * 1024
    if wide > tall:
        panel_w = (tall + 384) // 768
    elif tall > wide:
        panel_h = (wide + 512) // 1024
    return (width - panel_w) // 2, bar + (room_h - panel_h) // 2, panel_w, panel_h


def to_window(width, height, x1, y1, x2, y2):
    """Panel rectangles (1024 x 768) in window pixels: the program scales the
    panel onto the window below its menu bar, whose height PLAY_BAR gives."""
    if os.environ.get("PLAY_WINDOW_PIXELS") == "1":
        return x1, y1, x2, y2
    bar = int(os.environ.get("PLAY_BAR", "0"))
    left, top, panel_w, panel_h = panel_area(width, height, bar)
    sx, sy = panel_w / 1024, panel_h / 768
    return (left + int(x1 * sx), top + int(y1 * sy), max(left + int(x2 * sx), left + int(x1 * sx) + 1),
            max(top + int(y2 * sy), top + int(y1 * sy) + 1))


def pixels(path, x1, y1, x2, y2):
    """The rectangle's rows of R, G, B bytes; every second row of a tall
    one, which is plenty to tell pictures apart and twice as quick."""
    with open(path, "rb") as dump:
        width, height, rows = read_xwd(dump.read())
    x1, y1, x2, y2 = to_window(width, height, x1, y1, x2, y2)
    x2, y2 = min(x2, width), min(y2, height)
    step = 2 if y2 - y1 > 64 else 1
    return [rows[y][x1 * 3:x2 * 3] for y in range(y1, y2, step)]


def main(argv):
    if argv[1] == "mean":
        rows = pixels(argv[2], *map(int, argv[3:7]))
        total = sum(sum(row) for row in rows)
        count = sum(len(row) for row in rows)
        print(total // max(count, 1))
    elif argv[1] == "yellow":
        rows = pixels(argv[2], *map(int, argv[3:7]))
        hits = sum(1 for row in rows for i in range(0, len(row), 3)
                   if row[i] > 180 and row[i + 1] > 140 and row[i + 2] < 110)
        count = sum(len(row) // 3 for row in rows)
        print(hits * 1000 // max(count, 1))
    elif argv[1] == "white":
        rows = pixels(argv[2], *map(int, argv[3:7]))
        hits = sum(1 for row in rows for i in range(0, len(row), 3)
                   if row[i] > 200 and row[i + 1] > 200 and row[i + 2] > 200)
        count = sum(len(row) // 3 for row in rows)
        print(hits * 1000 // max(count, 1))
    elif argv[1] == "diff":
        coords = list(map(int, argv[4:]))
        worst = 0
        for i in range(0, len(coords) - 3, 4):
            a = pixels(argv[2], *coords[i:i + 4])
            b = pixels(argv[3], *coords[i:i + 4])
            total = sum(abs(p - q) for ra, rb in zip(a, b) for p, q in zip(ra, rb))
            count = sum(len(row) for row in a)
            worst = max(worst, total // max(count, 1))
        print(worst)
    else:
        raise SystemExit(
            "usage: region.py mean|yellow|white FILE X1 Y1 X2 Y2 | diff A B X1 Y1 X2 Y2 ...")


if __name__ == "__main__":
    main(sys.argv)
