#!/usr/bin/env python3
"""Clicks a window and times the frames it shows after, as the display
server sees them: each frame the program puts on the window damages it,
and the damage is told to this client the moment it happens.

Usage: frame_watch.py WID X Y [SECONDS]
Rests the pointer on window pixel X Y, presses and releases button 1 there,
then for SECONDS (default 3) nudges the pointer by a pixel every 100 ms and
waits for the frame each nudge brings. The same nudges for SECONDS before
the click, with the pointer resting on the same place, tell what the machine
alone costs. Prints one line of key=value:
  first   milliseconds from the release to the first frame after it
  worst   the longest wait, in milliseconds, from a nudge to the next frame
          (or to the end of the watch when none came)
  frames  the frames seen during the watch
  nudges  the nudges sent, answered the nudges a frame followed
  idle_worst, idle_nudges, idle_answered  the same before the click
  then_worst, then_nudges, then_answered  the same after the watch
"""
import ctypes
import ctypes.util
import select
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage"))

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong]

# Told once each time the window's damage goes from none to some; taking the
# damage away after each report makes every frame a report of its own.
REPORT_NON_EMPTY = 3
DAMAGE_NOTIFY = 0


def main():
    wid, x, y = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
    watch = float(sys.argv[4]) if len(sys.argv) > 4 else 3.0
    dpy = x11.XOpenDisplay(None)
    if not dpy:
        sys.exit("frame_watch: no display")
    base, error = ctypes.c_int(), ctypes.c_int()
    if not xdamage.XDamageQueryExtension(dpy, ctypes.byref(base), ctypes.byref(error)):
        sys.exit("frame_watch: the display tells no damage")
    damage = xdamage.XDamageCreate(dpy, wid, REPORT_NON_EMPTY)
    root = x11.XDefaultRootWindow(dpy)
    rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x11.XTranslateCoordinates(dpy, wid, root, x, y, ctypes.byref(rx), ctypes.byref(ry),
                              ctypes.byref(child))
    fd = x11.XConnectionNumber(dpy)
    event = ctypes.create_string_buffer(256)

    def frames_until(deadline):
        """The times of the frames shown from now until deadline."""
        seen = []
        while True:
            while x11.XPending(dpy):
                x11.XNextEvent(dpy, event)
                kind = ctypes.c_int.from_buffer(event).value & 0x7F
                if kind == base.value + DAMAGE_NOTIFY:
                    xdamage.XDamageSubtract(dpy, damage, 0, 0)
                    x11.XFlush(dpy)
                    seen.append(time.monotonic())
            left = deadline - time.monotonic()
            if left <= 0:
                return seen
            select.select([fd], [], [], left)

    def fake(call):
        call()
        x11.XFlush(dpy)
        return time.monotonic()

    def watch_nudges(begun, after_frame):
        """Nudges the pointer until begun + watch, each nudge once the last
        was answered (and, with after_frame, once a frame has come at all:
        the first slot is then the click's alone). Returns the frames seen,
        the longest wait for an answer, the nudges and those answered."""
        end = begun + watch
        frames = []
        worst = 0.0
        nudges = answered = 0
        pending = None
        slot_end = begun
        while slot_end < end:
            if pending is None and (frames or not after_frame):
                offset = 1 if nudges % 2 == 0 else 0
                pending = fake(lambda: xtst.XTestFakeMotionEvent(dpy, -1, rx.value + offset,
                                                                 ry.value, 0))
                nudges += 1
            slot_end = min(time.monotonic() + 0.1, end)
            seen = frames_until(slot_end)
            frames += seen
            if pending is not None and seen:
                worst = max(worst, seen[0] - pending)
                answered += 1
                pending = None
        if pending is not None:
            worst = max(worst, end - pending)
        return frames, worst, nudges, answered

    # The pointer rests first: the program takes a press by where the
    # pointer was on the frame before. The same nudges with no click give
    # what the busy machine alone costs.
    fake(lambda: xtst.XTestFakeMotionEvent(dpy, -1, rx.value, ry.value, 0))
    frames_until(time.monotonic() + 0.4)
    _, idle_worst, idle_nudges, idle_answered = watch_nudges(time.monotonic(), False)
    fake(lambda: xtst.XTestFakeMotionEvent(dpy, -1, rx.value, ry.value, 0))
    frames_until(time.monotonic() + 0.4)
    fake(lambda: xtst.XTestFakeButtonEvent(dpy, 1, 1, 0))
    frames_until(time.monotonic() + 0.1)
    released = fake(lambda: xtst.XTestFakeButtonEvent(dpy, 1, 0, 0))
    frames, worst, nudges, answered = watch_nudges(released, True)
    first = frames[0] - released if frames else watch
    # And once more on the screen the click led to, long after it.
    _, then_worst, then_nudges, then_answered = watch_nudges(time.monotonic(), False)
    print("first=%d worst=%d frames=%d nudges=%d answered=%d idle_worst=%d idle_nudges=%d "
          "idle_answered=%d then_worst=%d then_nudges=%d then_answered=%d" %
          (first * 1000, worst * 1000, len(frames), nudges, answered, idle_worst * 1000,
           idle_nudges, idle_answered, then_worst * 1000, then_nudges, then_answered))


if __name__ == "__main__":
    main()
