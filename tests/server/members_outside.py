#!/usr/bin/env python3
"""Members against members, from outside the built demo service, as a
listening member of room 1001 sees it. Run it inside a network namespace:

    unshare -n bash -c 'ip link set lo up; tests/server/members_outside.py build/dev/bin/quenlo-server'

  auto replies  three registrants whisper to a member with automatic replies
                on, each every 0.31 s for 20 s; his client answers every ask
                as the real client does (a public line to the whisperer); he
                types a line every 2 s. How many of his lines and of the
                replies reached the listener.
  invitations   the room's master invites the member to the mic; what the
                listener saw of his mic in the next 3 s; then the member says
                yes and the listener's wait for his picture is timed.
  unread        a member who never reads while 20 others each say a line
                of 600 bytes every 0.31 s: when the service drops him (as
                its log says), and how much he can read after that.
"""

import fcntl
import os
import select
import socket
import struct
import sys
import tempfile
import shutil
import termios
import time

from attack_outside import Member, chat_html, enter, frame, plain_accounts, start_service, text

HOSTILES = (30001, 30002, 30003)
TALKERS = range(31000, 31020)


def say(to, html, stealthily=0, auto_reply=0, nick=""):
    return frame(7, struct.pack("<i", to) + text(nick) + bytes([stealthily, auto_reply]) + text(html))


def invite(kind, user):
    return frame(4, struct.pack("<ii", kind, user))


def reply_mic(user, agree):
    return frame(29, struct.pack("<ii", user, agree))


def joined(port, user, password):
    m = Member(port)
    m.send(enter(1001, user, password))
    assert m.wait_for({101}) == 101, user
    m.pump(0.2)
    return m


def lines_with(member, part, since):
    n = 0
    for t, i, b in member.heard:
        if t >= since and i == 100 and part.encode("gbk") in chat_html(b)[0]:
            n += 1
    return n


def attack_auto_replies(port):
    listener = joined(port, 10002, "friend123")
    target = joined(port, 10001, "demo123")
    hostiles = [joined(port, u, "pw") for u in HOSTILES]
    start = time.monotonic()
    typed = asks = 0
    seen = 0
    step = 0
    while time.monotonic() - start < 20:
        for h in hostiles:
            h.send(say(10001, "psst", stealthily=1))
        if step % 7 == 0:
            target.send(say(0, "typed-%d" % step))
            typed += 1
        step += 1
        target.pump(0.31)
        for t, i, b in target.heard[seen:]:
            if i == 118:  # OnAutoReply: the client answers at once
                asks += 1
                who = struct.unpack_from("<i", b)[0]
                target.send(say(who, '<FONT STYLE="font:10pt">away</FONT>', auto_reply=1))
        seen = len(target.heard)
        for h in hostiles:
            h.pump(0.001)
    listener.pump(1.0)
    print("auto replies: %d whisperers every 0.31 s for 20 s: the member typed %d lines, the listener got %d; "
          "his client was asked %d times and %d replies reached the listener"
          % (len(hostiles), typed, lines_with(listener, "typed-", start), asks, lines_with(listener, "away", start)))
    for m in [listener, target] + hostiles:
        m.close()


def attack_invitations(port):
    time.sleep(1.0)  # the accounts' wait between entries to one room
    listener = joined(port, 10002, "friend123")
    target = joined(port, 10001, "demo123")
    master = joined(port, 10003, "host123")

    def mic_of_target(since):
        n = 0
        for t, i, b in listener.heard:
            if t >= since and i in (109, 114):  # OnUserMicState, OnOpenVideo
                user = struct.unpack_from("<i", b, 0 if i == 109 else 1)[0]
                n += user == 10001
        return n

    start = time.monotonic()
    master.send(invite(1, 10001))
    for _ in range(10):
        master.send(invite(1, 10001))
    listener.pump(3.0)
    target.pump(0.3)
    asked = lines_with(target, "rm:agree_10003", start)
    print("invitations: 11 invitations in a burst; the member was asked %d time(s); in 3 s the listener saw %d "
          "mic events of his" % (asked, mic_of_target(start)))
    agreed = time.monotonic()
    target.send(reply_mic(10003, 1))
    while mic_of_target(agreed) < 2 and time.monotonic() - agreed < 5:
        listener.pump(0.01)
    print("invitations: after his yes the listener had his mic state and picture's stream in %.0f ms (%d events)"
          % ((time.monotonic() - agreed) * 1000, mic_of_target(agreed)))
    for m in (listener, target, master):
        m.close()


def attack_unread(port, log):
    """A member who never reads while 20 others talk at their pace: when the service drops him (its log names
    the drop: a connection closed with data unsent shows the client nothing until he reads), and how much he
    could still read then."""
    time.sleep(1.0)  # the accounts' wait between entries to one room
    listener = joined(port, 10002, "friend123")
    deaf = Member(port)
    deaf.send(enter(1001, 10001, "demo123"))
    speakers = [joined(port, u, "pw") for u in TALKERS]
    line = '<FONT STYLE="font:10pt">' + "x" * 600 + "</FONT>"
    logged = open(log, errors="replace").read().count("does not read")
    start, sent, dropped = time.monotonic(), 0, None
    while time.monotonic() - start < float(os.environ.get("UNREAD_SECONDS", 180)) and dropped is None:
        for sp in speakers:
            sp.send(say(0, line))
            sent += 1
        until = time.monotonic() + 0.31
        while time.monotonic() < until:
            for m in speakers + [listener]:
                m.pump(0.005)
        if open(log, errors="replace").read().count("does not read") > logged:
            dropped = time.monotonic() - start
    line_in_log = [x for x in open(log, errors="replace").read().splitlines() if "does not read" in x]
    held = struct.unpack("i", fcntl.ioctl(deaf.sock, termios.FIONREAD, b"\0" * 4))[0]
    total, ended = 0, "still open"
    deaf.sock.settimeout(10)
    try:
        while True:
            chunk = deaf.sock.recv(65536)
            if not chunk:
                ended = "ended"
                break
            total += len(chunk)
    except socket.timeout:
        pass
    except OSError:
        ended = "reset"
    listener.pump(0.5)
    print("unread: %d members talk (%d lines of 600 bytes); a member who never reads was %s (%s); his receive "
          "buffer held %d KB, and reading then he got %d KB in all before the connection %s; the listener heard %d "
          "of the lines"
          % (len(speakers), sent, "dropped after %.1f s" % dropped if dropped else "not dropped",
             line_in_log[-1].partition(": ")[2] if line_in_log else "no log line", held // 1024, total // 1024,
             ended, lines_with(listener, "xxxxxxxxxx", start)))
    for m in [listener, deaf] + speakers:
        m.close()


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else "build/dev/bin/quenlo-server"
    folder = tempfile.mkdtemp(prefix="quenlo-members-")
    extra = "".join("\n[%d]\nName=hostile%d\nPassword=pw\nNickName=H%d\nRole=1\nLevel=100\n" % (u, u, u)
                    for u in HOSTILES) + plain_accounts(TALKERS[0], len(TALKERS), "talker")
    proc, ports = start_service(exe, folder, extra)
    try:
        attack_auto_replies(ports["room"])
        attack_invitations(ports["room"])
        attack_unread(ports["room"], os.path.join(folder, "log"))
    finally:
        proc.terminate()
        proc.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
