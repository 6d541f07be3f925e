#!/usr/bin/python3
"""Draws the default background picture QIM.BMP: a calm night-blue gradient the size of the
default clock window (162 x 122), dark enough that the default silver lines read clearly on it.

Integer arithmetic only, so that every run on every machine writes the same bytes.
"""
import os
import struct
import sys

WIDTH, HEIGHT = 162, 122
# Top and bottom colours (red, green, blue); a faint lighter glow towards the lower left.
TOP = (12, 24, 54)
BOTTOM = (22, 52, 84)
GLOW = (10, 14, 12)


def colour(x, y):
    def mix(a, b, t, span):
        return a + (b - a) * t // span

    base = [mix(TOP[i], BOTTOM[i], y, HEIGHT - 1) for i in range(3)]
    # The glow fades with the squared distance from the lower left corner.
    dx, dy = x, HEIGHT - 1 - y
    reach = WIDTH * WIDTH + HEIGHT * HEIGHT
    weight = max(0, reach - 2 * (dx * dx + dy * dy))
    return tuple(base[i] + GLOW[i] * weight // reach for i in range(3))


def bitmap():
    stride = (WIDTH * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(HEIGHT)):  # bottom-up
        row = b"".join(bytes((b, g, r)) for r, g, b in (colour(x, y) for x in range(WIDTH)))
        rows.append(row + b"\0" * (stride - len(row)))
    pixels = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    offset = 14 + len(header)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + header + pixels


def main(argv):
    if len(argv) != 2:
        print("usage: make_background.py OUT.bmp", file=sys.stderr)
        return 2
    os.makedirs(os.path.dirname(os.path.abspath(argv[1])), exist_ok=True)
    with open(argv[1], "wb") as target:
        target.write(bitmap())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
