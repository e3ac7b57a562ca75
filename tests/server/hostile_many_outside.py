#!/usr/bin/env python3
"""A hostile with thousands of loopback addresses against the built demo
service, from outside, while members sign in, register and enter rooms. Run it
inside a network namespace of its own:

    unshare -n bash -c 'ip link set lo up; tests/server/hostile_many_outside.py build/dev/bin/quenlo-server [part...]'

Each part starts the service afresh (shipped data copied to a temporary
folder, ephemeral ports, a descriptor limit of 1024) and prints what it
measured:

  table      one wrong sign-in for an account that does not exist from each
             of 70,000 addresses (past the 65,536 the tables hold), then a
             trickle of wrong ones from beyond while the owner signs in, loads
             right.jsp and a visitor account is made and signed in, from
             addresses never seen, timed; a cheap page's time meanwhile.
  fresh      two guessing addresses on two /24s keep wrong sign-ins of the
             owner's account held (30 connections); the owner signs in from 8
             fresh /24s, timed (2.5 s apart, his account's pace of sign-ins);
             then 8 fresh /24s make one wrong try each just before him; then
             room 1002: nine members who know its password enter from
             addresses it does not know while two addresses guess it.
  botnet     the same owner while wrong sign-ins come from a fresh /24 each
             try (256 of them in rotation, 127.60-61.x), and from a fresh /16
             each try (127.x.y.1): how many tries on his account were judged
             in 60 s, and his sign-ins from fresh addresses, timed.
  register   one /16 asks for registrations and visitor accounts from a new
             /24 at each try, while 8 newcomers (six on /16s of their own,
             two on 127.0.0.1) register or ask for a visitor account, each
             coming back when the page tells him to: how many the attacker
             made, and how long each newcomer waited.
  signins    500 accounts on five /24s enter rooms 1001 and 1002 (1,000 room
             connections at 1,024 descriptors); a member's room entry, timed;
             then one account signs in as fast as it can for 5 s while three
             members hold signed-in connections: how many of theirs were
             closed and how many log lines the service wrote.
  oneaddress 400 members of 127.0.0.1 (every program of the machine) each
             enter rooms 1001 and 1002 (800 room connections at 1,024
             descriptors): how many got in.
  shared     one or 30 connections guess admin's password from 127.0.0.1
             (every program of the machine), then 30 from 127.0.0.9, while
             demo and friend, who signed in from 127.0.0.1 before, sign in
             and enter a room from there, timed.
  web        8 addresses each leave 32 held right.jsp tries (the senders
             gone at once), then 39 page loads from other addresses: how many
             were refused; then 700 held tries on one account from many
             addresses: a cheap page's time meanwhile.
"""

import multiprocessing
import os
import socket
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from attack_outside import (LOGIN_REPLY_SIZE, Member, enter, http_get, login_request, md5,  # noqa: E402
                            plain_accounts, read_exact, reply_user, start_service, timed_entry)


def service(exe, folder, extra_accounts=""):
    return start_service(exe, folder, extra_accounts)


def addr(i, base=(127, 10)):
    """The i-th address from base.0.0 up, skipping .0 and .255."""
    a, b = base
    i, host = divmod(i, 254)
    c = i % 256
    b += i // 256
    return f"{a}.{b}.{c}.{host + 1}"


def dial(port, source, timeout=20.0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source, 0))
    s.settimeout(timeout)
    s.connect(("127.0.0.1", port))
    return s


def sign_in_ms(port, source, user, password, timeout=20.0):
    start = time.monotonic()
    try:
        s = dial(port, source, timeout)
        s.sendall(login_request(user, password))
        ok = reply_user(read_exact(s, LOGIN_REPLY_SIZE, timeout)) == user
        s.close()
    except OSError:
        ok = False
    return (time.monotonic() - start) * 1000 if ok else None


def web_ms(port, target, source, timeout=20.0):
    start = time.monotonic()
    try:
        body = http_get(port, target, source)
    except OSError:
        body = ""
    return (time.monotonic() - start) * 1000, body


def fmt(ms):
    return "no" if ms is None else f"{ms:.0f} ms"


def fmts(values):
    return ", ".join(fmt(v) for v in values)


def in_threads(n, work):
    threads = [threading.Thread(target=work, args=(k,), daemon=True) for k in range(n)]
    for t in threads:
        t.start()
    return threads


