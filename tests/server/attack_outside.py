#!/usr/bin/env python3
"""A hostile member against the built demo service, from outside, while a real
member signs in and listens. Run it inside a network namespace of its own:

    unshare -n bash -c 'ip link set lo up; tests/server/attack_outside.py build/dev/bin/quenlo-server'

It starts the service (shipped data copied to a temporary folder, ephemeral
ports, a descriptor limit of 1024) and prints what it measured:

  sign-ins   1009 connections sign in as one account at once (beyond its
             pace they wait), each sending a version request now and then,
             while 13 fresh sign-ins of another account are timed; how many of
             the 1009 were answered and how many the service keeps.
  paces      entering, acting once and leaving in a loop (gifts with 7 KB
             messages and short ones, renames), and a burst of horns, as
             the listening member sees them.
  floods     5 s each of dice, seals put on and taken off, and requests to
             watch a private mic, sent as fast as the socket takes them by a
             VIP member while the listener holds a private mic that asks
             first; what the listener got, and whether he is still served.
  passwords  wrong passwords from one address for 5 s at each door: entries
             (the account's and room 1002's) and login requests in one batch
             on one connection, login requests and right.jsp on 30 parallel
             connections, profile changes of the attacker's own account;
             how many were answered, while the owner (who signed in from his
             own address before) signs in and enters, timed, and a stranger
             with the right password from a fresh address is timed too.
             Then 30 connections keep wrong sign-ins of the owner's account
             held (from one address, from 4, from a new address of one /24
             each try, from a new /24 each try) while the owner signs in
             from addresses he never used, timed (the client waits 15 s for
             a sign-in).
"""

import hashlib
import os
import resource
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

LOGIN_TAG = 0x1112
VERSION_REQUEST, LOGIN_REQUEST = 0x1113, 0x111F
LOGIN_REPLY_SIZE, VERSION_REPLY_SIZE = 648, 30


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def short_string(text, size):
    b = text.encode()[:size]
    return bytes([len(b)]) + b + bytes(size - len(b))


def version_request():
    return struct.pack("<IIBBBBHi", LOGIN_TAG, VERSION_REQUEST, 127, 0, 0, 1, 0, 0)


def login_request(user, password, name=""):
    """By the user id, or by the account name when one is given."""
    p = struct.pack("<II", LOGIN_TAG, LOGIN_REQUEST) + bytes(16) + struct.pack("<Hi", 1 if name else 0, user)
    p += short_string(name, 31) + struct.pack("<I", 0) + short_string(md5(password), 33)
    assert len(p) == 100
    return p


def read_exact(sock, n, timeout):
    sock.settimeout(timeout)
    out = b""
    try:
        while len(out) < n:
            chunk = sock.recv(n - len(out))
            if not chunk:
                return None
            out += chunk
    except (socket.timeout, OSError):
        return None
    return out


def login_reply(port, request, timeout=5.0):
    """The service's whole answer to a sign-in request; None without one."""
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        s.sendall(request)
        reply = read_exact(s, LOGIN_REPLY_SIZE, timeout)
        s.close()
    except OSError:
        return None
    return reply


def reply_user(reply):
    """The account a sign-in answer is for; 0 when it refused."""
    return struct.unpack_from("<i", reply, 20)[0] if reply else 0


def sign_in(port, user, password, timeout=5.0):
    """Milliseconds until the sign-in is answered with the account; None if not."""
    start = time.monotonic()
    if reply_user(login_reply(port, login_request(user, password), timeout)) != user:
        return None
    return (time.monotonic() - start) * 1000


