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
"""

import struct
import sys
import tempfile
import shutil
import time

from attack_outside import Member, chat_html, enter, frame, start_service, text

HOSTILES = (30001, 30002, 30003)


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


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else "build/dev/bin/quenlo-server"
    folder = tempfile.mkdtemp(prefix="quenlo-members-")
    extra = "".join("\n[%d]\nName=hostile%d\nPassword=pw\nNickName=H%d\nRole=1\nLevel=100\n" % (u, u, u)
                    for u in HOSTILES)
    proc, ports = start_service(exe, folder, extra)
    try:
        attack_auto_replies(ports["room"])
        attack_invitations(ports["room"])
    finally:
        proc.terminate()
        proc.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