def wrong_sign_in(port, source, user, timeout=20.0):
    try:
        s = dial(port, source, timeout)
        s.sendall(login_request(user, "wrong"))
        reply = read_exact(s, LOGIN_REPLY_SIZE, timeout)
        s.close()
        return reply is not None
    except OSError:
        return False


def _time_pages(port, source, stop, out):
    times = []
    while not stop.is_set():
        ms, _ = web_ms(port, "/LoginBar.html", source)
        times.append(ms)
        time.sleep(0.05)
    out.send(times)


class PageTimer:
    """A cheap page asked every 50 ms from its own address, in a process of
    its own (the attacker's threads do not slow its clock); the times seen."""

    def __init__(self, port, source="127.0.0.2"):
        self.stop = multiprocessing.Event()
        self.mine, theirs = multiprocessing.Pipe()
        self.p = multiprocessing.Process(target=_time_pages, args=(port, source, self.stop, theirs), daemon=True)
        self.p.start()

    def done(self):
        self.stop.set()
        t = sorted(self.mine.recv() if self.mine.poll(60) else [])
        self.p.join(10)
        return f"median {statistics.median(t):.1f} ms, slowest {t[-1]:.1f} ms over {len(t)}" if t else "none"


# ---- parts


def part_table(exe, folder):
    proc, ports = service(exe, folder)
    try:
        login, web = ports["login"], ports["http"]
        n = 70000
        count, start = [0], time.monotonic()
        timer = PageTimer(web)

        def fill(k):
            for i in range(k, n, 16):
                if wrong_sign_in(login, addr(i), 99999):
                    count[0] += 1

        for t in in_threads(16, fill):
            t.join()
        took = time.monotonic() - start
        print(f"table: {count[0]} of {n} wrong sign-ins on no account answered in {took:.0f} s; page meanwhile: "
              f"{timer.done()}")
        trickle_stop = [False]

        def trickle(k):
            i = 0
            while not trickle_stop[0]:
                wrong_sign_in(login, addr(n + 16 * i + k), 99999, 5)
                i += 1

        timer = PageTimer(web)
        threads = in_threads(4, trickle)
        time.sleep(2)
        owner = [sign_in_ms(login, addr(k, (127, 200)), 10001, "demo123") for k in range(3)]
        hall = []
        for k in range(3):
            ms, body = web_ms(web, "/right.jsp?UserID=10002&UserPass=" + md5("friend123"), addr(10 + k, (127, 200)))
            hall.append(ms if "welcome" in body else None)
        visitors = []
        for k in range(3):
            start = time.monotonic()
            _, body = web_ms(web, "/SoftReg.jsp?RegisterType=2", addr(20 + k, (127, 201)))
            name = body.partition('id="Label1">')[2].partition("<")[0]
            pwd = body.partition('id="Label2">')[2].partition("<")[0]
            ok = False
            if name and pwd:
                user = int(name.replace("guest", "")) if name.startswith("guest") else 0
                ok = sign_in_ms(login, addr(20 + k, (127, 201)), user, pwd) is not None
            visitors.append((time.monotonic() - start) * 1000 if ok else None)
        trickle_stop[0] = True
        for t in threads:
            t.join(30)
        print(f"table: with the tables full and a trickle beyond: the owner from new addresses {fmts(owner)}; "
              f"right.jsp {fmts(hall)}; a visitor made and signed in {fmts(visitors)}; page meanwhile: {timer.done()}")
    finally:
        proc.terminate()
        proc.wait()


def hold_wrong(port, sources, user, stop, per=15):
    """Keeps wrong sign-ins of user held from the sources: per connections each, renewed as answered."""

    def run(k):
        source = sources[k % len(sources)]
        while not stop[0]:
            wrong_sign_in(port, source, user, 30)

    return in_threads(per * len(sources), run)


NINE = plain_accounts(40001, 9, "r")


