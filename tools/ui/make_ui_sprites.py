#!/usr/bin/env python3
"""Draws the menu button, toggle and volume-slider looks as small pixel art.

Writes, from the repository root, into game/Assets/Sprites/ (each image with a one-frame sidecar):
  MenuButton.png, MenuButtonSelected.png          80 x 16: a plank, plain and lit
  MenuToggleOn.png, MenuToggleOnSelected.png      80 x 16: the plank with a ticked box at its right end
  MenuToggleOff.png, MenuToggleOffSelected.png    80 x 16: the plank with an empty box
  SliderTrack.png                                 80 x 8: the groove the fill runs in
  SliderFill.png                                  4 x 4: flat colour, stretched to the volume
  SliderKnob.png, SliderKnobSelected.png,
  SliderKnobGrabbed.png                           12 x 16: the handle, plain, lit and held

Labels are not drawn here: the archetypes put the words on top as text, so one plank serves every button.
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
WOOD = (120, 84, 56)
WOOD_LIGHT = (150, 108, 72)
WOOD_DARK = (92, 62, 42)
LIT = (196, 146, 88)
LIT_LIGHT = (228, 184, 116)
LIT_DARK = (160, 112, 64)
GOLD = (246, 214, 110)
BOX = (232, 222, 196)
TICK = (70, 132, 64)
GROOVE = (58, 44, 40)
GROOVE_LIGHT = (84, 66, 58)
FILL = (122, 176, 92)


def plank(width, height, face, light, dark, edge):
    """A rectangle with cut corners, a lit top row and a shaded bottom row."""
    c = Canvas(width, height)
    for y in range(height):
        for x in range(width):
            corner = (x in (0, width - 1)) and (y in (0, height - 1))
            if corner:
                continue
            border = x in (0, width - 1) or y in (0, height - 1)
            if border:
                c.set(x, y, edge)
            elif y == 1:
                c.set(x, y, light)
            elif y >= height - 3:
                c.set(x, y, dark)
            else:
                c.set(x, y, face)
    return c


def button(selected):
    if selected:
        return plank(80, 16, LIT, LIT_LIGHT, LIT_DARK, GOLD)
    return plank(80, 16, WOOD, WOOD_LIGHT, WOOD_DARK, OUTLINE)


def toggle(on, selected):
    c = button(selected)
    x0, y0, size = 66, 4, 8
    for y in range(y0, y0 + size):
        for x in range(x0, x0 + size):
            border = x in (x0, x0 + size - 1) or y in (y0, y0 + size - 1)
            c.set(x, y, OUTLINE if border else BOX)
    if on:
        # A tick from the lower left up to the right.
        for x, y in ((68, 8), (69, 9), (70, 10), (71, 9), (72, 8), (72, 7), (73, 6)):
            c.set(x, y, TICK)
            c.set(x, y - 1, TICK)
    return c


def track():
    c = Canvas(80, 8)
    for y in range(8):
        for x in range(80):
            if (x in (0, 79)) and (y in (0, 7)):
                continue
            border = x in (0, 79) or y in (0, 7)
            c.set(x, y, OUTLINE if border else (GROOVE_LIGHT if y == 6 else GROOVE))
    return c


def fill():
    c = Canvas(4, 4)
    for y in range(4):
        for x in range(4):
            c.set(x, y, FILL)
    return c


def knob(face, light, edge):
    c = plank(12, 16, face, light, WOOD_DARK if face == WOOD else LIT_DARK, edge)
    for y in (5, 7, 9):  # grip lines
        for x in range(3, 9):
            c.set(x, y, edge if edge != OUTLINE else WOOD_DARK)
    return c


def save(name, canvas):
    write_png(os.path.join(SPRITES, name + ".png"), canvas)
    with open(os.path.join(SPRITES, name + ".json"), "w") as f:
        json.dump({"Columns": 1, "Rows": 1}, f, indent=2)
        f.write("\n")


def main():
    save("MenuButton", button(False))
    save("MenuButtonSelected", button(True))
    save("MenuToggleOn", toggle(True, False))
    save("MenuToggleOnSelected", toggle(True, True))
    save("MenuToggleOff", toggle(False, False))
    save("MenuToggleOffSelected", toggle(False, True))
    save("SliderTrack", track())
    save("SliderFill", fill())
    save("SliderKnob", knob(WOOD, WOOD_LIGHT, OUTLINE))
    save("SliderKnobSelected", knob(LIT, LIT_LIGHT, GOLD))
    save("SliderKnobGrabbed", knob(GOLD, (255, 240, 170), OUTLINE))


if __name__ == "__main__":
    main()
