#!/usr/bin/env python3
"""What the demo service keeps, seen from outside: the built program is killed
(kill -9) at random moments under a mixed load and started again over the same
data folder, round after round. Each round, at the service's own pace:

  ring       8 accounts pass cheques round a ring (member i gives 50 + i ten
             thousands of gold to member i + 1, so the amounts tell the
             members' cheques apart);
  gifts      4 givers give roses to one receiver;
  passwords  2 accounts change their password, each change to a new one;
  bans       the room's master blacklists a new account and chat-bans another
             one present;
  accounts   a thread asks the web page for a registration and a visitor
             account, one after the other, from fresh addresses.

Every other kill comes a few milliseconds after a burst of cheques and roses
(some refused as too fast), so that commits are under way when it lands.

After each kill and start it reads what the started service holds (kept.db,
read only, while it runs) and checks: no act that was answered as done is
lost (every answered cheque, rose, password, ban, registration and visitor is
there; a password is the last answered one or one sent after it), nothing is
there that was not asked (no more cheques or roses than were sent), the ring's
gold sum holds and the receiver's points match the roses kept, no id is given
twice, members enter with the money the database holds, and the data folder
holds nothing but accounts.ini, rooms.ini, kept.db and its -wal and -shm (the
service locks the folder itself, with no file).

With BUSY_DISK=1 a thread of the script writes and syncs a file beside the
data folder all the while, so that the service's commits take their time on
a busy disk and more kills land while answers wait for them.

Usage: kept_outside.py <quenlo-server> [kills]     (kills: 200 by default)
"""
import hashlib
import os
import random
import re
import shutil
import signal
import socket
import sqlite3
import struct
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from attack_outside import Member, enter, frame, gift, launch, md5, text  # noqa: E402

ENTERED, FAILED, MONEY, CHAT, RENAMED, DISCONNECT, BANNED, GIFT_RECORD = 101, 103, 102, 100, 111, 117, 120, 121
ROOM = 1001
HERE = os.path.dirname(os.path.abspath(__file__))
SHIPPED = os.path.join(HERE, "..", "..", "data", "server")

RING = [20200 + i for i in range(8)]
GIVERS = [20100 + g for g in range(4)]
CHANGERS = [20300, 20301]
RECEIVER, HOST = 10002, 10003
CHEQUE_UNIT, ROSE_PRICE, ROSE_POINTS = 10000, 10, 5
PACE = 0.33  # a little over the service's 300 ms between a member's acts
ALLOWED = {"accounts.ini", "rooms.ini", "kept.db", "kept.db-wal", "kept.db-shm"}


def cheque(to, count):
    return frame(9, struct.pack("<iii", to, 503, count) + text(""))


def change_password(user, old, new):
    return frame(10, text(md5(old)) + text(f"Changer{user}") + text(md5(new)) + struct.pack("<i", 0))


def blacklist(user):
    return frame(21, struct.pack("<Bi", 4, user))


def ban_chat(user):
    return frame(30, struct.pack("<iiiB", user, 2, 86400000, 1))


def accounts_ini(rounds):
    out = []
    for i in RING:
        out.append(f"\n[{i}]\nName=ring{i}\nPassword=pw\nNickName=Ring{i}\nGold=1000000000\n")
    for g in GIVERS:
        out.append(f"\n[{g}]\nName=giver{g}\nPassword=pw\nNickName=Giver{g}\nGold=100000000\n")
    for c in CHANGERS:
        out.append(f"\n[{c}]\nName=changer{c}\nPassword=p0\nNickName=Changer{c}\n")
    for k in range(rounds):
        out.append(f"\n[{21000 + k}]\nName=black{k}\nPassword=pw\nNickName=Black{k}\n")
        out.append(f"\n[{23000 + k}]\nName=mute{k}\nPassword=pw\nNickName=Mute{k}\n")
    return "".join(out)