def part_fresh(exe, folder):
    proc, ports = service(exe, folder, NINE)
    try:
        login, room = ports["login"], ports["room"]
        sign_in_ms(login, "127.0.0.1", 10001, "demo123")  # his own address, once
        stop = [False]
        threads = hold_wrong(login, ["127.0.8.9", "127.0.9.9"], 10001, stop)
        time.sleep(20)  # the guessing reaches its 8 s steps
        fresh = []
        for k in range(8):  # 2.5 s apart: a member does not sign in faster than his account's pace
            fresh.append(sign_in_ms(login, f"127.{30 + k}.0.1", 10001, "demo123"))
            time.sleep(2.5)
        print(f"fresh: two guessing /24s holding 30 tries; the owner from 8 fresh /24s: {fmts(fresh)}")
        before = []
        for k in range(8):
            for j in range(8):
                wrong_sign_in(login, f"127.{40 + k}.{j}.1", 10001, 0.2)
            before.append(sign_in_ms(login, f"127.{50 + k}.0.1", 10001, "demo123"))
            time.sleep(2.5)
        print(f"fresh: the owner from a fresh /24 just after 8 fresh /24s made a wrong try each: {fmts(before)}")
        stop[0] = True
        for t in threads:
            t.join(40)
        # Room 1002: two addresses guess its password; members who know it
        # come from addresses it does not know.
        stop = [False]

        def guess(k):
            source = ["127.0.8.10", "127.0.9.10"][k % 2]
            i = 0
            while not stop[0]:
                try:
                    s = dial(room, source, 30)
                    s.sendall(enter(1002, 10002, "friend123", f"g{k}{i}"))
                    s.recv(4096)
                    s.close()
                except OSError:
                    pass
                i += 1

        threads = in_threads(30, guess)
        time.sleep(20)
        entries = [timed_entry(room, f"127.{70 + k}.0.1", 40001 + k, "pw", 1002, "1234") for k in range(9)]
        print(f"fresh: room 1002 guessed by two addresses (30 held); nine entries from addresses it does not know: "
              f"{fmts(entries)}")
        stop[0] = True
        for t in threads:
            t.join(40)
    finally:
        proc.terminate()
        proc.wait()


def part_botnet(exe, folder):
    for name, source in (("a fresh /24 each try", lambda i: f"127.{60 + i // 256 % 2}.{i % 256}.{1 + i // 512 % 250}"),
                         ("a fresh /16 each try", lambda i: f"127.{i % 250 + 1}.{i // 250 % 250}.7")):
        proc, ports = service(exe, f"{folder}/{name.replace(' ', '_').replace('/', '')}")
        try:
            login = ports["login"]
            stop, judged, counter = [False], [0], [0]
            lock = threading.Lock()

            def run(k):
                while not stop[0]:
                    with lock:
                        i = counter[0]
                        counter[0] += 1
                    if wrong_sign_in(login, source(i), 10001, 30):
                        with lock:
                            judged[0] += 1

            threads = in_threads(60, run)
            time.sleep(30)
            owner = [sign_in_ms(login, f"127.255.{k}.1", 10001, "demo123") for k in range(4)]
            time.sleep(30 - sum(o or 20000 for o in owner) / 1000 if sum(o or 20000 for o in owner) < 30000 else 0)
            stop[0] = True
            print(f"botnet, {name}: {judged[0]} wrong tries on the owner's account judged in about 60 s; "
                  f"the owner from fresh addresses after 30 s: {fmts(owner)}")
            for t in threads:
                t.join(40)
        finally:
            proc.terminate()
            proc.wait()


def come_back_s(body):
    """Seconds a refusal of the registration page says to wait ("请N分钟后再试"); None if it says no such thing."""
    at = body.find("分钟后再试")
    if at < 0:
        return None
    digits = ""
    while at > 0 and body[at - 1].isdigit():
        at -= 1
        digits = body[at] + digits
    return 60 * int(digits or 1)