def http_get(port, target, source="127.0.0.1"):
    """The body of a GET from the given loopback address."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(5)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.sendall(f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
    out = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            out += chunk
    except OSError:
        pass
    s.close()
    return out.partition(b"\r\n\r\n")[2].decode("utf-8", "replace")


# ---- engine frames: u32 length (id + body), u16 id, fields in order


def text(s):
    b = s.encode("gbk") if isinstance(s, str) else s
    return struct.pack("<H", len(b)) + b


def frame(msg_id, body=b""):
    return struct.pack("<IH", 2 + len(body), msg_id) + body


def enter(room, user, password, room_password=""):
    return frame(1, struct.pack("<ii", room, user) + text(room_password) + text(md5(password))
                 + struct.pack("<HB", room + 30000, 0))


LEAVE = frame(2)


def gift(to, gift_id, count, message):
    return frame(8, struct.pack("<iii", to, gift_id, count) + text(message))


def rename(password, nick, face):
    return frame(10, text(md5(password)) + text(nick) + text("") + struct.pack("<i", face))


def horn(html):
    return frame(24, text(html))


def take_mic(kind):
    return frame(3, struct.pack("<h", kind))


def dice(count):
    return frame(12, struct.pack("<i", count))


def put_seal(to, key):
    return frame(15, struct.pack("<ii", to, key) + text(""))


def clear_seal(to):
    return frame(16, struct.pack("<i", to) + text(""))


def request_private(holder):
    return frame(26, struct.pack("<i", holder))


def chat(html):
    return frame(7, struct.pack("<i", 0) + text("") + bytes([0, 0]) + text(html))


class Member:
    """An engine connection that collects (time, id, body) of what it hears."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.buf = b""
        self.heard = []

    def send(self, data):
        self.sock.sendall(data)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return True
            p = select.poll()  # an attacker's own sockets may pass select's 1,024
            p.register(self.sock, select.POLLIN)
            if not p.poll(left * 1000):
                return True
            chunk = self.sock.recv(65536)
            if not chunk:
                return False
            self.buf += chunk
            while len(self.buf) >= 6:
                n, msg_id = struct.unpack_from("<IH", self.buf)
                if len(self.buf) < 4 + n:
                    break
                self.heard.append((time.monotonic(), msg_id, self.buf[6:4 + n]))
                self.buf = self.buf[4 + n:]

    def wait_for(self, ids, seconds=3.0):
        end = time.monotonic() + seconds
        seen = len(self.heard)
        while time.monotonic() < end:
            for h in self.heard[seen:]:
                if h[1] in ids:
                    return h[1]
            seen = len(self.heard)
            if not self.pump(0.05):
                return None
        return None

    def close(self):
        self.sock.close()


def chat_html(body):
    n = struct.unpack_from("<H", body)[0]
    html = body[2:2 + n]
    msg_type = struct.unpack_from("<i", body, 2 + n + 1)[0]
    return html, msg_type


def plain_accounts(first, count, prefix, password="pw"):
    """accounts.ini sections of count plain members as the registration page makes them (ids first..., names
    prefix0...), written straight into the file: no registration pace to wait for."""
    return "".join(f"\n[{first + i}]\nName={prefix}{i}\nPassword={password}\nNickName={prefix}{i}\nFaceIndex=1\n"
                   f"Role=1\nLevel=100\n" for i in range(count))


def start_service(exe, folder, extra_accounts="", state=None, limit=1024):
    """extra_accounts: accounts.ini sections added to the shipped ones; state: an accounts.state to start from;
    limit: the service's descriptor limit (None: the one it inherits, which it raises to the hard limit)."""
    data = os.path.join(folder, "data")
    os.makedirs(data)
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "server")
    for name in ("accounts.ini", "rooms.ini"):
        shutil.copy(os.path.join(src, name), data)
    with open(os.path.join(data, "accounts.ini"), "a") as accounts:
        accounts.write(extra_accounts)
    if state is not None:
        with open(os.path.join(data, "accounts.state"), "w") as kept:
            kept.write(state)
    return launch(exe, folder, data, "w", limit)


def launch(exe, folder, data, log_mode, limit=1024):
    """Runs the built service over data at limit descriptors (1,024 unless told); its ports once all are named."""
    ports_file = os.path.join(folder, "ports")
    if os.path.exists(ports_file):
        os.remove(ports_file)

    def low_limit():
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))

    proc = subprocess.Popen([exe, "--ephemeral", "--data", data + "/", "--port-file", ports_file, "--bot-interval", "0"],
                            stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "log"), log_mode),
                            preexec_fn=low_limit)
    for _ in range(300):
        if os.path.exists(ports_file) and len(open(ports_file).read().splitlines()) >= 3:
            break
        time.sleep(0.05)
    ports = {}
    for line in open(ports_file):
        k, v = line.strip().split("=")
        ports.setdefault(k, int(v))
    return proc, ports


