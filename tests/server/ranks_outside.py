#!/usr/bin/env python3
"""Ranks, relayed texts and look-alike nicknames, from outside the built demo
service (no namespace needed; loopback only):

    tests/server/ranks_outside.py build/dev/bin/quenlo-server

  ranks       a vice-owner of room 1001 blacklists 站长 (role 255), the other
              vice-owner and the master while they are away, and a plain
              member; who of them is refused entry, before and after a
              restart; then the operator lifts the member with --lift.
  texts       a manager's room notice of 5,000 bytes, a staff system notice
              of 6,020 bytes with CR, LF, 0x01 and 0x07, a horn and a line
              with a bell: what a listening member received.
  nicknames   the registration page asked for look-alikes of 站长, 房主阿杰
              and a Latin name, in UTF-8 as a browser sends them: how many
              were made.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.parse

from attack_outside import Member, chat_html, enter, frame, http_get, launch, text

VICE1, VICE2, PLAIN = 30001, 30002, 30003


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


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else "build/dev/bin/quenlo-server"
    folder = tempfile.mkdtemp(prefix="quenlo-ranks-")
    try:
        data = setup(folder)
        print("ranks")
        trial_ranks(exe, folder, data)
        print("texts")
        trial_texts(exe, folder, data)
        print("nicknames")
        trial_nicknames(exe, folder, data)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
