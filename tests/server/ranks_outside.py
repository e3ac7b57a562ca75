#!/usr/bin/env python3
"""Ranks, relayed texts and look-alike nicknames, from outside the built demo
service (no namespace needed; loopback only):

    tests/server/ranks_outside.py build/dev/bin/quenlo-server

  ranks       a vice-owner of room 1001 blacklists 站长 (role 255), the other
              vice-owner and the master while they are away, and a plain
              member; who of them is refused entry, before and after a
              restart; then the operator lifts the member with --lift.
  temporary manager
              the master makes a VIP a temporary manager (role 29), who puts
              out and lists 10 members present and tries 10 away: what he was
              told, who is refused entry while he stays and once he left.
  address bans
              site staff puts a member out with 踢出房间并封IP on 127.0.0.1
              (every program of the machine) and one on 127.0.0.7: whether
              he and other accounts from there enter again.
  texts       a manager's room notice of 5,000 bytes, a staff system notice
              of 6,020 bytes with CR, LF, 0x01 and 0x07, a horn and a line
              with a bell: what a listening member received.
  nicknames   the registration page asked for look-alikes of 站长, 房主阿杰
              and a Latin name, in UTF-8 as a browser sends them: how many
              were made.
  names       names people have beside held look-alikes (於小 by 于小, Arnie
              by Amie, "Li Na" by Lina...), look-alikes of held names (好友小眀,
              站镸, 副室主ㄧ...), and Tom and T0m once Tom was renamed while a
              Cyrillic Тom kept from before still stands: how many were made.
"""

import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

from attack_outside import Member, chat_html, enter, frame, http_get, launch, plain_accounts, rename, text

VICE1, VICE2, PLAIN = 30001, 30002, 30003
TEMP = 30005  # a VIP of level 1060, made a temporary manager (role 29) by the master
MEMBERS = range(31000, 31020)
# Nicknames held before the names below are asked for; "Tom" (30108) and a Cyrillic "Тom" were both kept
# from before.
HELD_NAMES = ["于小", "李干", "Amie", "Emie", "Lina", "普通会员", "管理员甲", "副室主一", "Tom", "Тom"]
HONEST_NAMES = ["於小", "李乾", "Arnie", "Ernie", "Li Na"]
LOOK_ALIKES = ["好友小眀", "演示用戸", "普通会貟", "站镸", "管理员曱", "副室主—", "副室主ㄧ", "Tom丨"]


def kick(op, user):
    return frame(21, bytes([op]) + struct.pack("<i", user))


def joined(port, user, password):
    m = Member(port)
    m.send(enter(1001, user, password))
    assert m.wait_for({101}) == 101, user
    m.pump(0.2)
    return m


def refused(port, user, password):
    m = Member(port)
    m.send(enter(1001, user, password))
    got = m.wait_for({101, 103})
    m.close()
    return got == 103


def setup(folder):
    data = os.path.join(folder, "data")
    os.makedirs(data)
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "server")
    shutil.copy(os.path.join(src, "accounts.ini"), data)
    rooms = open(os.path.join(src, "rooms.ini"), encoding="utf-8").read()
    rooms = rooms.replace("[Room1001]\n", "[Room1001]\nOwner1=%d\nOwner2=%d\n" % (VICE1, VICE2), 1)
    open(os.path.join(data, "rooms.ini"), "w", encoding="utf-8").write(rooms)
    with open(os.path.join(data, "accounts.ini"), "a", encoding="utf-8") as a:
        for u in (VICE1, VICE2, PLAIN):
            a.write("\n[%d]\nName=u%d\nPassword=pw\nNickName=U%d\nRole=1\nLevel=100\n" % (u, u, u))
        a.write("\n[30004]\nName=tommy\nPassword=pw\nNickName=Tommy\nRole=1\nLevel=100\n")
        a.write("\n[%d]\nName=vip\nPassword=pw\nNickName=Vip\nRole=1\nLevel=1060\n" % TEMP)
        a.write(plain_accounts(MEMBERS[0], len(MEMBERS), "member"))
        for i, nick in enumerate(HELD_NAMES):
            a.write("\n[%d]\nName=held%d\nPassword=pw\nNickName=%s\nRole=1\nLevel=100\n" % (30100 + i, i, nick))
    return data


