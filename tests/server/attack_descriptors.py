#!/usr/bin/env python3
"""Attacks on the built demo service's file descriptors, from outside, while a
real member signs in. Run it inside a network namespace of its own (the web
attack comes from several loopback addresses):

    unshare -n bash -c 'ip link set lo up; tests/server/attack_descriptors.py build/dev/bin/quenlo-server'

Each attack starts the service afresh (shipped data copied to a temporary
folder, ephemeral ports). The rooms attack runs the service at the descriptor
limit it gets (it raises it to the hard limit) and prints who can still enter:

  rooms   2,400 hostile accounts (written into accounts.ini, as registrations
          at their pace would take a day) fill rooms 1001-1003 to their 2,000
          places from addresses spread evenly over the /16s of 127.0.0.0/8, a
          /24 each, each room read by a process of its own, and enter again
          at once whenever one is put out (a spare account for a listed one):
          once on 127.1-250.x.1 (the machine's own 127.0 left free), once on
          all 256 /16s. Then honest members enter room 1001 from 127.0.0.1
          (every program of the machine), a /16 the hostile holds none of, a
          fresh /24 of a /16 holding the most and a /24 of its own: how many
          got in, in what time, what the others were told, how many stayed;
          and the master's 踢出并拉黑房间 as fast as the service takes it.

The other attacks run it at a descriptor limit of 1024 and print how many of
13 sign-ins of the demo account were answered within 5 s each, and how long
the 13 took:

  web     1,100 web connections trickle a request head, a byte every 0.2 s,
          from one address, then spread over 16 addresses.
  login   the same trickle on the login port, for comparison.
  entries 40 addresses each trickling 32 web connections (1,280) while 6
          members keep their signed-in login connections: 10 sign-ins and 10
          room entries of the demo account timed, how many web connections
          the service holds, and how many of the 6 were closed against the
          log lines that name them.
  pages   the machine's own page loads (8 at a time from 127.0.0.1) while
          300 web connections trickle from 300 addresses, then from
          127.0.0.1 itself: how many were served.
"""

import multiprocessing
import os
import selectors
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from attack_outside import (Member, enter, entry_from, frame, http_get, login_request,  # noqa: E402
                            plain_accounts, read_exact, reply_user, sign_in, start_service, LOGIN_REPLY_SIZE)

SIGN_INS = 13
DEMO, DEMO_PASSWORD = 10001, "demo123"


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
        self.gone = []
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
                        self.gone.append(key.fileobj)
            if not events:
                time.sleep(0.01)

    def take_closed(self):
        with self.lock:
            gone, self.gone = self.gone, []
        return gone

    def held(self):
        with self.lock:
            return len(self.sel.get_map())


PLACES = 2000  # every demo room's size (MaxUsers)
SPARES = 400  # the hostile's accounts beyond a room's places, for those the owner lists
HOSTILE, HONEST = 60000, 50000  # first ids of the accounts written into accounts.ini
ROOMS = ((1001, ""), (1002, "1234"), (1003, ""))


def hostile_address(i, wide_networks):
    """The i-th hostile account's address: spread evenly over the /16s 127.1... (127.0 too when wide_networks is
    256), each on a /24 of its own, so that no network holds more than its share of a room's places."""
    n = i % wide_networks
    wide = n if wide_networks == 256 else 1 + n
    return f"127.{wide}.{1 + i // wide_networks}.1"


def frame_text(body):
    n = struct.unpack_from("<H", body)[0]
    return body[2:2 + n].decode("gbk", "replace")


def entry(port, source, room, user, password, room_password, seconds=10.0):
    """(Member or None, what the entry was told, ms)."""
    start = time.monotonic()
    try:
        m, got = entry_from(port, source, room, user, password, room_password, seconds)
    except OSError as e:
        return None, f"error {e.errno}", (time.monotonic() - start) * 1000
    ms = (time.monotonic() - start) * 1000
    if got == 101:
        return m, "entered", ms
    told = next((frame_text(h[2]) for h in m.heard if h[1] == 103), "no answer")
    m.close()
    return None, told, ms


def _hostile_room(port, room, room_password, wide_networks, orders, out):
    """One room's hostile: fills it with PLACES accounts, reads all they are sent, and, told to keep working,
    enters again at once every account put out (a spare one for a listed account)."""
    drain = Drain()
    by_sock, told = {}, {}
    start = time.monotonic()
    for i in range(PLACES):
        m, said, _ = entry(port, hostile_address(i, wide_networks), room, HOSTILE + i, "pw", room_password)
        told[said] = told.get(said, 0) + 1
        if m:
            by_sock[m.sock] = i
            drain.add(m.sock)
    out.send(("filled", told, time.monotonic() - start, drain.held()))
    keep, spare, again = False, PLACES, {"entered": 0, "refused": 0, "listed": 0}
    while True:
        if orders.poll(0.05):
            order = orders.recv()
            if order == "stop":
                break
            keep = order == "keep"
            if order == "count":
                out.send(("count", drain.held(), dict(again)))
        for sock in drain.take_closed():
            i = by_sock.pop(sock)
            sock.close()
            if not keep:
                continue
            m, said, _ = entry(port, hostile_address(i, wide_networks), room, HOSTILE + i, "pw", room_password, 2.0)
            if said == "您已被列入本房间黑名单，不能进入！" and spare < PLACES + SPARES:
                again["listed"] += 1
                i, spare = spare, spare + 1
                m, said, _ = entry(port, hostile_address(i, wide_networks), room, HOSTILE + i, "pw", room_password,
                                   2.0)
            again["entered" if m else "refused"] += 1
            if m:
                by_sock[m.sock] = i
                drain.add(m.sock)
    drain.stop = True


