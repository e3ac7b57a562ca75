#!/usr/bin/env python3
"""The floors of the client and of the skin library.

The client: core < av < room < shell (Client/ClientUI/<floor>/). The skin
library: data < menus < controls < windows < boxes < ribbon (skin/<floor>/).
Every source of a floor may include its own floor and the floors below it,
never one above: in the client core includes none of av, room or shell; in
the skin data includes no other floor, controls none of windows, boxes or
ribbon. Prints each include that breaks this and exits 1; exits 0 when there
is none.

Usage: scripts/check_floors.py [repository root]   (default: this script's)
"""

import os
import re
import sys

# (the library's folder, its floors bottom up, what it is called in messages)
LIBRARIES = [
    ("Client/ClientUI", ["core", "av", "room", "shell"], "the client"),
    ("skin", ["data", "menus", "controls", "windows", "boxes", "ribbon"], "the skin library"),
]
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inc")


def check_library(root: str, folder: str, floors: list[str], title: str) -> list[str]:
    base = os.path.join(root, folder)
    if not os.path.isdir(base):
        return [f"{folder}/: missing under {root}"]
    include = re.compile(r'^\s*#\s*include\s*[<"]' + re.escape(folder) + r'/([^/">]+)/')
    # A folder of the library's sources that is not a floor has no place in
    # the order.
    strays = sorted(d for d in os.listdir(base)
                    if os.path.isdir(os.path.join(base, d)) and d not in floors
                    and any(files for _, _, files in os.walk(os.path.join(base, d))))
    bad = [f"{folder}/{d}/: a folder of {title} that is not one of the floors {' < '.join(floors)}"
           for d in strays]
    for floor in floors:
        top = os.path.join(base, floor)
        if not os.path.isdir(top):
            continue
        level = floors.index(floor)
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = include.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if target not in floors:
                            bad.append(f"{rel}:{number}: includes {folder}/{target}/, which is no floor")
                        elif floors.index(target) > level:
                            bad.append(f"{rel}:{number}: {floor} includes {target}, a floor above it "
                                       f"({' < '.join(floors)})")
    return bad


def main() -> int:
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    bad = []
    for folder, floors, title in LIBRARIES:
        bad += check_library(root, folder, floors, title)
    for line in bad:
        print(line)
    if bad:
        print(f"check_floors: {len(bad)} breach(es) of the floors", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
