#!/usr/bin/env python3
"""The client's floors: core < av < room < shell.

Every source under Client/ClientUI/<floor>/ may include its own floor and the
floors below it, never one above: core includes none of av, room or shell, av
none of room or shell, room none of shell. Prints each include that breaks
this and exits 1; exits 0 when there is none.

Usage: scripts/check_floors.py [repository root]   (default: this script's)
"""

import os
import re
import sys

FLOORS = ["core", "av", "room", "shell"]
CLIENT = "Client/ClientUI"
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]Client/ClientUI/([^/">]+)/')


def main() -> int:
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    base = os.path.join(root, CLIENT)
    if not os.path.isdir(base):
        print(f"check_floors: no {CLIENT} under {root}", file=sys.stderr)
        return 2
    # A folder of the client's sources that is not a floor has no place in
    # the order.
    strays = sorted(d for d in os.listdir(base)
                    if d not in FLOORS and any(files for _, _, files in os.walk(os.path.join(base, d))))
    bad = [f"{CLIENT}/{d}/: a client folder that is not one of the floors {' < '.join(FLOORS)}" for d in strays]
    for floor in FLOORS:
        folder = os.path.join(base, floor)
        if not os.path.isdir(folder):
            continue
        level = FLOORS.index(floor)
        for dirpath, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".inc")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if target not in FLOORS:
                            bad.append(f"{rel}:{number}: includes {CLIENT}/{target}/, which is no floor")
                        elif FLOORS.index(target) > level:
                            bad.append(f"{rel}:{number}: {floor} includes {target}, a floor above it "
                                       f"({' < '.join(FLOORS)})")
    for line in bad:
        print(line)
    if bad:
        print(f"check_floors: {len(bad)} breach(es) of the client's floors", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