class Client(Member):
    """A member in the room, who may find the service gone at any moment."""

    def __init__(self, port, user, password):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.buf, self.heard, self.user = b"", [], user
        self.sock.sendall(enter(ROOM, user, password))

    def entered(self):
        got = self.wait_for({ENTERED, FAILED}, 5.0)
        if got != ENTERED:
            return None
        body = [b for _, i, b in self.heard if i == ENTERED][-1]
        n = struct.unpack_from("<H", body)[0]
        return struct.unpack_from("<iii", body, 2 + n)[1:3]  # gold, points

    def send(self, data):
        try:
            self.sock.sendall(data)
            return True
        except OSError:
            return False

    def pump(self, seconds):
        try:
            return super().pump(seconds)
        except OSError:
            return False

    def drain(self):
        """Everything the service sent before it died."""
        end = time.monotonic() + 1.0
        while time.monotonic() < end and self.pump(0.05):
            pass

    def gifts_from(self, giver):
        return sum(1 for _, i, b in self.heard if i == GIFT_RECORD and struct.unpack_from("<i", b)[0] == giver)


def get(port, target, source):
    """The body of a GET, or None when no whole answer came (the service died)."""
    try:
        s = socket.socket()
        s.settimeout(5)
        s.bind((source, 0))
        s.connect(("127.0.0.1", port))
        s.sendall(f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode())
        out = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            out += chunk
        s.close()
    except OSError:
        return None
    head, _, body = out.partition(b"\r\n\r\n")
    m = re.search(rb"Content-Length: *(\d+)", head, re.I)
    if not head.startswith(b"HTTP/1.1 200") or not m or len(body) != int(m.group(1)):
        return None
    return body.decode("utf-8", "replace")


class Newcomers(threading.Thread):
    """Registrations and visitors asked for one after the other; what was answered as made."""

    def __init__(self, web, round_no):
        super().__init__(daemon=True)
        self.web, self.r, self.stop = web, round_no, threading.Event()
        self.registered, self.visitors, self.asked = [], [], 0

    def run(self):
        n = 0
        while not self.stop.is_set():
            n += 1
            source = f"127.{1 + self.r // 200}.{self.r % 200}.{n % 250 + 1}"
            self.asked += 1
            if n % 2:
                name = f"kr{self.r}x{n}"
                page = get(self.web, f"/SoftReg.jsp?RegisterType=0&NewAccount={name}&NewPassword=pw{name}", source)
                if page and 'id="Account"' in page:
                    self.registered.append(name)
            else:
                page = get(self.web, "/SoftReg.jsp?RegisterType=2", source)
                m = page and re.search(r'id="Label1">guest(\d+)</span><span id="Label2">([^<]+)<', page)
                if m:
                    self.visitors.append((int(m.group(1)), m.group(2)))
            self.stop.wait(random.uniform(0.05, 0.4))


class BusyDisk(threading.Thread):
    """Writes and syncs beside the data folder until stopped."""

    def __init__(self, folder):
        super().__init__(daemon=True)
        self.path, self.stop = os.path.join(folder, "busy"), threading.Event()

    def run(self):
        block = os.urandom(1 << 20)
        with open(self.path, "wb") as f:
            while not self.stop.is_set():
                f.seek(0)
                for _ in range(8):
                    f.write(block)
                f.flush()
                os.fsync(f.fileno())


