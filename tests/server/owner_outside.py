#!/usr/bin/env python3
"""An owner's right password while strangers' guesses wait on his account, from
outside. Run it inside a network namespace of its own:

    unshare -n bash -c 'ip link set lo up; tests/server/owner_outside.py build/dev/bin/quenlo-server'

For each case the service starts afresh; 20 wrong tries from 20 /24s of
127.9.0.0/16 make that wide network a guessing one, 40 more from fresh /24s of
it are left waiting, then the demo account's owner signs in: after one typo of
his own from 127.0.50.1, or from a fresh /24 of the guessing /16. It prints
how long the owner's right password took and what the waiting guesses were
answered within 12 s (judged, or told when to come back).
"""

import socket
import sys
import tempfile
import time

from attack_outside import start_service, login_request, read_exact, reply_user, LOGIN_REPLY_SIZE


def send(port, source, user, password):
    s = socket.socket()
    s.bind((source, 0))
    s.settimeout(20)
    s.connect(("127.0.0.1", port))
    s.sendall(login_request(user, password))
    return s


def answer(s, timeout=20):
    reply = read_exact(s, LOGIN_REPLY_SIZE, timeout)
    s.close()
    if reply is None:
        return "no answer"
    if reply_user(reply):
        return "signed in"
    return "come back later" if "后再试".encode("gbk") in reply else "wrong password"


def main():
    exe = sys.argv[1]
    for case, owner in (("after one typo", "127.0.50.1"), ("on a fresh /24 of a guessing /16", "127.9.250.1")):
        proc, ports = start_service(exe, tempfile.mkdtemp())
        login = ports["login"]
        try:
            for i in range(1, 21):
                answer(send(login, f"127.9.{i}.1", 10001, "wrong"), 3)
            waiting = [send(login, f"127.9.{100 + i}.1", 10001, "wrong") for i in range(40)]
            time.sleep(0.3)
            if case == "after one typo":
                answer(send(login, owner, 10001, "typo"))
            start = time.monotonic()
            got = answer(send(login, owner, 10001, "demo123"))
            print(f"{case}: the owner {got} after {(time.monotonic() - start) * 1000:.0f} ms", flush=True)
            told = [answer(s, 12) for s in waiting]
            print(f"{case}: waiting guesses " + ", ".join(f"{told.count(k)} {k}" for k in sorted(set(told))), flush=True)
        finally:
            proc.terminate()
            proc.wait()


if __name__ == "__main__":
    main()
