#!/usr/bin/python3
"""Writes random form texts: component trees with every property kind
(integers of each size and in hex, floats, 8-bit, long and wide strings with
quotes and "#" codes, identifiers, booleans, nil, sets, lists, binary data,
collections with nested values, child objects that are inherited, inline or
carry a child position).

    gen_forms.py OUTDIR COUNT [SEED]

Writes OUTDIR/form00000.txt ...; the same seed gives the same forms.  The
conversion tests run a few hundred; for a longer run give a few thousand:

    gen_forms.py /tmp/forms 5000 7

--without=KIND,... leaves out shapes a reader of the forms cannot take yet:
collections-in-lists (a collection as a list element),
nested-lists-in-collections (a list inside a list of a collection item's
property), collections-in-collections (a collection property of a
collection item).
"""
import os
import random
import sys


class Gen:
    def __init__(self, rnd, without=()):
        self.r = rnd
        self.names = 0
        self.without = set(without)

    def ident(self, prefix="P"):
        r = self.r
        base = r.choice(["Caption", "Left", "Top", "Width", "Hint", "Align", "Tag", "Font.Name", "Items.Strings",
                         "Anchors", "Options", "Data", "Columns", "Glyph", "_x", "Ab9"])
        self.names += 1
        return "%s%s%d" % (base, prefix if r.random() < 0.3 else "", self.names)

    def integer(self):
        r = self.r
        k = r.randrange(8)
        if k == 0:
            return str(r.randint(-128, 127))
        if k == 1:
            return str(r.randint(-32768, 32767))
        if k == 2:
            return str(r.randint(-2**31, 2**31 - 1))
        if k == 3:
            return str(r.randint(-2**63, 2**63 - 1))
        if k == 4:
            return "$%X" % r.randint(0, 2**31 - 1)
        if k == 5:
            return str(r.choice([0, -1, 127, 128, -128, -129, 32767, 32768, -32769, 2**31, -2**31 - 1]))
        return str(r.randint(0, 1000))

    def float_(self):
        r = self.r
        k = r.randrange(5)
        if k == 0:
            return "%d.%d" % (r.randint(-1000, 1000), r.randint(0, 999))
        if k == 1:
            return "%d.%02dE%d" % (r.randint(1, 9), r.randint(0, 99), r.randint(-30, 30))
        if k == 2:
            return "%.6f" % r.uniform(-1e6, 1e6)
        if k == 3:
            return "%dE%d" % (r.randint(1, 99), r.randint(0, 20))
        return r.choice(["0.0", "1.5", "-0.5", "100.25", "3.125E2"])

    def string(self):
        r = self.r
        parts = []
        wide = r.random() < 0.25
        for _ in range(r.randint(0, 4)):
            k = r.randrange(6)
            if k <= 2:
                chars = "".join(r.choice("abcXYZ 019_-.,;:!?()[]{}<>=+*/\\\"") for _ in range(r.randint(1, 12)))
                if r.random() < 0.3:
                    chars += "''"
                parts.append("'" + chars + "'")
            elif k == 3:
                parts.append("".join("#%d" % r.choice([9, 10, 13, 0, 1, 31, 39, 65, 127]) for _ in range(r.randint(1, 3))))
            elif k == 4:
                if wide:
                    parts.append("#%d" % r.choice([160, 233, 255, 256, 1025, 8364, 20013, 65535]))
                else:
                    parts.append("'" + "".join(chr(r.randint(0xA0, 0xFF)) for _ in range(r.randint(1, 3))) + "'")
            else:
                parts.append("'" + "a" * r.randint(100, 300) + "'")
        if not parts:
            return "''"
        out = parts[0]
        for p in parts[1:]:
            out += r.choice(["", " + ", " +\n      "]) + p
        return out

    def scalar(self, depth):
        r = self.r
        k = r.randrange(10)
        if k == 0:
            return self.integer()
        if k == 1:
            return self.float_()
        if k in (2, 3):
            return self.string()
        if k == 4:
            return r.choice(["clBtnFace", "alClient", "Null", "poDesigned", "a.b", "bsSingle"])
        if k == 5:
            return r.choice(["True", "False", "nil", "true", "FALSE"])
        if k == 6:
            items = r.sample(["akLeft", "akTop", "akRight", "akBottom", "fsBold", "x_1"], r.randint(0, 4))
            return "[" + ", ".join(items) + "]"
        if k == 7:
            n = r.randint(0, 70)
            data = "".join("%02X" % r.randrange(256) for _ in range(n))
            return "{" + data + "}" if n < 20 else "{\n        " + data + "}"
        return self.integer()

    def allowed(self, kind, *when):
        return not (all(when) and kind in self.without)

    def value(self, indent, depth, in_list=False, in_coll=False):
        r = self.r
        if depth < 3 and r.random() < 0.15 and self.allowed("nested-lists-in-collections", in_list, in_coll):
            items = [self.value(indent + 2, depth + 1, True, in_coll) for _ in range(r.randint(0, 4))]
            if not items:
                return "()"
            inner = "".join("\n" + " " * (indent + 2) + it for it in items)
            return "(" + inner + ")"
        if (depth < 3 and r.random() < 0.1 and self.allowed("collections-in-lists", in_list)
                and self.allowed("collections-in-collections", in_coll)):
            return self.collection(indent, depth)
        return self.scalar(depth)

    def collection(self, indent, depth):
        r = self.r
        n = r.randint(0, 3)
        if n == 0:
            return "<>"
        out = "<"
        for _ in range(n):
            out += "\n" + " " * (indent + 2) + "item"
            for _ in range(r.randint(0, 3)):
                out += "\n" + " " * (indent + 4) + self.ident() + " = " + self.value(indent + 4, depth + 1, in_coll=True)
            out += "\n" + " " * (indent + 2) + "end"
        return out + ">"

    def obj(self, indent, depth, root=False):
        r = self.r
        # fpc's reader takes only "object" or "inherited" for the root.
        kw = r.choice(["object", "object", "inherited"] if root else ["object", "object", "object", "inherited", "inline"])
        self.names += 1
        name = "" if (not root and r.random() < 0.1) else "Comp%d" % self.names
        head = " " * indent + kw + " " + (name + ": " if name else "") + "T" + r.choice(["Form", "Button", "Panel", "Frame", "Edit"]) + str(self.names)
        if name and r.random() < 0.15:  # fpc reads a child position only after a name
            head += " [%d]" % r.randint(-5, 40000)
        lines = [head]
        for _ in range(r.randint(0, 8)):
            lines.append(" " * (indent + 2) + self.ident() + " = " + self.value(indent + 2, 0))
        if depth < 4:
            for _ in range(r.randint(0, 3 if depth < 2 else 1)):
                lines.append(self.obj(indent + 2, depth + 1))
        lines.append(" " * indent + "end")
        return "\n".join(lines)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--without=")]
    without = [w for a in sys.argv[1:] if a.startswith("--without=") for w in a[10:].split(",")]
    outdir, count = args[0], int(args[1])
    seed = int(args[2]) if len(args) > 2 else 1
    os.makedirs(outdir, exist_ok=True)
    rnd = random.Random(seed)
    for i in range(count):
        text = Gen(rnd, without).obj(0, 0, root=True) + "\n"
        with open(os.path.join(outdir, "form%05d.txt" % i), "wb") as f:
            f.write(text.encode("latin-1"))


if __name__ == "__main__":
    main()
