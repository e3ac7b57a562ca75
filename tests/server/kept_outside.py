#!/usr/bin/env python3
"""What the demo service keeps, seen from outside across real restarts of the
built program (SIGTERM and kill -9): a paid visitor's gold and id, a chat
ban, an address ban, and the refusals while its state cannot be written.
Usage: kept_outside.py <quenlo-server>"""
import os
import re
import shutil
import signal
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from attack_outside import Member, chat, chat_html, enter, frame, http_get, launch, md5, start_service, text  # noqa: E402

ENTERED, FAILED, MONEY, CHAT = 101, 103, 102, 100


def visitor(port, source):
    page = http_get(port, "/SoftReg.jsp?RegisterType=2", source)
    m = re.search(r'id="Label1">guest(\d+)</span><span id="Label2">([^<]+)<', page)
    return (int(m.group(1)), m.group(2)) if m else None


ROOM_INFO, OWNER1 = 127, 61  # the room's record and its first vice-owner's place in it


def entered(room_port, user, password, source=None):
    m = Member(room_port) if source is None else MemberFrom(room_port, source)
    m.send(enter(1001, user, password))
    got = m.wait_for({ENTERED, FAILED})
    return m if got == ENTERED else None


class MemberFrom(Member):
    def __init__(self, port, source):
        import socket
        self.sock = socket.socket()
        self.sock.bind((source, 0))
        self.sock.connect(("127.0.0.1", port))
        self.buf = b""
        self.heard = []


def gold_of(m):
    for _, msg_id, body in m.heard:
        if msg_id == ENTERED:
            n = struct.unpack_from("<H", body)[0]
            return struct.unpack_from("<iii", body, 2 + n)[1]
    return None


def notices(m):
    return [chat_html(b)[0].decode("gbk", "replace") for _, i, b in m.heard if i == CHAT]


def main():
    exe = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="kept-outside-")
    data = os.path.join(folder, "data")
    proc, ports = start_service(exe, folder)
    room, web = ports["room"], ports["http"]
    vid, vpw = visitor(web, "127.0.0.31")
    guest = entered(room, vid, vpw)
    host = entered(room, 10003, "host123")
    friend = entered(room, 10002, "friend123", "127.0.0.35")
    host.pump(0.3)
    info = [b for _, i, b in host.heard if i == ROOM_INFO][-1]
    host.send(frame(25, info[:OWNER1] + struct.pack("<i", 10004) + info[OWNER1 + 4:]))  # admin, vice-owner
    host.send(frame(9, struct.pack("<iii", vid, 503, 50) + text("")))  # a cheque of 500,000
    guest.wait_for({MONEY})
    host.pump(0.3)
    print("before: host told", notices(host)[-1:], "visitor's gold", [struct.unpack_from("<i", b)[0] for _, i, b in guest.heard if i == MONEY])
    host.send(frame(30, struct.pack("<iiiB", 10002, 2, 86400000, 1)))  # a day's chat ban
    demo = entered(room, 10001, "demo123", "127.0.0.38")
    time.sleep(0.4)  # the managers' pace
    host.send(frame(30, struct.pack("<iiiB", 10001, 2, 86400000, 1)))  # and one on demo, who leaves
    demo.pump(0.3)
    print("before: demo told", notices(demo)[-1:])
    demo.close()
    time.sleep(0.4)
    admin = entered(room, 10004, "admin123")
    admin.send(frame(21, struct.pack("<Bi", 3, 10002)))  # 踢出房间并封IP
    friend.wait_for({103, 115, 116, 117, 118, 119, 120})
    time.sleep(1.0)  # the writer's period
    idle_id, _ = visitor(web, "127.0.0.32")
    time.sleep(1.0)
    for m in (guest, host, friend, admin):
        m.close()
    for how in ("kill -9", "SIGTERM"):
        proc.send_signal(signal.SIGKILL if how == "kill -9" else signal.SIGTERM)
        proc.wait()
        os.remove(os.path.join(folder, "ports"))
        shutil.move(data, data + ".kept")
        proc, ports = start_service_over(exe, folder, data)
        room, web = ports["room"], ports["http"]
        back = entered(room, vid, vpw)
        print(f"after {how}: visitor {vid} enters: {back is not None}, gold {gold_of(back) if back else None}")
        again = entered(room, 10002, "friend123", "127.0.0.36")
        print(f"after {how}: blacklisted friend enters: {again is not None}")
        same = entered(room, 10001, "demo123", "127.0.0.35")
        other = entered(room, 10001, 'demo123', '127.0.0.37')
        print(f"after {how}: demo from the banned address enters: {same is not None}; "
              f"from another: {other is not None}")
        if other:
            time.sleep(10.5)  # past the newcomers' wait
            other.send(chat("again"))
            other.pump(0.5)
            print(f"after {how}: demo's line under his day's chat ban answers:", notices(other)[-1:])
            other.close()
        master = entered(room, 10003, "host123")
        master.pump(0.3)
        rec = [b for _, i, b in master.heard if i == ROOM_INFO][-1]
        print(f"after {how}: the room's vice-owner: {struct.unpack_from('<i', rec, OWNER1)[0]}")
        master.close()
        nxt = visitor(web, "127.0.0.4%d" % (1 if how == "kill -9" else 2))
        print(f"after {how}: new visitor id {nxt[0] if nxt else None} (last before: {idle_id}, paid: {vid})")
        idle_id = nxt[0] if nxt else idle_id
        time.sleep(1.0)
    # A state that cannot be written.
    os.remove(os.path.join(data, "service.state"))
    os.makedirs(os.path.join(data, "service.state", "x"))
    host = entered(room, 10003, "host123")
    back = entered(room, vid, vpw)
    host.send(frame(10, text(md5("host123")) + text("房主阿杰") + text("") + struct.pack("<i", 3)))  # a change finds it out
    time.sleep(1.0)
    page = http_get(web, "/SoftReg.jsp?RegisterType=0&NewAccount=lost1&NewPassword=pw", "127.0.0.51")
    print("unwritable: registration answers:", re.sub("<[^>]+>", " ", page).split("帐号")[0].strip()[:60])
    host.send(frame(9, struct.pack("<iii", vid, 503, 50) + text("")))
    host.pump(0.5)
    print("unwritable: cheque answers:", [n for n in notices(host) if "保存" in n][-1:])
    print("unwritable: log says:", [l.strip() for l in open(os.path.join(folder, "log")) if "cannot write" in l][:2])
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    shutil.rmtree(os.path.join(data, "service.state"))
    os.remove(os.path.join(folder, "ports"))
    shutil.move(data, data + ".kept")
    proc, ports = start_service_over(exe, folder, data)
    back = entered(ports["room"], vid, vpw)
    print(f"after kill -9 of the unwritable run: visitor gold {gold_of(back) if back else None}; refused "
          f"registration exists: {'lost1' in open(os.path.join(data, 'accounts.state'), encoding='gbk', errors='replace').read()}")
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    shutil.rmtree(folder)


def start_service_over(exe, folder, data):
    """Starts the program again over the kept data folder."""
    shutil.move(data + ".kept", data)
    return launch(exe, folder, data, "a")


if __name__ == "__main__":
    main()
