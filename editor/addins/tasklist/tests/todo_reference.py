#!/usr/bin/env python3
"""Reference reader of to-do comments in Pascal sources.

Usage: todo_reference.py ROOT > items.tsv

Walks ROOT for *.pp, *.pas and *.inc files (sorted by path), finds their
comments ({...}, (*...*), //... without its line break; {$ and (*$
directives and '...' literals stepped over; a comment still open at the end
runs to it) and reads the to-do syntax on each:

    opener, blanks, TODO or DONE (any case), numbers (the priority: the
    last one before an option), -o / -c options (their value: the words and
    numbers up to the next dash or the colon), a colon, then the text up to
    the closer.

One line per item, tab-separated: path relative to ROOT, 1-based byte
position of the comment, priority (0 unless a plain decimal 0 to 5),
checked (1 or 0), then owner, category and text as hex of their bytes.
"""
import os
import re
import sys

COMMENT = re.compile(rb"\{[^}]*\}?|\(\*.*?(?:\*\)|\Z)|//[^\r\n]*|'[^'\r\n]*'?", re.S)
SKIPPED = set(range(1, 33)) | set(b"()*/{}") | {0}


def is_word_byte(b):
    """A byte that continues a word or number: printable ASCII other than
    blank, '-', ':' and '@' (the six bracket and slash characters too)."""
    return 33 <= b <= 126 and b not in b"-:@"


def char_length(b):
    if 194 <= b <= 223:
        return 2
    if 224 <= b <= 239:
        return 3
    if 240 <= b <= 244:
        return 4
    return 1


def tokens(c):
    """Yields (kind, start, end) over the comment bytes c: 'word', 'number',
    'colon', 'dash'; after a colon the next byte starts a word whatever it is.
    A dash's token is followed by the scan going on at the byte after it."""
    i, n, after_colon = 0, len(c), False
    while i < n:
        b = c[i]
        start = i
        i += 1
        more = char_length(b) - 1
        while more > 0 and i < n and 128 <= c[i] <= 191:
            i += 1
            more -= 1
        if b in SKIPPED and not after_colon:
            continue
        if b == ord(":") and not after_colon:
            after_colon = True
            yield ("colon", start, i)
            continue
        if b == ord("-") and not after_colon:
            yield ("dash", start, i)
            continue
        if 48 <= b <= 57 and not after_colon:
            while i < n and is_word_byte(c[i]):
                i += 1
            yield ("number", start, i)
            continue
        after_colon = False
        while i < n and (128 <= c[i] <= 191 or is_word_byte(c[i])):
            i += 1
        yield ("word", start, i)


def parse(c):
    if c.startswith(b"{"):
        closer = 1
    elif c.startswith(b"//"):
        closer = 0
    elif c.startswith(b"(*") or c.startswith(b"/*"):
        closer = 2
    else:
        return None
    toks = tokens(c)
    first = next(toks, None)
    if first is None or first[0] != "word":
        return None
    keyword = c[first[1]:first[2]].upper()
    if keyword not in (b"TODO", b"DONE"):
        return None
    priority = None
    option = None
    options = {}
    for kind, s, e in toks:
        if kind == "colon":
            text = c[e:max(e, len(c) - closer)]
            break
        if kind == "dash":
            letter = c[e:e + 1].lower()
            option = letter if letter in (b"o", b"c") else None
            if option:
                options[option] = [s, s + 1]
        elif option:
            options[option][1] = e
        elif kind == "number":
            priority = c[s:e]
    else:
        return None
    value = 0
    if priority is not None and re.fullmatch(rb"[0-9]+", priority) and int(priority) <= 5:
        value = int(priority)

    def opt(letter):
        if letter not in options:
            return b""
        s, e = options[letter]
        return c[s + 2:e] if e > s + 2 else b""

    return value, keyword == b"DONE", opt(b"o"), opt(b"c"), text


def main():
    root = sys.argv[1]
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith((".pp", ".pas", ".inc")):
                files.append(os.path.join(folder, name))
    out = sys.stdout.buffer
    for path in sorted(files, key=lambda p: os.path.relpath(p, root).encode()):
        with open(path, "rb") as f:
            data = f.read()
        rel = os.path.relpath(path, root).encode()
        for m in COMMENT.finditer(data):
            c = m.group(0)
            if c.startswith(b"'") or c.startswith(b"{$") or c.startswith(b"(*$"):
                continue
            item = parse(c)
            if item is None:
                continue
            value, checked, owner, category, text = item
            out.write(b"\t".join([rel, str(m.start() + 1).encode(), str(value).encode(), b"1" if checked else b"0",
                                  owner.hex().encode(), category.hex().encode(), text.hex().encode()]) + b"\n")


if __name__ == "__main__":
    main()