def attack_sign_ins(ports):
    login = ports["login"]
    holders, answered = [], 0
    # Sent without waiting for the answers: an account's sign-ins beyond its
    # pace (4 at once, then one every 2 s) wait for their turn.
    for _ in range(1009):
        try:
            s = socket.create_connection(("127.0.0.1", login), timeout=2)
            s.sendall(login_request(10001, "demo123"))
            holders.append(s)
        except OSError:
            break
    times = []
    for i in range(13):
        for s in holders:  # keep-alives of every holder between two sign-ins
            try:
                s.sendall(version_request())
            except OSError:
                pass
        times.append(sign_in(login, 10002, "friend123"))
        time.sleep(1)
    time.sleep(0.5)
    held = 0
    for s in holders:
        s.setblocking(False)
        got = 0
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                got += len(chunk)
        except BlockingIOError:
            held += 1
        except OSError:
            pass
        answered += got >= LOGIN_REPLY_SIZE
        s.close()
    ok = [t for t in times if t is not None]
    print(f"sign-ins: {len(holders)} connections signed in as one account ({answered} answered), "
          f"{held} still held by the service after keep-alives")
    print(f"sign-ins: {len(ok)} of {len(times)} fresh sign-ins succeeded"
          + (f", median {sorted(ok)[len(ok) // 2]:.1f} ms, slowest {max(ok):.1f} ms" if ok else ""))


def loop(room_port, seconds, act):
    """Enter, act once, leave, on a fresh connection each time."""
    end = time.monotonic() + seconds
    entered = refused = 0
    while time.monotonic() < end:
        m = Member(room_port)
        m.send(enter(1001, 10001, "demo123"))
        got = m.wait_for({101, 103})
        if got == 101:
            entered += 1
            m.send(act())
        else:
            refused += 1
        m.send(LEAVE)
        m.close()
    return entered, refused


def attack_paces(ports):
    room = ports["room"]
    # The floods' listener, the same account, left a moment ago: the
    # service's wait between one account's entries runs out first.
    time.sleep(1.0)
    listener = Member(room)
    listener.send(enter(1001, 10002, "friend123"))
    assert listener.wait_for({101}) == 101
    listener.pump(0.3)

    def count(since, until, pred):
        return sum(1 for t, i, b in listener.heard if since <= t < until and pred(i, b))

    def is_gift(i, b):
        return i == 100 and chat_html(b)[1] == 4

    def entry_line(i, b):
        return i == 100 and "进入房间".encode("gbk") in chat_html(b)[0]

    for name, act in (("gifts with 7 KB messages", lambda: gift(10002, 101, 1, "x" * 7000)),
                      ("gifts with short messages", lambda: gift(10002, 101, 1, "hi")),
                      ("renames", None)):
        if act is None:
            counter = iter(range(10 ** 6))
            act = lambda: rename("demo123", "Demo%d" % next(counter), 1)
        t0 = time.monotonic()
        entered, refused = loop(room, 5.0, act)
        listener.pump(0.5)
        t1 = time.monotonic()
        gifts = count(t0, t1, is_gift)
        big = count(t0, t1, lambda i, b: is_gift(i, b) and len(chat_html(b)[0]) > 700)
        renames = count(t0, t1, lambda i, b: i == 111 and struct.unpack_from("<i", b)[0] == 10001)
        entries = count(t0, t1, entry_line)
        secs = t1 - t0 - 0.5
        print(f"paces: {name}: {entered} entries done, {refused} refused in {secs:.1f} s; the listener saw "
              f"{gifts / secs:.1f} gift lines/s ({big} over 700 bytes), {renames / secs:.1f} renames/s, "
              f"{entries / secs:.1f} entry lines/s")
        time.sleep(0.4)

    m = Member(room)  # the master: the gifts above left demo short of a horn's price
    m.send(enter(1001, 10003, "host123"))
    m.wait_for({101})
    t0 = time.monotonic()
    m.send(b"".join(horn("horn %d" % i) for i in range(182)))
    m.pump(1.0)
    listener.pump(1.0)
    horns = count(t0, time.monotonic(), lambda i, b: i == 106)
    print(f"paces: a burst of 182 horns: the listener heard {horns}")
    m.close()
    listener.close()


