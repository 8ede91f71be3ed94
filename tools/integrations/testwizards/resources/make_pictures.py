#!/usr/bin/env python3
"""Draws the unit-test wizards' pictures of this project's own making: the
wizards' left picture (150 x 315) and the gallery icons of the two items
(32 x 32), written as PNG files beside this script.  Run it again after a
change; the PNG files are kept in the repository."""
import os
import struct
import zlib


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def on_check(x, y, ox, oy, s, w):
    """A tick of size s at (ox, oy) with stroke width w."""
    # short stroke down-right, then long stroke up-right
    x0, y0 = ox, oy + s * 0.55
    x1, y1 = ox + s * 0.35, oy + s * 0.9
    x2, y2 = ox + s, oy + s * 0.1

    def near(ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2

    return near(x0, y0, x1, y1) or near(x1, y1, x2, y2)


def picture(x, y):
    top, bottom = (28, 74, 122), (120, 170, 214)
    c = mix(top, bottom, y / 314)
    # three ticked boxes down the middle
    for i in range(3):
        bx, by = 45, 70 + i * 70
        if bx <= x < bx + 60 and by <= y < by + 44:
            inside = bx + 3 <= x < bx + 57 and by + 3 <= y < by + 41
            c = (250, 250, 250) if inside else (210, 224, 238)
            if on_check(x, y, bx + 14, by + 8, 30, 6):
                c = (46, 160, 67)
    return (*c, 255)


def icon(folder):
    def px(x, y):
        if folder:
            tab = 3 <= x < 14 and 5 <= y < 9
            body = 3 <= x < 29 and 8 <= y < 27
            if not (tab or body):
                return (0, 0, 0, 0)
            edge = tab or x in (3, 28) or y in (8, 26)
            c = (176, 132, 40) if edge else (236, 196, 96)
        else:
            if not (5 <= x < 27 and 3 <= y < 29):
                return (0, 0, 0, 0)
            edge = x in (5, 26) or y in (3, 28)
            c = (96, 110, 128) if edge else (252, 252, 252)
        if on_check(x, y, 9, 10, 15, 3.2):
            c = (46, 160, 67)
        return (*c, 255)
    return px


here = os.path.dirname(os.path.abspath(__file__))
png(os.path.join(here, "TestWizard.png"), 150, 315, picture)
png(os.path.join(here, "TestCase.png"), 32, 32, icon(False))
png(os.path.join(here, "TestProject.png"), 32, 32, icon(True))
