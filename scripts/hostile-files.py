#!/usr/bin/env python3
"""Makes small files that would cost gigabytes or minutes to unpack or load,
runs the release tools on each, and prints one table row per file: the
message it gets, the bytes written, the peak memory and the seconds taken.

Usage: scripts/hostile-files.py [BUILD_DIR]   (default build/release)
       scripts/hostile-files.py --under-budget-pictures FOLDER
The second form writes into an unpacked layout the pictures of the layout
just under the picture budget (tests/play/play_pictures.sh loads it in the
program; the table's last picture row runs that play).

Everything is made in a temporary folder at run time and removed after.
The picture row needs a display (run it under scripts/with-display.sh).
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) == 2 else os.path.join(ROOT, "build/release"))
PACK = os.path.join(BUILD, "tools/pack/orvex-pack")
HEADLESS = os.path.join(BUILD, "tools/headless/orvex-headless")
DEMO = os.path.join(BUILD, "demo")
PACKS = os.path.join(BUILD, "packs")
MIB = 1 << 20
LIMIT_SECONDS = 600


def invert(data):
    return bytes(data).translate(bytes(range(255, -1, -1)))


def zeros_stream(size):
    """A zlib stream of size zero bytes, its data CRC and its stream CRC."""
    stream = zlib.compress(bytes(size), 9)
    return stream, zlib.crc32(bytes(size)), zlib.crc32(stream)


def header_run(entries, count):
    """Entries as the sound and install packs run them: a 17-byte header per
    id, a present one followed by its stream, the next header starting on
    the stream's last byte. entries maps id to (stream, size, data crc)."""
    out = bytearray()
    position = 0
    for entry_id in range(count):
        del out[position:]
        if entry_id not in entries:
            out += bytes(17)
            position += 17
            continue
        stream, size, crc = entries[entry_id]
        out += struct.pack("<BiIiI", 255, size, crc, len(stream), zlib.crc32(stream))
        out += stream
        position = len(out) - 1
    return bytes(out)


def sound_bomb():
    stream, crc, _ = zeros_stream(64 * MIB)
    body = header_run({i: (stream, 64 * MIB, crc) for i in range(122)}, 122)
    return invert(struct.pack(">h", 10003) + body)


def install_pack(count, size):
    stream, crc, _ = zeros_stream(size)
    return invert(header_run({i: (stream, size, crc) for i in range(count)}, 13))


def component_shared():
    stream, crc, stream_crc = zeros_stream(64 * MIB)
    start = 2 + 21 * 781
    directory = b"".join(
        struct.pack("<BiIiIi", 255, 64 * MIB, crc, len(stream), stream_crc, start)
        for _ in range(781))
    return invert(struct.pack(">h", 10032) + directory + stream)


