#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints where the trainer's own title bar lies in a screenshot (a PNG file), as "X Y": the left end of
the topmost row that holds a run of exactly WIDTH pixels of one colour, the bar's first row. Compositors
that place a window where they like tell a client nothing of it; the picture does. Reads the PNG itself
(8-bit RGB or RGBA, not interlaced), so it needs no imaging library. Exits 1 when no such row is found."""
import struct
import sys
import zlib


def rows(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path} is no PNG file")
    position, chunks, header = 8, [], None
    while position < len(data):
        length, kind = struct.unpack_from(">I4s", data, position)
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise SystemExit(f"{path}: a PNG of depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(b"".join(chunks))
    previous = bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                best = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                line[i] = (line[i] + best[2]) & 0xFF
        previous = line
        yield [bytes(line[x * channels:x * channels + 3]) for x in range(width)]


def main():
    path, wanted = sys.argv[1], int(sys.argv[2])
    for y, pixels in enumerate(rows(path)):
        start = 0
        for x in range(1, len(pixels) + 1):
            if x == len(pixels) or pixels[x] != pixels[start]:
                if x - start == wanted:
                    print(start, y)
                    return
                start = x
    sys.exit(1)


if __name__ == "__main__":
    main()
