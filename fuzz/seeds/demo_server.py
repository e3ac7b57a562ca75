#!/usr/bin/env python3
"""Seeds of the demo_server target: clients that enter a room, chat and
sign in to the login server, their frames sent whole, in pieces and several
at once. Usage: fuzz/seeds/demo_server.py <folder>"""
import hashlib
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from room_service import font, frame, text, i32  # noqa: E402
import seedfiles  # noqa: E402

ROOM_A, ROOM_B, LOGIN = 0, 1, 2


def send(client, data, piece=256):
    """Steps that send data from the client in writes of at most piece bytes."""
    out = b""
    for at in range(0, len(data), piece):
        chunk = data[at:at + piece]
        out += bytes([0 * 3 + client, len(chunk) - 1]) + chunk
    return out


def read(client):
    return bytes([1 * 3 + client])


def hang_up(client):
    return bytes([2 * 3 + client])


def idle(ms):
    return bytes([3 * 3 + 15 * ms])


def ask(page, place, parts=b""):
    """Client A's step that asks the web server for page (0..7) with a head
    of the given parts; place < 144 pads the head to the bound + place % 9 - 4,
    144 <= place < 162 the request line alone."""
    body = bytes([place]) + parts
    return bytes([4 * 3 + ROOM_A, 240 + page]) + struct.pack("<H", len(body)) + body


def enter(user, password):
    md5 = hashlib.md5(password.encode()).hexdigest()
    return frame(1, struct.pack("<ii", 1001, user) + text("") + text(md5) + struct.pack("<HB", 31001, 0))


def chat(html):
    return frame(7, i32(0) + text("") + bytes([0, 0]) + text(html))


def say(client, msg_id, body):
    """Steps that send one frame of the client's and read what comes back
    to both members (each read takes what is there at once: idles let the
    service answer first)."""
    return send(client, frame(msg_id, body)) + settle()


def settle():
    return (idle(3) * 4 + read(ROOM_A) + read(ROOM_B)) * 3


def login_request(user, password):
    md5 = hashlib.md5(password.encode()).hexdigest().encode()
    body = struct.pack("<II", 0x1112, 0x111F) + bytes(16) + struct.pack("<Hi", 0, user) + bytes(32)
    body += struct.pack("<I", 0) + bytes([len(md5)]) + md5 + bytes(33 - len(md5))
    return body


def version_request():
    return struct.pack("<II", 0x1112, 0x1113) + bytes([127, 0, 0, 1]) + struct.pack("<Hi", 7400, 0)


SEEDS = {
    "enter_and_chat": send(ROOM_A, enter(10001, "demo123")) + read(ROOM_A) + send(ROOM_A, chat("大家好")) + read(ROOM_A),
    "frames_in_pieces": send(ROOM_A, enter(10001, "demo123") + chat("一") + chat("二"), piece=5) + read(ROOM_A),
    "two_clients": send(ROOM_A, enter(10001, "demo123")) + send(ROOM_B, enter(10003, "host123")) + read(ROOM_B)
    + send(ROOM_B, chat("你好")) + read(ROOM_A) + hang_up(ROOM_A) + read(ROOM_B),
    "silent_reader": send(ROOM_A, enter(10001, "demo123")) + b"".join(send(ROOM_B, enter(10003, "host123")) + hang_up(ROOM_B) for _ in range(6))
    + idle(3) + read(ROOM_A),
    "never_enters": send(ROOM_A, chat("x")) + idle(3) + idle(3) + read(ROOM_A),
    "login": send(LOGIN, version_request()) + read(LOGIN) + send(LOGIN, login_request(10001, "demo123"), piece=7) + read(LOGIN),
    "web_asks_about_the_bound": b"".join(ask(place % 8, place, b"area\x001\x00Find\x00x") for place in range(9)),
    "web_asks_long_line": ask(0, 200, b"q\x00" + b"\xff" * 2800) + ask(1, 200, b"q\x00" + b"a" * 8200),
    "web_asks_queries": ask(2, 200, b"area\x001\x00AREA\x002\x00find\x00%&=+") + ask(7, 200)
    + ask(3, 200, b"a\x00b\x00" * 150),
    # The request line itself at the bound and a few bytes around it, with no
    # query (414 past it, 431 within it, the head being longer) and with one.
    "web_asks_line_at_the_bound": b"".join(ask(place % 8, place) for place in range(144, 153))
    + b"".join(ask(0, place, b"q\x001") for place in range(153, 162)),
    # A guesser's tries pipelined on one connection, the fourth held by the
    # pace, and the guesser gone before it falls due: the service gives his
    # connection back at once.
    "departed_guesser": send(LOGIN, b"".join(login_request(10002, "wrong%d" % i) for i in range(8))) + read(LOGIN)
    + hang_up(LOGIN) + send(ROOM_B, b"".join(enter(10002, "wrong%d" % i) for i in range(8))) + hang_up(ROOM_B),
    # Each text others are sent, one byte past its box's bound and at it: a
    # line (700), a horn (200), a gift's message (40) and a room notice (800),
    # each read by both members.
    "text_bounds": send(ROOM_A, enter(10001, "demo123")) + send(ROOM_B, enter(10003, "host123")) + settle()
    + b"".join(say(ROOM_A, 7, i32(0) + text("") + bytes([0, 0]) + text(font("a" * n))) for n in (701, 700))
    + b"".join(say(ROOM_A, 24, text(font("b" * n))) for n in (201, 200))
    + b"".join(say(ROOM_B, 8, i32(10001, 101, 1) + text("c" * n)) for n in (41, 40))
    + b"".join(say(ROOM_B, 22, text(font("d" * n))) for n in (801, 800)),
    "bad_frame": send(ROOM_A, b"\xff\xff\xff\xff\x01\x00") + read(ROOM_A) + send(LOGIN, b"\x12\x11\x00\x00\x99\x99\x00\x00") + read(LOGIN),
}


def main():
    seedfiles.write(sys.argv[1] if len(sys.argv) > 1 else ".", SEEDS)


if __name__ == "__main__":
    main()
