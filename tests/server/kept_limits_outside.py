#!/usr/bin/env python3
"""What the demo service keeps at its limits, seen from outside against the
built program. Needs root for the full file system (a small tmpfs).

Usage: kept_limits_outside.py <quenlo-server> [scenario...]

  fulldisk   the data folder on a 256 KB tmpfs, filled once the service runs:
             each act it keeps (password change and rename, room settings with
             a vice-owner, chat ban, blacklist, 踢出房间并封IP, room manager,
             cheque, registration, visitor) is tried; what it answered; then
             SIGTERM (or kill -9), space again, a start: which acts are found.
  kills      givers give roses to one member at their pace; the service is
             killed (kill -9) at a random moment; after a start, each giver's
             gold tells how many of his gifts were kept: an answered gift lost
             is counted (there should be none), and the gifts kept though
             unanswered (in flight at the kill). A visitor is made right
             before each kill: his id is never handed out again.
  second     a second program on the same data folder (ephemeral ports and
             the fixed ones): its status, what it said, whether a file changed.
  upgrade    today's program over each fixture of tests/server/fixtures: who
             kept.db holds after its first sweep, and whether the fixture's
             files were left as they were.
  downgrade  today's database, then an older program (PREV=<its quenlo-server>)
             with a rose and a registration, which writes accounts.state; then
             today's again: refused, saying so; then with --keep-database
             (today's accounts as they were) and with --import-files (the older
             program's).

The data folder holds kept.db (and SQLite's -wal and -shm) beside the
operator's accounts.ini and rooms.ini; the service locks the folder itself.
"""
import hashlib
import os
import random
import re
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from attack_outside import Member, chat, chat_html, enter, frame, gift, http_get, launch, md5, text  # noqa: E402

ENTERED, FAILED, MONEY, CHAT, GIFT_RECORD = 101, 103, 102, 100, 121
HERE = os.path.dirname(os.path.abspath(__file__))
SHIPPED = os.path.join(HERE, "..", "..", "data", "server")


def fresh_data(data, extra_accounts=""):
    os.makedirs(data, exist_ok=True)
    for name in ("accounts.ini", "rooms.ini"):
        shutil.copy(os.path.join(SHIPPED, name), data)
    with open(os.path.join(data, "accounts.ini"), "a") as f:
        f.write(extra_accounts)


def stop(proc, sig):
    proc.send_signal(sig)
    proc.wait()


def member(room_port, user, password, room=1001, source=None):
    import socket
    m = Member.__new__(Member)
    m.sock = socket.socket()
    if source:
        m.sock.bind((source, 0))
    m.sock.connect(("127.0.0.1", room_port))
    m.buf, m.heard = b"", []
    m.send(enter(room, user, password))
    return m if m.wait_for({ENTERED, FAILED}) == ENTERED else None


def entered_money(m):
    for _, i, body in m.heard:
        if i == ENTERED:
            n = struct.unpack_from("<H", body)[0]
            return struct.unpack_from("<iii", body, 2 + n)[1:3]
    return None


def told(m, part, seconds=1.0):
    m.pump(seconds)
    return any(part in chat_html(b)[0].decode("gbk", "replace") for _, i, b in m.heard if i == CHAT)


def visitor(port, source="127.0.0.1"):
    page = http_get(port, "/SoftReg.jsp?RegisterType=2", source)
    m = re.search(r'id="Label1">guest(\d+)</span><span id="Label2">([^<]+)<', page)
    return (int(m.group(1)), m.group(2)) if m else None


def register(port, name, source="127.0.0.1"):
    return 'id="Account"' in http_get(port, f"/SoftReg.jsp?RegisterType=0&NewAccount={name}&NewPassword=pw", source)


def files_of(folder):
    out = {}
    for n in sorted(os.listdir(folder)):
        p = os.path.join(folder, n)
        if os.path.isfile(p):
            out[n] = hashlib.md5(open(p, "rb").read()).hexdigest()
    return out


def room_info_with_owner1(host, owner1):
    host.pump(0.3)
    info = [b for _, i, b in host.heard if i == 127][-1]
    return frame(25, info[:61] + struct.pack("<i", owner1) + info[65:])


