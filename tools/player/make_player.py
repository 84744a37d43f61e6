#!/usr/bin/env python3
"""Draws the player's walker sheet and the interact marker as small pixel art.

Writes, from the repository root:
  game/Assets/Sprites/Player.png and Player.json                        (4 x 4 frames of 16 x 16)
  game/Assets/Sprites/InteractSignifier.png and InteractSignifier.json  (2 x 1 frames of 16 x 16)
  tools/map/tilesets/Player.tsx                                         (the map editor's view of the sheet,
                                                                         for the Player template)

Player rows, top to bottom: walking down, left, right, up. Each row is one step cycle:
stand, left foot forward, stand, right foot forward; a row's first frame is its idle pose.
Running this again gives the same bytes.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tiles"))
from png import Canvas, write_png  # noqa: E402
from content import write_json, write_tileset  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "game", "Assets", "Sprites")
TILESETS = os.path.join(ROOT, "tools", "map", "tilesets")
T = 16

PALETTE = {
    "o": (44, 34, 38),      # outline
    "h": (228, 192, 98),    # straw hat
    "H": (184, 146, 70),    # brim, in its own shade
    "b": (168, 62, 52),     # hat band
    "s": (242, 198, 154),   # skin
    "S": (208, 160, 122),   # skin in shade
    "e": (44, 34, 38),      # eye
    "r": (122, 74, 42),     # hair
    "t": (72, 112, 172),    # tunic
    "T": (52, 84, 136),     # tunic in shade
    "l": (112, 76, 46),     # belt
    "p": (98, 80, 62),      # trousers
    "k": (70, 48, 34),      # boots
}
SHADOW = (0, 0, 0, 64)


def mirrored(halves):
    """Rows drawn as their left eight pixels, completed by symmetry."""
    return [h + h[::-1] for h in halves]


FRONT = mirrored([
    "........",
    "......oo",
    ".....ohh",
    "....ohhh",
    "...obbbb",
    ".ooHHHHH",
    "..oorsss",
    "...osess",
    "...oSsss",
    "....oSSs",
    "...ootTt",
    "..otTttt",
    "..sollll",
])

BACK = mirrored([
    "........",
    "......oo",
    ".....ohh",
    "....ohhh",
    "...obbbb",
    ".ooHHHHH",
    "..oorrrr",
    "...orrrr",
    "...orrrr",
    "....orrr",
    "...ootTt",
    "..otTttt",
    "..sollll",
])

# Facing left; facing right is its mirror image.
SIDE = [
    "................",
    "......oooo......",
    ".....ohhhho.....",
    "....ohhhhhho....",
    "....obbbbbbbo...",
    "..ooHHHHHHHHHoo.",
    "...osssrrrrro...",
    "...oesssrrro....",
    "..osssssrrro....",
    "....oSSsrro.....",
    ".....otttTo.....",
    ".....otTTTo.....",
    ".....osllo......",
]

FRONT_LEGS = {
    "stand": ["....opp..ppo....", "....okk..kko....", "....ooo..ooo...."],
    "left": ["....opp..ppo....", "....okk..ooo....", "....ooo........."],
    "right": ["....opp..ppo....", "....ooo..kko....", ".........ooo...."],
}

SIDE_LEGS = {
    "stand": [".....oppo.......", ".....okko.......", ".....oooo......."],
    "left": ["....opp.ppo.....", "...okk...kko....", "...ooo...ooo...."],
    "right": [".....oppo.......", "....okkko.......", "....ooo.o......."],
}

CYCLE = ["stand", "left", "stand", "right"]


def frame(body, legs):
    rows = body + legs
    assert len(rows) == T, len(rows)
    c = Canvas(T, T)
    # A soft shadow under the feet, so the walker sits on the grass.
    for y in (14, 15):
        for x in range(4, 12):
            if y == 15 or 5 <= x <= 10:
                c.blend(x, y, SHADOW)
    for y, row in enumerate(rows):
        assert len(row) == T, (y, row)
        for x, key in enumerate(row):
            if key != ".":
                c.blend(x, y, PALETTE[key])
    return c


def flipped(canvas):
    out = Canvas(canvas.width, canvas.height)
    out.paste(canvas, 0, 0, flip_x=True)
    return out


def player_sheet():
    sheet = Canvas(4 * T, 4 * T)
    rows = [
        [frame(FRONT, FRONT_LEGS[step]) for step in CYCLE],
        [frame(SIDE, SIDE_LEGS[step]) for step in CYCLE],
        [flipped(frame(SIDE, SIDE_LEGS[step])) for step in CYCLE],
        [frame(BACK, FRONT_LEGS[step]) for step in CYCLE],
    ]
    for r, frames in enumerate(rows):
        for col, f in enumerate(frames):
            sheet.paste(f, col * T, r * T)
    return sheet


ARROW = [
    "................",
    "................",
    "....oooooooo....",
    "....oyyyyyyo....",
    "....oyYYYYyo....",
    "..oooyYYYYyooo..",
    "..oyyyYYYYyyyo..",
    "...oyyYYYYyyo...",
    "....oyyYYyyo....",
    ".....oyyyyo.....",
    "......oyyo......",
    ".......oo.......",
    "................",
    "................",
    "................",
    "................",
]


def signifier_sheet():
    """A bobbing arrow: the second frame sits one pixel lower."""
    colours = {"o": (44, 34, 38), "y": (252, 226, 96), "Y": (255, 246, 190)}
    sheet = Canvas(2 * T, T)
    for col, drop in enumerate((0, 1)):
        for y, row in enumerate(ARROW):
            for x, key in enumerate(row):
                if key != ".":
                    sheet.set(col * T + x, y + drop, colours[key])
    return sheet




def main():
    os.makedirs(SPRITES, exist_ok=True)
    write_png(os.path.join(SPRITES, "Player.png"), player_sheet())
    write_json(os.path.join(SPRITES, "Player.json"), {"Columns": 4, "Rows": 4})
    write_tileset("Player", T, T, 4, 4)
    write_png(os.path.join(SPRITES, "InteractSignifier.png"), signifier_sheet())
    write_json(os.path.join(SPRITES, "InteractSignifier.json"), {"Columns": 2, "Rows": 1})


if __name__ == "__main__":
    main()
