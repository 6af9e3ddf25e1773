#!/usr/bin/env python3
"""Writes src/sim/rom_font.cpp: the 8 x 16 ROM character set of the simulated video BIOS.

Reads a bitmap font in X11 PCF form (gzip-compressed, with a Unicode encoding table), takes
the glyph of every code page 437 character and writes a table of 256 x 16 bytes, one byte a
row from the top, bit 7 the leftmost pixel.

Code 0 and code 32 are forced blank and code 219 is forced to a full block, whatever the
source has, because programs rely on exactly those three. A character the source lacks is
left blank and reported on standard error.

Usage: make_font.py SOURCE.pcf.gz OUTPUT.cpp
"""

import gzip
import struct
import sys

# Code page 437, code by code, as Unicode.
CP437 = (
    "\u0000\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
    "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~\u2302"
    "\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5"
    "\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00A2\u00A3\u00A5\u20A7\u0192"
    "\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF\u2310\u00AC\u00BD\u00BC\u00A1\u00AB\u00BB"
    "\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255D\u255C\u255B\u2510"
    "\u2514\u2534\u252C\u251C\u2500\u253C\u255E\u255F\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u2567"
    "\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256B\u256A\u2518\u250C\u2588\u2584\u258C\u2590\u2580"
    "\u03B1\u00DF\u0393\u03C0\u03A3\u03C3\u00B5\u03C4\u03A6\u0398\u03A9\u03B4\u221E\u03C6\u03B5\u2229"
    "\u2261\u00B1\u2265\u2264\u2320\u2321\u00F7\u2248\u00B0\u2219\u00B7\u221A\u207F\u00B2\u25A0\u00A0"
)
assert len(CP437) == 256

CELL_WIDTH = 8
CELL_HEIGHT = 16
FORCED = {0: [0] * CELL_HEIGHT, 32: [0] * CELL_HEIGHT, 219: [0xFF] * CELL_HEIGHT}

PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_BYTE_MSB = 1 << 2
PCF_BIT_MSB = 1 << 3
PCF_COMPRESSED_METRICS = 0x100


class Table:
    def __init__(self, data, offset):
        (self.format,) = struct.unpack_from("<i", data, offset)
        self.data = data
        self.pos = offset + 4
        self.order = ">" if self.format & PCF_BYTE_MSB else "<"

    def read(self, kind):
        (value,) = struct.unpack_from(self.order + kind, self.data, self.pos)
        self.pos += struct.calcsize(kind)
        return value


def read_tables(data):
    if data[:4] != b"\x01fcp":
        sys.exit("not a PCF font")
    (count,) = struct.unpack_from("<i", data, 4)
    tables = {}
    for i in range(count):
        kind, _fmt, _size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
        tables[kind] = offset
    return tables


def read_metrics(table):
    metrics = []
    if table.format & PCF_COMPRESSED_METRICS:
        for _ in range(table.read("h")):
            left, right, width, ascent, descent = (table.read("B") - 0x80 for _ in range(5))
            metrics.append((left, right, ascent, descent))
    else:
        for _ in range(table.read("i")):
            left, right, _width, ascent, descent, _attr = (table.read("h") for _ in range(6))
            metrics.append((left, right, ascent, descent))
    return metrics


def read_bitmaps(table):
    count = table.read("i")
    offsets = [table.read("i") for _ in range(count)]
    sizes = [table.read("i") for _ in range(4)]
    start = table.pos
    pad = 1 << (table.format & 3)
    bit_msb = bool(table.format & PCF_BIT_MSB)
    blob = table.data[start : start + sizes[table.format & 3]]
    return offsets, blob, pad, bit_msb


def read_encoding(table):
    min2, max2, min1, max1, _default = (table.read("h") for _ in range(5))
    span = max2 - min2 + 1
    glyphs = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            index = table.read("H")
            if index != 0xFFFF:
                glyphs[b1 * 256 + b2] = index
    return glyphs


def font_ascent(data, tables):
    offset = tables.get(PCF_BDF_ACCELERATORS, tables.get(PCF_ACCELERATORS))
    table = Table(data, offset)
    table.pos += 8  # eight flag bytes
    return table.read("i")


def glyph_rows(index, metrics, bitmaps, ascent):
    offsets, blob, pad, bit_msb = bitmaps
    left, right, glyph_ascent, descent = metrics[index]
    width = right - left
    stride = (width + 7) // 8
    stride = (stride + pad - 1) // pad * pad
    rows = [0] * CELL_HEIGHT
    for y in range(glyph_ascent + descent):
        cell_y = ascent - glyph_ascent + y
        if not 0 <= cell_y < CELL_HEIGHT:
            continue
        line = blob[offsets[index] + y * stride : offsets[index] + (y + 1) * stride]
        for x in range(width):
            byte = line[x // 8]
            bit = (byte >> (7 - x % 8)) & 1 if bit_msb else (byte >> (x % 8)) & 1
            cell_x = left + x
            if bit and 0 <= cell_x < CELL_WIDTH:
                rows[cell_y] |= 0x80 >> cell_x
    return rows


HEADER = """\
// The 8 x 16 character set of the simulated video BIOS, in code page 437 order: 256
// characters of 16 bytes, one byte a row from the top, bit 7 the leftmost pixel.
//
// Generated by tools/make_font/make_font.py from the Bold 8 x 16 face of
//   Terminus Font
//   Copyright (c) 2010-2014 Dimitar Toshkov Zhekov,
//   with Reserved Font Name "Terminus Font".
// licensed under the SIL Open Font License, Version 1.1 (full text in tools/make_font/OFL.txt).
// This table is a modified version of that font and is not named after it. Codes 0 and 32
// are blank and 219 a full block by construction. Do not edit: regenerate.
// clang-format off
#include "sim/rom_font.h"

namespace sim {

constexpr std::array<std::uint8_t, rom_font_characters * rom_font_height> rom_font{{
"""

FOOTER = """\
}};

}  // namespace sim
"""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data = gzip.open(sys.argv[1]).read()
    tables = read_tables(data)
    metrics = read_metrics(Table(data, tables[PCF_METRICS]))
    bitmaps = read_bitmaps(Table(data, tables[PCF_BITMAPS]))
    encoding = read_encoding(Table(data, tables[PCF_BDF_ENCODINGS]))
    ascent = font_ascent(data, tables)

    out = [HEADER]
    for code, char in enumerate(CP437):
        if code in FORCED:
            rows = FORCED[code]
        elif ord(char) in encoding:
            rows = glyph_rows(encoding[ord(char)], metrics, bitmaps, ascent)
        else:
            print(f"code {code:02X}h (U+{ord(char):04X}) missing: left blank", file=sys.stderr)
            rows = [0] * CELL_HEIGHT
        values = ", ".join(f"0x{r:02X}" for r in rows)
        out.append(f"    {values},  // {code:02X}h\n")
    out.append(FOOTER)
    with open(sys.argv[2], "w", encoding="ascii") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
