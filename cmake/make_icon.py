#!/usr/bin/python3
"""Turns a text icon description (see src/resources/QIM.icon.txt) into a Windows .ico file, or
with --bitmap each image of one (see src/resources/FontIcons.txt) into a .bmp file.

Every image is stored as a 4-bit DIB with a 16-colour palette; an icon adds a 1-bit AND mask, and
its transparent pixels are black in the colour bits and set in the mask, which is what Windows
expects. A bitmap has no mask: '.' is palette entry 0, which must be black.
"""
import os
import struct
import sys

TRANSPARENT = "."


class IconError(Exception):
    pass


def parse(text):
    palette = {}  # letter -> (index, (r, g, b))
    images = []  # (size, rows)
    current = None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if words[0] == "colour":
            if len(words) < 3 or len(words[1]) != 1 or len(words[2]) != 6:
                raise IconError(f"line {number}: expected 'colour LETTER RRGGBB [name]'")
            letter = words[1]
            if letter == TRANSPARENT or letter in palette:
                raise IconError(f"line {number}: letter {letter!r} is reserved or used twice")
            try:
                rgb = bytes.fromhex(words[2])
            except ValueError:
                raise IconError(f"line {number}: {words[2]!r} is not a hex colour") from None
            palette[letter] = (len(palette), tuple(rgb))
        elif words[0] == "image":
            if len(words) != 2 or not words[1].isdigit() or not 1 <= int(words[1]) <= 255:
                raise IconError(f"line {number}: expected 'image SIZE' with SIZE in 1..255")
            current = (int(words[1]), [])
            images.append(current)
        else:
            if current is None:
                raise IconError(f"line {number}: pixels before any 'image' line")
            size, rows = current
            if len(line) != size or len(rows) == size:
                raise IconError(f"line {number}: a {size}x{size} image needs {size} rows of {size}")
            unknown = set(line) - set(palette) - {TRANSPARENT}
            if unknown:
                raise IconError(f"line {number}: unknown letters {''.join(sorted(unknown))}")
            rows.append(line)
    if len(palette) != 16:
        raise IconError(f"a 4-bit icon needs 16 colours, found {len(palette)}")
    if not images:
        raise IconError("no image")
    for size, rows in images:
        if len(rows) != size:
            raise IconError(f"the {size}x{size} image has {len(rows)} rows")
    return palette, images


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def colour_table(palette):
    return b"".join(bytes((b, g, r, 0)) for _, (r, g, b) in sorted(palette.values()))


def colour_bits(rows, palette):
    out = b""
    for row in reversed(rows):  # DIBs are stored bottom-up
        indices = [0 if ch == TRANSPARENT else palette[ch][0] for ch in row]
        indices += [0] * (len(indices) % 2)
        out += padded(bytes(hi << 4 | lo for hi, lo in zip(indices[::2], indices[1::2])))
    return out


def dib(size, rows, palette):
    colours = colour_table(palette)
    xor = colour_bits(rows, palette)
    mask = b""
    for row in reversed(rows):
        bits = "".join("1" if ch == TRANSPARENT else "0" for ch in row)
        bits += "0" * (-len(bits) % 8)
        mask += padded(bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)))
    # The header's height counts the colour bits and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, len(xor) + len(mask),
                         0, 0, 16, 0)
    return header + colours + xor + mask


def icon(palette, images):
    blobs = [(size, dib(size, rows, palette)) for size, rows in images]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = len(out) + 16 * len(blobs)
    for size, blob in blobs:
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blob for _, blob in blobs)


def bitmap(size, rows, palette):
    if sorted(palette.values())[0][1] != (0, 0, 0):
        raise IconError("a bitmap's first colour must be black: '.' stands for it")
    colours = colour_table(palette)
    pixels = colour_bits(rows, palette)
    header = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    offset = 14 + len(header) + len(colours)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + header + colours \
        + pixels


def write(path, data):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as target:
        target.write(data)


def main(argv):
    bitmaps = len(argv) > 1 and argv[1] == "--bitmap"
    if bitmaps:
        argv = argv[1:]
    if len(argv) < 3 or (not bitmaps and len(argv) != 3):
        print("usage: make_icon.py ICON.txt OUT.ico\n"
              "       make_icon.py --bitmap IMAGES.txt OUT.bmp...", file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="ascii") as source:
            palette, images = parse(source.read())
        if bitmaps:
            if len(images) != len(argv) - 2:
                raise IconError(f"{len(images)} images for {len(argv) - 2} bitmap files")
            outputs = [bitmap(size, rows, palette) for size, rows in images]
        else:
            outputs = [icon(palette, images)]
    except (IconError, UnicodeDecodeError) as error:
        print(f"{argv[1]}: {error}", file=sys.stderr)
        return 1
    for path, data in zip(argv[2:], outputs):
        write(path, data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
