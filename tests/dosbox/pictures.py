"""Pictures of the simulated PC and DOSBox, compared: a PNG reader (standard library only) and
the comparisons of compare.py's picture cases.

DOSBox 0.74 on machine=vgaonly draws into an RGB565 surface, so colours are compared at that
precision: 5 bits of red, 6 of green, 5 of blue.
"""

import struct
import zlib
from pathlib import Path


class Picture:
    """An RGB picture: width, height, and rows of (r, g, b) tuples."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def rgb565(self, x, y):
        r, g, b = self.rows[y][x]
        return r >> 3, g >> 2, b >> 3


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(data, width, height, bpp):
    stride = width * bpp
    previous = bytearray(stride)
    out = []
    at = 0
    for _ in range(height):
        kind = data[at]
        line = bytearray(data[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            line = bytearray((x + y) & 0xFF for x, y in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                up_left = previous[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, previous[i], up_left)) & 0xFF
        out.append(line)
        previous = line
    return out


def read_png(path):
    """An 8-bit RGB, RGBA or palette PNG, not interlaced (what DOSBox and we write)."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if depth != 8 or interlace or colour not in (2, 3, 6):
        raise ValueError(f"{path}: a PNG kind this reader does not take")
    bpp = {2: 3, 3: 1, 6: 4}[colour]
    lines = _unfilter(zlib.decompress(idat), width, height, bpp)
    if colour == 3:
        rows = [[palette[i] for i in line] for line in lines]
    else:
        rows = [[tuple(line[i:i + 3]) for i in range(0, len(line), bpp)] for line in lines]
    return Picture(width, height, rows)


# The shimmer: every lit pixel of a label takes one of three colours at random, as does every
# pixel of a typed character, so each set counts as one colour. These are the mode's default DAC
# values of entries 22-24 and 222-224, which the form's fades restore.
SHIMMER_SETS = [
    {(20, 20, 20), (24, 24, 24), (28, 28, 28)},
    {(8, 12, 16), (8, 10, 16), (11, 11, 16)},
]


def dac_to_565(r, g, b):
    return r >> 1, g, b >> 1


_SHIMMER_OF = {dac_to_565(*c): n for n, s in enumerate(SHIMMER_SETS) for c in s}


def colour_class(colour):
    """One value for every colour of a shimmer set, the colour itself otherwise."""
    return ("shimmer", _SHIMMER_OF[colour]) if colour in _SHIMMER_OF else colour


def differences(sim, box, ignore=lambda x, y: False, classify=colour_class):
    """The pixels (x, y, sim colour, DOSBox colour) that differ at RGB565 precision."""
    if (sim.width, sim.height) != (box.width, box.height):
        return None
    found = []
    for y in range(sim.height):
        for x in range(sim.width):
            a, b = sim.rgb565(x, y), box.rgb565(x, y)
            if a != b and classify(a) != classify(b) and not ignore(x, y):
                found.append((x, y, a, b))
    return found


def describe(found, limit=8):
    xs = [d[0] for d in found]
    ys = [d[1] for d in found]
    lines = [f"{len(found)} pixels differ, within x {min(xs)}-{max(xs)}, y {min(ys)}-{max(ys)} "
             "(colours as RGB565):"]
    lines += [f"  ({x}, {y}): simulated PC {a}, DOSBox {b}" for x, y, a, b in found[:limit]]
    return "\n".join(lines)


# The raster band of idledrift: the background's colour per scan line.

BLACK = (0, 0, 0)


def backgrounds(picture):
    """Each scan line's most common colour: the background, whatever flakes and snow lie on it."""
    out = []
    for row in picture.rows:
        counts = {}
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
        r, g, b = max(counts, key=counts.get)
        out.append((r >> 3, g >> 2, b >> 3))
    return out


def band_lines(picture):
    """The scan lines whose background is not black."""
    return [y for y, c in enumerate(backgrounds(picture)) if c != BLACK]


def sweep_of_frame(frame):
    """(level, tint) of the sweep in the program's frame `frame` (0 for the first)."""
    cycle, m = divmod(frame, 126)
    return (m if m <= 63 else 126 - m), cycle % 2


def band_sweeps(picture):
    """The (level, tint) pairs that could show as the picture's band."""
    lines = band_lines(picture)
    if not lines:
        return [(0, 0), (0, 1), (1, 1)]
    if len(lines) % 6 or lines != list(range(lines[0], lines[0] + len(lines))):
        raise ValueError(f"the band is no band: lines {lines[0]}-{lines[-1]}, {len(lines)} lit")
    # Each value stands three lines on the way up and three on the way down. Value 0 is black;
    # so is value 1 of the red-blue tint at RGB565, which drops the DAC's lowest red and blue bit.
    r, _, _ = backgrounds(picture)[lines[len(lines) // 2]]
    return [(len(lines) // 6, 0)] if r == 0 else [(len(lines) // 6 + 1, 1)]


def band_end(picture, level, tint):
    """The scan line after the band of (level, tint), black values included."""
    lines = band_lines(picture)
    hidden = 1 if tint == 0 else 2  # values below the first one lit
    start = lines[0] - 3 * hidden if lines else 0
    return start + 6 * (level + 1)


def frames_showing(sweeps, first, last):
    """The frames in first..last whose sweep is one of `sweeps`."""
    return [f for f in range(max(first, 0), last + 1) if sweep_of_frame(f) in sweeps]
