#!/usr/bin/env python3
"""A hostile registrant against the built demo service, from outside. Run it
inside a network namespace of its own:

    unshare -n bash -c 'ip link set lo up; tests/server/registration_outside.py build/dev/bin/quenlo-server'

It starts the service over a copy of the shipped data and prints:

  takeover  nicknames with line breaks ("\\r\\n[10004]" and
            "\\r\\n[10001]\\r\\nGold=2000000000") registered, a change of money
            by demo (so the state is written), a restart: whether the admin
            and demo sign in with their own passwords or with the
            registrant's "pw", and demo's gold.
  gold      the gold a freshly registered account signs in with.
  restart   whether a registered account signs in after a restart.
  pace      registrations and visitor accounts asked for as fast as one
            address can, then from many addresses: how many were made.
  networks  with 99 registered accounts kept from 127.0.5.0/24 (and 3 kept
            by an older version, without a network), registrations from 20
            more addresses of that /24 and from another /24, before and
            after a restart: how many were made, and whether the old
            accounts still sign in.
"""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from attack_outside import (Member, enter, frame, http_get, launch, login_reply, login_request,  # noqa: E402
                            md5, reply_user, start_service)

EXCHANGE_POINTS, ON_ENTER_ROOM, ON_MONEY_CHANGED = 11, 101, 102


def register(port, name, nick="", source="127.0.0.1", password="pw"):
    q = urllib.parse.urlencode({"RegisterType": 0, "NewAccount": name, "NewPassword": password})
    page = http_get(port, f"/SoftReg.jsp?{q}&NickName={nick}", source)
    return '<span id="Account">' in page


def visitor(port, source="127.0.0.1"):
    return 'id="Label2"' in http_get(port, "/SoftReg.jsp?RegisterType=2", source)


def login(port, user, password):
    """The account's gold when the sign-in is answered with it; None if not."""
    reply = login_reply(port, login_request(user, password))
    if reply_user(reply) != user:
        return None
    return struct.unpack_from("<I", reply, 216)[0]


def seeded_account(uid, name, network):
    lines = [f"[{uid}]", f"Name={name}", "Registered=1", "Gold=0", "Points=0", f"NickName={name}", "FaceIndex=0",
             f"PasswordMD5={md5('pw')}", f"LastUsed={int(time.time())}", "Used=1"]
    if network:
        lines.append(f"Network={network}")
    return "\r\n".join(lines) + "\r\n\r\n"


def networks(exe):
    folder = tempfile.mkdtemp(prefix="quenlo-net-")
    state = "".join(seeded_account(90000 + i, f"kept{i}", "127.0.5.0/24") for i in range(99))
    state += "".join(seeded_account(90100 + i, f"older{i}", "") for i in range(3))
    proc, ports = start_service(exe, folder, state=state)
    data = os.path.join(folder, "data")
    try:
        http = ports["http"]
        same = sum(register(http, f"x{i}", source=f"127.0.5.{i}") for i in range(1, 21))
        refusal = http_get(http, "/SoftReg.jsp?RegisterType=0&NewAccount=y&NewPassword=pw", "127.0.5.201")
        said = "您所在的网络注册的帐号已达上限"
        other = sum(register(http, f"z{i}", source=f"127.0.6.{i}") for i in range(1, 6))
        print(f"networks: 20 addresses of 127.0.5.0/24 (99 accounts kept from it) registered {same}; 5 of "
              f"127.0.6.0/24 registered {other}; refused with: "
              f"{said if said in refusal else refusal[-200:]}", flush=True)
        proc.send_signal(signal.SIGTERM)
        proc.wait()
        proc, ports = launch(exe, folder, data, "a")
        http = ports["http"]
        same = sum(register(http, f"w{i}", source=f"127.0.5.{20 + i}") for i in range(5))
        other = register(http, "z9", source="127.0.6.9")
        older = sum(login(ports["login"], 90100 + i, "pw") is not None for i in range(3))
        print(f"networks: after a restart 5 more addresses of 127.0.5.0/24 registered {same}, one of 127.0.6.0/24 "
              f"{int(other)}; accounts kept without a network that sign in: {older} of 3", flush=True)
    finally:
        proc.terminate()
        proc.wait()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else "build/dev/bin/quenlo-server"
    if sys.argv[2:] == ["networks"]:
        return networks(exe)
    folder = tempfile.mkdtemp(prefix="quenlo-reg-")
    proc, ports = start_service(exe, folder)
    try:
        http = ports["http"]
        made = [register(http, "n1", "%0D%0A%5B10004%5D"),
                register(http, "n2", "%0D%0A%5B10001%5D%0D%0AGold%3D2000000000")]
        print(f"takeover: hostile nicknames registered: {sum(made)} of 2")
        made_plain = register(http, "plain1", "Plain", password="plainpw")
        fresh = login(ports["login"], 90000 + sum(made), "plainpw") if made_plain else None
        print(f"gold: a freshly registered account signs in with {fresh} gold")
        demo = Member(ports["room"])
        demo.send(enter(1001, 10001, "demo123"))
        demo.wait_for({ON_ENTER_ROOM})
        demo.send(frame(EXCHANGE_POINTS, struct.pack("<i", 5)))
        demo.wait_for({ON_MONEY_CHANGED})
        demo.close()
        time.sleep(0.5)  # the writer's pace
        gold_before = login(ports["login"], 10001, "demo123")
        proc.send_signal(signal.SIGTERM)
        proc.wait()

        # The same data folder again.
        data = os.path.join(folder, "data") + "/"
        os.remove(os.path.join(folder, "ports"))
        proc = subprocess.Popen([exe, "--ephemeral", "--data", data, "--port-file", os.path.join(folder, "ports"),
                                 "--bot-interval", "0"], stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(folder, "log2"), "w"))
        for _ in range(300):
            if os.path.exists(os.path.join(folder, "ports")):
                break
            time.sleep(0.05)
        time.sleep(0.1)
        ports = {}
        for line in open(os.path.join(folder, "ports")):
            k, v = line.strip().split("=")
            ports.setdefault(k, int(v))
        admin_own = login(ports["login"], 10004, "admin123") is not None
        admin_pw = login(ports["login"], 10004, "pw") is not None
        demo_gold = login(ports["login"], 10001, "demo123")
        demo_pw = login(ports["login"], 10001, "pw")
        print(f"takeover: after a restart admin signs in with admin123: {admin_own}, with pw: {admin_pw}; "
              f"demo signs in with demo123 having {demo_gold} gold (before the restart {gold_before}), "
              f"with pw having {demo_pw}")
        back = login(ports["login"], 90000 + sum(made), "plainpw") if made_plain else None
        print(f"restart: the registered account signs in after a restart: {back is not None} (gold {back})")

        http = ports["http"]
        t0 = time.monotonic()
        one = sum(register(http, f"one{i}") for i in range(40))
        one_visitors = sum(visitor(http) for _ in range(40))
        print(f"pace: one address asked for 40 registrations and 40 visitors in {time.monotonic() - t0:.1f} s: "
              f"{one} and {one_visitors} made")
        t0 = time.monotonic()
        many = sum(register(http, f"many{i}", source=f"127.0.{1 + i // 200}.{1 + i % 200}") for i in range(400))
        print(f"pace: 400 addresses asked for one registration each in {time.monotonic() - t0:.1f} s: {many} made")
    finally:
        proc.terminate()
        proc.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