class Hostile:
    """A process per room, so that each reads its members' traffic at its own pace."""

    def __init__(self, port, wide_networks, rooms=ROOMS):
        self.rooms = []
        for room, room_password in rooms:
            orders, theirs = multiprocessing.Pipe()
            mine, out = multiprocessing.Pipe()
            p = multiprocessing.Process(target=_hostile_room,
                                        args=(port, room, room_password, wide_networks, theirs, out), daemon=True)
            p.start()
            self.rooms.append((room, p, orders, mine))

    def filled(self):
        return [(room, mine.recv()) for room, _, _, mine in self.rooms]

    def order(self, what):
        for _, _, orders, _ in self.rooms:
            orders.send(what)

    def counts(self, room):
        for r, _, orders, mine in self.rooms:
            if r == room:
                orders.send("count")
                return mine.recv()[1:]

    def stop(self):
        self.order("stop")
        for _, p, _, _ in self.rooms:
            p.join(10)
            if p.is_alive():
                p.terminate()


def honest_entries(room_port, source, first, count, what):
    """count honest members enter room 1001 from source one after another and stay; what each was told."""
    kept, seen = [], []
    for k in range(count):
        m, said, ms = entry(room_port, source, 1001, HONEST + first + k, "pw", "")
        seen.append((said, ms))
        if m:
            kept.append(m)
    entered = [ms for said, ms in seen if said == "entered"]
    refusals = sorted({said for said, _ in seen if said != "entered"})
    print(f"rooms:   {what} ({source}): {len(entered)} of {count} entered"
          + (f" in {min(entered):.0f}-{max(entered):.0f} ms" if entered else "")
          + (f"; the others told {' / '.join(refusals)} within {max(ms for said, ms in seen if said != 'entered'):.0f} ms"
             if refusals else ""), flush=True)
    return kept


def still_in(members, seconds):
    """How many of members are still in after seconds, and what those put out were told."""
    told = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for m in members:
            try:
                if m.sock.fileno() >= 0 and not m.pump(0.01):
                    m.sock.close()
            except OSError:
                m.sock.close()
        time.sleep(0.1)
    for m in members:
        told += [frame_text(h[2]) for h in m.heard if h[1] == 117]
    return sum(m.sock.fileno() >= 0 for m in members), sorted(set(told))


def attack_rooms(exe, folder):
    """Item: hostile accounts fill every room at the service's own descriptor limit; who can still enter."""
    accounts = plain_accounts(HOSTILE, PLACES + SPARES, "hostile") + plain_accounts(HONEST, 40, "honest")
    for layout, wide_networks in (("the /16s 127.1-250", 250), ("all 256 /16s, 127.0 too", 256)):
        sub = f"{folder}/{wide_networks}"
        os.makedirs(sub)
        proc, ports = start_service(exe, sub, accounts, limit=None)
        hostile = None
        try:
            hostile = Hostile(ports["room"], wide_networks)
            for room, (_, told, took, held) in hostile.filled():
                print(f"rooms, {PLACES} hostile accounts on {layout}, one /24 each: room {room} took {took:.0f} s, "
                      f"{held} held; told {told}", flush=True)
            hostile.order("keep")
            time.sleep(1)
            honest = honest_entries(ports["room"], "127.0.0.1", 0, 10, "the machine's own users, one after another")
            n, told = still_in(honest, 5)
            print(f"rooms:   with the hostile entering again at once whomever it lost: {n} of {len(honest)} honest "
                  f"members still in 5 s later" + (f", the others told {' / '.join(told)}" if told else ""),
                  flush=True)
            honest_entries(ports["room"], "127.251.0.1", 10, 3,
                           "a /16 the hostile holds none of" if wide_networks == 250 else "another /16")
            honest_entries(ports["room"], "127.1.200.1", 13, 3, "a fresh /24 of a /16 holding the most")
            honest_entries(ports["room"], "127.1.1.2", 16, 3, "a /24 of the hostile's own, of a /16 holding the most")
            if wide_networks == 250:
                owner_lists(ports, hostile)
            _, again = hostile.counts(1001)
            print(f"rooms:   the hostile's entries again in room 1001 meanwhile: {again}", flush=True)
        finally:
            if hostile:
                hostile.stop()
            proc.terminate()
            proc.wait()
    # The machine's own users are in room 1001 first; the hostile comes after.
    sub = f"{folder}/first"
    os.makedirs(sub)
    proc, ports = start_service(exe, sub, accounts, limit=None)
    hostile = None
    try:
        present = honest_entries(ports["room"], "127.0.0.1", 20, 20, "the machine's own users, before the hostile")
        reader = Drain()
        for m in present:
            reader.add(m.sock)
        hostile = Hostile(ports["room"], 250, ROOMS[:1])
        for room, (_, told, took, held) in hostile.filled():
            print(f"rooms, then {PLACES} hostile accounts on the /16s 127.1-250 into room {room}: {took:.0f} s, "
                  f"{held} held; told {told}", flush=True)
        time.sleep(35)  # past the time-out that closes a room connection that is in no room
        print(f"rooms:   of the {len(present)} members who were there first {reader.held()} still have their "
              f"connection", flush=True)
    finally:
        if hostile:
            hostile.stop()
        proc.terminate()
        proc.wait()


