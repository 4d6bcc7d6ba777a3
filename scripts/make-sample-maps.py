#!/usr/bin/env python3
"""Draws the sample zone map pictures of data/maps/.

Pure Python 3 (standard library only): every picture is rendered into a
binary PPM file, which is then converted to JPEG with `cjpeg`.

Needs: cjpeg, from the Debian package libjpeg-turbo-progs
    apt-get install -y libjpeg-turbo-progs

Usage (from the repository root):
    python3 scripts/make-sample-maps.py [output folder]
The output folder defaults to data/maps. The pictures are deterministic: the
same script always draws the same pixels.

The maps are drawn from one description of each zone in game coordinates
(east and south, 0 .. 65535), so that the pixel of a game position is exactly
the one data/maps/maps.ini computes:
    x = East * 100 div UPPX + Left,   y = South * 100 div UPPY + Top
The MAPS table below repeats the Left/Top/UPPX/UPPY of maps.ini; keep the two
in step.
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

SIZE = 512  # every picture is SIZE x SIZE pixels

# ---------------------------------------------------------------------------
# A 5x7 pixel font for the labels (capital letters, digits, a few signs).

FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    ">": ["10000", "01000", "00100", "00010", "00100", "01000", "10000"],
    "<": ["00001", "00010", "00100", "01000", "00100", "00010", "00001"],
    " ": ["00000"] * 7,
}

# ---------------------------------------------------------------------------
# Smooth value noise, deterministic (integer hash, no random module).


def _hash(ix, iy, seed):
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return (h & 0xFFFF) / 65535.0


def _smooth(t):
    return t * t * (3.0 - 2.0 * t)


def value_noise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = _smooth(x - ix), _smooth(y - iy)
    a = _hash(ix, iy, seed)
    b = _hash(ix + 1, iy, seed)
    c = _hash(ix, iy + 1, seed)
    d = _hash(ix + 1, iy + 1, seed)
    top = a + (b - a) * fx
    bottom = c + (d - c) * fx
    return top + (bottom - top) * fy


def fractal(east, south, seed, base=16384.0, octaves=4):
    """Noise in 0..1 over game coordinates; `base` is the largest feature."""
    total, amp, norm, scale = 0.0, 1.0, 0.0, base
    for o in range(octaves):
        total += amp * value_noise(east / scale, south / scale, seed + o * 101)
        norm += amp
        amp *= 0.5
        scale /= 2.0
    return total / norm


# ---------------------------------------------------------------------------
# A picture: a flat bytearray of RGB pixels.


class Picture:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = bytearray(width * height * 3)

    def set(self, x, y, rgb):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(rgb)

    def get(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])

    def blend(self, x, y, rgb, alpha):
        if 0 <= x < self.w and 0 <= y < self.h:
            old = self.get(x, y)
            self.set(x, y, tuple(int(o + (n - o) * alpha) for o, n in zip(old, rgb)))

    def disc(self, cx, cy, r, rgb):
        ri = int(math.ceil(r))
        for dy in range(-ri, ri + 1):
            for dx in range(-ri, ri + 1):
                if dx * dx + dy * dy <= r * r:
                    self.set(int(cx) + dx, int(cy) + dy, rgb)

    def rect(self, x0, y0, x1, y1, rgb):
        for y in range(int(y0), int(y1) + 1):
            for x in range(int(x0), int(x1) + 1):
                self.set(x, y, rgb)

    def line(self, x0, y0, x1, y1, width, rgb):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for s in range(steps + 1):
            t = s / steps
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2.0, rgb)

    def polyline(self, pts, width, rgb):
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            self.line(x0, y0, x1, y1, width, rgb)

    def text(self, x, y, s, rgb, scale=2, outline=(255, 255, 240)):
        """Draws s with its top left corner at (x, y), outlined for contrast."""
        cells = []
        for n, ch in enumerate(s.upper()):
            glyph = FONT.get(ch, FONT[" "])
            for row, bits in enumerate(glyph):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        cells.append((x + (n * 6 + col) * scale, y + row * scale))
        for cx, cy in cells:  # outline first
            for dy in range(-1, scale + 1):
                for dx in range(-1, scale + 1):
                    self.set(cx + dx, cy + dy, outline)
        for cx, cy in cells:
            for dy in range(scale):
                for dx in range(scale):
                    self.set(cx + dx, cy + dy, rgb)

    def text_width(self, s, scale=2):
        return len(s) * 6 * scale - scale

    def write_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.w, self.h))
            f.write(bytes(self.px))


# ---------------------------------------------------------------------------
# The zones, in game coordinates.

CAMELOT_HILLS = {
    "seed": 11,
    "kind": "hills",
    "rivers": [
        [(22000, 0), (24500, 9000), (23000, 18000), (26000, 26000), (27800, 33000),
         (27100, 37600), (29500, 44000), (28000, 52000), (31000, 60000), (30500, 65535)],
    ],
    "lakes": [(48500, 48000, 5200, 3600)],  # centre east, centre south, radii
    "roads": [
        [(0, 30000), (12000, 31000), (20000, 34000), (26200, 37400), (34000, 36000),
         (44000, 30000), (52000, 22000), (65535, 20000)],
        [(44000, 30000), (42000, 20000), (40400, 13400), (38000, 0)],
        [(34000, 36000), (36500, 46000), (43500, 52500)],
    ],
    "buildings": [
        # (east, south, half size in game units, colour)
        (26700, 37000, 260, (150, 60, 40)),   # the old mill, by the bridge
        (39600, 12300, 300, (150, 60, 40)),   # Cotswold
        (40700, 12500, 260, (150, 60, 40)),
        (40100, 13600, 240, (150, 60, 40)),
        (41100, 13300, 200, (150, 60, 40)),
        (44200, 52900, 220, (150, 60, 40)),   # a fisher's hut by the lake
    ],
    "tents": [(24700, 40300), (25300, 40900), (24200, 41000), (25000, 41600)],
    "towers": [],
}

BLACK_MOUNTAINS_SOUTH = {
    "seed": 23,
    "kind": "mountains",
    "rivers": [
        [(45000, 0), (42500, 11000), (40000, 20000), (38500, 30000), (37000, 40000),
         (36200, 52000), (35000, 65535)],
    ],
    "lakes": [(18000, 16000, 3000, 2200)],
    "roads": [
        [(0, 21000), (9000, 24000), (18000, 31000), (25000, 38000), (29500, 46000),
         (31200, 53000), (32600, 60000), (33000, 65535)],
        [(29500, 46000), (36600, 47500), (47000, 44000), (65535, 40500)],
    ],
    "buildings": [],
    "tents": [],
    "towers": [(31900, 50400)],  # the old tower, where the giants roam
}

# The maps: the same Left/Top/UPPX/UPPY as data/maps/maps.ini.
MAPS = [
    {
        "file": "camelot_hills.jpg",
        "zone": CAMELOT_HILLS,
        "left": 0, "top": 0, "uppx": 12800, "uppy": 12800,
        "title": "CAMELOT HILLS",
        "labels": [(40400, 16000, "COTSWOLD"), (26800, 35000, "OLD MILL"),
                   (1200, 28000, "< CAMELOT"), (45300, 43000, "THE MERE"),
                   (52500, 18500, "TO BMS >")],
    },
    {
        "file": "camelot_hills_mill.jpg",
        "zone": CAMELOT_HILLS,
        "left": -640, "top": -896, "uppx": 3200, "uppy": 3200,
        "title": "THE OLD MILL",
        "labels": [(25700, 36300, "MILL"), (23300, 42300, "GOBLIN CAMP"),
                   (28200, 31000, "RIVER")],
    },
    {
        "file": "black_mountains_south.jpg",
        "zone": BLACK_MOUNTAINS_SOUTH,
        "left": 0, "top": 0, "uppx": 12800, "uppy": 12800,
        "title": "BLACK MOUNTAINS SOUTH",
        "labels": [(33500, 49000, "OLD TOWER"), (1200, 19000, "< CAMELOT HILLS"),
                   (15500, 13000, "TARN")],
    },
]


def to_pixel(m, east, south):
    """The pixel of a game position, as maps.ini computes it."""
    return (int(east * 100 / m["uppx"]) + m["left"],
            int(south * 100 / m["uppy"]) + m["top"])


def to_game(m, x, y):
    """The game position at the centre of a pixel."""
    return ((x - m["left"] + 0.5) * m["uppx"] / 100.0,
            (y - m["top"] + 0.5) * m["uppy"] / 100.0)


def terrain_colour(zone, east, south):
    seed = zone["seed"]
    h = fractal(east, south, seed)
    # light from the north west: compare with a point a little further
    h2 = fractal(east + 600, south + 600, seed)
    shade = max(-0.25, min(0.25, (h - h2) * 6.0))
    if zone["kind"] == "hills":
        forest = fractal(east, south, seed + 7, base=9000.0, octaves=3)
        if forest > 0.62:
            base = (52, 96, 48)
        elif h > 0.66:
            base = (150, 160, 96)
        else:
            g = 0.55 + h * 0.5
            base = (int(96 * g), int(150 * g), int(70 * g))
    else:
        if h > 0.70:
            base = (236, 238, 242)  # snow
        elif h > 0.55:
            g = 0.6 + (h - 0.55) * 2.0
            base = (int(128 * g), int(122 * g), int(116 * g))
        elif h > 0.42:
            base = (126, 112, 84)
        else:
            base = (96, 120, 72)
    f = 1.0 + shade
    return tuple(max(0, min(255, int(c * f))) for c in base)


def draw_map(m):
    zone = m["zone"]
    pic = Picture(SIZE, SIZE)
    # terrain
    for y in range(SIZE):
        for x in range(SIZE):
            east, south = to_game(m, x, y)
            pic.set(x, y, terrain_colour(zone, east, south))
    px_per_unit = 100.0 / m["uppx"]
    # lakes
    water = (70, 120, 190)
    for ce, cs, re, rs in zone["lakes"]:
        for y in range(SIZE):
            for x in range(SIZE):
                east, south = to_game(m, x, y)
                if ((east - ce) / re) ** 2 + ((south - cs) / rs) ** 2 <= 1.0:
                    pic.set(x, y, water)
    # rivers, then roads over them (bridges)
    for river in zone["rivers"]:
        pts = [to_pixel(m, e, s) for e, s in river]
        pic.polyline(pts, max(2.0, 420 * px_per_unit), water)
    for road in zone["roads"]:
        pts = [to_pixel(m, e, s) for e, s in road]
        w = max(2.0, 260 * px_per_unit)
        pic.polyline(pts, w + 2, (120, 96, 60))
        pic.polyline(pts, w, (214, 190, 140))
    # buildings, tents and towers
    for e, s, half, colour in zone["buildings"]:
        x0, y0 = to_pixel(m, e - half, s - half)
        x1, y1 = to_pixel(m, e + half, s + half)
        if x1 - x0 < 3:
            x0, y0, x1, y1 = x0 - 1, y0 - 1, x0 + 2, y0 + 2
        pic.rect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, (40, 30, 20))
        pic.rect(x0, y0, x1, y1, colour)
    for e, s in zone["tents"]:
        x, y = to_pixel(m, e, s)
        r = max(2, int(180 * px_per_unit))
        for dy in range(r + 1):
            for dx in range(-dy, dy + 1):
                pic.set(x + dx, y - r + 2 * dy, (170, 150, 110))
    for e, s in zone["towers"]:
        x, y = to_pixel(m, e, s)
        pic.disc(x, y, 6, (40, 36, 34))
        pic.disc(x, y, 4, (120, 110, 104))
    # labels and title
    for e, s, text in m["labels"]:
        x, y = to_pixel(m, e, s)
        x = max(4, min(SIZE - 4 - pic.text_width(text), x))
        pic.text(x, y, text, (30, 24, 20))
    tw = pic.text_width(m["title"], 3)
    pic.text((SIZE - tw) // 2, 8, m["title"], (60, 20, 10), scale=3)
    # compass rose, bottom right
    cx, cy = SIZE - 28, SIZE - 40
    pic.line(cx, cy - 14, cx, cy + 14, 2, (30, 24, 20))
    pic.line(cx - 10, cy, cx + 10, cy, 2, (30, 24, 20))
    pic.text(cx - 4, cy - 32, "N", (30, 24, 20))
    # frame
    for i in range(3):
        pic.rect(i, i, SIZE - 1 - i, i, (60, 40, 20))
        pic.rect(i, SIZE - 1 - i, SIZE - 1 - i, SIZE - 1 - i, (60, 40, 20))
        pic.rect(i, i, i, SIZE - 1 - i, (60, 40, 20))
        pic.rect(SIZE - 1 - i, i, SIZE - 1 - i, SIZE - 1 - i, (60, 40, 20))
    return pic


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join("data", "maps")
    cjpeg = shutil.which("cjpeg")
    if not cjpeg:
        sys.exit("cjpeg not found: apt-get install -y libjpeg-turbo-progs")
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for m in MAPS:
            pic = draw_map(m)
            ppm = os.path.join(tmp, m["file"] + ".ppm")
            pic.write_ppm(ppm)
            out = os.path.join(out_dir, m["file"])
            subprocess.run([cjpeg, "-quality", "85", "-optimize", "-outfile", out, ppm],
                           check=True)
            print("%s: %d bytes" % (out, os.path.getsize(out)))


if __name__ == "__main__":
    main()
