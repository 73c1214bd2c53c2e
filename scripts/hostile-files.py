#!/usr/bin/env python3
"""Makes small files that would cost gigabytes or minutes to unpack or load,
runs the release tools on each, and prints one table row per file: the
message it gets, the bytes written, the peak memory and the seconds taken.

Usage: scripts/hostile-files.py [BUILD_DIR]   (default build/release)
       scripts/hostile-files.py --under-budget-pictures FOLDER
       scripts/hostile-files.py --row-click   (only the rows of the frames
         after a click on a hostile package's row, and SIGTERM's time)
       scripts/hostile-files.py --huge-gif FILE   (writes the 65535x65535 GIF)
       scripts/hostile-files.py --library-notes | --library-ordinary
         (seconds to the main window and peak memory: 40 packages with
         huge notes; 1,000 and 10,000 ordinary packages)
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
ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
BUILD = os.path.abspath(ARGS[0] if len(ARGS) == 1 else os.path.join(ROOT, "build/release"))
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


def le16(v):
    return struct.pack("<H", v)


def huge_pictures(side=65535):
    """A picture stating side x side in each format the program takes by
    content, each of a few dozen bytes; the formats whose decoder cannot
    say its size without decoding it first, and two that can."""
    def png_chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    gif = (b"GIF89a" + le16(side) + le16(side) + b"\0\0\0" + b"," + le16(0) + le16(0) +
           le16(side) + le16(side) + b"\0\2\2\x4c\1\0;")
    bmhd = struct.pack(">HHhhBBBBHBBHH", side, side, 0, 0, 8, 0, 0, 0, 0, 1, 1, side, side)
    iff_body = b"ILBM" + b"BMHD" + struct.pack(">I", len(bmhd)) + bmhd + b"BODY" + \
        struct.pack(">I", 2) + b"\0\0"
    iff = b"FORM" + struct.pack(">I", len(iff_body)) + iff_body
    mng = (b"\x8aMNG\r\n\x1a\n" +
           png_chunk(b"MHDR", struct.pack(">IIIIIII", side, side, 1, 0, 0, 0, 1)) +
           png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)) +
           png_chunk(b"IDAT", zlib.compress(bytes(64))) + png_chunk(b"IEND", b"") +
           png_chunk(b"MEND", b""))
    dds = bytearray(128)
    dds[0:4] = b"DDS "
    struct.pack_into("<IIIII", dds, 4, 124, 0x100F, side, side, side * 4)
    struct.pack_into("<IIIIIIII", dds, 76, 32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    sgi = bytearray(512)
    struct.pack_into(">hBBHHHH", sgi, 0, 474, 0, 1, 3, side, side, 3)
    siz = struct.pack(">HIIIIIIIIH", 0, side, side, 0, 0, side, side, 0, 0, 1) + bytes([7, 1, 1])
    j2k = (b"\xff\x4f\xff\x51" + struct.pack(">H", len(siz) + 2) + siz + b"\xff\x52" +
           struct.pack(">HBBHBBBBBB", 12, 0, 0, 1, 0, 5, 4, 4, 0, 0) + b"\xff\xd9")
    ihdr = struct.pack(">I", 22) + b"ihdr" + struct.pack(">IIHBBBB", side, side, 1, 7, 7, 0, 0)
    jp2 = (struct.pack(">I", 12) + b"jP  \r\n\x87\n" + struct.pack(">I", 20) + b"ftypjp2 " +
           bytes(4) + b"jp2 " + struct.pack(">I", 8 + len(ihdr)) + b"jp2h" + ihdr +
           struct.pack(">I", 8 + len(j2k)) + b"jp2c" + j2k)
    png = (b"\x89PNG\r\n\x1a\n" +
           png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
           png_chunk(b"IDAT", zlib.compress(bytes(64))) + png_chunk(b"IEND", b""))
    bmp = (b"BM" + struct.pack("<IHHI", 54 + 16, 0, 0, 54) +
           struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, 16, 0, 0, 0, 0) + bytes(16))
    pict = bytes(512) + struct.pack(">Hhhhh", 0, 0, 0, 32767, 32767) + \
        b"\x00\x11\x02\xff\x0c\x00" + bytes(24) + b"\x00\xff"
    xbm = b"#define a_width %d\n#define a_height %d\nstatic char a_bits[] = {0x00};\n" % (side, side)
    return {"GIF": gif, "IFF": iff, "MNG": mng, "DDS": bytes(dds), "SGI": bytes(sgi) + bytes(16),
            "J2K": j2k, "JP2": jp2, "PNG": png, "BMP": bmp, "PICT": pict, "XBM": xbm}


def huge_picture_rows(work, home):
    """Each huge picture as the layout's 0BackOff.png (the format is found by
    content), loaded by the headless run."""
    unpacked = os.path.join(work, "huge")
    subprocess.run([PACK, "unpack", os.path.join(DEMO, "Orvex Demo.oxd"), unpacked],
                   check=True, capture_output=True)
    for name, data in huge_pictures().items():
        with open(os.path.join(unpacked, "0BackOff.png"), "wb") as f:
            f.write(data)
        package = os.path.join(work, "Huge%s.oxd" % name)
        subprocess.run([PACK, "pack", unpacked, package], check=True, capture_output=True)
        shot = os.path.join(work, "huge.png")
        code, lines, peak, seconds = timed([HEADLESS, "--layout", package, "--home", home,
                                            "--frames", "1", "--screenshot", shot], limit=300)
        row("0BackOff.png: %d-byte %s of 65535x65535 (headless --screenshot)" % (len(data), name),
            os.path.getsize(package), code, first_message(lines, "LoadTexturesFromFiles"),
            folder_bytes(shot), peak, seconds)
        if os.path.exists(shot):
            os.remove(shot)
        os.remove(package)


def files_changed(folder, before):
    """Bytes of the files in folder that are new or rewritten since before
    (a map of name to (inode, mtime))."""
    total = 0
    # A folder that was never made holds nothing written.
    for name in (os.listdir(folder) if os.path.isdir(folder) else []):
        st = os.stat(os.path.join(folder, name))
        if before.get(name) != (st.st_ino, st.st_mtime_ns):
            total += st.st_size
    return total


def stamps(folder):
    if not os.path.isdir(folder):
        return {}
    return {n: (os.stat(os.path.join(folder, n)).st_ino, os.stat(os.path.join(folder, n)).st_mtime_ns)
            for n in os.listdir(folder)}


def sound_at_bound():
    """A sound pack whose sounds inflate to just under the 256 MiB an unpack
    may write: four sounds of 64 MiB less a little."""
    size = 64 * MIB - 4096
    stream, crc, _ = zeros_stream(size)
    body = header_run({i: (stream, size, crc) for i in range(4)}, 122)
    return invert(struct.pack(">h", 10003) + body)


def sound_twice_row(work, home):
    """The start-up unpack of a sound pack at the bound, two starts in a row:
    the second writes what changed only."""
    pack = os.path.join(home, "Components/Sound.spf")
    with open(pack, "wb") as f:
        f.write(sound_at_bound())
    sounds = os.path.join(home, "Components/Sounds")
    wav = os.path.join(work, "run.wav")
    for start in ("first", "second"):
        before = stamps(sounds)
        code, lines, peak, seconds = timed([HEADLESS, "--layout",
                                            os.path.join(DEMO, "Orvex Demo.oxd"), "--home", home,
                                            "--frames", "1", "--audio", wav])
        row("Components/Sound.spf at the bound (4 x 64 MiB less 4 KiB), %s start "
            "(headless --audio)" % start, os.path.getsize(pack), code,
            first_message(lines, "Not unpacked", "LoadSndFile"), files_changed(sounds, before),
            peak, seconds)
    os.remove(pack)
    shutil.rmtree(sounds, ignore_errors=True)


def huge_preview_row(work):
    """In the program: previews and intro art of 65535x65535 GIFs, through the
    library's row and Play, then SIGTERM (tests/play/play_huge_pictures.sh)."""
    orvex = os.path.join(BUILD, "src/app/orvex")
    if not os.access(orvex, os.X_OK):
        return
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    code, lines, peak, seconds = timed(
        ["bash", os.path.join(ROOT, "tests/play/play_huge_pictures.sh"), orvex,
         os.path.join(work, "huge-artefacts"), BUILD], env=env, limit=900)
    row("previews and intro art: 29-byte GIFs of 65535x65535 in the program (row clicked, "
        "played, SIGTERM)", 29, code, first_message(lines, "huge pictures:", "did not", "took"),
        "-", peak, seconds)


