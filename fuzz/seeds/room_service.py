#!/usr/bin/env python3
"""Seeds of the room_service target: four members of the demo service's rooms
(data/server/) signed in, then each message clients send, from a member whose
role lets it act, so every handler's work is reached, not only its refusal.
Gifts, cheques and seals are the target's shop (fuzz/room_service.cpp): gifts
101 and 103, coin 501, cheque 503, seals 1101, 4401 and 3301 (type * 1000 + id).
Usage: fuzz/seeds/room_service.py <folder>   (writes one file per scene)"""
import hashlib
import os
import struct
import sys

ACCOUNTS = {10001: "demo123", 10002: "friend123", 10003: "host123", 10004: "admin123"}
DEMO, FRIEND, HOST, ADMIN = 10001, 10002, 10003, 10004  # VIP, plain, room master, staff
SESSION = {DEMO: 0, FRIEND: 1, HOST: 2, ADMIN: 3}


def text(s):
    b = s.encode("gbk")
    return struct.pack("<H", len(b)) + b


def frame(msg_id, body=b""):
    return struct.pack("<IH", len(body) + 2, msg_id) + body


def say(user, msg_id, body=b""):
    """A message of the user's session: step byte (kind 3: a frame), frame."""
    return bytes([3 * 4 + SESSION[user]]) + frame(msg_id, body)


def close(user):
    return bytes([0 * 4 + SESSION[user]])


def bots():
    return bytes([1 * 4])


def drain(user):
    return bytes([2 * 4 + SESSION[user] + 4 * 8 * 3])  # kind 2, budget 1 + op % 200


def enter(user, room=1001, room_password="", password=None, hidden=0):
    md5 = hashlib.md5((password or ACCOUNTS[user]).encode()).hexdigest()
    body = struct.pack("<ii", room, user) + text(room_password) + text(md5) + struct.pack("<HB", (room + 30000) & 0xFFFF, hidden)
    return say(user, 1, body)


def font(s):
    """A text in the font a client wraps its inputs in."""
    return '<FONT STYLE="font:10pt 宋体;color:#000000">' + s + "</FONT>"


def i32(*v):
    return struct.pack("<" + "i" * len(v), *v)


ALL_IN = b"".join(enter(u) for u in (HOST, DEMO, FRIEND, ADMIN)) + b"".join(drain(u) for u in SESSION)

