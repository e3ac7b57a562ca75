#!/usr/bin/env python3
"""Fails on an include from a lower floor of the skin library to a higher one.

The skin's floors, lowest first: data < menus < controls < windows < boxes <
ribbon. A file may include its own floor and the ones below it; an include
of a higher floor (in a header or a source) is reported with its line and
the script exits 1. Messages shared across floors live in
skin/data/bsSkinMessages.h, so no floor needs a higher one for a number.

Usage: scripts/check_skin_floors.py [ROOT]   (ROOT: the checkout, default ..)
"""
import pathlib
import re
import sys

FLOORS = ["data", "menus", "controls", "windows", "boxes", "ribbon"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"skin/([^/"]+)/')


def check(root: pathlib.Path) -> list[str]:
    faults = []
    skin = root / "skin"
    for path in sorted(skin.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".cc") or not path.is_file():
            continue
        floor = path.relative_to(skin).parts[0]
        if floor not in FLOORS:
            faults.append(f"{path.relative_to(root)}: folder '{floor}' has no floor in the skin's order")
            continue
        for n, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if target not in FLOORS:
                faults.append(f"{path.relative_to(root)}:{n}: includes skin/{target}/, which has no floor")
            elif FLOORS.index(target) > FLOORS.index(floor):
                faults.append(f"{path.relative_to(root)}:{n}: {floor} includes the higher floor {target}: "
                              f"{line.strip()}")
    return faults


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = check(root)
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f"skin floors ({' < '.join(FLOORS)}): {len(faults)} include(s) go upwards", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
