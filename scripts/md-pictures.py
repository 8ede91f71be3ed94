#!/usr/bin/env python3
"""Draws the multi-device packages' own pictures (plain PNGs, no outside
artwork): the live preview's two action images and the side picture of the
mobile and Android-service wizards.  Run from the source root; it rewrites
the files under the packages' resources folders."""
import math
import struct
import zlib


def png(path, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def inside_round_rect(x, y, l, t, r, b, radius):
    if x < l or x > r or y < t or y > b:
        return False
    cx = min(max(x, l + radius), r - radius)
    cy = min(max(y, t + radius), b - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def device(x, y, l, t, r, b, radius, frame):
    """A hand-held device: 0 outside, 1 frame, 2 screen."""
    if not inside_round_rect(x, y, l, t, r, b, radius):
        return 0
    if inside_round_rect(x, y, l + frame, t + 2 * frame, r - frame, b - 2 * frame, 0):
        return 2
    return 1


DARK = (46, 52, 64, 255)
SCREEN = (94, 156, 224, 255)
CLEAR = (0, 0, 0, 0)


def preview_manager(x, y):
    d = device(x + 0.5, y + 0.5, 4, 1, 12, 15, 1.5, 1)
    return (CLEAR, DARK, SCREEN)[d]


def broadcast(x, y):
    px, py = x + 0.5, y + 12.5
    r = math.hypot(px - 3, py - 24)
    angle = math.degrees(math.atan2(24 - py, px - 3))
    if r <= 2.2:
        return DARK
    for ring in (6.5, 11, 15.5):
        if abs(r - ring) <= 1.0 and 5 <= angle <= 85:
            return (62, 142, 65, 255)
    return CLEAR


def side(accent):
    top, bottom = (250, 251, 252), accent

    def pixel(x, y):
        d = device(x + 0.5, y + 0.5, 42, 92, 122, 232, 10, 6)
        if d == 1:
            return DARK
        if d == 2:
            return SCREEN if (y // 12) % 3 else (255, 255, 255, 255)
        f = y / 313
        return tuple(int(top[i] * (1 - f) + bottom[i] * f) for i in range(3)) + (255,)
    return pixel


if __name__ == "__main__":
    res = "multidevice/tools/"
    png(res + "devicepreview/resources/SHOWDOCKABLEFORM.png", 16, 16, preview_manager)
    png(res + "devicepreview/resources/TOGGLEBROADCAST.png", 16, 16, broadcast)
    png(res + "ornithmobileforms/resources/WIZARDIMAGE.png", 164, 314, side((120, 170, 226)))
    png(res + "ornithandroidsvc/resources/WIZARDIMAGE.png", 164, 314, side((140, 196, 120)))