def row_click_rows(work, runs=3):
    """In the program: the frames after a click on the row of a package whose
    previews are 65535x65535 GIFs, and SIGTERM's time, several runs; the
    demo's own row once for comparison (tests/play/measure_row_click.sh)."""
    orvex = os.path.join(BUILD, "src/app/orvex")
    if not os.access(orvex, os.X_OK):
        return
    env = dict(os.environ, WARM="1")
    env.pop("DISPLAY", None)
    for run, package in [(n, None) for n in range(runs)] + [(runs, "Orvex Demo.oxd")]:
        args = ["bash", os.path.join(ROOT, "tests/play/measure_row_click.sh"), orvex,
                os.path.join(work, "row-click-%d" % run), BUILD] + ([package] if package else [])
        code, lines, peak, seconds = timed(args, env=env, limit=900)
        what = ("previews: 29-byte GIFs of 65535x65535, row clicked (run %d)" % (run + 1)
                if package is None else "the demo's own row clicked, for comparison")
        row(what, 29 if package is None else "-", code,
            first_message(lines, "row click:", "did not", "fail"), "-", peak, seconds)


def program_start(work, name, seconds, prepare, strace=False):
    """Starts the program under a display in a fresh program folder whose
    settings ask for the launch at once (AutoRestart), lets it run for the
    given seconds and ends it with SIGTERM. prepare(home, config) fills the
    folders first. Returns (exit, lines, peak KiB, seconds, home and the
    settings folder); with strace the renames go to NAME/strace.log."""
    orvex = os.path.join(BUILD, "src/app/orvex")
    base = os.path.join(work, name)
    home, config = os.path.join(base, "program"), os.path.join(base, "config")
    os.makedirs(os.path.join(config, "orvex"))
    env = dict(os.environ, HOME=base, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(base, "data"),
               ORVEX_HOME=home, SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    subprocess.run(["bash", os.path.join(ROOT, "scripts/install-packs.sh"), BUILD], env=env,
                   check=True, capture_output=True)
    with open(os.path.join(config, "orvex/settings.ini"), "w") as f:
        f.write("[StartUpSettings]\nAutoRestart=1\n")
    prepare(home, os.path.join(config, "orvex"))
    trace = os.path.join(base, "strace.log")
    run = ["timeout", "-s", "TERM", str(seconds), orvex]
    if strace:
        run = ["strace", "-f", "-qq", "-e", "trace=rename,renameat,renameat2", "-o", trace] + run
    code, lines, peak, took = timed(["bash", os.path.join(ROOT, "scripts/with-display.sh")] + run,
                                    env=env, limit=seconds + 120)
    return code, lines, peak, took, home, os.path.join(config, "orvex")


def program_rows(work):
    """The program's start with a pack at the bound (two starts), a settings
    file of 20,000 keys, and a library of 40 packages with huge notes."""
    if not os.access(os.path.join(BUILD, "src/app/orvex"), os.X_OK) or not shutil.which("strace"):
        return
    # Two starts of one program folder: the second finds the sounds unpacked.
    pack = sound_at_bound()
    state = {}
    def with_pack(home, config):
        with open(os.path.join(home, "Components/Sound.spf"), "wb") as f:
            f.write(pack)
    for start in ("first", "second"):
        if start == "first":
            code, lines, peak, took, home, _ = program_start(work, "sound", 20, with_pack)
            state["home"] = home
            sounds = os.path.join(home, "Components/Sounds")
            written = folder_bytes(sounds)
        else:
            sounds = os.path.join(state["home"], "Components/Sounds")
            before = stamps(sounds)
            env = dict(os.environ, HOME=os.path.join(work, "sound"),
                       XDG_CONFIG_HOME=os.path.join(work, "sound/config"),
                       ORVEX_HOME=state["home"], SDL_AUDIODRIVER="dummy")
            env.pop("DISPLAY", None)
            with open(os.path.join(work, "sound/config/orvex/settings.ini"), "a") as f:
                f.write("AutoRestart=1\n")
            code, lines, peak, took = timed(
                ["bash", os.path.join(ROOT, "scripts/with-display.sh"), "timeout", "-s", "TERM",
                 "20", os.path.join(BUILD, "src/app/orvex")], env=env, limit=140)
            written = files_changed(sounds, before)
        row("program start with components/Sound.spf at the bound (4 x 64 MiB less 4 KiB), "
            "%s start, 20 s then SIGTERM" % start, len(pack), code,
            first_message(lines, "LoadSndFile", "Sound"), written, peak, took)

    def many_keys(home, config):
        with open(os.path.join(config, "settings.ini"), "w") as f:
            f.write("[StartUpSettings]\nAutoRestart=1\n")
            for n in range(20000):
                f.write("k%d=1\n" % n)
    code, lines, peak, took, home, config = program_start(work, "keys", 20, many_keys, strace=True)
    trace = os.path.join(work, "keys", "strace.log")
    count = 0
    if os.path.exists(trace):
        with open(trace) as f:
            count = sum(1 for line in f if "settings.ini\"" in line and "rename" in line)
    size = os.path.getsize(os.path.join(config, "settings.ini"))
    row("program start with settings.ini of 20,000 keys in one section, 20 s then SIGTERM "
        "(settings.ini replaced %d times)" % count, size, code, first_message(lines, "settings"),
        count * size, peak, took)

    def huge_notes(home, config):
        huge_notes_library(work, home)
    code, lines, peak, took, home, _ = program_start(work, "notes", 60, huge_notes)
    row("program start with 40 packages whose notes are just under 64 MiB, 60 s then SIGTERM",
        os.path.getsize(os.path.join(home, "Libraries/Layouts/Notes00.oxd")), code,
        first_message(lines, "library", "Layout"), "-", peak, took)
    library_notes_row(work, huge_notes)
    ordinary_library_rows(work)


# Started under the display by library_notes_row: the seconds from the
# program's start to its main window, then SIGTERM once it has stood for a
# few seconds. The window takes the main window's name and size as soon as
# the launch begins and shows the scan's label in it, so the end of the
# launch is told by its one write of settings.ini, made after the scan once
# the main window is visible.
SHOWN_SCRIPT = r"""
ini="$XDG_CONFIG_HOME/orvex/settings.ini"
before=$(stat -c '%.9Y %i' "$ini")
"$@" & pid=$!
start=$(date +%s.%N) shown=""
while kill -0 "$pid" 2>/dev/null; do
  if [ "$(stat -c '%.9Y %i' "$ini" 2>/dev/null)" != "$before" ]; then
    # The display is the program's own.
    for w in $(xdotool search --name '^Orvex$' 2>/dev/null); do
      xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: 1024x787" &&
        shown=$(date +%s.%N)
    done
  fi
  [ -n "$shown" ] && break
  sleep 0.1
done
[ -n "$shown" ] && echo "main window after $(echo "$shown - $start" | bc) s"
sleep 3
# The program is the timer's child: it is ended, and the timer then tells
# its peak.
kill -TERM $(pgrep -P "$pid") 2>/dev/null
wait "$pid"
"""


def library_notes_row(work, huge_notes, what="40 packages with huge notes", sample="Notes00.oxd",
                      limit=600):
    """Seconds to the main window and peak memory with 40 packages whose
    notes are just under 64 MiB (or another library that huge_notes makes).
    Alone: scripts/hostile-files.py --library-notes."""
    if not shutil.which("xdotool"):
        return
    # ORVEX_PROGRAM measures another build of the program with the same folder.
    orvex = os.environ.get("ORVEX_PROGRAM", os.path.join(BUILD, "src/app/orvex"))
    base = os.path.join(work, "shown")
    shutil.rmtree(base, ignore_errors=True)
    home, config = os.path.join(base, "program"), os.path.join(base, "config")
    os.makedirs(os.path.join(config, "orvex"))
    env = dict(os.environ, HOME=base, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(base, "data"),
               ORVEX_HOME=home, SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    subprocess.run(["bash", os.path.join(ROOT, "scripts/install-packs.sh"), BUILD], env=env,
                   check=True, capture_output=True)
    with open(os.path.join(config, "orvex/settings.ini"), "w") as f:
        f.write("[StartUpSettings]\nAutoRestart=1\n")
    huge_notes(home, os.path.join(config, "orvex"))
    start = time.monotonic()
    done = subprocess.run(
        ["bash", os.path.join(ROOT, "scripts/with-display.sh"), "bash", "-c", SHOWN_SCRIPT, "shown",
         "/usr/bin/time", "-v", orvex], env=env, capture_output=True, text=True, errors="replace",
        timeout=limit)
    took = time.monotonic() - start
    code, out = done.returncode, done.stdout + done.stderr
    lines = [line.strip() for line in out.splitlines()]
    # The program's own peak, the first of the two: the second is the display's.
    peaks = [int(line.split(":")[1]) for line in lines if "Maximum resident set size" in line]
    peak = peaks[0] if peaks else 0
    shown = first_message([line for line in lines if line.startswith("main window after")],
                          "main window after")
    seconds = float(shown.split()[3]) if shown.startswith("main window after") else took
    row(what + ": seconds to the main window, peak memory",
        os.path.getsize(os.path.join(home, "Libraries/Layouts", sample)), code,
        shown or "the main window did not show", "-", peak, seconds)


def ordinary_library(count):
    """Makes a library of count ordinary packages: the demo layout's package
    (a description of about 890 KB, as the saver writes every record) under
    count names, hard links of one file."""
    def make(home, config):
        layouts = os.path.join(home, "Libraries/Layouts")
        demo = os.path.join(layouts, "Orvex Demo.oxd")
        for n in range(count):
            os.link(demo, os.path.join(layouts, "Ordinary%05d.oxd" % n))
    return make


def ordinary_library_rows(work):
    """Seconds to the main window and peak memory with 1,000 and 10,000
    ordinary packages. Alone: scripts/hostile-files.py --library-ordinary."""
    for count in (1000, 10000):
        library_notes_row(work, ordinary_library(count),
                          "%d ordinary packages (the demo's, 890 KB descriptions)" % count,
                          "Ordinary00000.oxd", limit=900)


def huge_notes_library(work, home):
    """40 copies of the demo layout, each with notes just under 64 MiB."""
    layouts = os.path.join(home, "Libraries/Layouts")
    unpacked = os.path.join(work, "notes-unpacked")
    if not os.path.isdir(unpacked):
        subprocess.run([PACK, "unpack", os.path.join(layouts, "Orvex Demo.oxd"), unpacked],
                       check=True, capture_output=True)
        game = os.path.join(unpacked, "Layout.Gam")
        with open(game, "rb") as f:
            text = f.read()
        with open(game, "wb") as f:
            f.write(text + b"LayoutNotes," + b"n" * (64 * MIB - len(text) - 4096) + b"\r\n")
    for n in range(40):
        subprocess.run([PACK, "pack", unpacked, os.path.join(layouts, "Notes%02d.oxd" % n)],
                       check=True, capture_output=True)


def pack_refusal_rows(work):
    """What orvex-pack says of a package that is a FIFO, and of packs filled
    with 0xFF (every entry absent)."""
    fifo = os.path.join(work, "Fifo.oxd")
    os.mkfifo(fifo)
    out = os.path.join(work, "out-fifo")
    code, lines, peak, seconds = timed([PACK, "unpack", fifo, out])
    row("unpack of a FIFO named Fifo.oxd", 0, code, " / ".join(lines),
        folder_bytes(out) if os.path.exists(out) else "no folder", peak, seconds)
    for name in ("Filled.cpf", "Filled.oxi"):
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(b"\xff" * 20000)
        out = os.path.join(work, "out-" + name)
        code, lines, peak, seconds = timed([PACK, "unpack", path, out])
        row("unpack of %s (20000 bytes of 0xFF)" % name, 20000, code, " / ".join(lines),
            folder_bytes(out) if os.path.exists(out) else "no folder", peak, seconds)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--under-budget-pictures":
        under_budget_pictures(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == "--huge-gif":
        with open(sys.argv[2], "wb") as f:
            f.write(huge_pictures()["GIF"])
        return
    # The rows that take minutes run alone, each under its own option.
    alone = {
        "--row-click": row_click_rows,
        "--library-ordinary": ordinary_library_rows,
        "--library-notes": lambda work: library_notes_row(
            work, lambda home, config: huge_notes_library(work, home)),
    }
    if len(sys.argv) >= 2 and sys.argv[1] in alone:
        work = tempfile.mkdtemp(prefix="orvex-hostile-")
        try:
            alone[sys.argv[1]](work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        print_rows()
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
        huge_picture_rows(work, home)
        huge_preview_row(work)
        row_click_rows(work)
        program_rows(work)
        sound_twice_row(work, home)
        pack_refusal_rows(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print_rows()


def print_rows():
    print("| file | size | exit | message | bytes written | peak memory | seconds |")
    print("| --- | ---: | --- | --- | ---: | ---: | ---: |")
    for name, size, code, message, written, peak, seconds in ROWS:
        print("| %s | %s | %s | %s | %s | %.1f MiB | %.2f |" %
              (name, size, code, message.replace("|", "\\|"), written, peak / 1024, seconds))


if __name__ == "__main__":
    main()
