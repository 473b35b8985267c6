#!/usr/bin/python3
"""Slide background pictures for the example and the benchmark.

Each picture is drawn here as a 24-bit BMP (diagonal colour bands over a vertical shade, a title
bar and the slide number in large block digits) and turned into a baseline JPEG by the project's
own picture converter (libpicconv.so, entry bmp2jpg), so nothing beyond the build is needed.
Pictures differ by their number: colours, band width and direction follow from it.

    slide_pictures.py --lib BUILD/libpicconv.so --out DIR --count N [--first 1]
                      [--width 1280] [--height 720] [--prefix bg] [--quality 85]

writes DIR/<prefix><8-digit number>.jpg for the numbers first .. first + count - 1.
"""

import argparse
import ctypes
import math
import os
import struct
import sys
import tempfile

# 5 x 7 block digits, one string of five bits per row.
DIGITS = {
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
}


def _colour(number, salt):
    """A saturated colour (r, g, b) chosen by the picture number."""
    hue = ((number * 0.61803398875) + salt) % 1.0
    r = 0.5 + 0.5 * math.cos(2 * math.pi * hue)
    g = 0.5 + 0.5 * math.cos(2 * math.pi * (hue - 1 / 3))
    b = 0.5 + 0.5 * math.cos(2 * math.pi * (hue - 2 / 3))
    return (int(40 + 200 * r), int(40 + 200 * g), int(40 + 200 * b))


def draw_bmp(number, width, height):
    """The bytes of a bottom-up 24-bit BMP for picture `number`."""
    c1, c2 = _colour(number, 0.0), _colour(number, 0.37)
    period = 48 + (number * 37) % 160
    span = width + height
    # One long row of diagonal bands; row y is a window into it, so the bands run diagonally.
    # Sixteen shades of that row give the vertical gradient.
    shades = []
    for level in range(16):
        k = 1.0 - 0.35 * level / 15
        row = bytearray(3 * span)
        for x in range(span):
            t = 0.5 + 0.5 * math.sin(2 * math.pi * x / period)
            row[3 * x] = int(k * (c1[2] * t + c2[2] * (1 - t)))
            row[3 * x + 1] = int(k * (c1[1] * t + c2[1] * (1 - t)))
            row[3 * x + 2] = int(k * (c1[0] * t + c2[0] * (1 - t)))
        shades.append(bytes(row))

    bar_top, bar_bottom = height // 12, height // 12 + height // 4
    bar = bytes((250, 250, 250)) * width
    ink = bytes((60, 40, 30))
    text = str(number)
    cell = max(2, (bar_bottom - bar_top) // 9)  # pixel size of one digit dot
    text_x = width // 16
    text_y = bar_top + cell

    rows = []
    direction = 1 if number % 2 else -1
    for y in range(height):  # top row first; reversed below
        if bar_top <= y < bar_bottom:
            row = bytearray(bar)
            dy = (y - text_y) // cell
            if 0 <= dy < 7 and y >= text_y:
                x = text_x
                for ch in text:
                    for bit, on in enumerate(DIGITS[ch][dy]):
                        if on == "1":
                            left = x + bit * cell
                            row[3 * left:3 * (left + cell)] = ink * cell
                    x += 6 * cell
            rows.append(bytes(row))
        else:
            shade = shades[min(15, y * 16 // height)]
            offset = y if direction > 0 else height - 1 - y
            rows.append(shade[3 * offset:3 * (offset + width)])
    pad = b"\0" * ((4 - (3 * width) % 4) % 4)
    pixels = b"".join(r + pad for r in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def make_pictures(lib_path, out_dir, first, count, width, height, prefix="bg", quality=85):
    """Writes the JPEG files; returns their paths."""
    lib = ctypes.CDLL(os.path.abspath(lib_path))
    bmp2jpg = lib.bmp2jpg
    bmp2jpg.argtypes = [ctypes.c_char_p, ctypes.c_char_p] + [ctypes.c_int32] * 4
    bmp2jpg.restype = ctypes.c_int32
    os.makedirs(out_dir, exist_ok=True)
    paths = []
    with tempfile.TemporaryDirectory() as scratch:
        bmp = os.path.join(scratch, "picture.bmp")
        for number in range(first, first + count):
            with open(bmp, "wb") as f:
                f.write(draw_bmp(number, width, height))
            jpeg = os.path.join(out_dir, "%s%08d.jpg" % (prefix, number))
            rc = bmp2jpg(os.fsencode(bmp), os.fsencode(jpeg), width, height, quality, 1)
            if rc != 0:
                raise RuntimeError("bmp2jpg failed with %d for %s" % (rc, jpeg))
            paths.append(jpeg)
    return paths


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--lib", required=True, help="path of libpicconv.so")
    p.add_argument("--out", required=True)
    p.add_argument("--count", type=int, required=True)
    p.add_argument("--first", type=int, default=1)
    p.add_argument("--width", type=int, default=1280)
    p.add_argument("--height", type=int, default=720)
    p.add_argument("--prefix", default="bg")
    p.add_argument("--quality", type=int, default=85)
    a = p.parse_args()
    make_pictures(a.lib, a.out, a.first, a.count, a.width, a.height, a.prefix, a.quality)
    return 0


if __name__ == "__main__":
    sys.exit(main())