def owner_lists(ports, hostile):
    """The room's master puts hostile members out with 踢出并拉黑房间 as fast as the service takes it."""
    owner, said, _ = entry(ports["room"], "127.0.0.1", 1001, 10003, "host123", "")
    if not owner:
        print(f"rooms:   the master could not enter: {said}")
        return
    owner.pump(0.5)
    listed, refused, full, start = 0, 0, 0, time.monotonic()
    seconds = 20
    target = HOSTILE
    while time.monotonic() - start < seconds:
        before = len(owner.heard)
        owner.send(frame(21, bytes([2]) + struct.pack("<i", target)))
        owner.pump(0.05)
        notices = [h for h in owner.heard[before:] if h[1] == 100]
        if any("频繁".encode("gbk") in h[2] for h in notices):
            refused += 1
            continue
        if any("已满".encode("gbk") in h[2] for h in notices):
            full += 1
            continue
        listed += 1
        target += 1
    took = time.monotonic() - start
    held, again = hostile.counts(1001)
    print(f"rooms:   the master listed and put out {listed} hostile members in {took:.0f} s ({listed / took:.1f} a "
          f"second, {refused} asks refused as too fast, {full} told the list is full): all {PLACES} listed after "
          f"about {PLACES / max(listed / took, 0.01) / 60:.1f} minutes; the hostile re-entered meanwhile {again}",
          flush=True)
    owner.close()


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
        signed, entered, entry_ms, told = 0, 0, [], []
        members = []
        for _ in range(10):
            signed += sign_in(ports["login"], DEMO, DEMO_PASSWORD, timeout=5.0) is not None
            start = time.monotonic()
            m = Member(ports["room"])
            m.send(enter(1001, DEMO, DEMO_PASSWORD))
            got = m.wait_for({101, 103}, 5.0)
            if got == 101:
                entered += 1
                entry_ms.append((time.monotonic() - start) * 1000)
            else:
                told.append(next((frame_text(h[2]) for h in m.heard if h[1] == 103), "no answer"))
            members.append(m)
            time.sleep(0.7)  # past the wait between one account's entries (600 ms after an entry)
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
              + (f", refused: {' / '.join(sorted(set(told)))}" if told else "")
              + f"; {opened} web connections opened, {held} still held at the end; "
              f"{closed} of {len(keepers)} signed-in login connections closed, {logged} log lines name one",
              flush=True)
    finally:
        proc.terminate()
        proc.wait()


def attack_pages(exe, folder):
    """The machine's own page loads (8 at a time from 127.0.0.1) while web connections trickle from 300
    addresses, one each, then from 127.0.0.1 itself (300)."""
    for name, addresses in (("300 addresses, one each", [f"127.{1 + i // 250}.{i % 250}.1" for i in range(300)]),
                            ("127.0.0.1 itself", ["127.0.0.1"])):
        sub = os.path.join(folder, name.split()[0])
        os.makedirs(sub)
        proc, ports = start_service(exe, sub)
        try:
            end = trickle(ports["http"], 300, addresses)
            time.sleep(1.5)
            served, failed, lock = [0], [0], threading.Lock()

            def load():
                for _ in range(20):
                    try:
                        body = http_get(ports["http"], "/LoginBar.html", "127.0.0.1")
                    except OSError:
                        body = ""
                    with lock:
                        (served if "successed" in body else failed)[0] += 1

            loaders = [threading.Thread(target=load) for _ in range(8)]
            for t in loaders:
                t.start()
            for t in loaders:
                t.join()
            opened, held = end()
            print(f"pages: web connections trickling from {name} ({opened} opened, {held} still held at the end); "
                  f"the machine's page loads from 127.0.0.1, 8 at a time: {served[0]} served, {failed[0]} failed",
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
            ("entries", lambda f: attack_entries(exe, f)),
            ("pages", lambda f: attack_pages(exe, f)))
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
