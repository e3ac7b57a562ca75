#!/usr/bin/env python3
"""Attacks on the built demo service's file descriptors, from outside, while a
real member signs in. Run it inside a network namespace of its own (the web
attack comes from several loopback addresses):

    unshare -n bash -c 'ip link set lo up; tests/server/attack_descriptors.py build/dev/bin/quenlo-server'

Each attack starts the service afresh (shipped data copied to a temporary
folder, ephemeral ports, a descriptor limit of 1024) and prints how many of
13 sign-ins of the demo account were answered within 5 s each, and how long
the 13 took:

  rooms   530 accounts registered through the web pages sit in two rooms
          (1,060 room connections, each read as it comes).
  web     1,100 web connections trickle a request head, a byte every 0.2 s,
          from one address, then spread over 16 addresses.
  login   the same trickle on the login port, for comparison.
  entries 40 addresses each trickling 32 web connections (1,280) while 6
          members keep their signed-in login connections: 10 sign-ins and 10
          room entries of the demo account timed, how many web connections
          the service holds, and how many of the 6 were closed against the
          log lines that name them.
"""

import selectors
import socket
import sys
import threading
import time
import urllib.parse

from attack_outside import (Member, enter, http_get, login_reply, login_request, read_exact, reply_user, sign_in,
                            start_service, LOGIN_REPLY_SIZE)

SIGN_INS = 13
DEMO, DEMO_PASSWORD = 10001, "demo123"


def login_by_name(port, name, password):
    """The account's id, or None."""
    return reply_user(login_reply(port, login_request(0, password, name))) or None


def time_sign_ins(login_port):
    """(answered, seconds for all of them, slowest ms)."""
    start = time.monotonic()
    times = []
    for _ in range(SIGN_INS):
        times.append(sign_in(login_port, DEMO, DEMO_PASSWORD, timeout=5.0))
        time.sleep(0.2)
    ok = [t for t in times if t is not None]
    return len(ok), time.monotonic() - start, max(ok) if ok else None


def report(name, answered, seconds, slowest, extra=""):
    print(f"{name}: {answered} of {SIGN_INS} sign-ins answered in {seconds:.1f} s"
          + (f", slowest {slowest:.0f} ms" if slowest is not None else "") + (f"; {extra}" if extra else ""),
          flush=True)


class Drain:
    """Reads every socket it is given, so that the service never drops them for not reading."""

    def __init__(self):
        self.sel = selectors.DefaultSelector()
        self.lock = threading.Lock()
        self.closed = 0
        self.stop = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def add(self, s):
        s.setblocking(False)
        with self.lock:
            self.sel.register(s, selectors.EVENT_READ)

    def run(self):
        while not self.stop:
            with self.lock:
                if not self.sel.get_map():
                    events = []
                else:
                    events = self.sel.select(0.05)
                for key, _ in events:
                    try:
                        if not key.fileobj.recv(65536):
                            raise OSError
                    except BlockingIOError:
                        pass
                    except OSError:
                        self.sel.unregister(key.fileobj)
                        self.closed += 1
            if not events:
                time.sleep(0.01)

    def held(self):
        with self.lock:
            return len(self.sel.get_map())


def attack_rooms(exe, folder):
    proc, ports = start_service(exe, folder)
    try:
        users = []
        for i in range(530):
            name = f"sitter{i}"
            http_get(ports["http"], "/SoftReg.jsp?" + urllib.parse.urlencode(
                {"RegisterType": 0, "NewAccount": name, "NewPassword": "pw", "NickName": name}))
            user = login_by_name(ports["login"], name, "pw")
            if user:
                users.append(user)
        # Each sits down before the next comes (so none is a newcomer that
        # has not entered yet, which the service may close for others).
        drain = Drain()
        entered = 0
        for room, room_password in ((1001, ""), (1002, "1234")):
            for user in users:
                try:
                    m = Member(ports["room"])
                    m.sock.settimeout(2)
                    m.send(enter(room, user, "pw", room_password))
                    if m.wait_for({101, 103}, 2.0) != 101:
                        m.close()
                        continue
                except OSError:
                    continue
                drain.add(m.sock)
                entered += 1
        time.sleep(1)
        answered, seconds, slowest = time_sign_ins(ports["login"])
        drain.stop = True
        report("rooms", answered, seconds, slowest,
               f"{len(users)} accounts registered, {entered} members sat down, {drain.held()} still held")
    finally:
        proc.terminate()
        proc.wait()


