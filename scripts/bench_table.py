#!/usr/bin/env python3
"""Prints the benchmark figures of a goals file, each with its goal and
whether it holds, from the JSON results scripts/bench.sh leaves.

goals file: tab-separated columns
  figure   program   value   goal
value: "BM_A / BM_B" (ratio of median real times), "BM_A ms" (median real time
in ms, likewise us), or "BM_A:counter" (median of a counter).
goal: "<= N" or ">= N". Lines starting with # are comments.
"""
import json
import os
import sys

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def medians(folder, program):
    path = os.path.join(folder, program + ".json")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        entry = {"ns": b["real_time"] * SCALE[b.get("time_unit", "ns")]}
        for k, v in b.items():
            if isinstance(v, (int, float)):
                entry.setdefault(k, v)
        out[name] = entry
    return out


def value(results, expr):
    expr = expr.strip()
    if " / " in expr:
        a, b = (s.strip() for s in expr.split(" / "))
        return results[a]["ns"] / results[b]["ns"], "x"
    parts = expr.split()
    if len(parts) == 2 and parts[1] in SCALE:
        return results[parts[0]]["ns"] / SCALE[parts[1]], " " + parts[1]
    name, _, counter = expr.rpartition(":")
    return results[name][counter], ""


def main():
    goals, folder = sys.argv[1], sys.argv[2]
    rows = []
    cache = {}
    for line in open(goals, encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        figure, program, expr, goal = (c.strip() for c in line.rstrip("\n").split("\t"))
        if program not in cache:
            cache[program] = medians(folder, program)
        results = cache[program]
        if results is None:
            rows.append((figure, "not run", goal, "-"))
            continue
        try:
            v, unit = value(results, expr)
        except KeyError as e:
            rows.append((figure, "missing " + str(e), goal, "-"))
            continue
        op, limit = goal.split()
        ok = v <= float(limit) if op == "<=" else v >= float(limit)
        rows.append((figure, f"{v:.3g}{unit}", goal, "yes" if ok else "NO"))
    widths = [max(len(r[i]) for r in rows + [("figure", "median of 3", "goal", "holds")]) for i in range(4)]
    head = ("figure", "median of 3", "goal", "holds")
    for r in [head] + rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
