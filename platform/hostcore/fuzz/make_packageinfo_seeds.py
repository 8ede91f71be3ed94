#!/usr/bin/env python3
"""Writes the seed corpus of the package-information harness from built
packages: each package shrunk to what the reader looks at (ELF header,
section table, section names, ".kxpkginfo"), plus damaged forms of it.

Usage: make_packageinfo_seeds.py <out dir> <package.so>...
"""
import os
import struct
import sys

EHDR = struct.Struct("<16sHHIQQQIHHHHHH")
SHDR = struct.Struct("<IIQQQQIIQQ")


def compact(data):
    """The package with every section but the names and the information emptied."""
    eh = list(EHDR.unpack_from(data, 0))
    shoff, shnum, shstrndx = eh[6], eh[12], eh[13]
    shdrs = [list(SHDR.unpack_from(data, shoff + i * SHDR.size)) for i in range(shnum)]
    names = shdrs[shstrndx]
    strtab = data[names[4]:names[4] + names[5]]

    def name_of(sh):
        end = strtab.index(b"\0", sh[0])
        return strtab[sh[0]:end]

    info_index = next(i for i, sh in enumerate(shdrs) if name_of(sh) == b".kxpkginfo")
    info = data[shdrs[info_index][4]:shdrs[info_index][4] + shdrs[info_index][5]]
    out = bytearray(EHDR.size)
    for i, sh in enumerate(shdrs):
        if i == shstrndx:
            sh[4], sh[5] = len(out), len(strtab)
            out += strtab
        elif i == info_index:
            sh[4], sh[5] = len(out), len(info)
            out += info
        else:
            sh[4] = 0
            sh[5] = 0 if sh[1] != 8 else sh[5]  # SHT_NOBITS keeps its size
    while len(out) % 8:
        out += b"\0"
    eh[6] = len(out)
    for sh in shdrs:
        out += SHDR.pack(*sh)
    EHDR.pack_into(out, 0, *eh)
    return bytes(out), info_index


def damaged(img, info_index):
    eh = list(EHDR.unpack_from(img, 0))
    shoff, shnum, shstrndx = eh[6], eh[12], eh[13]

    def with_header(**changes):
        fields = dict(zip(["ident", "type", "machine", "version", "entry", "phoff", "shoff", "flags", "ehsize",
                           "phentsize", "phnum", "shentsize", "shnum", "shstrndx"], eh))
        fields.update(changes)
        out = bytearray(img)
        EHDR.pack_into(out, 0, *fields.values())
        return bytes(out)

    def with_section(i, offset, size):
        out = bytearray(img)
        sh = list(SHDR.unpack_from(out, shoff + i * SHDR.size))
        sh[4], sh[5] = offset, size
        SHDR.pack_into(out, shoff + i * SHDR.size, *sh)
        return bytes(out)

    wraps = (1 << 64) - 0x100
    first = list(SHDR.unpack_from(img, shoff))
    extended = bytearray(with_header(shnum=0, shstrndx=0xFFFF))
    first[5], first[6] = shnum, shstrndx  # sh_size, sh_link
    SHDR.pack_into(extended, shoff, *first)
    return {
        "header-cut": img[:40],
        "cut-in-half": img[: len(img) // 2],
        "table-past-end": with_header(shoff=len(img) + 4096),
        "table-offset-wraps": with_header(shoff=(1 << 64) - 32),
        "names-index-out-of-range": with_header(shstrndx=shnum + 3),
        "names-offset-wraps": with_section(shstrndx, wraps, 0x200),
        "info-offset-wraps": with_section(info_index, wraps, 0x200),
        "extended-section-count": bytes(extended),
    }


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for i, path in enumerate(sys.argv[2:]):
        name = os.path.splitext(os.path.basename(path))[0]
        with open(path, "rb") as f:
            img, info_index = compact(f.read())
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(img)
        if i == 0:
            for kind, data in damaged(img, info_index).items():
                with open(os.path.join(out_dir, kind), "wb") as f:
                    f.write(data)
    with open(os.path.join(out_dir, "not-elf"), "wb") as f:
        f.write(b"#!/bin/sh\necho not a library\n")


if __name__ == "__main__":
    main()
