#!/usr/bin/env python3
"""Attacks on a real orvex-server on loopback, one figure each.

    attack_table.py [--hash-threads N] SERVER-BINARY [ROW ...]

Each row starts a fresh server in a folder of its own, runs one attack and
prints one line: the row, the figure and what it measures. Run it with the
binary before a change and after it to fill the two columns of a table.
Attackers and players come from addresses of their own (any 127.x.y.z
reaches loopback), so that the server's per-address limits see them apart.
With --hash-threads every row's server hashes on that many threads (a row
that sets its own keeps it).
"""

import os
import select
import resource
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time

TICK = os.sysconf("SC_CLK_TCK")
HASH_THREADS = None  # every row's, from --hash-threads


def text(s):
    b = s.encode()
    return struct.pack("<i", len(b)) + b


def frame(payload):
    return struct.pack("<I", len(payload)) + payload


class Client:
    def __init__(self, port, source, timeout=20):
        raw = socket.socket()
        raw.bind((source, 0))
        raw.settimeout(timeout)
        raw.connect(("127.0.0.1", port))
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        ctx.check_hostname = False
        ctx.verify_mode = ssl.CERT_NONE
        self.s = ctx.wrap_socket(raw)
        self.buf = b""

    def send(self, payload):
        self.s.sendall(frame(payload))

    def next(self):
        """The next message's payload, or None once the server closed."""
        while True:
            if len(self.buf) >= 4:
                (n,) = struct.unpack_from("<I", self.buf)
                if len(self.buf) >= 4 + n:
                    payload, self.buf = self.buf[4:4 + n], self.buf[4 + n:]
                    return payload
            try:
                got = self.s.recv(65536)
            except (OSError, ssl.SSLError):
                return None
            if not got:
                return None
            self.buf += got

    def sign_in(self, name, password):
        """'ok', 'wrong', 'nouser', 'unchecked' (any other reason) or 'closed'."""
        request = self.next()
        if not request or request[0] != 2:
            return "closed"
        (number,) = struct.unpack_from("<i", request, 1)
        self.send(bytes([3]) + struct.pack("<i", number) + text(name) + text(password))
        while True:
            answer = self.next()
            if answer is None:
                return "closed"
            if answer[0] == 1:
                continue
            if answer[0] == 4:
                (self.user,) = struct.unpack_from("<i", answer, 1)
                return "ok"
            if answer[0] == 5:
                (length,) = struct.unpack_from("<i", answer, 1)
                (reason,) = struct.unpack_from("<i", answer, 5 + length)
                return {1: "wrong", 2: "nouser"}.get(reason, "unchecked")

    def close(self):
        try:
            self.s.close()
        except OSError:
            pass