def solve_ring(before, after, sent, answered):
    """The cheques of each ring member that were kept, from the gold before and
    after (member i's cheques are 50 + i units); None when no count fits."""
    n = len(RING)
    amount = [(50 + i) * CHEQUE_UNIT for i in range(n)]
    diff = [after[i] - before[i] for i in range(n)]  # = amount[i-1] * s[i-1] - amount[i] * s[i]
    for s0 in range(sent[0] + 1):
        s = [s0]
        ok = True
        for i in range(1, n):
            paid = amount[i - 1] * s[i - 1] - diff[i]
            if paid % amount[i]:
                ok = False
                break
            s.append(paid // amount[i])
        if ok and amount[n - 1] * s[n - 1] - amount[0] * s[0] == diff[0] and \
                all(0 <= s[i] <= sent[i] for i in range(n)):
            return s
    return None


def main():
    exe = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    work = tempfile.mkdtemp(prefix="kept-outside-")
    data = os.path.join(work, "data")
    os.makedirs(data)
    for name in ("accounts.ini", "rooms.ini"):
        shutil.copy(os.path.join(SHIPPED, name), data)
    with open(os.path.join(data, "accounts.ini"), "a") as f:
        f.write(accounts_ini(rounds))
    busy = BusyDisk(work)
    if os.environ.get("BUSY_DISK"):
        busy.start()
    proc, ports = launch(exe, work, data, "w")
    passwords = {c: ["p0"] for c in CHANGERS}  # every password asked, in order
    answered_pw = {c: 0 for c in CHANGERS}     # index of the last answered
    ids = {}                                   # id -> name of every account the page made
    figures = dict(kills=0, acts=0, answered=0, in_flight=0, lost=0, unasked=0, ring_sum_broken=0,
                   id_twice=0, money_shown_wrong=0, strange_files=set(), failures=[])
    ring_total = None
    started = time.monotonic()

    def fail(what):
        figures["failures"].append(what)
        print("FAULT:", what, flush=True)

    try:
        for r in range(rounds):
            room, web = ports["room"], ports["http"]
            # Everyone in; what the database holds is what they are told.
            ring = [Client(room, u, "pw") for u in RING]
            givers = [Client(room, u, "pw") for u in GIVERS]
            changers = [Client(room, c, passwords[c][answered_pw[c]]) for c in CHANGERS]
            host = Client(room, HOST, "host123")
            receiver = Client(room, RECEIVER, "friend123")
            mute = Client(room, 23000 + r, "pw")
            money = {}
            for c in ring + givers + [receiver]:
                m = c.entered()
                if m is None:
                    fail(f"round {r}: {c.user} could not enter")
                    m = (0, 0)
                money[c.user] = m
            for c in changers + [host, mute]:
                if c.entered() is None:
                    fail(f"round {r}: {c.user} could not enter")
            db = sqlite3.connect(f"file:{os.path.join(data, 'kept.db')}?mode=ro", uri=True)
            held = {row[0]: row[1:] for row in db.execute("SELECT id, gold, points, md5 FROM accounts")}
            for u, (g, p) in money.items():
                if u in held and (held[u][0], held[u][1]) != (g, p):
                    figures["money_shown_wrong"] += 1
                    fail(f"round {r}: {u} was shown {g} gold {p} points, the database holds {held[u][:2]}")
            db.close()
            total = sum(money[u][0] for u in RING)
            ring_total = total if ring_total is None else ring_total
            if total != ring_total:
                figures["ring_sum_broken"] += 1
                fail(f"round {r}: the ring holds {total} gold, not {ring_total}")

            # The load, until a random moment.
            newcomers = Newcomers(web, r)
            newcomers.start()
            sent_ring = [0] * len(RING)
            sent_gifts = [0] * len(GIVERS)
            sent_pw = {c: [] for c in CHANGERS}
            manage = [("blacklist", 21000 + r), ("chat ban", 23000 + r)]
            now = time.monotonic()
            kill_at = now + random.uniform(0.3, 2.5)
            due = {id(c): now + random.uniform(0, PACE) for c in ring + givers + changers + [host]}
            while time.monotonic() < kill_at:
                now = time.monotonic()
                for i, c in enumerate(ring):
                    if now >= due[id(c)]:
                        c.send(cheque(RING[(i + 1) % len(RING)], 50 + i))
                        sent_ring[i] += 1
                        due[id(c)] += PACE
                for g, c in enumerate(givers):
                    if now >= due[id(c)]:
                        c.send(gift(RECEIVER, 101, 1, ""))
                        sent_gifts[g] += 1
                        due[id(c)] += PACE
                for c in changers:
                    if now >= due[id(c)]:
                        new = f"p{len(passwords[c.user])}"
                        c.send(change_password(c.user, passwords[c.user][-1], new))
                        passwords[c.user].append(new)
                        sent_pw[c.user].append(new)
                        due[id(c)] += 2 * PACE
                if manage and now >= due[id(host)]:
                    what, who = manage.pop(0)
                    host.send(blacklist(who) if what == "blacklist" else ban_chat(who))
                    due[id(host)] += PACE
                for c in ring + givers + changers + [host]:
                    c.pump(0.001)
            if r % 2:
                # Half the kills come a moment after a burst, while commits are under way.
                for i, c in enumerate(ring):
                    c.send(cheque(RING[(i + 1) % len(RING)], 50 + i))
                    sent_ring[i] += 1
                for g, c in enumerate(givers):
                    c.send(gift(RECEIVER, 101, 1, ""))
                    sent_gifts[g] += 1
                time.sleep(random.uniform(0, 0.005))
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            figures["kills"] += 1
            newcomers.stop.set()
            newcomers.join()
            everyone = ring + givers + changers + [host, receiver, mute]
            for c in everyone:
                c.drain()
                c.close()

            # What was answered as done.
            ans_ring = [c.gifts_from(c.user) for c in ring]
            ans_gifts = [c.gifts_from(c.user) for c in givers]
            for c in changers:
                renamed = sum(1 for _, i, b in c.heard if i == RENAMED and struct.unpack_from("<i", b)[0] == c.user)
                # A change is answered with the member's new look; changes go in order.
                answered_pw[c.user] = max(answered_pw[c.user], len(passwords[c.user]) - 1 - len(sent_pw[c.user]) + renamed)
            notices = [b for _, i, b in host.heard if i == CHAT]
            ans_black = any("黑名单".encode("gbk") in b for b in notices)
            ans_mute = any(i == BANNED and struct.unpack_from("<i", b)[0] == 23000 + r for _, i, b in host.heard)
            n_acts = sum(sent_ring) + sum(sent_gifts) + sum(len(v) for v in sent_pw.values()) + 2 - len(manage) + \
                newcomers.asked
            n_answered = sum(ans_ring) + sum(ans_gifts) + sum(
                answered_pw[c] - (len(passwords[c]) - 1 - len(sent_pw[c])) for c in CHANGERS) + ans_black + ans_mute + \
                len(newcomers.registered) + len(newcomers.visitors)
            figures["acts"] += n_acts
            figures["answered"] += n_answered

            # Started again: what it holds.
            proc, ports = launch(exe, work, data, "a")
            strange = set(os.listdir(data)) - ALLOWED
            figures["strange_files"] |= strange
            db = sqlite3.connect(f"file:{os.path.join(data, 'kept.db')}?mode=ro", uri=True)
            held = {row[0]: row[1:] for row in db.execute("SELECT id, gold, points, md5, name FROM accounts")}
            items = set(db.execute("SELECT kind, item FROM room_items WHERE room=?", (ROOM,)))
            db.close()
            after_ring = [held[u][0] for u in RING]
            kept_ring = solve_ring([money[u][0] for u in RING], after_ring, sent_ring, ans_ring)
            if kept_ring is None:
                figures["unasked"] += 1
                fail(f"round {r}: the ring's gold {after_ring} fits no count of the cheques sent {sent_ring}")
            else:
                for i in range(len(RING)):
                    if kept_ring[i] < ans_ring[i]:
                        figures["lost"] += ans_ring[i] - kept_ring[i]
                        fail(f"round {r}: ring member {RING[i]}: {ans_ring[i]} cheques answered, {kept_ring[i]} kept")
                figures["in_flight"] += sum(kept_ring) - sum(ans_ring)
            if sum(after_ring) != ring_total:
                figures["ring_sum_broken"] += 1
                fail(f"round {r}: the ring holds {sum(after_ring)} gold after the kill, not {ring_total}")
            kept_gifts = []
            for g, u in enumerate(GIVERS):
                spent = money[u][0] - held[u][0]
                kept = spent // ROSE_PRICE
                kept_gifts.append(kept)
                if spent % ROSE_PRICE or kept > sent_gifts[g]:
                    figures["unasked"] += 1
                    fail(f"round {r}: giver {u} paid {spent} gold for {sent_gifts[g]} roses sent")
                elif kept < ans_gifts[g]:
                    figures["lost"] += ans_gifts[g] - kept
                    fail(f"round {r}: giver {u}: {ans_gifts[g]} roses answered, {kept} kept")
                else:
                    figures["in_flight"] += kept - ans_gifts[g]
            if held[RECEIVER][1] - money[RECEIVER][1] != ROSE_POINTS * sum(kept_gifts):
                fail(f"round {r}: the receiver's points grew by {held[RECEIVER][1] - money[RECEIVER][1]} "
                     f"for {sum(kept_gifts)} roses paid")
            for c in CHANGERS:
                digest = held[c][2].decode() if isinstance(held[c][2], bytes) else held[c][2]
                now_at = [k for k, p in enumerate(passwords[c]) if md5(p) == digest.lower()]
                if not now_at:
                    figures["unasked"] += 1
                    fail(f"round {r}: {c} holds a password never asked")
                elif now_at[-1] < answered_pw[c]:
                    figures["lost"] += 1
                    fail(f"round {r}: {c}'s password went back from p{answered_pw[c]} to p{now_at[-1]}")
                else:
                    # What it holds is what he signs in with now; what was not kept was never his.
                    answered_pw[c] = now_at[-1]
                    del passwords[c][now_at[-1] + 1:]
            if ans_black and (1, str(21000 + r).encode()) not in items and (1, str(21000 + r)) not in items:
                figures["lost"] += 1
                fail(f"round {r}: the answered blacklist entry of {21000 + r} is lost")
            if ans_mute and not any(k == 3 and str(i if isinstance(i, str) else i.decode()) == str(23000 + r)
                                    for k, i in items):
                figures["lost"] += 1
                fail(f"round {r}: the answered chat ban of {23000 + r} is lost")
            by_name = {(v[3].decode() if isinstance(v[3], bytes) else v[3]): k for k, v in held.items()}
            for name in newcomers.registered:
                if name not in by_name:
                    figures["lost"] += 1
                    fail(f"round {r}: the answered registration {name} is lost")
                    continue
                uid = by_name[name]
                if ids.setdefault(uid, name) != name:
                    figures["id_twice"] += 1
                    fail(f"round {r}: id {uid} given to {ids[uid]} and to {name}")
            for vid, vpw in newcomers.visitors:
                row = held.get(vid)
                name = f"guest{vid}"
                if not row or (row[2].decode() if isinstance(row[2], bytes) else row[2]).lower() != md5(vpw):
                    figures["lost"] += 1
                    fail(f"round {r}: the answered visitor {vid} is lost")
                    continue
                if ids.setdefault(vid, name) != name:
                    figures["id_twice"] += 1
                    fail(f"round {r}: id {vid} given to {ids[vid]} and to {name}")
            # The answered newcomers enter; the answered blacklisted one does not.
            for name in newcomers.registered[:1]:
                if name in by_name:
                    c = Client(ports["room"], by_name[name], "pw" + name)
                    if c.entered() is None:
                        fail(f"round {r}: registrant {name} does not enter")
                    c.close()
            for vid, vpw in newcomers.visitors[:1]:
                c = Client(ports["room"], vid, vpw)
                if c.entered() is None:
                    fail(f"round {r}: visitor {vid} does not enter")
                c.close()
            if ans_black:
                c = Client(ports["room"], 21000 + r, "pw")
                if c.entered() is not None:
                    fail(f"round {r}: blacklisted {21000 + r} enters")
                c.close()
            if r % 20 == 19:
                print(f"{r + 1} kills, {time.monotonic() - started:.0f} s: {figures['answered']} of "
                      f"{figures['acts']} acts answered, {len(figures['failures'])} faults", flush=True)
        proc.send_signal(signal.SIGTERM)
        proc.wait()
        made = sorted(ids)
        load = open("/proc/loadavg").read().split()[:3]
        print(f"kills: {figures['kills']} kill -9s{' on a busy disk' if busy.is_alive() else ''} in {time.monotonic() - started:.0f} s (load {' '.join(load)})")
        print(f"acts sent: {figures['acts']}; answered as done: {figures['answered']}; kept though unanswered "
              f"(in flight at the kill, cheques and roses): {figures['in_flight']}")
        print(f"answered acts lost: {figures['lost']}; acts kept that were never sent: {figures['unasked']}; "
              f"ring sum broken: {figures['ring_sum_broken']} times (sum {ring_total}); members shown other money "
              f"than the database holds: {figures['money_shown_wrong']}")
        print(f"accounts the page made and answered: {len(made)} (ids {made[:1]}..{made[-1:]}), an id given twice: "
              f"{figures['id_twice']}")
        print(f"files in the data folder beside the allowed ones: {sorted(figures['strange_files']) or 'none'} "
              f"(now: {sorted(os.listdir(data))})")
        print(f"faults: {len(figures['failures'])}")
        for f in figures["failures"][:20]:
            print("  ", f)
    finally:
        busy.stop.set()
        if proc.poll() is None:
            proc.send_signal(signal.SIGKILL)
            proc.wait()
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if figures["failures"] or figures["strange_files"] else 0)


if __name__ == "__main__":
    main()
