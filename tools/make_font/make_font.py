#!/usr/bin/env python3
"""Writes src/sim/rom_font.cpp: the 8 x 16 ROM character set of the simulated video BIOS.

Finds the 8 x 16 code page 437 table (256 characters of 16 bytes, one byte a row from the top,
bit 7 the leftmost pixel) inside a VGA BIOS ROM image and writes it out as C++ unchanged.

The table is recognised by what every VGA 8 x 16 set holds: code 0 and code 32 blank, code 219
a full block, and code 1 the smiling face. Exactly one place in the image must match.

Usage: make_font.py ROM.bin OUTPUT.cpp
       make_font.py --check ROM.bin TABLE.cpp   exit 1 if TABLE.cpp is not the ROM's table,
                                                 77 (a skip for CTest) if there is no ROM.bin
"""

import os
import re
import sys

SKIP = 77

CHARACTERS = 256
HEIGHT = 16
TABLE_SIZE = CHARACTERS * HEIGHT
SMILING_FACE = bytes([0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD,
                      0x99, 0x81, 0x81, 0x7E, 0x00, 0x00, 0x00, 0x00])


def glyph(table, code):
    return table[code * HEIGHT:(code + 1) * HEIGHT]


def is_font(table):
    return (glyph(table, 0) == bytes(HEIGHT) and glyph(table, 32) == bytes(HEIGHT)
            and glyph(table, 219) == b"\xFF" * HEIGHT and glyph(table, 1) == SMILING_FACE)


def find_font(rom):
    """The one 8 x 16 table in the ROM image; exits with a message if there is none or more."""
    starts = []
    at = rom.find(SMILING_FACE)
    while at >= 0:
        start = at - HEIGHT
        if start >= 0 and is_font(rom[start:start + TABLE_SIZE]):
            starts.append(start)
        at = rom.find(SMILING_FACE, at + 1)
    if len(starts) != 1:
        sys.exit(f"make_font: {len(starts)} 8 x 16 tables in the ROM image, expected one")
    return rom[starts[0]:starts[0] + TABLE_SIZE]


HEADER = """\
// The 8 x 16 character set of the simulated video BIOS, in code page 437 order: 256
// characters of 16 bytes, one byte a row from the top, bit 7 the leftmost pixel.
//
// The IBM VGA 8 x 16 font, taken unchanged by tools/make_font/make_font.py from the ROM image
// /usr/share/vgabios/vgabios-stdvga.bin of Debian's vgabios package (VGABios,
// Copyright 2001-2021 the LGPL VGABios developers Team), licensed under the GNU Lesser General
// Public License 2.1 (full text in tools/make_font/LGPL-2.1.txt). Do not edit: regenerate.
// clang-format off
#include "sim/rom_font.h"

namespace sim {

constexpr std::array<std::uint8_t, rom_font_characters * rom_font_height> rom_font{{
"""

FOOTER = """\
}};

}  // namespace sim
"""


def table_source(table):
    out = [HEADER]
    for code in range(CHARACTERS):
        values = ", ".join(f"0x{r:02X}" for r in glyph(table, code))
        out.append(f"    {values},  // {code:02X}h\n")
    out.append(FOOTER)
    return "".join(out)


def table_of_source(text):
    return bytes(int(v, 16) for v in re.findall(r"0x([0-9A-F]{2}),", text.split("{{", 1)[1]))


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    if len(args) != 2:
        sys.exit(__doc__)
    if check and not os.path.isfile(args[0]):
        print(f"skipped: no {args[0]} (Debian package vgabios)")
        return SKIP
    with open(args[0], "rb") as f:
        table = find_font(f.read())
    if check:
        with open(args[1], encoding="ascii") as f:
            committed = table_of_source(f.read())
        if committed != table:
            differing = sorted({i // HEIGHT for i in range(TABLE_SIZE)
                                if i >= len(committed) or committed[i] != table[i]})
            print(f"{args[1]} differs from the ROM's table in codes "
                  + " ".join(f"{c:02X}h" for c in differing))
            return 1
        print(f"{args[1]} is the ROM's table")
        return 0
    with open(args[1], "w", encoding="ascii") as f:
        f.write(table_source(table))
    return 0


if __name__ == "__main__":
    sys.exit(main())