def fulldisk(exe, how):
    work = tempfile.mkdtemp(prefix="kept-full-")
    mnt = os.path.join(work, "mnt")
    os.makedirs(mnt)
    subprocess.check_call(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", mnt])
    proc = None
    try:
        data = os.path.join(mnt, "data")
        fresh_data(data, "\n[10005]\nName=carl\nPassword=carl123\nNickName=Carl\n")
        proc, ports = launch(exe, work, data, "w")
        room, web = ports["room"], ports["http"]
        demo = member(room, 10001, "demo123")
        friend = member(room, 10002, "friend123", source="127.0.0.35")
        host = member(room, 10003, "host123")
        admin = member(room, 10004, "admin123")
        settings = room_info_with_owner1(host, 10002)
        # Fill the disk to its last byte.
        for name, chunk in (("filler", 4096), ("filler2", 1)):
            fd = os.open(os.path.join(mnt, name), os.O_WRONLY | os.O_CREAT)
            try:
                while True:
                    os.write(fd, b"\0" * chunk)
            except OSError:
                pass
            os.close(fd)
        demo.send(frame(10, text(md5("demo123")) + text("演示用户") + text("") + struct.pack("<i", 2)))  # finds it out
        time.sleep(1.5)
        acts = [
            ("password change and rename", demo, frame(10, text(md5("demo123")) + text("Renamed") + text(md5("newpw")) + struct.pack("<i", 3))),
            ("room settings, vice-owner", host, settings),
            ("chat ban", host, frame(30, struct.pack("<iiiB", 10002, 2, 86400000, 1))),
            ("blacklist", host, frame(21, struct.pack("<Bi", 4, 10005))),
            ("kick and ban the address", admin, frame(21, struct.pack("<Bi", 3, 10002))),
            ("room manager", host, frame(20, struct.pack("<i", 10002))),
            ("cheque", host, frame(9, struct.pack("<iii", 10002, 503, 50) + text(""))),
        ]
        for name, who, msg in acts:
            time.sleep(0.35)
            who.send(msg)
            print(f"full disk: {name}: refused with a notice: {told(who, '无法保存')}")
        print(f"full disk: registration made: {register(web, 'lost1', '127.0.0.51')}; visitor made: {visitor(web, '127.0.0.52') is not None}")
        log = open(os.path.join(work, "log")).read()
        print("full disk: log:", [l for l in log.splitlines() if "cannot write" in l][:1])
        for m in (demo, friend, host, admin):
            m.close()
        stop(proc, signal.SIGTERM if how == "term" else signal.SIGKILL)
        os.remove(os.path.join(mnt, "filler"))
        os.remove(os.path.join(mnt, "filler2"))
        proc, ports = launch(exe, work, data, "a")
        room, web = ports["room"], ports["http"]
        print(f"full disk, then {how}: old password signs in: {member(room, 10001, 'demo123', 1003) is not None}; "
              f"new one: {member(room, 10001, 'newpw', 1003) is not None}")
        back = member(room, 10002, "friend123", source="127.0.0.35")
        print(f"full disk, then {how}: friend (banned address, blacklisted?) enters 1001: {back is not None}; "
              f"carl enters: {member(room, 10005, 'carl123') is not None}; friend's gold {entered_money(back) if back else None}")
        stop(proc, signal.SIGTERM)
    finally:
        if proc and proc.poll() is None:
            stop(proc, signal.SIGKILL)
        subprocess.call(["umount", mnt])
        shutil.rmtree(work, ignore_errors=True)


def kills(exe, rounds, givers=16):
    work = tempfile.mkdtemp(prefix="kept-kills-")
    data = os.path.join(work, "data")
    extra = "".join(f"\n[{20100 + g}]\nName=giver{g}\nPassword=pw\nNickName=Giver{g}\nGold=100000000\n" for g in range(givers))
    fresh_data(data, extra)
    proc, ports = launch(exe, work, data, "w")
    try:
        kill_rounds(exe, work, data, proc, ports, rounds, givers)
    finally:
        shutil.rmtree(work)


def kill_rounds(exe, work, data, proc, ports, rounds, givers):
    try:
        lost_answers, in_flight, lost_rounds, ids, reused = 0, 0, 0, [], 0
        gs = [member(ports["room"], 20100 + g, "pw") for g in range(givers)]
        receiver = member(ports["room"], 10002, "friend123")
        for r in range(rounds):
            web = ports["http"]
            start_gold = [entered_money(m)[0] for m in gs]
            kill_at = time.monotonic() + random.uniform(0.5, 2.0)
            nxt = [time.monotonic() + g * 0.3 / givers for g in range(givers)]
            while time.monotonic() < kill_at:
                for g, m in enumerate(gs):
                    if time.monotonic() >= nxt[g]:
                        m.send(gift(10002, 101, 1, ""))
                        nxt[g] += 0.31
                    m.pump(0.001)
            v = visitor(web, "127.0.0.%d" % (10 + r % 200))
            kill_time = time.monotonic()
            stop(proc, signal.SIGKILL)
            for m in gs:
                m.pump(0.01)
            for m in gs:
                m.pump(0.2)  # what it sent before it died was committed
            answered = [[t for t, i, _ in m.heard if i == GIFT_RECORD] for m in gs]
            for m in gs + [receiver]:
                m.close()
            proc, ports = launch(exe, work, data, "a")
            gs = [member(ports["room"], 20100 + g, "pw") for g in range(givers)]
            receiver = member(ports["room"], 10002, "friend123")
            for g in range(givers):
                kept = (start_gold[g] - entered_money(gs[g])[0]) // 10
                lost_answers += max(0, len(answered[g]) - kept)
                in_flight += max(0, kept - len(answered[g]))
                lost_rounds += len(answered[g]) > kept
            if v:
                nv = visitor(ports["http"], "127.0.1.%d" % (10 + r % 200))
                ids.append((v[0], nv[0] if nv else None))
                reused += nv is not None and nv[0] == v[0]
        stop(proc, signal.SIGTERM)
        load = open("/proc/loadavg").read().split()[:3]
        print(f"kills: {rounds} kill -9s at load {' '.join(load)}: answered gifts lost {lost_answers} (in "
              f"{lost_rounds} rounds); gifts kept though unanswered at the kill {in_flight}; "
              f"visitor ids handed out again after the kill: {reused} of {len(ids)} (e.g. {ids[:3]})")
    finally:
        if proc.poll() is None:
            stop(proc, signal.SIGKILL)


def second(exe):
    work = tempfile.mkdtemp(prefix="kept-second-")
    data = os.path.join(work, "data")
    fresh_data(data)
    proc, ports = launch(exe, work, data, "w")
    m = member(ports["room"], 10001, "demo123")
    time.sleep(0.5)
    before = files_of(data)
    for args in (["--ephemeral"], []):
        r = subprocess.run([exe, "--data", data + "/", "--port-file", os.path.join(work, "ports2")] + args,
                           capture_output=True, text=True, timeout=20)
        print(f"second {'ephemeral' if args else 'fixed ports'}: status {r.returncode}, said {r.stderr.strip()!r}, "
              f"files changed: {files_of(data) != before}")
    m.send(gift(10002, 101, 1, ""))
    print(f"second: the first still serves: {m.wait_for({MONEY, CHAT}) is not None}")
    stop(proc, signal.SIGTERM)
    shutil.rmtree(work)


def upgrade(exe):
    fixtures = os.path.join(HERE, "fixtures")
    for name in sorted(n for n in os.listdir(fixtures) if os.path.isdir(os.path.join(fixtures, n))):
        work = tempfile.mkdtemp(prefix="kept-upgrade-")
        data = os.path.join(work, "data")
        fresh_data(data)
        for f in os.listdir(os.path.join(fixtures, name)):
            shutil.copy(os.path.join(fixtures, name, f), data)
        before = open(os.path.join(data, "accounts.state"), "rb").read()
        ids = sorted(int(x) for x in re.findall(rb"^\[(9\d{4})\]", before, re.M))
        try:
            proc, ports = launch(exe, work, data, "w")
        except FileNotFoundError:  # it did not start: it says why
            time.sleep(0.5)
            print(f"upgrade {name}: refused to start: {open(os.path.join(work, 'log')).read().strip()[:300]!r}")
            shutil.rmtree(work)
            continue
        time.sleep(1.5)  # past the first sweep
        log = open(os.path.join(work, "log")).read()
        held = {row[0] for row in sqlite3.connect(f"file:{os.path.join(data, 'kept.db')}?mode=ro", uri=True)
                .execute("SELECT id FROM accounts")}
        stop(proc, signal.SIGTERM)
        after = open(os.path.join(data, "accounts.state"), "rb").read()
        kept = [i for i in ids if i in held]
        print(f"upgrade {name}: made accounts {ids} kept {kept}; accounts.state left as it was: {after == before}; "
              f"log: {[l for l in log.splitlines() if 'retired' in l or 'import' in l or 'refus' in l][:3]}")
        shutil.rmtree(work)


def downgrade(exe, prev):
    work = tempfile.mkdtemp(prefix="kept-down-")
    data = os.path.join(work, "data")
    fresh_data(data)
    proc, ports = launch(exe, work, data, "w")
    room, web = ports["room"], ports["http"]
    register(web, "carol", "127.0.0.21")
    register(web, "erin", "127.0.0.22")
    vid, vpw = visitor(web, "127.0.0.23")
    host = member(room, 10003, "host123")
    host.send(room_info_with_owner1(host, 90001))
    time.sleep(0.4)
    guest = member(room, vid, vpw)
    host.send(frame(9, struct.pack("<iii", vid, 503, 50) + text("")))  # 500,000 gold
    guest.wait_for({MONEY})
    time.sleep(0.4)
    host.send(frame(30, struct.pack("<iiiB", vid, 2, 86400000, 1)))
    time.sleep(0.5)
    for m in (host, guest):
        m.close()
    stop(proc, signal.SIGTERM)
    print(f"downgrade: today's run: carol 90000, erin 90001 (vice-owner of 1001), visitor {vid} with 500,000 gold and a chat ban")
    proc, ports = launch(prev, work, data, "a")
    demo = member(ports["room"], 10001, "demo123")
    friend = member(ports["room"], 10002, "friend123")
    demo.send(gift(10002, 101, 1, ""))
    demo.wait_for({MONEY})
    register(ports["http"], "mallory", "127.0.0.24")
    time.sleep(0.6)
    stop(proc, signal.SIGTERM)
    text_after = open(os.path.join(data, "accounts.state"), "rb").read()
    gold_of_demo = re.compile(rb"\[10001\][^\[]*?Gold=(\d+)")
    demo_gold = gold_of_demo.search(text_after).group(1)
    mallory = re.compile(rb"\[(\d+)\]\r\nName=mallory")
    print(f"downgrade: the older program wrote accounts.state back: visitor section kept: {b'guest' in text_after}; "
          f"mallory's id: {mallory.findall(text_after)}")
    r = subprocess.run([exe, "--ephemeral", "--data", data + "/", "--port-file", os.path.join(work, "ports3")],
                       capture_output=True, text=True, timeout=20)
    print(f"downgrade: today's again: status {r.returncode}, said {r.stderr.strip()[:300]!r}")
    for way in ("--keep-database", "--import-files"):
        if os.path.exists(os.path.join(work, "ports")):
            os.remove(os.path.join(work, "ports"))  # the older program's
        proc = subprocess.Popen([exe, "--ephemeral", "--data", data + "/", way, "--port-file",
                                 os.path.join(work, "ports"), "--bot-interval", "0"],
                                stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "log"), "a"))
        for _ in range(300):
            if os.path.exists(os.path.join(work, "ports")) and len(open(os.path.join(work, "ports")).read().splitlines()) >= 3:
                break
            time.sleep(0.05)
        ports = dict(line.strip().split("=") for line in open(os.path.join(work, "ports")))
        room = int(ports["room"])
        g = member(room, vid, vpw)
        e = member(room, 90001, "pw")
        d = member(room, 10001, "demo123", 1003)
        print(f"downgrade: {way}: visitor {vid} signs in: {g is not None}, money {entered_money(g) if g else None}; "
              f"erin signs in: {e is not None}; demo's money {entered_money(d) if d else None} (the older program "
              f"left {demo_gold.decode()} gold)")
        stop(proc, signal.SIGTERM)
    shutil.rmtree(work)


def main():
    exe = sys.argv[1]
    which = sys.argv[2:] or ["second", "upgrade", "fulldisk", "kills", "downgrade"]
    if "second" in which:
        second(exe)
    if "upgrade" in which:
        upgrade(exe)
    if "fulldisk" in which:
        fulldisk(exe, "term")
        fulldisk(exe, "kill")
    if "kills" in which:
        kills(exe, int(os.environ.get("KILLS", "40")))
    if "downgrade" in which and os.environ.get("PREV"):
        downgrade(exe, os.environ["PREV"])


if __name__ == "__main__":
    main()