def part_register(exe, folder):
    proc, ports = service(exe, folder)
    try:
        web = ports["http"]
        stop, made, lock = [False], {"attacker": 0, "visitor": 0, "late": 0}, threading.Lock()
        start = time.monotonic()

        def attacker(k):
            i = k
            while not stop[0]:
                src = f"127.5.{i % 250}.{i // 250 % 250 + 1}"  # a new /24 of one /16 at each try
                if i % 2:
                    _, body = web_ms(web, f"/SoftReg.jsp?RegisterType=0&NewAccount=h{i}&NewPassword=pw", src)
                    ok = "注册成功" in body
                else:
                    _, body = web_ms(web, "/SoftReg.jsp?RegisterType=2", src)
                    ok = 'id="Label2"' in body
                with lock:
                    made["attacker" if i % 2 else "visitor"] += ok
                    made["late"] += ok and time.monotonic() - start > 5
                i += 4

        threads = in_threads(4, attacker)
        time.sleep(2)  # the shared allowance is spent
        waits = {}

        def newcomer(k):
            # Registrations and visitor accounts in turn, each from a /16 of its own, the last two from the
            # machine's own address; each comes back when told, as a person would.
            src = "127.0.0.1" if k >= NEWCOMERS - 2 else f"127.{80 + k}.0.1"
            asked = time.monotonic()
            while time.monotonic() - asked < 600:
                if k % 2:
                    _, body = web_ms(web, "/SoftReg.jsp?RegisterType=2", src)
                    ok = 'id="Label2"' in body
                else:
                    _, body = web_ms(web, f"/SoftReg.jsp?RegisterType=0&NewAccount=new{k}&NewPassword=pw", src)
                    ok = "注册成功" in body
                if ok:
                    waits[k] = time.monotonic() - asked
                    return
                wait = come_back_s(body)
                if wait is None:
                    return
                time.sleep(wait)

        for t in in_threads(NEWCOMERS, newcomer):
            t.join(700)
        stop[0] = True
        for t in threads:
            t.join(30)
        took = sorted(waits.values())
        print(f"register: one /16 asking from a new /24 at each try made {made['attacker']} accounts and "
              f"{made['visitor']} visitor accounts in {time.monotonic() - start:.0f} s ({made['late']} after its first "
              f"5 s); {len(waits)} of {NEWCOMERS} newcomers (each on a /16 of its own, two on 127.0.0.1; half "
              f"registrations, half visitors; each coming back when told) were served, after "
              f"{', '.join(f'{w:.0f}' for w in took)} s")
    finally:
        proc.terminate()
        proc.wait()


NEWCOMERS = 8


def part_signins(exe, folder):
    proc, ports = service(exe, folder, plain_accounts(30000, 500, "m"))
    try:
        login, room = ports["login"], ports["room"]
        held, refused = [], 0
        for i in range(500):
            for r, rpw in ((1001, ""), (1002, "1234")):
                try:
                    s = dial(room, f"127.0.{20 + i // 100}.{i % 100 + 1}", 5)
                    m = Member.__new__(Member)
                    m.sock, m.buf, m.heard = s, b"", []
                    m.send(enter(r, 30000 + i, "pw", rpw))
                    if m.wait_for({101, 103}, 5) == 101:
                        held.append(s)
                    else:
                        refused += 1
                        s.close()
                except OSError:
                    refused += 1
        entry = timed_entry(room, "127.0.90.1", 10002, "friend123", 1001, "", 15)
        print(f"signins: {len(held)} room connections held by 500 accounts on five /24s ({refused} refused); "
              f"a member's entry from another /24: {fmt(entry)}")
        members = []
        for user, pw in ((10001, "demo123"), (10003, "host123"), (10004, "admin123")):
            s = dial(login, "127.0.91.1")
            s.sendall(login_request(user, pw))
            read_exact(s, LOGIN_REPLY_SIZE, 5)
            members.append(s)
        log_before = open(os.path.join(folder, "log"), errors="replace").read().count("\n")
        end, tries, answered = time.monotonic() + 5, [0], [0]

        def flood(k):
            while time.monotonic() < end:
                try:
                    s = dial(login, f"127.0.92.{k + 1}", 5)
                    s.sendall(login_request(10002, "friend123"))
                    s.settimeout(0.05)
                    try:
                        answered[0] += len(s.recv(LOGIN_REPLY_SIZE)) > 0
                    except OSError:
                        pass
                    tries[0] += 1
                    s.close()
                except OSError:
                    pass

        for t in in_threads(16, flood):
            t.join(30)
        time.sleep(0.5)
        closed = 0
        for s in members:
            s.setblocking(False)
            try:
                closed += s.recv(4096) == b""
            except BlockingIOError:
                pass
            except OSError:
                closed += 1
        log = open(os.path.join(folder, "log"), errors="replace").read().splitlines()
        print(f"signins: one account signed in {tries[0]} times in 5 s ({answered[0]} answered at once); members' "
              f"hall connections closed: {closed} of 3; log lines written meanwhile: {len(log) - log_before}")
        for s in held + members:
            s.close()
    finally:
        proc.terminate()
        proc.wait()