def drain(sock):
    """Reads and drops whatever is waiting; False once the peer closed."""
    sock.setblocking(False)
    try:
        while True:
            chunk = sock.recv(1 << 20)
            if not chunk:
                return False
    except BlockingIOError:
        return True
    finally:
        sock.setblocking(True)


def attack_floods(ports):
    room = ports["room"]
    listener = Member(room)
    listener.send(enter(1001, 10002, "friend123"))
    assert listener.wait_for({101}) == 101
    listener.send(take_mic(4))
    listener.pump(0.3)
    flooder = Member(room)
    flooder.send(enter(1001, 10003, "host123"))  # a VIP with gold for seals
    assert flooder.wait_for({101}) == 101
    time.sleep(0.4)

    def dice_line(i, b):
        return i == 100 and "掷骰子".encode("gbk") in chat_html(b)[0]

    def prompt(i, b):
        return i == 100 and "请求连接您的私麦".encode("gbk") in chat_html(b)[0]

    kinds = (("dice", dice(3), dice_line),
             ("seals on and off", put_seal(10002, 1101) + clear_seal(10002), lambda i, b: i == 123),
             ("requests to watch", request_private(10002), prompt))
    for name, one, pred in kinds:
        batch = one * 200
        sent = 0
        t0 = time.monotonic()
        listener_open = True
        while time.monotonic() - t0 < 5.0 and listener_open:
            try:
                flooder.sock.sendall(batch)
            except OSError:
                break
            sent += 200
            drain(flooder.sock)
            listener_open = listener.pump(0.005)
        listener_open = listener_open and listener.pump(0.5)
        t1 = time.monotonic()
        got = sum(1 for t, i, b in listener.heard if t0 <= t < t1 and pred(i, b))
        served = False
        if listener_open:
            mark = "still-here-%d" % int(t1 * 1000)
            listener.send(chat(mark))
            end = time.monotonic() + 5.0
            while not served and time.monotonic() < end and listener.pump(0.05):
                served = any(i == 100 and mark.encode() in chat_html(b)[0] for _, i, b in listener.heard[-50:])
        print(f"floods: {name}: {sent} sent in {t1 - t0 - 0.5:.1f} s; the listener got {got} "
              f"({got / (t1 - t0 - 0.5):.1f}/s); the listener is {'still served' if served else 'CUT OFF'}")
        listener.heard.clear()
        time.sleep(0.4)
    flooder.close()
    listener.close()


def chunks_for(sock, seconds):
    """What arrives on sock within the time, as it comes, until the peer closes."""
    sock.setblocking(False)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        r, _, _ = select.select([sock], [], [], max(0, end - time.monotonic()))
        if not r:
            return
        try:
            chunk = sock.recv(1 << 20)
        except BlockingIOError:
            continue
        except OSError:
            return
        if not chunk:
            return
        yield chunk


def answered_frames(sock, msg_id, seconds, words=None):
    """How many frames of msg_id (with words in them, when given) arrive on sock within the time."""
    buf, count = b"", 0
    for chunk in chunks_for(sock, seconds):
        buf += chunk
        while len(buf) >= 6:
            n, got = struct.unpack_from("<IH", buf)
            if len(buf) < 4 + n:
                break
            count += got == msg_id and (words is None or words.encode("gbk") in buf[6:4 + n])
            buf = buf[4 + n:]
    return count