def trickle(port, count, addresses):
    """count connections, each sending a head a byte at a time every 0.2 s, until stopped."""
    socks = []
    for i in range(count):
        try:
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind((addresses[i % len(addresses)], 0))
            s.connect(("127.0.0.1", port))
            s.setblocking(False)
            socks.append(s)
        except OSError:
            s.close()
    head = b"GET /help.jsp HTTP/1.1\r\nX-Slow: " + b"a" * 100000
    stop = threading.Event()

    def run():
        at = 0
        while not stop.wait(0.2):
            for s in socks:
                try:
                    s.send(head[at:at + 1])
                except OSError:
                    pass
            at += 1

    t = threading.Thread(target=run, daemon=True)
    t.start()

    def end():
        stop.set()
        t.join()
        held = 0
        for s in socks:
            try:
                s.recv(1)  # an end or a refusal
            except BlockingIOError:
                held += 1
            except OSError:
                pass
            s.close()
        return len(socks), held

    return end


def attack_trickle(exe, folder, name, port_name, addresses):
    proc, ports = start_service(exe, folder)
    try:
        end = trickle(ports[port_name], 1100, addresses)
        time.sleep(1)
        answered, seconds, slowest = time_sign_ins(ports["login"])
        opened, held = end()
        report(name, answered, seconds, slowest, f"{opened} connections opened, {held} still held at the end")
    finally:
        proc.terminate()
        proc.wait()


def attack_entries(exe, folder):
    proc, ports = start_service(exe, folder)
    try:
        keepers = []
        for user, password in ((10002, "friend123"), (10003, "host123"), (10004, "admin123")) * 2:
            k = socket.create_connection(("127.0.0.1", ports["login"]))
            k.sendall(login_request(user, password))
            if reply_user(read_exact(k, LOGIN_REPLY_SIZE, 5)) == user:
                keepers.append(k)
        end = trickle(ports["http"], 40 * 32, [f"127.0.2.{1 + i}" for i in range(40)])
        time.sleep(1.5)
        signed, entered, entry_ms = 0, 0, []
        members = []
        for _ in range(10):
            signed += sign_in(ports["login"], DEMO, DEMO_PASSWORD, timeout=5.0) is not None
            start = time.monotonic()
            m = Member(ports["room"])
            m.send(enter(1001, DEMO, DEMO_PASSWORD))
            if m.wait_for({101, 103}, 5.0) == 101:
                entered += 1
                entry_ms.append((time.monotonic() - start) * 1000)
            members.append(m)
            time.sleep(0.4)  # past the wait between one account's entries
        opened, held = end()
        closed = 0
        for k in keepers:
            k.setblocking(False)
            try:
                closed += k.recv(1) == b""
            except BlockingIOError:
                pass
            except OSError:
                closed += 1
        proc.terminate()
        proc.wait()
        logged = sum("closed the signed-in login connection" in line for line in open(folder + "/log"))
        print(f"entries: sign-ins {signed} of 10, room entries {entered} of 10"
              + (f" (slowest {max(entry_ms):.0f} ms)" if entry_ms else "")
              + f"; {opened} web connections opened, {held} still held at the end; "
              f"{closed} of {len(keepers)} signed-in login connections closed, {logged} log lines name one",
              flush=True)
    finally:
        proc.terminate()
        proc.wait()


def main():
    import resource
    import shutil
    import tempfile
    exe = sys.argv[1] if len(sys.argv) > 1 else "build/dev/bin/quenlo-server"
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))  # the attacker's own connections
    many = [f"127.0.0.{2 + i}" for i in range(16)]
    runs = (("rooms", lambda f: attack_rooms(exe, f)),
            ("web from one address", lambda f: attack_trickle(exe, f, "web, one address", "http", ["127.0.0.1"])),
            ("web from 16 addresses", lambda f: attack_trickle(exe, f, "web, 16 addresses", "http", many)),
            ("login", lambda f: attack_trickle(exe, f, "login, one address", "login", ["127.0.0.1"])),
            ("entries", lambda f: attack_entries(exe, f)))
    only = sys.argv[2:]
    for name, run in runs:
        if only and not any(o in name for o in only):
            continue
        folder = tempfile.mkdtemp(prefix="quenlo-fd-attack-")
        try:
            run(folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