def part_oneaddress(exe, folder):
    proc, ports = service(exe, folder, plain_accounts(30000, 400, "m"))
    try:
        held, told = [], {}
        start = time.monotonic()
        for i in range(400):
            for r, rpw in ((1001, ""), (1002, "1234")):
                try:
                    s = dial(ports["room"], "127.0.0.1", 5)
                    m = Member.__new__(Member)
                    m.sock, m.buf, m.heard = s, b"", []
                    m.send(enter(r, 30000 + i, "pw", rpw))
                    got = m.wait_for({101, 103}, 5)
                    said = "entered" if got == 101 else "refused" if got == 103 else "closed unanswered"
                    if got == 101:
                        held.append(s)
                    else:
                        s.close()
                except OSError:
                    said = "not connected"
                told[said] = told.get(said, 0) + 1
        print(f"oneaddress: 400 members of 127.0.0.1 each entering rooms 1001 and 1002 at 1,024 descriptors: {told} "
              f"in {time.monotonic() - start:.0f} s")
        for s in held:
            s.close()
    finally:
        proc.terminate()
        proc.wait()


def part_shared(exe, folder):
    for source, n in (("127.0.0.1", 1), ("127.0.0.1", 30), ("127.0.0.9", 30)):
        proc, ports = service(exe, f"{folder}/{source}-{n}")
        try:
            login = ports["login"]
            for user, pw in ((10001, "demo123"), (10002, "friend123")):  # their owners' address from now on
                sign_in_ms(login, "127.0.0.1", user, pw, 5)
            stop = [False]

            def guess(k):
                while not stop[0]:
                    wrong_sign_in(login, source, 10004, 20)

            threads = in_threads(n, guess)
            time.sleep(20)
            during = []
            for user, pw in ((10001, "demo123"), (10002, "friend123")):
                during.append(sign_in_ms(login, "127.0.0.1", user, pw, 20))
                time.sleep(1)
            entry = timed_entry(ports["room"], "127.0.0.1", 10002, "friend123", 1001, "", 20)
            stop[0] = True
            print(f"shared: {n} connection(s) guessing admin's password from {source}; demo and friend, who signed "
                  f"in from 127.0.0.1 before, sign in again from there: {fmts(during)}; friend's room entry: "
                  f"{fmt(entry)} ('no': told to come back, or no answer in 20 s)", flush=True)
            for t in threads:
                t.join(30)
        finally:
            proc.terminate()
            proc.wait()


def part_web(exe, folder):
    proc, ports = service(exe, folder)
    try:
        web = ports["http"]
        url = "/right.jsp?UserID=10001&UserPass=" + md5("guess")
        for a in range(8):
            for _ in range(3):
                http_get(web, url, f"127.0.3.{a + 1}")
        socks = []
        for a in range(8):
            for _ in range(32):
                try:
                    s = dial(web, f"127.0.3.{a + 1}", 5)
                    s.sendall(f"GET {url} HTTP/1.1\r\n\r\n".encode())
                    socks.append(s)
                except OSError:
                    pass
        time.sleep(0.2)
        for s in socks:
            s.close()
        refused = 0
        for k in range(39):
            ms, body = web_ms(web, "/LoginBar.html", f"127.0.4.{k + 1}")
            refused += "successed" not in body
        print(f"web: {len(socks)} held right.jsp tries left by their senders; then {refused} of 39 page loads refused")
        # HELD tries on one account from many addresses, the loop's cost meanwhile.
        stop = [False]

        def hold(k):
            i = 0
            while not stop[0]:
                wrong_sign_in(ports["login"], addr(k + 64 * i, (127, 30)), 10001, 30)
                i += 1

        timer = PageTimer(web)
        time.sleep(10)
        quiet = timer.done()
        threads = in_threads(HELD, hold)
        time.sleep(5)
        timer = PageTimer(web)
        time.sleep(20)
        print(f"web: a page with nothing held: {quiet}; with {HELD} tries held on one account: {timer.done()}")
        stop[0] = True
        for t in threads:
            t.join(60)
    finally:
        proc.terminate()
        proc.wait()


# Held tries on one account for the loop's cost: below the 1,024 descriptors, which
# would otherwise measure the churn of a service out of them.
HELD = 700

PARTS = {"table": part_table, "fresh": part_fresh, "botnet": part_botnet, "register": part_register,
         "signins": part_signins, "oneaddress": part_oneaddress, "shared": part_shared, "web": part_web}


def main():
    exe = os.path.abspath(sys.argv[1])
    wanted = sys.argv[2:] or list(PARTS)
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    with tempfile.TemporaryDirectory() as folder:
        for name in wanted:
            PARTS[name](exe, os.path.join(folder, name))


if __name__ == "__main__":
    main()
