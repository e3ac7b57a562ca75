#!/usr/bin/env python3
"""Seeds of the image_cells target: a cell width and height, a byte that
picks the transparent colour, then a small PNG (strips of cells, one not a
whole number of cells, one lower than a cell, a palette with a clear entry,
grey with alpha). Usage: fuzz/seeds/image_cells.py <folder>"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import seedfiles  # noqa: E402


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(w, h, colour_type, rows, extra=b""):
    """rows: the bytes of each row, filter byte excluded."""
    depth = 8
    head = struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + r for r in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def rgb(w, h, magenta_every=5):
    rows = []
    for y in range(h):
        row = b""
        for x in range(w):
            row += b"\xff\x00\xff" if (x + y) % magenta_every == 0 else bytes([x * 5 % 256, y * 7 % 256, (x ^ y) % 256])
        rows.append(row)
    return png(w, h, 2, rows)


def seed(cw, ch, key, picture):
    return bytes([cw - 1, ch - 1, key]) + picture


SEEDS = {
    "strip_of_three": seed(16, 16, 0, rgb(48, 16)),
    "strip_not_whole": seed(16, 16, 3, rgb(40, 16)),
    "column_of_cells": seed(16, 16, 1, rgb(16, 48)),
    "lower_than_a_cell": seed(16, 16, 2, rgb(48, 10)),
    "grid": seed(8, 8, 9, rgb(24, 16)),
    "palette_with_clear": seed(4, 4, 0, png(8, 4, 3, [bytes([x % 3 for x in range(8)])] * 4,
                                            chunk(b"PLTE", b"\xff\x00\xff\x00\x80\x00\x10\x20\x30") + chunk(b"tRNS", b"\x00"))),
    "grey_alpha": seed(5, 3, 4, png(10, 3, 4, [b"".join(bytes([x * 20 % 256, 255 - x * 10]) for x in range(10))] * 3)),
    "not_a_png": seed(16, 16, 0, b"\x89PNG\r\n\x1a\nnothing more"),
}


def main():
    seedfiles.write(sys.argv[1] if len(sys.argv) > 1 else ".", SEEDS)


if __name__ == "__main__":
    main()