def batch_on_one(port, source, tries, answer, seconds=5.0):
    """tries (bytes) sent in one batch from source while answers are counted by answer(sock, seconds)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    data = b"".join(tries)
    sender = threading.Thread(target=lambda: _send_quietly(s, data), daemon=True)
    sender.start()
    n = answer(s, seconds)
    s.close()
    return n


def _send_quietly(s, data):
    try:
        s.sendall(data)
    except OSError:
        pass


def parallel_tries(seconds, make_try, workers=30):
    """make_try() from workers threads for the time; how many were answered."""
    count, end, lock = [0], time.monotonic() + seconds, threading.Lock()

    def run():
        while time.monotonic() < end:
            if make_try():
                with lock:
                    count[0] += 1

    threads = [threading.Thread(target=run, daemon=True) for _ in range(workers)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(seconds + 15)
    return count[0]


def login_try(port, source, user, password, timeout):
    try:
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind((source, 0))
        s.settimeout(timeout)
        s.connect(("127.0.0.1", port))
        s.sendall(login_request(user, password))
        reply = read_exact(s, LOGIN_REPLY_SIZE, timeout)
        s.close()
        return reply
    except OSError:
        return None


def entry_from(room_port, source, room, user, password, room_password="", seconds=20.0):
    """A member's entry from source: (the Member, 101 let in, 103 refused or None: no answer in time)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source, 0))
    s.connect(("127.0.0.1", room_port))
    m = Member.__new__(Member)
    m.sock, m.buf, m.heard = s, b"", []
    m.send(enter(room, user, password, room_password))
    return m, m.wait_for({101, 103}, seconds)


def timed_entry(room_port, source, user, password, room=1001, room_password="", seconds=20.0):
    """Milliseconds until an entry from source is let in; None if refused or not within the time."""
    start = time.monotonic()
    m, got = entry_from(room_port, source, room, user, password, room_password, seconds)
    took = (time.monotonic() - start) * 1000
    m.close()
    return took if got == 101 else None


def timed_sign_in(login_port, source, user, password, seconds=20.0):
    start = time.monotonic()
    ok = reply_user(login_try(login_port, source, user, password, seconds)) == user
    return (time.monotonic() - start) * 1000 if ok else None


def fmt(ms):
    return "not let in" if ms is None else f"{ms:.0f} ms"


def attack_passwords(exe, folder):
    attacker = "127.0.0.9"
    doors = (
        ("room entry, one batch", lambda p: batch_on_one(
            p["room"], attacker, [enter(1001, 10001, f"guess{i:04d}") for i in range(10000)],
            lambda s, t: answered_frames(s, 103, t, "用户验证失败"))),
        ("room 1002's password, one batch", lambda p: batch_on_one(
            p["room"], "127.0.0.10", [enter(1002, 10001, "demo123", f"x{i:04d}") for i in range(10000)],
            lambda s, t: answered_frames(s, 103, t, "房间密码错误"))),
        ("login request, one batch", lambda p: batch_on_one(
            p["login"], "127.0.0.11", [login_request(10001, f"guess{i:04d}") for i in range(10000)],
            lambda s, t: _count_login_replies(s, t))),
        ("login request, 30 connections", lambda p: parallel_tries(
            5.0, lambda: login_try(p["login"], "127.0.0.12", 10001, "guess", 10) is not None)),
        ("right.jsp, 30 connections", lambda p: parallel_tries(
            5.0, lambda: "login" in http_get(p["http"], "/right.jsp?UserID=10001&UserPass=" + md5("guess"),
                                             "127.0.0.13"))),
        ("profile change, one batch", lambda p: _profile_batch(p)),
    )
    for k, (name, run) in enumerate(doors):
        proc, ports = start_service(exe, f"{folder}/passwords{k}")
        try:
            # The owner signed in from his own address before the attack.
            timed_sign_in(ports["login"], "127.0.0.1", 10001, "demo123")
            timed_entry(ports["room"], "127.0.0.1", 10002, "friend123", 1002, "1234")
            result = {}
            t = threading.Thread(target=lambda: result.setdefault("n", run(ports)), daemon=True)
            t.start()
            time.sleep(1.0)
            owner_sign_in = timed_sign_in(ports["login"], "127.0.0.1", 10001, "demo123")
            owner_entry = timed_entry(ports["room"], "127.0.0.1", 10001, "demo123")
            owner_room = timed_entry(ports["room"], "127.0.0.1", 10002, "friend123", 1002, "1234")
            t.join(30)
            stranger = timed_sign_in(ports["login"], "127.0.0.20", 10001, "demo123", 30)
            print(f"passwords, {name}: {result.get('n')} wrong tries answered in 5 s; during it the owner's "
                  f"sign-in {fmt(owner_sign_in)}, entry {fmt(owner_entry)}, entry to 1002 {fmt(owner_room)}; "
                  f"after it a stranger's right sign-in from a fresh address {fmt(stranger)}", flush=True)
        finally:
            proc.terminate()
            proc.wait()