def transparent_png(side):
    """A side x side RGBA picture, all transparent, as a PNG."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    packer = zlib.compressobj(9)
    row = bytes(1 + side * 4)
    body = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", body) + chunk(b"IEND", b""))


# 496 MiB decoded, against the 512 MiB a layout's pictures may take.
UNDER_BUDGET_SIDES = {"0BackOff.png": 8192, "SideArt.png": 4096, "0BackOn0.png": 4096,
                      "0BackOn1.png": 4096, "Reel1.png": 2048, "Reel2.png": 2048,
                      "Reel3.png": 2048}


def under_budget_pictures(folder):
    for name, side in UNDER_BUDGET_SIDES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(transparent_png(side))


def folder_bytes(path):
    if not os.path.exists(path):
        return 0
    if os.path.isfile(path):
        return os.path.getsize(path)
    total = 0
    for base, _, files in os.walk(path):
        for name in files:
            full = os.path.join(base, name)
            if not os.path.islink(full):
                total += os.path.getsize(full)
    return total


def timed(args, cwd=None, env=None, limit=LIMIT_SECONDS):
    """Runs args under /usr/bin/time -v; returns (exit, stderr and stdout
    lines, peak KiB, seconds)."""
    start = time.monotonic()
    try:
        done = subprocess.run(["/usr/bin/time", "-v"] + args, cwd=cwd, env=env,
                              capture_output=True, text=True, errors="replace",
                              timeout=limit)
        code, err = done.returncode, done.stderr + done.stdout
    except subprocess.TimeoutExpired as e:
        code, err = "timeout", (e.stderr or b"").decode(errors="replace")
    seconds = time.monotonic() - start
    peak = 0
    lines = []
    for line in err.splitlines():
        if "Maximum resident set size" in line:
            peak = int(line.split(":")[1])
        elif not line.startswith("\t") and not line.startswith("Command "):
            lines.append(line.strip())
    return code, lines, peak, seconds


def first_message(lines, *words):
    for line in lines:
        if any(w in line for w in words):
            return line
    return lines[0] if lines else ""


ROWS = []


def row(name, size, code, message, written, peak, seconds):
    ROWS.append((name, size, code, message, written, peak, seconds))


def unpack_row(work, name, data, note=""):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(data)
    out = os.path.join(work, "out-" + name)
    code, lines, peak, seconds = timed([PACK, "unpack", path, out])
    row(name + note, len(data), code, first_message(lines, "Not unpacked", "damaged", "share"),
        folder_bytes(out), peak, seconds)
    shutil.rmtree(out, ignore_errors=True)
    return lines


def demo_home(work):
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "Libraries/ROMs"))
    os.makedirs(os.path.join(home, "Components"))
    for name in os.listdir(DEMO):
        if name.endswith(".bin"):
            shutil.copy(os.path.join(DEMO, name), os.path.join(home, "Libraries/ROMs"))
    if os.path.exists(os.path.join(PACKS, "Components.cpf")):
        shutil.copy(os.path.join(PACKS, "Components.cpf"), os.path.join(home, "Components"))
    return home


def picture_row(work, home):
    unpacked = os.path.join(work, "pictures")
    subprocess.run([PACK, "unpack", os.path.join(DEMO, "Orvex Demo.oxd"), unpacked],
                   check=True, capture_output=True)
    png = transparent_png(8192)
    names = ["0BackOff.png", "SideArt.png", "MaskOff.png"]
    names += ["0BackOn%d.png" % k for k in range(4)]
    names += ["%s%d.png" % (kind, r) for kind in ("Reel", "ReelMask", "ReelLampMask")
              for r in range(1, 7)]
    names += ["Lamp%d.png" % n for n in range(256)]
    for name in names:
        with open(os.path.join(unpacked, name), "wb") as f:
            f.write(png)
    package = os.path.join(work, "Pictures.oxd")
    subprocess.run([PACK, "pack", unpacked, package], check=True, capture_output=True)
    shot = os.path.join(work, "shot.png")
    code, lines, peak, seconds = timed([HEADLESS, "--layout", package, "--home", home,
                                        "--frames", "1", "--screenshot", shot])
    row("Pictures.oxd (%d pictures of 8192x8192)" % len(names), os.path.getsize(package), code,
        first_message(lines, "pictures need"), folder_bytes(shot), peak, seconds)


def under_budget_rows(work, home):
    """The layout just under the budget: loaded whole by the headless run,
    and in the program, whose window goes on while it loads (the play)."""
    unpacked = os.path.join(work, "under")
    subprocess.run([PACK, "unpack", os.path.join(DEMO, "Orvex Demo.oxd"), unpacked],
                   check=True, capture_output=True)
    under_budget_pictures(unpacked)
    package = os.path.join(work, "Under.oxd")
    subprocess.run([PACK, "pack", unpacked, package], check=True, capture_output=True)
    shot = os.path.join(work, "under.png")
    code, lines, peak, seconds = timed([HEADLESS, "--layout", package, "--home", home,
                                        "--frames", "1", "--screenshot", shot])
    name = "Under.oxd (%d pictures, 496 MiB decoded)" % len(UNDER_BUDGET_SIDES)
    row(name + " (headless --screenshot)", os.path.getsize(package), code,
        first_message(lines, "LoadTexturesFromFiles", "pictures"), folder_bytes(shot), peak,
        seconds)
    orvex = os.path.join(BUILD, "src/app/orvex")
    if not os.access(orvex, os.X_OK):
        return
    artefacts = os.path.join(work, "play-artefacts")
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    code, lines, peak, seconds = timed(["bash", os.path.join(ROOT, "tests/play/play_pictures.sh"),
                                        orvex, artefacts, BUILD], env=env, limit=1800)
    row(name + " in the program (play_pictures: progress shown, menu opened during the load, "
        "then SIGTERM)", os.path.getsize(package), code,
        first_message(lines, "SIGTERM", "pictures:"), "-", peak, seconds)


def sound_start_row(work, home):
    """The start-up unpack of Components/Sound.spf, through the headless run's
    sound, which unpacks the pack as the program's start does."""
    with open(os.path.join(home, "Components/Sound.spf"), "wb") as f:
        f.write(sound_bomb())
    wav = os.path.join(work, "run.wav")
    code, lines, peak, seconds = timed([HEADLESS, "--layout", os.path.join(DEMO, "Orvex Demo.oxd"),
                                        "--home", home, "--frames", "1", "--audio", wav])
    row("Components/Sound.spf at start (headless --audio)",
        os.path.getsize(os.path.join(home, "Components/Sound.spf")), code,
        first_message(lines, "Not unpacked"), folder_bytes(os.path.join(home, "Components/Sounds")),
        peak, seconds)
    os.remove(os.path.join(home, "Components/Sound.spf"))