class Server:
    def __init__(self, binary, extra="", files=None):
        self.binary = binary
        self.folder = tempfile.mkdtemp(prefix="orvex-attack-")
        self.config = os.path.join(self.folder, "orvex-server.conf")
        if HASH_THREADS and "hash_threads" not in extra:
            extra += "hash_threads = %d\n" % HASH_THREADS
        with open(self.config, "w") as f:
            f.write("listen_address = 127.0.0.1\nport = 0\ndatabase = server.db\n" + extra)
        self.files = files
        self.proc = None

    def tool(self, *args, stdin=""):
        return subprocess.run([self.binary, "--config", self.config, *args], input=stdin.encode(),
                              capture_output=True).returncode

    def start(self):
        limit = self.files

        def limits():
            if limit:
                resource.setrlimit(resource.RLIMIT_NOFILE, limit)

        self.log = open(os.path.join(self.folder, "log"), "w")
        self.proc = subprocess.Popen([self.binary, "--config", self.config, "serve"],
                                     stdout=subprocess.PIPE, stderr=self.log, preexec_fn=limits)
        line = self.proc.stdout.readline().decode()
        self.port = int(line.rsplit(":", 1)[1])
        return self.port

    def cpu(self):
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK

    def rss_mib(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
        return 0

    def stop(self):
        if self.proc:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def lockout(binary):
    """Item 2: guessers keep a player out: the victim's sign-ins in 30 s."""
    server = Server(binary)
    server.tool("add-user", "victim", stdin="victim-secret\n")
    port = server.start()
    for i in range(7):
        Client(port, "127.0.1.%d" % (i + 1)).sign_in("victim", "guess")
    ok = tries = 0
    end = time.time() + 30
    n = 0
    while time.time() < end:
        n += 1
        Client(port, "127.0.2.%d" % (n % 250 + 1)).sign_in("victim", "guess")
        tries += 1
        ok += Client(port, "127.0.0.2").sign_in("victim", "victim-secret") == "ok"
        time.sleep(2)
    server.stop()
    return "%d of %d" % (ok, tries), "victim's sign-ins while guessed at"


def reset(binary):
    """Item 7: a guesser's own sign-in resets its address's count."""
    server = Server(binary)
    server.tool("add-user", "mine", stdin="mine-secret\n")
    port = server.start()
    checked = 0
    for i in range(40):
        if i % 8 == 7:
            Client(port, "127.0.3.1").sign_in("mine", "mine-secret")
            continue
        checked += Client(port, "127.0.3.1").sign_in("nobody%d" % i, "x") in ("wrong", "nouser")
    server.stop()
    return "%d of 35" % checked, "guesses checked from one address"


def frames(binary):
    """Item 6: memory held by 200 pre-sign-in connections sending 4 MiB frames."""
    server = Server(binary)
    port = server.start()
    before = server.rss_mib()
    held = []
    chunk = b"\0" * (1 << 20)
    for i in range(200):
        try:
            c = Client(port, "127.0.4.%d" % (i // 25 + 1))
            c.next()
            c.s.sendall(struct.pack("<I", 4 << 20) + bytes([3]))
            for last in (False, False, False, True):
                c.s.sendall(chunk[:-1] if last else chunk)
            held.append(c)
        except (OSError, ssl.SSLError):
            pass
    time.sleep(1)
    grown = server.rss_mib() - before
    for c in held:
        c.close()
    server.stop()
    return "%.0f MiB" % grown, "server memory added"


def chunks(binary):
    """Item 1: server CPU per 16 KiB chunk of a 30 MB update."""
    server = Server(binary)
    server.tool("add-user", "dl", stdin="dl-secret\n")
    update = os.path.join(server.folder, "emulator.bin")
    with open(update, "wb") as f:
        f.write(os.urandom(30 << 20))
    server.tool("publish", "emulator", update, "--version", "2")
    port = server.start()
    c = Client(port, "127.0.5.1")
    c.sign_in("dl", "dl-secret")
    uid = struct.pack("<i", c.user)
    count = 20
    before = server.cpu()
    for i in range(count):
        c.send(bytes([13]) + uid + struct.pack("<ii", 1, i * 16384))
        c.next()
    per = (server.cpu() - before) / count * 1000
    server.stop()
    return "%.1f ms" % per, "server CPU per chunk"


def descriptors(binary):
    """Item 9: server CPU per second with its descriptors used up."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    server = Server(binary, "max_clients = 3000\nhandshake_timeout_ms = 60000\n", (1024, 1024))
    port = server.start()
    held = []
    for i in range(1100):
        s = socket.socket()
        s.bind(("127.0.6.%d" % (i // 28 + 1), 0))
        s.connect(("127.0.0.1", port))
        held.append(s)
    time.sleep(2)
    before = server.cpu()
    time.sleep(3)
    per = (server.cpu() - before) / 3
    for s in held:
        s.close()
    server.stop()
    return "%.2f s" % per, "server CPU per second at the open-file limit"


def config(binary):
    """Item 8: a default config file that cannot be read."""
    home = tempfile.mkdtemp(prefix="orvex-attack-home-")
    os.makedirs(os.path.join(home, "orvex-server", "orvex-server.conf"))
    env = dict(os.environ, XDG_CONFIG_HOME=home, ORVEX_SERVER_HOME=home)
    p = subprocess.Popen([binary, "serve"], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    try:
        out, err = p.communicate(timeout=5)
        result = "refused: " + err.decode().strip().splitlines()[0]
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        result = "served on the defaults"
    shutil.rmtree(home, ignore_errors=True)
    return result, "start with an unreadable default config"


def try_sign_in(port, source, name, password, patience=20):
    """A launcher's sign-in: ('ok'|'wrong'|'nouser'|'unchecked'|'closed'|'timeout', seconds)."""
    start = time.time()
    try:
        c = Client(port, source, patience)
        try:
            result = c.sign_in(name, password)
        finally:
            c.close()
    except socket.timeout:
        result = "timeout"
    except (OSError, ssl.SSLError):
        result = "closed"
    return result, time.time() - start


class Crowd:
    """Connections from `addresses` addresses, `each` per address, that never
    sign in ('tcp': plain TCP, 'tls': a TLS handshake begun and never
    finished, 'signin': a finished handshake), each reopened once the server
    drops it."""

    HELLO_PART = bytes([0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xFC, 0x03, 0x03])

    def __init__(self, port, mode, addresses=40, each=25, first="127.0.10."):
        self.port, self.mode, self.each = port, mode, each
        self.stop = False
        self.opened = 0
        self.threads = [threading.Thread(target=self.hold, args=(first + str(i + 1),), daemon=True)
                        for i in range(addresses)]
        for t in self.threads:
            t.start()

    def open(self, source):
        raw = socket.socket()
        raw.bind((source, 0))
        raw.settimeout(5)
        raw.connect(("127.0.0.1", self.port))
        self.opened += 1
        if self.mode == "tls":
            raw.sendall(self.HELLO_PART)
        elif self.mode == "signin":
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
            ctx.check_hostname = False
            ctx.verify_mode = ssl.CERT_NONE
            raw = ctx.wrap_socket(raw)
        raw.setblocking(False)
        return raw

    def hold(self, source):
        held = []
        while not self.stop:
            while len(held) < self.each and not self.stop:
                try:
                    held.append(self.open(source))
                except (OSError, ssl.SSLError):
                    time.sleep(0.05)
            if not held:
                continue
            readable, _, _ = select.select(held, [], [], 0.1)
            for s in readable:
                try:
                    gone = not s.recv(4096)
                except ssl.SSLWantReadError:
                    gone = False
                except (OSError, ssl.SSLError):
                    gone = True
                if gone:
                    held.remove(s)
                    s.close()
        for s in held:
            s.close()

    def end(self):
        self.stop = True
        for t in self.threads:
            t.join()


def door(binary, mode):
    """Item 3: 40 addresses x 25 connections that never sign in, reopened when
    dropped: a real player's sign-ins (launcher patience 20 s) during it."""
    server = Server(binary)
    server.tool("add-user", "player", stdin="player-secret\n")
    port = server.start()
    crowd = Crowd(port, mode)
    time.sleep(8)  # the crowd at full strength, and past the first deadlines
    ok = tries = 0
    cpu = server.cpu()
    start = time.time()
    while time.time() < start + 40:
        result, _ = try_sign_in(port, "127.0.0.2", "player", "player-secret")
        ok += result == "ok"
        tries += 1
        time.sleep(1)
    cpu = (server.cpu() - cpu) / (time.time() - start)
    opened = crowd.opened
    crowd.end()
    server.stop()
    return ("%d of %d (server CPU %.2f s/s)" % (ok, tries, cpu),
            "player's sign-ins, %s crowd (%d connections opened)" % (mode, opened))


def storm(binary, retry=False):
    """Item 4: 200 sign-ins at once, from 200 addresses, at the default hash cost:
    answered within the launcher's 20 s, and server CPU in the 10 s after the
    clients that had no answer gave up. With `retry` a client told busy tries
    again a second later, as a player would, until its 20 s are up."""
    server = Server(binary)
    server.tool("add-user", "crowd", stdin="crowd-secret\n")
    port = server.start()
    count = 200
    clients = []
    for i in range(count):
        c = Client(port, "127.0.20.%d" % (i + 1), 20)
        request = c.next()
        (number,) = struct.unpack_from("<i", request, 1)
        clients.append((c, number))
    results = [None] * count
    start = time.time()

    def one(i):
        c, number = clients[i]
        c.s.settimeout(max(0.1, start + 20 - time.time()))
        c.send(bytes([3]) + struct.pack("<i", number) + text("crowd") + text("crowd-secret"))
        try:
            while True:
                answer = c.next()
                if answer is None:
                    results[i] = "closed"
                    break
                if answer[0] == 4:
                    results[i] = "ok"
                    break
                if answer[0] == 5:
                    results[i] = "busy"
                    break
        except socket.timeout:
            results[i] = "timeout"
        c.close()
        while retry and results[i] == "busy" and time.time() + 1 < start + 20:
            time.sleep(1)
            result, _ = try_sign_in(port, "127.0.20.%d" % (i + 1), "crowd", "crowd-secret",
                                    max(0.1, start + 20 - time.time()))
            results[i] = {"ok": "ok", "unchecked": "busy"}.get(result, "timeout")

    threads = [threading.Thread(target=one, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    wait = start + 20 - time.time()
    if wait > 0:
        time.sleep(wait)
    before = server.cpu()
    time.sleep(10)
    after = server.cpu() - before
    server.stop()
    signed = results.count("ok")
    busy = results.count("busy")
    return ("%d signed in, %d told busy, %d no answer; %.1f s CPU after" %
            (signed, busy, count - signed - busy, after),
            "200 sign-ins at once within 20 s; server CPU in the next 10 s")


def flood(binary):
    """Item 10: 32 addresses guess at 40 accounts without pause while a real
    player signs in 25 times: the player's slowest sign-in."""
    server = Server(binary)
    for i in range(40):
        server.tool("add-user", "g%d" % i, stdin="g-secret-%d\n" % i)
    server.tool("add-user", "player", stdin="player-secret\n")
    port = server.start()
    stop = []

    def guess(a):
        n = 0
        while not stop:
            n += 1
            try_sign_in(port, "127.0.30.%d" % (a + 1), "g%d" % ((a + n) % 40), "guess%d" % n)

    threads = [threading.Thread(target=guess, args=(a,), daemon=True) for a in range(32)]
    for t in threads:
        t.start()
    time.sleep(2)
    times = []
    ok = 0
    give_up = time.time() + 150
    for i in range(25):
        if time.time() > give_up:
            break
        result, took = try_sign_in(port, "127.0.0.2", "player", "player-secret")
        ok += result == "ok"
        times.append(took)
    stop.append(True)
    for t in threads:
        t.join()
    server.stop()
    late = sum(1 for t in times if t >= 20) + 25 - len(times)
    return ("%d of 25 signed in, slowest %.1f s, %d past 20 s" % (ok, max(times), late),
            "a player's sign-ins during a 32-address guess flood")


ROWS = {"lockout": lockout, "reset": reset, "frames": frames, "chunks": chunks,
        "descriptors": descriptors, "config": config,
        "door-tcp": lambda b: door(b, "tcp"), "door-tls": lambda b: door(b, "tls"),
        "door-signin": lambda b: door(b, "signin"), "storm": storm,
        "storm-retry": lambda b: storm(b, True), "flood": flood}


# Item 5: a PostgreSQL cluster of the row's own, in a folder of its own
# (as the postgres user when run as root), reached by its socket alone.
class Cluster:
    def __init__(self):
        import glob
        found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
        if not found:
            raise SystemExit("PostgreSQL is not installed")
        self.bin = os.path.dirname(found[-1])
        self.folder = tempfile.mkdtemp(prefix="orvex-attack-pg-", dir="/tmp")
        self.as_user = []
        if os.geteuid() == 0:
            import pwd
            user = pwd.getpwnam("postgres")
            os.chown(self.folder, user.pw_uid, user.pw_gid)
            self.as_user = ["runuser", "-u", "postgres", "--"]
        self.data = os.path.join(self.folder, "data")
        self.run("initdb", "-D", self.data, "-A", "trust", "-U", "postgres", "--no-sync")
        self.ctl("start", "-o", "-k %s -c listen_addresses= -p 5432 -c fsync=off" % self.folder)

    def run(self, tool, *args):
        subprocess.run(self.as_user + [os.path.join(self.bin, tool), *args],
                       capture_output=True, check=True)

    def ctl(self, action, *args):
        self.run("pg_ctl", "-D", self.data, "-l", os.path.join(self.folder, "log"), "-w",
                 *args, action)

    def connection(self):
        return "host=%s port=5432 user=postgres dbname=postgres" % self.folder

    def stop(self):
        try:
            self.ctl("stop", "-m", "immediate")
        finally:
            shutil.rmtree(self.folder, ignore_errors=True)


def request_start(client):
    """Message 17 for game 1 of arcade 1; the status of the answer, or None."""
    client.send(bytes([17]) + struct.pack("<iii", client.user, 1, 1))
    while True:
        answer = client.next()
        if answer is None:
            return None
        if answer[0] == 18:
            return answer[1]


def restart(binary):
    """Item 5: a game held through server A across a PostgreSQL restart."""
    import zlib
    cluster = Cluster()
    store = "store = postgresql\npostgresql = %s\n" % cluster.connection()
    a, b = Server(binary, store), Server(binary, store)
    try:
        a.tool("init")
        a.tool("add-user", "ann", stdin="ann-secret\n")
        a.tool("add-user", "bob", stdin="bob-secret\n")
        a.tool("add-arcade", "Pier")
        package = os.path.join(a.folder, "club.oxd")
        with open(package, "w") as f:
            f.write("package")
        a.tool("add-game", "1", package)
        ann = Client(a.start(), "127.0.7.1")
        bob = Client(b.start(), "127.0.7.2")
        ann.sign_in("ann", "ann-secret")
        bob.sign_in("bob", "bob-secret")
        assert request_start(ann) == 1
        cluster.ctl("restart", "-m", "fast")
        taken = 0
        for _ in range(10):
            time.sleep(0.5)
            taken += request_start(bob) == 1
        state = bytes(i * 7 % 256 for i in range(3000))
        stream = zlib.compress(state)
        ann.send(bytes([19]) + struct.pack("<iiiii", ann.user, 1, 1, len(state) - 1,
                                           len(stream)) + stream + b"\0")
        ann.s.settimeout(10)
        ended = False
        while True:
            answer = ann.next()
            if answer is None:
                break
            if answer[0] == 22:
                ended = True
                break
        figure = "taken through B %d of 10 tries; A's player %s" % (
            taken, "got GameEnd" if ended else "waits for GameEnd")
    finally:
        a.stop()
        b.stop()
        cluster.stop()
    return figure, "a held game across a PostgreSQL restart"


ROWS["restart"] = restart


def _hears(client, wanted, seconds):
    client.s.settimeout(seconds)
    end = time.time() + seconds
    while time.time() < end:
        try:
            answer = client.next()
        except (OSError, ssl.SSLError):
            return False
        if answer is None:
            return False
        if answer[0] == 1 and answer[5:].decode("latin-1").endswith(wanted):
            return True
    return False


def restart_chat(binary, rounds=3):
    """Item 7: a chat line said through server A right after a PostgreSQL
    restart, heard through server B."""
    cluster = Cluster()
    store = "store = postgresql\npostgresql = %s\n" % cluster.connection()
    a, b = Server(binary, store), Server(binary, store)
    heard = 0
    try:
        a.tool("init")
        a.tool("add-user", "ann", stdin="ann-secret\n")
        a.tool("add-user", "bob", stdin="bob-secret\n")
        ann = Client(a.start(), "127.0.7.1")
        bob = Client(b.start(), "127.0.7.2")
        ann.sign_in("ann", "ann-secret")
        bob.sign_in("bob", "bob-secret")
        for i in range(rounds):
            cluster.ctl("restart", "-m", "fast")
            line = "right after restart %d" % i
            ann.send(bytes([1]) + text(line))
            heard += _hears(bob, line, 10)
    finally:
        a.stop()
        b.stop()
        cluster.stop()
    return "heard %d of %d" % (heard, rounds), "chat said right after a PostgreSQL restart"


ROWS["restart_chat"] = restart_chat


def one_account(binary):
    """Issue 77 item 4: one account's signed-in idle connections keep a player out."""
    server = Server(binary, "hash_operations = 1\nhash_memory_kib = 8\nmax_clients = 200\n")
    server.tool("add-user", "hog", stdin="hog-secret\n")
    server.tool("add-user", "player", stdin="player-secret\n")
    port = server.start()
    held = []
    for i in range(200):
        try:
            c = Client(port, "127.0.8.%d" % (i // 30 + 1), timeout=5)
            if c.sign_in("hog", "hog-secret") == "ok":
                held.append(c)
            else:
                c.close()
        except (OSError, ssl.SSLError):
            pass
    ok = 0
    for i in range(5):
        try:
            ok += Client(port, "127.0.0.2", timeout=5).sign_in("player", "player-secret") == "ok"
        except (OSError, ssl.SSLError):
            pass
    open_now = sum(1 for c in held if _alive(c))
    for c in held:
        c.close()
    server.stop()
    return "player %d of 5; hog holds %d" % (ok, open_now), \
        "one account's 200 sign-ins (max_clients 200)"


def _alive(client):
    client.s.setblocking(False)
    try:
        return client.s.recv(1) != b""
    except (ssl.SSLWantReadError, BlockingIOError):
        return True
    except (OSError, ssl.SSLError):
        return False


def typo(binary):
    """Issue 77 item 3: a victim who mistyped once, during a guessing attack."""
    server = Server(binary, "hash_operations = 1\nhash_memory_kib = 8\n")
    server.tool("add-user", "victim", stdin="victim-secret\n")
    port = server.start()
    Client(port, "127.0.9.1").sign_in("victim", "typo")
    Client(port, "127.0.9.1").sign_in("victim", "victim-secret")
    for i in range(8):
        Client(port, "127.0.9.%d" % (i + 10)).sign_in("victim", "guess")
    ok = 0
    for i in range(6):
        Client(port, "127.0.9.%d" % (i + 30)).sign_in("victim", "guess")
        ok += Client(port, "127.0.9.1").sign_in("victim", "victim-secret") == "ok"
    server.stop()
    return "%d of 6" % ok, "victim's sign-ins after one typo, during guessing"


def signed_frames(binary):
    """Issue 77 item 5: memory under 200 signed-in 4 MiB - 10 byte frames."""
    server = Server(binary, "hash_operations = 1\nhash_memory_kib = 8\n"
                    "max_connections_per_account = 1000\nmax_connections_per_address = 1000\n"
                    if "unfinished" in open(binary, "rb").read().decode("latin-1") else
                    "hash_operations = 1\nhash_memory_kib = 8\n"
                    "max_connections_per_address = 1000\n")
    server.tool("add-user", "ann", stdin="ann-secret\n")
    port = server.start()
    before = server.rss_mib()
    held = []
    chunk = b"\0" * (1 << 20)
    for i in range(200):
        try:
            c = Client(port, "127.0.10.%d" % (i // 25 + 1))
            if c.sign_in("ann", "ann-secret") != "ok":
                continue
            c.s.sendall(struct.pack("<I", 4 << 20) + bytes([19]))
            for last in (False, False, False, True):
                c.s.sendall(chunk[:-15] if last else chunk)
            held.append(c)
        except (OSError, ssl.SSLError):
            pass
    time.sleep(1)
    grown = server.rss_mib() - before
    for c in held:
        c.close()
    server.stop()
    return "+%.0f MiB" % grown, "server memory, 200 signed-in 4 MiB frames"


def right_loop(binary, addresses=30, hash_threads=None):
    """Issue 77 item 2: addresses looping right sign-ins to the attacker's own account."""
    extra = "" if hash_threads is None else "hash_threads = %d\n" % hash_threads
    server = Server(binary, extra)
    server.tool("add-user", "mine", stdin="mine-secret\n")
    server.tool("add-user", "victim", stdin="victim-secret\n")
    port = server.start()
    stop = time.time() + 25

    def loop(i):
        while time.time() < stop:
            try:
                c = Client(port, "127.0.11.%d" % (i + 1), timeout=5)
                c.sign_in("mine", "mine-secret")
                c.close()
            except (OSError, ssl.SSLError):
                pass

    threads = [threading.Thread(target=loop, args=(i,)) for i in range(addresses)]
    for t in threads:
        t.start()
    time.sleep(5)
    ok = tries = 0
    while time.time() < stop - 2:
        tries += 1
        try:
            ok += Client(port, "127.0.0.2", timeout=20).sign_in("victim", "victim-secret") == "ok"
        except (OSError, ssl.SSLError):
            pass
        time.sleep(1)
    for t in threads:
        t.join()
    server.stop()
    return "%d of %d" % (ok, tries), "victim's sign-ins, %d addresses looping right sign-ins" % addresses


def crowd(binary, addresses=120):
    """Issue 77 item 1: addresses x 8 plain connections that reopen when dropped."""
    server = Server(binary, "hash_operations = 1\nhash_memory_kib = 8\n")
    server.tool("add-user", "player", stdin="player-secret\n")
    port = server.start()
    stop = time.time() + 30

    def hold(i):
        mine = []
        while time.time() < stop:
            mine = [c for c in mine if c.fileno() >= 0]
            while len(mine) < 8 and time.time() < stop:
                raw = socket.socket()
                try:
                    raw.bind(("127.0.12.%d" % (i + 1), 0))
                    raw.settimeout(2)
                    raw.connect(("127.0.0.1", port))
                    mine.append(raw)
                except OSError:
                    raw.close()
            ready = select.select(mine, [], [], 0.2)[0]
            for r in ready:
                try:
                    if r.recv(1) == b"":
                        r.close()
                except OSError:
                    r.close()
        for r in mine:
            r.close()

    threads = [threading.Thread(target=hold, args=(i,)) for i in range(addresses)]
    for t in threads:
        t.start()
    time.sleep(5)
    cpu, began = server.cpu(), time.time()
    ok = tries = 0
    while time.time() < stop - 3:
        tries += 1
        try:
            ok += Client(port, "127.0.0.2", timeout=10).sign_in("player", "player-secret") == "ok"
        except (OSError, ssl.SSLError):
            pass
        time.sleep(1)
    cores = (server.cpu() - cpu) / (time.time() - began)
    for t in threads:
        t.join()
    server.stop()
    return "player %d of %d; server %.2f cores" % (ok, tries, cores), \
        "%d addresses x 8 reconnecting plain connections" % addresses


def _churn(port, source, each, stop, mode):
    """One attacking address in a process of its own (so that a crowd of them
    churns as fast as real machines would, not as one interpreter can):
    'tcp' holds `each` plain connections reopened when dropped; 'right'
    loops right sign-ins to the attacker's own account."""
    if mode == "right":
        while time.time() < stop:
            try:
                c = Client(port, source, timeout=5)
                c.sign_in("mine", "mine-secret")
                c.close()
            except (OSError, ssl.SSLError):
                pass
        return
    mine = []
    while time.time() < stop:
        mine = [c for c in mine if c.fileno() >= 0]
        while len(mine) < each and time.time() < stop:
            raw = socket.socket()
            try:
                raw.bind((source, 0))
                raw.settimeout(2)
                raw.connect(("127.0.0.1", port))
                mine.append(raw)
            except OSError:
                raw.close()
        for r in select.select(mine, [], [], 0.2)[0]:
            try:
                if r.recv(1) == b"":
                    r.close()
            except OSError:
                r.close()
    for r in mine:
        r.close()


def _churners(port, first, addresses, each, stop, mode):
    import multiprocessing
    procs = [multiprocessing.Process(target=_churn, daemon=True,
                                     args=(port, first + str(i + 1), each, stop, mode))
             for i in range(addresses)]
    for p in procs:
        p.start()
    return procs


def _end(procs):
    for p in procs:
        p.terminate()
    for p in procs:
        p.join()


def _slow_sign_in(port, source, name, password, timeout):
    """A player over a long link: it pauses after the handshake, as a round
    trip would, before its sign-in is sent."""
    c = Client(port, source, timeout=timeout)
    try:
        time.sleep(0.3)
        return c.sign_in(name, password)
    finally:
        c.close()


def crowd_mp(binary, addresses=120, hash_threads=None):
    """Issue 77 item 1, each address a process of its own: addresses x 8
    plain connections that reopen when dropped, and a player signing in."""
    extra = "hash_operations = 1\nhash_memory_kib = 8\n"
    if hash_threads:
        extra += "hash_threads = %d\n" % hash_threads
    server = Server(binary, extra)
    # A player of her own for each try: one account signing in every second
    # would itself be held back as too frequent.
    for i in range(40):
        server.tool("add-user", "player%d" % i, stdin="player-secret\n")
    port = server.start()
    procs = _churners(port, "127.0.13.", addresses, 8, time.time() + 600, "tcp")
    time.sleep(8)
    cpu, began = server.cpu(), time.time()
    ok = tries = 0
    while time.time() < began + 20:
        tries += 1
        try:
            ok += _slow_sign_in(port, "127.0.0.2", "player%d" % (tries % 40), "player-secret",
                                10) == "ok"
        except (OSError, ssl.SSLError):
            pass
        time.sleep(0.5)
    cores = (server.cpu() - cpu) / (time.time() - began)
    _end(procs)
    server.stop()
    return "player %d of %d; server %.2f cores" % (ok, tries, cores), \
        "%d addresses x 8 reconnecting plain connections, a process each" % addresses


def right_loop_mp(binary, addresses=30, hash_threads=None):
    """Issue 77 item 2, each address a process of its own: right sign-ins
    looped to the attacker's own account while a victim signs in."""
    extra = "" if hash_threads is None else "hash_threads = %d\n" % hash_threads
    server = Server(binary, extra)
    server.tool("add-user", "mine", stdin="mine-secret\n")
    server.tool("add-user", "victim", stdin="victim-secret\n")
    port = server.start()
    procs = _churners(port, "127.0.14.", addresses, 0, time.time() + 600, "right")
    time.sleep(6)
    answers = {}
    slowest = 0.0
    began = time.time()
    while time.time() < began + 20:
        asked = time.time()
        try:
            result = _slow_sign_in(port, "127.0.0.2", "victim", "victim-secret", 20)
        except (OSError, ssl.SSLError):
            result = "closed"
        slowest = max(slowest, time.time() - asked)
        answers[result] = answers.get(result, 0) + 1
        time.sleep(1)
    _end(procs)
    server.stop()
    tries = sum(answers.values())
    others = ", ".join("%s %d" % kv for kv in sorted(answers.items()) if kv[0] != "ok")
    return "%d of %d%s; slowest %.1f s" % (answers.get("ok", 0), tries,
                                           " (" + others + ")" if others else "", slowest), \
        "victim's sign-ins, %d addresses looping right sign-ins, a process each" % addresses


def stalled_frames(binary, count=20):
    """Signed-in connections that send 1 MiB of a 4 MiB frame, then stop: how
    many still hold their places 20 s on (the deadline is shortened to 2 s
    plus 4 MiB at 1 MiB/s where the server has one: 6 s)."""
    extra = "hash_operations = 1\nhash_memory_kib = 8\nmax_connections_per_address = 100\n"
    image = open(binary, "rb").read()
    if b"max_connections_per_account" in image:
        extra += "max_connections_per_account = 100\n"
    if b"frame_timeout_ms" in image:
        extra += "frame_timeout_ms = 2000\nmin_frame_kib_per_s = 1024\n"
    server = Server(binary, extra)
    server.tool("add-user", "ann", stdin="ann-secret\n")
    port = server.start()
    held = []
    began = time.time()
    for i in range(count):
        try:
            c = Client(port, "127.0.15.%d" % (i // 10 + 1))
            if c.sign_in("ann", "ann-secret") != "ok":
                continue
            c.s.sendall(struct.pack("<I", 4 << 20) + bytes([19]) + b"\0" * (1 << 20))
            held.append(c)
        except (OSError, ssl.SSLError):
            pass
    closed_at = []
    while time.time() < began + 20:
        for c in held:
            if c not in [x for x, _ in closed_at] and not _alive(c):
                closed_at.append((c, time.time() - began))
        time.sleep(0.2)
    still = len(held) - len(closed_at)
    for c in held:
        c.close()
    server.stop()
    last = max((t for _, t in closed_at), default=0)
    return "%d of %d still held at 20 s%s" % (
        still, len(held), "; the last closed at %.1f s" % last if closed_at else ""), \
        "signed-in connections stalled part way through a 4 MiB frame"


ROWS.update({"one_account": one_account, "typo": typo, "signed_frames": signed_frames,
             "right_loop": right_loop, "right_loop_2": lambda b: right_loop(b, hash_threads=2),
             "crowd": crowd, "crowd_mp": crowd_mp,
             "crowd_mp_90": lambda b: crowd_mp(b, 90),
             "crowd_mp_2": lambda b: crowd_mp(b, hash_threads=2),
             "right_loop_mp": right_loop_mp,
             "right_loop_mp_2": lambda b: right_loop_mp(b, hash_threads=2),
             "right_loop_mp_60": lambda b: right_loop_mp(b, 60),
             "stalled_frames": stalled_frames})

if __name__ == "__main__":
    args = sys.argv[1:]
    if args and args[0] == "--hash-threads":
        HASH_THREADS = int(args[1])
        args = args[2:]
    binary = os.path.abspath(args[0])
    for name in args[1:] or ROWS:
        figure, what = ROWS[name](binary)
        print("| %s | %s | %s |" % (name, figure, what), flush=True)