def attack_fresh_owner(exe, folder, warm_up=20.0, owner_tries=3):
    """The owner from fresh addresses while 30 connections keep wrong sign-ins held."""
    sources = (
        ("one address", lambda k: "127.0.0.9"),
        ("4 addresses", lambda k: f"127.0.1.{1 + k % 4}"),
        ("a new address of one /24 each try", lambda k: f"127.0.{2 + k // 250}.{1 + k % 250}"),
        ("a new /24 each try", lambda k: f"127.1.{k % 250}.{1 + k // 250}"),
    )
    for n, (name, source) in enumerate(sources):
        proc, ports = start_service(exe, f"{folder}/fresh{n}")
        try:
            stop, lock, made = threading.Event(), threading.Lock(), [0]

            def guess():
                while not stop.is_set():
                    with lock:
                        k = made[0]
                        made[0] += 1
                    login_try(ports["login"], source(k), 10001, f"guess{k}", 35)

            threads = [threading.Thread(target=guess, daemon=True) for _ in range(30)]
            for t in threads:
                t.start()
            time.sleep(warm_up)  # the account's pace climbs to its longest step
            waits = [timed_sign_in(ports["login"], f"127.0.0.{50 + i}", 10001, "demo123", 40)
                     for i in range(owner_tries)]
            stop.set()
            print(f"passwords, owner on fresh addresses while 30 connections from {name} hold wrong tries "
                  f"({made[0]} tries sent): sign-ins {', '.join(fmt(w) for w in waits)}", flush=True)
        finally:
            proc.terminate()
            proc.wait()


def _count_login_replies(sock, seconds):
    return sum(len(chunk) for chunk in chunks_for(sock, seconds)) // LOGIN_REPLY_SIZE


def _profile_batch(ports):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.14", 0))
    s.connect(("127.0.0.1", ports["room"]))
    m = Member.__new__(Member)
    m.sock, m.buf, m.heard = s, b"", []
    m.send(enter(1001, 10004, "admin123"))
    if m.wait_for({101, 103}, 5) != 101:
        return None
    m.pump(0.3)
    data = b"".join(rename(f"guess{i:04d}", "x", 1) for i in range(3000))
    threading.Thread(target=lambda: _send_quietly(s, data), daemon=True).start()
    end, count = time.monotonic() + 5.0, 0
    seen = len(m.heard)
    while time.monotonic() < end and m.pump(0.05):
        for h in m.heard[seen:]:
            if h[1] == 100 and "原密码错误".encode("gbk") in h[2]:
                count += 1
        seen = len(m.heard)
    m.close()
    return count


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else "build/dev/bin/quenlo-server"
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))  # the attacker's own 1009 connections
    folder = tempfile.mkdtemp(prefix="quenlo-attack-")
    only = sys.argv[2:]
    if only in (["passwords"], ["fresh"]):
        try:
            if only == ["passwords"]:
                attack_passwords(exe, folder)
            attack_fresh_owner(exe, folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        return
    proc, ports = start_service(exe, folder)
    try:
        attack_floods(ports)
        attack_paces(ports)
        attack_sign_ins(ports)
    finally:
        proc.terminate()
        proc.wait()
    try:
        attack_passwords(exe, folder)
        attack_fresh_owner(exe, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
