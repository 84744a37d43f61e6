#!/usr/bin/env python3
"""Draws the pictures of the front end as small pixel art.

Writes, from the repository root, into game/Assets/Sprites/ (each image with a one-frame sidecar):
  SplashStudio.png   32 x 32: the studio's mark, a lantern with a leaf, for the first splash card
  SplashTitle.png    64 x 32: a hill at sunrise with a gleaner's basket, for the title card
  HintBubble.png     96 x 32: a speech bubble with the controls for a new player, shown near the start

The splash cards' words and the menus' labels are text drawn by the game; only the hint, which stands in
the world rather than on the screen, carries its words in the picture (a 3 x 5 pixel font below).
Running this again gives the same bytes.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tiles"))
from png import Canvas, write_png  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "game", "Assets", "Sprites")

OUTLINE = (44, 34, 38)
PAPER = (246, 238, 214)
PAPER_DARK = (214, 200, 168)
INK = (58, 46, 52)
KEY = (120, 84, 56)
BRASS = (214, 168, 72)
BRASS_DARK = (150, 108, 48)
FLAME = (255, 214, 110)
FLAME_CORE = (255, 246, 200)
GLOW = (255, 200, 90, 70)
LEAF = (104, 164, 76)
LEAF_DARK = (64, 116, 56)
SKY = (92, 138, 186)
SKY_LOW = (238, 170, 120)
SUN = (255, 222, 130)
HILL = (96, 152, 72)
HILL_DARK = (66, 112, 56)
BASKET = (168, 116, 64)
BASKET_DARK = (116, 76, 44)

# 3 x 5 glyphs, rows top to bottom, "#" inked.
GLYPHS = {
    "A": ["###", "#.#", "###", "#.#", "#.#"],
    "C": ["###", "#..", "#..", "#..", "###"],
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"],
    "G": ["###", "#..", "#.#", "#.#", "###"],
    "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "K": ["#.#", "#.#", "##.", "#.#", "#.#"],
    "L": ["#..", "#..", "#..", "#..", "###"],
    "M": ["#.#", "###", "###", "#.#", "#.#"],
    "O": ["###", "#.#", "#.#", "#.#", "###"],
    "P": ["###", "#.#", "###", "#..", "#.."],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"],
    "S": ["###", "#..", "###", "..#", "###"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "U": ["#.#", "#.#", "#.#", "#.#", "###"],
    "W": ["#.#", "#.#", "###", "###", "#.#"],
    " ": ["...", "...", "...", "...", "..."],
}


def text(canvas, words, x, y, color):
    """Draws words with one pixel between glyphs; returns the x after the last glyph."""
    for ch in words:
        for row, line in enumerate(GLYPHS[ch]):
            for col, cell in enumerate(line):
                if cell == "#":
                    canvas.set(x + col, y + row, color)
        x += 4
    return x


def keycap(canvas, label, x, y):
    """A key with its label: a rounded box one pixel larger than the text on every side."""
    width = 4 * len(label) + 3
    for yy in range(y, y + 9):
        for xx in range(x, x + width):
            edge = yy in (y, y + 8) or xx in (x, x + width - 1)
            corner = yy in (y, y + 8) and xx in (x, x + width - 1)
            if corner:
                continue
            canvas.set(xx, yy, OUTLINE if edge else (PAPER_DARK if yy == y + 7 else PAPER))
    text(canvas, label, x + 2, y + 2, KEY)
    return x + width


def hint_bubble():
    c = Canvas(96, 32)
    # The bubble: a rounded panel with a tail at the bottom middle pointing down at the ground.
    for y in range(1, 27):
        for x in range(1, 95):
            corner = (x in (1, 94) and y in (1, 26)) or (x in (1, 2, 93, 94) and y in (1, 2, 25, 26)
                                                        and (x in (1, 94) or y in (1, 26)))
            if corner:
                continue
            edge = x in (1, 94) or y in (1, 26) or (x in (2, 93) and y in (2, 25))
            c.set(x, y, OUTLINE if edge else PAPER)
    for i in range(4):
        for x in range(46 - (3 - i), 50 + (3 - i) - 1):
            c.set(x, 27 + i, PAPER)
        c.set(46 - (3 - i) - 1, 27 + i, OUTLINE)
        c.set(50 + (3 - i) - 1, 27 + i, OUTLINE)
    for x in range(45, 49):
        c.set(x, 26, PAPER)
    # Two lines: the walking keys, then gather and pause.
    x = keycap(c, "WASD", 5, 4)
    text(c, "WALK", x + 3, 6, INK)
    x = keycap(c, "E", 58, 4)
    text(c, "GATHER", x + 3, 6, INK)
    x = keycap(c, "ESC", 5, 15)
    text(c, "PAUSE", x + 3, 17, INK)
    return c


def studio_mark():
    c = Canvas(32, 32)
    # A soft glow behind a small lantern.
    for y in range(32):
        for x in range(32):
            if (x - 15.5) ** 2 + (y - 15.5) ** 2 < 13 ** 2:
                c.blend(x, y, GLOW)
    for x in range(13, 19):
        c.set(x, 5, OUTLINE)
    c.set(15, 4, OUTLINE)
    c.set(16, 4, OUTLINE)
    for y in range(6, 24):
        half = 5 if 8 <= y <= 21 else 4
        for x in range(16 - half, 16 + half):
            edge = x in (16 - half, 16 + half - 1) or y in (6, 23)
            c.set(x, y, OUTLINE if edge else (BRASS if x < 16 else BRASS_DARK))
    for y in range(9, 21):
        for x in range(13, 19):
            c.set(x, y, FLAME)
    for y in range(12, 19):
        for x in range(15, 17):
            c.set(x, y, FLAME_CORE)
    for x in range(10, 22):
        c.set(x, 24, OUTLINE)
        c.set(x, 25, BRASS_DARK)
    # The leaf at the lantern's foot.
    for i, (x0, x1) in enumerate([(20, 22), (19, 24), (19, 25), (20, 25), (22, 24)]):
        for x in range(x0, x1):
            c.set(x, 24 + i, LEAF if x < x1 - 1 else LEAF_DARK)
    return c


def title_card():
    c = Canvas(64, 32)
    for y in range(32):
        t = y / 31
        sky = tuple(round(SKY[i] * (1 - t) + SKY_LOW[i] * t) for i in range(3))
        for x in range(64):
            c.set(x, y, sky)
    for y in range(32):
        for x in range(64):
            if (x - 40) ** 2 + (y - 18) ** 2 < 7 ** 2:
                c.set(x, y, SUN)
    for x in range(64):
        top = round(18 + ((x - 24) / 30) ** 2 * 8)
        for y in range(max(top, 0), 32):
            c.set(x, y, HILL if y < top + 2 or (x + y) % 7 else HILL_DARK)
    # A basket on the hilltop.
    for y in range(14, 19):
        for x in range(20 - (y - 14) // 2 + 2, 29 + (y - 14) // 2 - 2):
            c.set(x, y, BASKET if (x + y) % 2 else BASKET_DARK)
    for x in range(21, 28):
        c.set(x, 11, BASKET_DARK)
    c.set(20, 12, BASKET_DARK)
    c.set(20, 13, BASKET_DARK)
    c.set(28, 12, BASKET_DARK)
    c.set(28, 13, BASKET_DARK)
    c.set(23, 13, LEAF)
    c.set(24, 12, LEAF)
    c.set(25, 13, LEAF_DARK)
    for x in range(64):
        c.set(x, 0, OUTLINE)
        c.set(x, 31, OUTLINE)
    for y in range(32):
        c.set(0, y, OUTLINE)
        c.set(63, y, OUTLINE)
    return c


def save(name, canvas):
    write_png(os.path.join(SPRITES, name + ".png"), canvas)
    with open(os.path.join(SPRITES, name + ".json"), "w") as f:
        json.dump({"Columns": 1, "Rows": 1}, f, indent=2)
        f.write("\n")


def main():
    save("SplashStudio", studio_mark())
    save("SplashTitle", title_card())
    save("HintBubble", hint_bubble())


if __name__ == "__main__":
    main()