SCENES = {
    "enter_rooms": enter(DEMO, 1003) + enter(FRIEND, 1003) + enter(FRIEND, 1002, "1234") + enter(DEMO, 1002, "nope")
    + enter(HOST, 1002) + enter(ADMIN, 1001, hidden=1) + enter(FRIEND, 1001, password="wrong") + drain(DEMO) + close(DEMO),
    "leave": ALL_IN + say(FRIEND, 2) + enter(FRIEND) + close(FRIEND) + bots() + bots(),
    "public_mic": ALL_IN + say(DEMO, 3, struct.pack("<h", 1)) + say(FRIEND, 3, struct.pack("<h", 1))
    + say(DEMO, 5) + bots(),
    "private_mic": ALL_IN + say(DEMO, 3, struct.pack("<h", 2)) + say(FRIEND, 26, i32(DEMO)) + say(DEMO, 29, i32(FRIEND, 1))
    + say(FRIEND, 27, i32(DEMO)) + say(FRIEND, 26, i32(DEMO)) + say(DEMO, 29, i32(FRIEND, 1)) + say(DEMO, 28, i32(FRIEND))
    + say(ADMIN, 6, i32(DEMO)),
    "vip_mic": ALL_IN + say(DEMO, 3, struct.pack("<h", 3)) + say(ADMIN, 4, i32(3, FRIEND)) + say(HOST, 6, i32(FRIEND)),
    "invite_and_cancel": ALL_IN + say(HOST, 4, i32(1, FRIEND)) + say(HOST, 6, i32(FRIEND)) + say(FRIEND, 6, i32(HOST)),
    "chat": ALL_IN + say(DEMO, 7, i32(0) + text("") + bytes([0, 0]) + text("<b>大家好</b>"))
    + say(DEMO, 7, i32(FRIEND) + text("好友小明") + bytes([1, 0]) + text("悄悄话"))
    + say(FRIEND, 7, i32(DEMO) + text("演示用户") + bytes([0, 1]) + text("自动回复")),
    "gifts": ALL_IN + say(DEMO, 8, i32(FRIEND, 101, 3) + text("送你")) + say(DEMO, 8, i32(HOST, 103, 2) + text(""))
    + say(FRIEND, 8, i32(DEMO, 101, 0x7FFFFFFF) + text("")),
    "cheque": ALL_IN + say(HOST, 9, i32(FRIEND, 503, 50) + text("好友小明")) + say(DEMO, 9, i32(FRIEND, 503, 99999) + text(""))
    + say(DEMO, 9, i32(FRIEND, 501, 50) + text("")),
    "gold_gifts": ALL_IN + say(DEMO, 8, i32(FRIEND, 501, 50) + text("")) + say(HOST, 8, i32(DEMO, 401, 2) + text("车"))
    + say(FRIEND, 8, i32(HOST, 501, 10) + text("")),
    "profile": ALL_IN + say(DEMO, 10, text(hashlib.md5(b"demo123").hexdigest()) + text("新名字") + text(hashlib.md5(b"new").hexdigest()) + i32(3))
    + say(FRIEND, 10, text("0" * 32) + text("x") + text("") + i32(1)),
    "exchange_and_dice": ALL_IN + say(DEMO, 11, i32(100)) + say(HOST, 11, i32(1001)) + say(HOST, 11, i32(1999))
    + say(DEMO, 12, i32(2)) + say(FRIEND, 12, i32(5)),
    "favorite": ALL_IN + say(DEMO, 13) + say(FRIEND, 13) + close(FRIEND) + say(FRIEND, 13),
    "queries": ALL_IN + say(DEMO, 14, i32(FRIEND)) + say(ADMIN, 17, i32(DEMO)) + say(DEMO, 17, i32(FRIEND)),
    "seals": ALL_IN + say(DEMO, 15, i32(FRIEND, 1101) + text("好友小明")) + say(ADMIN, 16, i32(FRIEND) + text("好友小明"))
    + say(FRIEND, 16, i32(FRIEND) + text("")) + say(FRIEND, 15, i32(DEMO, 3301) + text("演示用户"))
    + say(HOST, 15, i32(ADMIN, 4401) + text("站长")) + say(DEMO, 15, i32(HOST, 4401) + text("")) + say(HOST, 16, i32(ADMIN) + text("")),
    "managers": ALL_IN + say(HOST, 18, i32(FRIEND)) + say(HOST, 19, i32(FRIEND)) + say(HOST, 20, i32(DEMO))
    + say(DEMO, 18, i32(FRIEND)) + say(FRIEND, 20, i32(DEMO)),
    "kick": ALL_IN + say(HOST, 21, bytes([1]) + i32(FRIEND)) + enter(FRIEND) + say(ADMIN, 21, bytes([2]) + i32(DEMO))
    + enter(DEMO) + say(FRIEND, 21, bytes([1]) + i32(HOST)) + say(ADMIN, 21, bytes([4]) + i32(FRIEND)),
    # Passes to a holder's stream: watchers who leave, close, are kicked or
    # enter again elsewhere lose theirs.
    "watchers_go": ALL_IN + say(HOST, 3, struct.pack("<h", 1)) + say(DEMO, 3, struct.pack("<h", 2))
    + say(FRIEND, 26, i32(DEMO)) + say(ADMIN, 26, i32(DEMO)) + say(ADMIN, 21, bytes([1]) + i32(FRIEND)) + say(ADMIN, 2)
    + enter(FRIEND) + enter(ADMIN) + say(FRIEND, 26, i32(DEMO)) + say(ADMIN, 26, i32(DEMO)) + close(ADMIN)
    + enter(FRIEND, 1003) + enter(ADMIN, 1001) + enter(DEMO, 1003) + bots(),
    # Money at the edge of a purse: friend's 1,000 gold buy a rose (10) but not
    # 150 of them, a coin (100) but not 11; demo's 5,000 pay one horn, not a
    # second, and no cheque (500,000 at least); host pays a cheque of 51 and
    # 9,999 roses; points change to gold at the minimum, one over, and beyond
    # what is held; seals put and taken off until the gold runs out.
    "money_edges": ALL_IN + say(FRIEND, 8, i32(DEMO, 101, 150) + text("")) + say(FRIEND, 8, i32(DEMO, 101, 100) + text(""))
    + say(FRIEND, 8, i32(HOST, 501, 11) + text("")) + say(FRIEND, 8, i32(HOST, 501, 1) + text(""))
    + say(DEMO, 24, text("一")) + say(DEMO, 24, text("二")) + say(DEMO, 9, i32(FRIEND, 503, 50) + text(""))
    + say(HOST, 9, i32(FRIEND, 503, 51) + text("")) + say(HOST, 8, i32(ADMIN, 101, 9999) + text(""))
    + say(HOST, 8, i32(HOST, 101, 1) + text("")) + say(HOST, 11, i32(1000)) + say(HOST, 11, i32(1001))
    + say(FRIEND, 11, i32(1000)) + say(ADMIN, 15, i32(FRIEND, 4401) + text("")) + say(FRIEND, 16, i32(FRIEND) + text(""))
    + say(DEMO, 15, i32(FRIEND, 1101) + text("")) + say(FRIEND, 15, i32(DEMO, 1101) + text("")),
    # A holder's mic of one kind, then of the other, with the same watchers:
    # what they were let in to for the first is not theirs for the second.
    "mic_kinds": ALL_IN + say(DEMO, 3, struct.pack("<h", 2)) + say(FRIEND, 26, i32(DEMO)) + say(DEMO, 29, i32(FRIEND, 1))
    + say(ADMIN, 26, i32(DEMO)) + say(DEMO, 29, i32(ADMIN, 1)) + say(DEMO, 5) + say(DEMO, 3, struct.pack("<h", 1))
    + say(DEMO, 5) + say(DEMO, 3, struct.pack("<h", 4)) + say(FRIEND, 26, i32(DEMO)) + say(DEMO, 29, i32(FRIEND, 1))
    + say(DEMO, 28, i32(FRIEND)) + say(ADMIN, 26, i32(DEMO)) + say(DEMO, 29, i32(ADMIN, 1)) + say(ADMIN, 27, i32(DEMO))
    + say(HOST, 3, struct.pack("<h", 1)) + say(HOST, 5) + say(HOST, 3, struct.pack("<h", 3)) + say(FRIEND, 26, i32(HOST))
    + say(HOST, 29, i32(FRIEND, 1)) + say(HOST, 6, i32(HOST)) + say(HOST, 3, struct.pack("<h", 1)),
    "notices": ALL_IN + say(HOST, 22, text("<font color=red>公告</font>")) + say(ADMIN, 23, text("系统消息"))
    + say(DEMO, 24, text("喇叭")) + say(FRIEND, 22, text("x")),
    "save_room": ALL_IN + say(HOST, 25, ("新房间名".encode("gbk") + bytes(231))[:231] + ("欢迎".encode("gbk") + bytes(2004))[:2004])
    + say(FRIEND, 25, bytes(231 + 2004)),
    # Each text others are sent, at its box's bound and one byte past it: a
    # line (700), a horn (200, demo's gold pays one), a gift's message (40,
    # from host), a room notice (800) and a system notice (200), each text
    # counted within the sender's font where it has one.
    "text_bounds": ALL_IN + b"".join(
        say(DEMO, 7, i32(0) + text("") + bytes([0, 0]) + text(font("a" * n))) for n in (701, 700))
    + say(DEMO, 24, text(font("b" * 201))) + say(DEMO, 24, text(font("b" * 200)))
    + say(HOST, 8, i32(FRIEND, 101, 1) + text("c" * 41)) + say(HOST, 8, i32(FRIEND, 101, 1) + text("c" * 40))
    + say(HOST, 22, text(font("d" * 801))) + say(HOST, 22, text(font("d" * 800)))
    + say(ADMIN, 23, text("e" * 201)) + say(ADMIN, 23, text("e" * 200)),
    # Every refusal of an entry: staff bans friend with his address (demo's
    # too: sessions 0 and 1 share one), then each enters again; a members'
    # room, a wrong room password, a room that is not there.
    "entry_refusals": ALL_IN + say(ADMIN, 21, bytes([3]) + i32(FRIEND)) + enter(FRIEND) + enter(DEMO)
    + enter(FRIEND, 1003) + enter(DEMO, 1002, "nope") + enter(HOST, 1009) + enter(DEMO, password="wrong"),
    "ban_chat": ALL_IN + say(HOST, 30, i32(FRIEND, 0, 60) + bytes([1])) + say(FRIEND, 7, i32(0) + text("") + bytes([0, 0]) + text("还能说吗"))
    + say(HOST, 30, i32(FRIEND, 0, 0) + bytes([0])) + say(FRIEND, 30, i32(HOST, 1, 60) + bytes([1])),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    everything = ALL_IN + b"".join(s[len(ALL_IN):] for s in SCENES.values() if s.startswith(ALL_IN))
    for name, data in list(SCENES.items()) + [("everything", everything)]:
        with open(os.path.join(out, "seed_" + name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
