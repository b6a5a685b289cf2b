#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Renders Tavrino's icons and corner picture from the SVG sources in resources/icons.

Needs rsvg-convert (Debian: librsvg2-bin) and nothing beyond the Python standard library.
The same sources and the same rsvg-convert give byte-identical files.

    tools/make_artwork.py                  remake every file under resources/icons and resources/pictures
    tools/make_artwork.py --out DIR        write them under DIR/resources instead, to compare
    tools/make_artwork.py --preview FILE   also write a sheet of all sizes on light and dark panels
"""

import argparse
import pathlib
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ROOT / "resources" / "icons"
APP_ID = "org.tavrino.Tavrino"

HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# Below this size the digits blur into noise, so the plain grid mark is drawn instead.
SMALL_MARK_LIMIT = 24


def render(svg, width, height):
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "out.png"
        subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", str(out), str(svg)],
                       check=True)
        return out.read_bytes()


def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def decode_rgba(data):
    """Width, height and straight RGBA rows of an 8-bit RGBA PNG, as rsvg-convert writes it."""
    header, idat = None, b""
    for kind, body in png_chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError("expected 8-bit RGBA without interlacing")
    raw = zlib.decompress(idat)
    stride = width * 4
    pixels = bytearray()
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        pixels += line
        previous = line
    return width, height, bytes(pixels)


def encode_rgba(width, height, pixels):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    stride = width * 4
    raw = b"".join(b"\x00" + pixels[y * stride:(y + 1) * stride] for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def median_cut(colours, limit):
    """A palette of at most `limit` colours for the given {rgb: count} histogram; deterministic."""
    boxes = [sorted(colours.items())]
    while len(boxes) < limit:
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        box = max(splittable, key=lambda b: (sum(c for _, c in b), -boxes.index(b)))
        spans = [max(rgb[k] for rgb, _ in box) - min(rgb[k] for rgb, _ in box) for k in range(3)]
        axis = spans.index(max(spans))
        box.sort(key=lambda item: (item[0][axis], item[0]))
        total, running, cut = sum(c for _, c in box), 0, 1
        for i, (_, count) in enumerate(box):
            running += count
            if running * 2 >= total:
                cut = min(max(i + 1, 1), len(box) - 1)
                break
        index = boxes.index(box)
        boxes[index:index + 1] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(c for _, c in box)
        palette.append(tuple((sum(rgb[k] * c for rgb, c in box) + total // 2) // total for k in range(3)))
    return palette


def quantise(width, height, pixels):
    """Palette and per-pixel indices of the opaque half of the image; transparent pixels get index 0."""
    histogram = {}
    for i in range(0, len(pixels), 4):
        if pixels[i + 3] >= 128:
            rgb = tuple(pixels[i:i + 3])
            histogram[rgb] = histogram.get(rgb, 0) + 1
    palette = median_cut(histogram, 255)
    palette.insert(0, (0, 0, 0))
    nearest = {}
    indices = bytearray(width * height)
    for p in range(width * height):
        r, g, b, a = pixels[p * 4:p * 4 + 4]
        if a < 128:
            continue
        if (r, g, b) not in nearest:
            nearest[(r, g, b)] = min(range(1, len(palette)), key=lambda k: (
                (palette[k][0] - r) ** 2 + (palette[k][1] - g) ** 2 + (palette[k][2] - b) ** 2, k))
        indices[p] = nearest[(r, g, b)]
    palette += [(0, 0, 0)] * (256 - len(palette))
    return palette, bytes(indices)


def icon_dib_8bit(width, height, pixels):
    """The 256-colour image as an icon resource stores it: DIB with the AND mask below the colours."""
    palette, indices = quantise(width, height, pixels)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    rows = b"".join(indices[y * width:(y + 1) * width] for y in reversed(range(height)))
    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(height)):
        line = bytearray(mask_stride)
        for x in range(width):
            if pixels[(y * width + x) * 4 + 3] < 128:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + colours + rows + bytes(mask)


def decode_icon_dib_8bit(dib):
    """RGBA pixels of an icon DIB written by icon_dib_8bit, for the preview sheet."""
    width, double_height = struct.unpack("<ii", dib[4:12])
    height = double_height // 2
    palette = [dib[40 + 4 * k:44 + 4 * k] for k in range(256)]
    rows = dib[40 + 1024:40 + 1024 + width * height]
    mask = dib[40 + 1024 + width * height:]
    mask_stride = ((width + 31) // 32) * 4
    out = bytearray()
    for y in range(height):
        src = height - 1 - y
        for x in range(width):
            b, g, r, _ = palette[rows[src * width + x]]
            transparent = mask[src * mask_stride + x // 8] & (0x80 >> (x % 8))
            out += bytes((r, g, b, 0 if transparent else 255))
    return width, height, bytes(out)


def ico(images):
    """An .ico file from (bits per pixel, image bytes) pairs of 256 x 256 images."""
    offset = 6 + 16 * len(images)
    directory, body = struct.pack("<HHH", 0, 1, len(images)), b""
    for bits, data in images:
        directory += struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, bits, len(data), offset + len(body))
        body += data
    return directory + body


def preview(path, icons):
    """A sheet: every image at its own size and magnified, on a light and on a dark panel."""
    panels = ((240, 240, 240), (45, 45, 48))
    scales = [(1, max(1, 128 // size)) for size, _ in icons]
    cell = max(size * max(s) for (size, _), s in zip(icons, scales)) + 16
    width, height = cell * len(icons), 2 * cell * len(panels)
    sheet = bytearray()
    for panel in panels:
        sheet += bytes(panel + (255,)) * (width * 2 * cell)
    for band, panel in enumerate(panels):
        for column, ((size, pixels), pair) in enumerate(zip(icons, scales)):
            for line, scale in enumerate(pair):
                side = size * scale
                ox = column * cell + (cell - side) // 2
                oy = (2 * band + line) * cell + (cell - side) // 2
                for y in range(side):
                    for x in range(side):
                        p = ((y // scale) * size + x // scale) * 4
                        a = pixels[p + 3]
                        q = ((oy + y) * width + ox + x) * 4
                        for k in range(3):
                            sheet[q + k] = (pixels[p + k] * a + panel[k] * (255 - a) + 127) // 255
    pathlib.Path(path).write_bytes(encode_rgba(width, height, bytes(sheet)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", metavar="DIR", type=pathlib.Path, default=ROOT, help="where resources/ goes")
    parser.add_argument("--preview", metavar="FILE", help="write a sheet of the icons on light and dark panels")
    args = parser.parse_args()
    icons, pictures = args.out / "resources" / "icons", args.out / "resources" / "pictures"

    full, small = SOURCES / f"{APP_ID}.svg", SOURCES / f"{APP_ID}-small.svg"
    rendered = []
    for size in HICOLOR_SIZES:
        png = render(small if size <= SMALL_MARK_LIMIT else full, size, size)
        target = icons / "hicolor" / f"{size}x{size}" / "apps" / f"{APP_ID}.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png)
        rendered.append((size, decode_rgba(png)[2]))

    big = (icons / "hicolor" / "256x256" / "apps" / f"{APP_ID}.png").read_bytes()
    dib = icon_dib_8bit(*decode_rgba(big))
    (icons / "tavrino-256-8bit.dib").write_bytes(dib)
    (icons / "tavrino.ico").write_bytes(ico([(8, dib), (32, big)]))

    pictures.mkdir(parents=True, exist_ok=True)
    (pictures / "corner.png").write_bytes(render(SOURCES / "corner.svg", 108, 81))
    # Drawn afresh at twice the size for scale factors above 1, which would blur the small one.
    (pictures / "corner@2x.png").write_bytes(render(SOURCES / "corner.svg", 216, 162))

    if args.preview:
        preview(args.preview, rendered + [(256, decode_icon_dib_8bit(dib)[2])])
    return 0


if __name__ == "__main__":
    sys.exit(main())