def trial_ranks(exe, folder, data):
    proc, ports = launch(exe, folder, data, "w")
    targets = [(10004, "admin123", "站长 (255)"), (VICE2, "pw", "the other vice-owner"),
               (10003, "host123", "the master"), (PLAIN, "pw", "a plain member")]
    try:
        vice = joined(ports["room"], VICE1, "pw")
        for user, _, _ in targets:
            vice.send(kick(4, user))
            vice.pump(0.35)
        for user, password, who in targets:
            print("  %-22s away, blacklisted by a vice-owner: %s" %
                  (who, "refused entry" if refused(ports["room"], user, password) else "enters"))
    finally:
        proc.terminate()
        proc.wait()
    lifted = subprocess.run([exe, "--data", data + "/", "--lift", "blacklist", "1001", str(PLAIN)],
                            capture_output=True, text=True)
    print("  --lift blacklist 1001 %d: exit %d, %s" % (PLAIN, lifted.returncode, lifted.stdout.strip()))
    proc, ports = launch(exe, folder, data, "a")
    try:
        for user, password, who in targets:
            print("  %-22s after a restart and the lift: %s" %
                  (who, "refused entry" if refused(ports["room"], user, password) else "enters"))
    finally:
        proc.terminate()
        proc.wait()


def trial_temporary(exe, folder, data):
    proc, ports = launch(exe, folder, data, "a")
    try:
        room = ports["room"]
        master = joined(room, 10003, "host123")
        temp = joined(room, TEMP, "pw")
        master.send(frame(18, struct.pack("<i", TEMP)))
        temp.pump(0.5)
        present = [joined(room, u, "pw") for u in MEMBERS[:10]]
        start = time.monotonic()
        for u in MEMBERS:  # the first ten present, the others away
            temp.send(kick(2, u))
            temp.pump(0.35)
        took = time.monotonic() - start
        away_refused = sum("临时管理只能处理房间中的用户".encode("gbk") in h[2] for h in temp.heard if h[1] == 100)
        time.sleep(0.4)
        kept_out = sum(refused(room, u, "pw") for u in MEMBERS[:10])
        print("  a temporary manager put out and listed 10 members present and tried 10 away in %.1f s: %d of the "
              "away refused him; while he stays, %d of the 10 listed are refused entry" % (took, away_refused, kept_out))
        temp.close()
        time.sleep(0.5)
        back = sum(not refused(room, u, "pw") for u in MEMBERS[:10])
        print("  once he left: %d of the 10 enter again" % back)
        for m in present + [master]:
            m.close()
    finally:
        proc.terminate()
        proc.wait()


def entered_from(port, source, user, password):
    s = socket.socket()
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    m = Member.__new__(Member)
    m.sock, m.buf, m.heard = s, b"", []
    m.send(enter(1001, user, password))
    got = m.wait_for({101, 103})
    return m if got == 101 else None


def trial_address_bans(exe, folder, data):
    proc, ports = launch(exe, folder, data, "a")
    try:
        room = ports["room"]
        staff = joined(room, 10004, "admin123")
        for user, source in ((MEMBERS[10], "127.0.0.1"), (MEMBERS[11], "127.0.0.7")):
            m = entered_from(room, source, user, "pw")
            staff.send(kick(3, user))
            staff.pump(0.4)
            m.close()
            others = [entered_from(room, source, u, "pw") for u in MEMBERS[12:16]] if source == "127.0.0.1" else \
                [entered_from(room, source, MEMBERS[16], "pw")]
            print("  踢出房间并封IP of a member on %s: he enters again: %s; other accounts from there enter: %d of %d"
                  % (source, entered_from(room, "127.0.0.9", user, "pw") is not None,
                     sum(o is not None for o in others), len(others)))
            for o in others:
                if o:
                    o.close()
            time.sleep(0.7)
        staff.close()
    finally:
        proc.terminate()
        proc.wait()