def component_program_row(work, home):
    """The program's own reading of the component pack: a layout load takes
    its default pictures from it one by one."""
    pack = os.path.join(home, "Components/Components.cpf")
    kept = pack + ".kept"
    if os.path.exists(pack):
        os.rename(pack, kept)
    with open(pack, "wb") as f:
        f.write(component_shared())
    shot = os.path.join(work, "components.png")
    code, lines, peak, seconds = timed([HEADLESS, "--layout", os.path.join(DEMO, "Orvex Demo.oxd"),
                                        "--home", home, "--frames", "1", "--screenshot", shot])
    row("Components/Components.cpf shared (headless --screenshot)", os.path.getsize(pack), code,
        first_message(lines, "Not unpacked"), folder_bytes(os.path.join(home, "Components")) -
        os.path.getsize(pack) - folder_bytes(kept), peak, seconds)
    os.remove(pack)
    if os.path.exists(kept):
        os.rename(kept, pack)


def pack_rows(work):
    for kind in ("folder", "fifo", "loop"):
        source = os.path.join(work, "src-" + kind)
        subprocess.run([PACK, "unpack", os.path.join(DEMO, "Orvex Demo.oxd"), source],
                       check=True, capture_output=True)
        element = os.path.join(source, "Layout.Gam")
        os.remove(element)
        if kind == "folder":
            os.mkdir(element)
        elif kind == "fifo":
            os.mkfifo(element)
        else:
            os.symlink("Layout.Gam", element)
        out = os.path.join(work, "packed-%s.oxd" % kind)
        code, lines, peak, seconds = timed([PACK, "pack", source, out])
        row("pack with Layout.Gam a " + kind, 0, code, first_message(lines, "Cannot read"),
            folder_bytes(out), peak, seconds)
    damaged = os.path.join(work, "Damaged.oxd")
    with open(os.path.join(DEMO, "Orvex Demo.oxd"), "rb") as f:
        data = f.read()
    with open(damaged, "wb") as f:
        f.write(data[: len(data) // 2])
    out = os.path.join(work, "out-damaged")
    code, lines, peak, seconds = timed([PACK, "unpack", damaged, out])
    row("unpack of a layout package cut in half", len(data) // 2, code,
        " / ".join(lines), folder_bytes(out) if os.path.exists(out) else "no folder", peak,
        seconds)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--under-budget-pictures":
        under_budget_pictures(sys.argv[2])
        return
    for tool in (PACK, HEADLESS):
        if not os.access(tool, os.X_OK):
            sys.exit("missing " + tool + "; build the release preset first")
    work = tempfile.mkdtemp(prefix="orvex-hostile-")
    try:
        unpack_row(work, "Sound.spf", sound_bomb(), " (122 x 64 MiB of zeros)")
        unpack_row(work, "Shared.cpf", component_shared(), " (781 entries, one 64 MiB stream)")
        unpack_row(work, "InstallPack.oxi", install_pack(13, 64 * MIB), " (13 x 64 MiB)")
        unpack_row(work, "Fits.oxi", install_pack(13, 16 * MIB), " (13 x 16 MiB, under the bound)")
        home = demo_home(work)
        sound_start_row(work, home)
        component_program_row(work, home)
        picture_row(work, home)
        under_budget_rows(work, home)
        pack_rows(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("| file | size | exit | message | bytes written | peak memory | seconds |")
    print("| --- | ---: | --- | --- | ---: | ---: | ---: |")
    for name, size, code, message, written, peak, seconds in ROWS:
        print("| %s | %s | %s | %s | %s | %.1f MiB | %.2f |" %
              (name, size, code, message.replace("|", "\\|"), written, peak / 1024, seconds))


if __name__ == "__main__":
    main()
