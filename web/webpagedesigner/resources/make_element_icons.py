#!/usr/bin/env python3
"""Writes HtmlElements16.xpm: the designer's 38 element icons of 16 x 16
pixels side by side (608 x 16), drawn here pixel by pixel.  White is the
ground (the palette makes it transparent).  Run it again after changing a
drawing:  python3 make_element_icons.py > HtmlElements16.xpm"""

W = H = 16
COLOURS = {" ": "#FFFFFF", ".": "#000000", "g": "#808080", "l": "#D4D4D4",
           "b": "#2060C0", "r": "#C03030", "G": "#309040", "y": "#E8C040"}

# A 3 x 5 font for the few letters the icons carry.
FONT = {
    "A": [".#.", "#.#", "###", "#.#", "#.#"], "B": ["##.", "#.#", "##.", "#.#", "##."],
    "D": ["##.", "#.#", "#.#", "#.#", "##."], "F": ["###", "#..", "##.", "#..", "#.."],
    "H": ["#.#", "#.#", "###", "#.#", "#.#"], "L": ["#..", "#..", "#..", "#..", "###"],
    "P": ["##.", "#.#", "##.", "#..", "#.."], "S": [".##", "#..", ".#.", "..#", "##."],
    "T": ["###", ".#.", ".#.", ".#.", ".#."], "a": ["...", ".##", "#.#", "#.#", ".##"],
    "*": ["...", "#.#", ".#.", "#.#", "..."], "<": ["..#", ".#.", "#..", ".#.", "..#"],
    ">": ["#..", ".#.", "..#", ".#.", "#.."], "/": ["..#", "..#", ".#.", "#..", "#.."],
}


class Icon:
    def __init__(self):
        self.px = [[" "] * W for _ in range(H)]

    def dot(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = y in (y0, y1) or x in (x0, x1)
                if edge:
                    self.dot(x, y, c)
                elif fill:
                    self.dot(x, y, fill)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.dot(x, y, c)

    def text(self, x, y, s, c):
        for ch in s:
            for dy, row in enumerate(FONT[ch]):
                for dx, bit in enumerate(row):
                    if bit == "#":
                        self.dot(x + dx, y + dy, c)
            x += 4

    def circle(self, cx, cy, r, c, fill=None):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if r * r - r <= d <= r * r + r:
                    self.dot(x, y, c)
                elif fill and d < r * r - r:
                    self.dot(x, y, fill)


def button(letter=None, colour="l"):
    i = Icon()
    i.rect(0, 3, 15, 12, ".", colour)
    i.hline(1, 14, 11, "g")
    i.vline(14, 4, 11, "g")
    if letter:
        i.text(6, 5, letter, ".")
    return i


def field(mark=None, lines=1):
    i = Icon()
    top, bottom = (4, 11) if lines == 1 else (1, 14)
    i.rect(0, top, 15, bottom, "g", " ")
    i.hline(1, 14, top + 1, "l")
    if mark == "caret":
        i.vline(3, top + 2, top + 5, ".")
    elif mark == "dots":
        i.text(2, top + 1, "**", ".")
    elif mark == "lines":
        for y in range(top + 3, bottom - 1, 3):
            i.hline(2, 12, y, "g")
        i.vline(14, top + 1, bottom - 1, "l")
    return i


def generic(n):
    i = Icon()
    colour = "bGry"[n % 4]
    i.text(1, 5, "</>", colour)
    return i


def draw(index):
    i = Icon()
    if index == 0:
        return button()
    if index == 1:
        i.rect(2, 3, 11, 12, ".", " ")
        for k in range(3):
            i.dot(4 + k, 7 + k, "G")
            i.dot(4 + k, 8 + k, "G")
        for k in range(4):
            i.dot(7 + k, 9 - k, "G")
            i.dot(7 + k, 8 - k, "G")
        return i
    if index == 2:
        i.hline(0, 15, 7, "g")
        i.hline(0, 15, 8, ".")
        return i
    if index == 7:
        return field("dots")
    if index == 8:
        i.circle(7, 7, 5, ".", " ")
        i.rect(6, 6, 8, 8, ".", ".")
        return i
    if index == 9:
        return button("S", "l")
    if index == 11:
        i.text(2, 5, "Aa", ".")
        return i
    if index == 12:
        return field("lines", lines=2)
    if index == 13:
        return field("caret")
    if index == 14:
        i.text(1, 5, "a", "b")
        i.hline(1, 14, 11, "b")
        i.text(6, 5, "a", "b")
        i.text(11, 5, "a", "b")
        return i
    if index == 17:
        i = field()
        i.rect(10, 4, 15, 11, ".", "l")
        for k in range(3):
            i.hline(11 + k, 14 - k, 7 + k, ".")
        return i
    if index == 18:
        i.rect(0, 1, 15, 14, "b")
        i.text(1, 5, "D", "b")
        return i
    if index == 19:
        i = field()
        i.rect(9, 4, 15, 11, ".", "y")
        i.text(10, 5, "F", ".")
        return i
    if index == 20:
        i.rect(0, 0, 15, 15, "G")
        i.hline(2, 13, 4, "g")
        i.hline(2, 9, 8, "g")
        i.rect(2, 11, 7, 13, ".", "l")
        return i
    if index == 25:
        i.rect(0, 1, 15, 14, ".", "b")
        i.circle(11, 5, 2, "y", "y")
        for k in range(6):
            i.hline(2 + k, 12 - k, 13 - k, "G")
        return i
    if index == 26:
        i = button(colour="l")
        i.rect(4, 5, 11, 10, ".", "b")
        i.dot(9, 6, "y")
        return i
    if index == 28:
        i.rect(0, 0, 15, 15, "g", " ")
        i.rect(1, 1, 11, 4, "b", "b")
        i.hline(2, 10, 7, ".")
        i.hline(2, 10, 10, ".")
        i.hline(2, 10, 13, ".")
        i.rect(12, 1, 14, 14, "l", "l")
        return i
    if index == 29:
        i.rect(0, 1, 15, 14, ".", "l")
        i.rect(1, 2, 14, 13, "g")
        i.text(2, 5, "P", ".")
        return i
    if index == 32:
        return reset()
    if index == 33:
        i.rect(0, 4, 15, 11, "r")
        i.text(1, 5, "S", "r")
        return i
    if index == 34:
        i.rect(0, 1, 15, 14, ".", " ")
        for x in (5, 10):
            i.vline(x, 1, 14, "g")
        for y in (5, 9):
            i.hline(1, 14, y, "g")
        i.rect(1, 2, 14, 4, "b", "b")
        return i
    if index == 36:
        i.rect(0, 4, 15, 11, "l")
        i.text(2, 5, "H", "g")
        i.text(7, 5, "/", "g")
        return i
    return generic(index)


def reset():
    i = button()
    i.circle(7, 7, 3, "r")
    i.dot(10, 4, "r")
    i.dot(11, 5, "r")
    return i


def main():
    icons = [draw(n) for n in range(38)]
    print("/* XPM */")
    print("static const char* const html_elements_16[] = {")
    print('"%d %d %d 1",' % (W * len(icons), H, len(COLOURS)))
    for key, value in COLOURS.items():
        print('"%s c %s",' % (key, value))
    rows = ["".join("".join(icon.px[y]) for icon in icons) for y in range(H)]
    print(",\n".join('"%s"' % row for row in rows))
    print("};")


main()