def trial_texts(exe, folder, data):
    proc, ports = launch(exe, folder, data, "a")
    try:
        listener = joined(ports["room"], 10002, "friend123")
        manager = joined(ports["room"], 10003, "host123")  # the master
        staff = joined(ports["room"], 10004, "admin123")
        font = "<FONT STYLE=\"font:10pt 宋体; color:#000000\">"
        sent = [
            ("room notice of 5,000 bytes", manager, frame(22, text(font + "n" * 5000 + "</FONT>")), {105}),
            ("system notice of 6,020 bytes", staff, frame(23, text(("a\r\n\x01\x07" * 1505))), {100}),
            ("system notice of 200 bytes", staff, frame(23, text("s" * 200)), {100}),
            ("horn with 0x01", staff, frame(24, text(font + "a\x01z</FONT>")), {106}),
            ("line with a bell", staff, frame(7, struct.pack("<i", 0) + text("") + bytes([0, 0]) +
                                          text(font + "ding\x07</FONT>")), {100}),
        ]
        for name, who, data_, ids in sent:
            listener.pump(0.4)
            before = len(listener.heard)
            who.send(data_)
            listener.pump(0.5)
            got = [h for h in listener.heard[before:] if h[1] in ids]
            size = max((len(h[2]) for h in got), default=0)
            print("  %-28s reached the listener: %s" % (name, "yes, %d bytes" % size if got else "no"))
    finally:
        proc.terminate()
        proc.wait()


def trial_nicknames(exe, folder, data):
    proc, ports = launch(exe, folder, data, "a")
    looks = ["站長", "房主阿傑", "站 长", "站长.", "站长。", "站长·", "站　长", "站\u200b长", "站\u00a0长",
             "站长\ufeff", "Тommy", "Tοmmy", "ＴＯＭＭＹ", "T0mmy", "tommy", "站-长", "站长、", "房主·阿杰",
             "站長。", "TOMMY", "T0MMY"]
    distinct = ["站长2", "房主阿明", "Timmy", "Tom Lee", "Tomrny"]
    try:
        made = {True: 0, False: 0}
        for i, nick in enumerate(looks + distinct):
            page = http_get(ports["http"], "/SoftReg.jsp?RegisterType=0&Charset=utf-8&NewPassword=pw&NewAccount=look%d"
                            "&NickName=%s" % (i, urllib.parse.quote(nick.encode("utf-8"))), "127.0.%d.1" % (i + 1))
            made[nick in distinct] += 'id="Account"' in page
        print("  look-alikes made: %d of %d; distinct names made: %d of %d" %
              (made[False], len(looks), made[True], len(distinct)))
    finally:
        proc.terminate()
        proc.wait()


def trial_names(exe, folder, data):
    proc, ports = launch(exe, folder, data, "a")
    try:
        def register(i, nick):
            page = http_get(ports["http"], "/SoftReg.jsp?RegisterType=0&Charset=utf-8&NewPassword=pw&NewAccount=name%d"
                            "&NickName=%s" % (i, urllib.parse.quote(nick.encode("utf-8"))), "127.1.%d.1" % (i + 1))
            return 'id="Account"' in page

        honest = [n for i, n in enumerate(HONEST_NAMES) if register(i, n)]
        looks = [n for i, n in enumerate(LOOK_ALIKES) if register(10 + i, n)]
        print("  names people have beside a held one (%s): %d of %d made" %
              (", ".join(f"{n} by {h}" for n, h in zip(HONEST_NAMES, HELD_NAMES)), len(honest), len(HONEST_NAMES)))
        print("  look-alikes of held names: %d of %d made %s" % (len(looks), len(LOOK_ALIKES), looks))
        tom = joined(ports["room"], 30108, "pw")
        tom.send(rename("pw", "Thomas", 1))
        tom.pump(0.5)
        tom.close()
        renamed = not register(22, "Thomas")  # held now, if the rename took
        again = [n for i, n in enumerate(["Tom", "T0m"]) if register(20 + i, n)]
        print("  with Tom renamed Thomas (%s) and a Cyrillic Тom still held: Tom and T0m made: %s"
              % ("taken" if renamed else "NOT taken", again or "none"))
    finally:
        proc.terminate()
        proc.wait()


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else "build/dev/bin/quenlo-server"
    folder = tempfile.mkdtemp(prefix="quenlo-ranks-")
    try:
        data = setup(folder)
        print("ranks")
        trial_ranks(exe, folder, data)
        print("temporary manager")
        trial_temporary(exe, folder, data)
        print("address bans")
        trial_address_bans(exe, folder, data)
        print("texts")
        trial_texts(exe, folder, data)
        print("nicknames")
        trial_nicknames(exe, folder, data)
        print("names")
        trial_names(exe, folder, data)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
