#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Draws the logo of the example shop, "Pão Dourado", as a PNG for the
printer: 576 dots wide (the full width of an 80 mm head), black on white.

    python3 examples/make_logo.py      (rewrites examples/logo.png)

Only the Python standard library is used: the letters come from a small
5 x 7 dot font below, and the PNG is written with zlib.
"""

import math
import os
import struct
import zlib

WIDTH, HEIGHT = 576, 168
WHITE, BLACK = 255, 0

FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    " ": ["00000"] * 7,
}
TILDE = ["01101", "10110"]  # drawn above an A to make Ã


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [bytearray([WHITE]) * width for _ in range(height)]

    def dot(self, x, y, value=BLACK):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = value

    def block(self, x, y, size, value=BLACK):
        for dy in range(size):
            for dx in range(size):
                self.dot(x + dx, y + dy, value)

    def text(self, x, y, text, scale):
        """Writes text with its top left corner at x, y; returns the end x."""
        for char in text:
            if char == "Ã":
                for row, bits in enumerate(TILDE):
                    for col, bit in enumerate(bits):
                        if bit == "1":
                            self.block(x + col * scale, y - (3 - row) * scale, scale)
                char = "A"
            for row, bits in enumerate(FONT[char]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.block(x + col * scale, y + row * scale, scale)
            x += 6 * scale
        return x

    def loaf(self, cx, cy, rx, ry):
        """A loaf of bread: a filled oval with three white cuts across it."""
        for y in range(cy - ry, cy + ry + 1):
            for x in range(cx - rx, cx + rx + 1):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1:
                    self.dot(x, y)
        for offset in (-rx // 2, 0, rx // 2):
            for t in range(-ry + 10, ry - 9):
                x = cx + offset + int(t * 0.55)
                y = cy + t
                for w in range(-3, 4):
                    self.dot(x + w, y, WHITE)

    def sun_rays(self, cx, cy, inner, outer):
        """Short rays around the loaf: the bread is golden."""
        for i in range(9):
            angle = math.pi * (1.1 + 0.8 * i / 8)
            for r in range(inner, outer):
                x = cx + int(r * math.cos(angle))
                y = cy + int(r * math.sin(angle))
                self.block(x - 1, y - 1, 4)

    def png(self):
        raw = b"".join(b"\x00" + bytes(row) for row in self.rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 0, 0, 0, 0)  # 8-bit grey
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    canvas = Canvas(WIDTH, HEIGHT)
    # A frame around it all.
    for x in range(WIDTH):
        for t in range(4):
            canvas.dot(x, t)
            canvas.dot(x, HEIGHT - 1 - t)
    for y in range(HEIGHT):
        for t in range(4):
            canvas.dot(t, y)
            canvas.dot(WIDTH - 1 - t, y)

    # The loaf with its rays, then the name: 493 dots in all, centred.
    left = (WIDTH - 493) // 2
    canvas.sun_rays(left + 80, 104, 62, 80)
    canvas.loaf(left + 80, 104, 58, 34)
    title = left + 168
    end = canvas.text(title, 52, "PÃO DOURADO", 5)
    subtitle = "PADARIA E CONFEITARIA"
    width = len(subtitle) * 12 - 2
    canvas.text(title + (end - title - 5 - width) // 2, 108, subtitle, 2)

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "logo.png")
    with open(path, "wb") as out:
        out.write(canvas.png())
    print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
