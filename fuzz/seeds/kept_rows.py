#!/usr/bin/env python3
"""Seeds of the kept_start and kept_lift targets: rows of the service's
database (fuzz/KeptRows.h), whole and damaged. kept_lift's inputs are a
count of rows, the rows, then the lift asked for (its kind, room and item).
Usage: fuzz/seeds/kept_rows.py <corpus folder>"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import seedfiles  # noqa: E402

NUMBERS = [0, 1, 2, 5, 7, 30, 50, 235, 1001, 1002, 1003, 10001, 10002, 10003, 10004, 10005, 70000, -1,
           2**31 - 1, -2**31, 900001, 2**31, 2**63 - 1, 1700000000000]
ACCOUNTS, ROOMS, ITEMS, NEXT_ID = range(4)
MANAGER, BLACKLIST, ADDRESS, CHAT_BAN, KNOWN = range(5)


def num(v):
    return bytes([0, NUMBERS.index(v)]) if v in NUMBERS else b"\x01" + struct.pack("<q", v)


def text(s):
    b = s.encode("gbk") if isinstance(s, str) else s
    return bytes([2, len(b)]) + b


def blob(b):
    return bytes([5, len(b)]) + b


def real(x):
    return bytes([3, int(x * 4) & 0xFF])


NULL = b"\x04"


def value(v):
    if isinstance(v, bytes) and v[:1] in (b"\x00", b"\x01", b"\x02", b"\x03", b"\x04", b"\x05"):
        return v  # already a value
    if isinstance(v, int):
        return num(v)
    return text(v)


def room(rid, saved=1, name="大厅", password="", note="", rights=(1, 1, 1, 1), dice=1, speed=1, owners=(0, 0)):
    vals = [rid, saved, name, password, note, "欢迎", "", "", ""] + list(rights) + [dice, speed] + list(owners)
    return bytes([ROOMS]) + b"".join(value(v) for v in vals)


def item(rid, kind, seq, what, until=0):
    return bytes([ITEMS]) + b"".join(value(v) for v in (rid, kind, seq, what, until))


def account(uid, name, gold=100, points=5, known="", registered=0, visitor=0):
    md5 = "0" * 32
    vals = [uid, name, registered, visitor, gold, points, name, 1, md5, 0, 0, "", known]
    return bytes([ACCOUNTS]) + b"".join(value(v) for v in vals)


WHOLE = (room(1001, password="key word") + item(1001, MANAGER, 0, "10003") + item(1001, BLACKLIST, 1, "10002")
         + item(1001, ADDRESS, 2, "10.0.0.1") + item(1001, CHAT_BAN, 3, "10004", 1700000000000)
         + item(1001, KNOWN, 4, "::1") + room(1002, saved=0) + item(1002, BLACKLIST, 0, "10001")
         + account(10001, "demo", gold=5000, known="10.0.0.1,::1") + bytes([NEXT_ID]) + num(10005))

START = {
    "whole": WHOLE,
    "damaged_entries": room(1001) + item(1001, BLACKLIST, 0, "x7") + item(1001, CHAT_BAN, 1, "10002", "soon")
    + item(1001, 9, 2, "10003") + item(1001, BLACKLIST, 3, "10004"),
    "damaged_columns": room(1001, rights=("abc", real(1.5), 70000, NULL), speed=-1, owners=(2**31, "x")),
    "room_id_past_32_bits": room(1001) + room(2**32 + 1001, password="other") + item(2**32 + 1001, BLACKLIST, 0, "10002"),
    "damaged_money": account(10001, "demo", gold="lots", points=real(2.5), known=",10.0.0.9,,"),
    "made_accounts": account(10006, "newbie", registered=1, known="10.0.0.2") + account(10002, "FRIEND", gold=2**31)
    + bytes([NEXT_ID]) + text("x"),
}

# The lift asked for: kind (0 blacklist, 1 address, 2 manager), room, item.
def lift(rows, kind, rid, what):
    return bytes([len(rows)]) + b"".join(rows) + bytes([kind]) + value(rid) + value(what)


W = [room(1001, password="key word"), item(1001, MANAGER, 0, "10003"), item(1001, BLACKLIST, 1, "10002"),
     item(1001, BLACKLIST, 2, "10004"), item(1001, ADDRESS, 3, "10.0.0.1"), item(1001, CHAT_BAN, 4, "10004", 1700000000000),
     item(1001, KNOWN, 5, "::1")]
LIFT = {
    "blacklist_one": lift(W, 0, 1001, "10002"),
    "address_all": lift(W, 1, 1001, "all"),
    "manager_one": lift(W, 2, 1001, "10003"),
    "not_there": lift(W, 0, 1001, "10001"),
    "damaged_entry": lift(W + [item(1001, BLACKLIST, 6, "x7")], 0, 1001, "10002"),
    "damaged_column": lift([room(1001, rights=("abc", 1, 1, 1), owners=(real(2.5), 0))] + W[1:], 0, 1001, "10002"),
    "unknown_kind": lift(W + [item(1001, 7, 6, "later")], 0, 1001, "10004"),
    "chat_ban_end_damaged": lift(W + [item(1001, CHAT_BAN, 6, "10003", "soon")], 0, 1001, "10002"),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for target, seeds in (("kept_start", START), ("kept_lift", LIFT)):
        seedfiles.write(os.path.join(out, target), seeds)


if __name__ == "__main__":
    main()
