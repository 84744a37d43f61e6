#!/usr/bin/env python3
"""Draws the critters' sheets and writes their archetypes and the Meadow's critter spawners.

Writes, from the repository root:
  game/Assets/Sprites/Worm.png, Squirrel.png and their .json sidecars  (4 x 2 frames of 16 x 16)
  game/Data/Meshes/Mesh4x2.json                                        (the frame quad of that grid)
  game/Data/Objects/WormCritter.json, SquirrelCritter.json             (what a spawner makes, by name)
  game/Data/Objects/WormSpawner.json, SquirrelSpawner.json             (placed in the Meadow map)

Frame 0 of each sheet is the resting pose, frames 1 to 5 the moving cycle (the critter code switches
between those ranges); frames 6 and 7 are blank. The squirrel faces left: the game mirrors it to face
right. Running this again gives the same bytes.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tiles"))
from png import Canvas, write_png  # noqa: E402
from content import write_json  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "game", "Assets", "Sprites")
MESHES = os.path.join(ROOT, "game", "Data", "Meshes")
OBJECTS = os.path.join(ROOT, "game", "Data", "Objects")
T = 16
COLUMNS, ROWS = 4, 2

PALETTE = {
    "o": (58, 36, 30),      # outline
    "w": (222, 138, 142),   # worm
    "W": (186, 104, 112),   # worm in shade
    "b": (170, 98, 52),     # squirrel fur
    "B": (126, 70, 38),     # fur in shade
    "l": (232, 204, 162),   # belly
    "e": (24, 18, 18),      # eye
    "t": (196, 122, 66),    # tail
    "T": (150, 88, 46),     # tail in shade
}
SHADOW = (0, 0, 0, 60)

# The squirrel sitting, facing left, tail curled up behind it.
SQUIRREL_SIT = [
    "................",
    "................",
    "..........ooo...",
    ".........otttoo.",
    "........ottTttto",
    "..oo....otTTTtto",
    ".obbo...otTooTto",
    "obebbo...ooootto",
    "obbbbbo.....otto",
    ".oolbbbo...ottTo",
    "...olbbbo.ottTo.",
    "...olbbbbottTo..",
    "...olbBbbbtto...",
    "....obBoBBoo....",
    "....oo.o.oo.....",
    "................",
]
# Mid-leap: stretched low, tail streaming behind.
SQUIRREL_RUN = [
    "................",
    "................",
    "................",
    "................",
    "...........oooo.",
    "..oo......ottTto",
    ".obbo....ottTTto",
    "obebboooottTooo.",
    "obbbbbbbbttTo...",
    ".oolbbbbbbBo....",
    "...ollbbbBBo....",
    "...oBooooBBo....",
    "...oo....oo.....",
    "................",
    "................",
    "................",
]
# Heights of the body above its resting line through one hop.
HOP = [0, 1, 3, 2, 0]


def paint(canvas, rows, dx=0, dy=0):
    for y, row in enumerate(rows):
        for x, key in enumerate(row):
            if key in PALETTE:
                canvas.set(x + dx, y + dy, PALETTE[key])


def shadow(canvas, cx, cy, half):
    for x in range(cx - half, cx + half + 1):
        canvas.blend(x, cy, SHADOW)


def squirrel_frame(index):
    c = Canvas(T, T)
    if index == 0:
        shadow(c, 8, 14, 5)
        paint(c, SQUIRREL_SIT)
    elif index <= 5:
        shadow(c, 8, 13, 5)
        paint(c, SQUIRREL_RUN, 0, -HOP[index - 1] + 1)
    return c


def worm_frame(index):
    """An inchworm: the middle of the body arches up and the head reaches forward through the cycle."""
    c = Canvas(T, T)
    if index > 5:
        return c
    arch = [0, 1, 2, 3, 2, 1][index]
    reach = [0, 0, 1, 1, 2, 1][index]
    length = 8 - arch // 2
    left = 4 - reach
    base = 12
    shadow(c, left + length // 2, base + 2, length // 2 + 1)
    for i in range(length):
        x = left + i
        # A tent-shaped arch over the middle segments.
        lift = max(0, arch - abs(i - length // 2) * arch // max(1, length // 2))
        y = base - lift
        c.set(x, y - 1, PALETTE["o"])
        c.set(x, y, PALETTE["w"] if i % 2 == 0 else PALETTE["W"])
        c.set(x, y + 1, PALETTE["o"])
    head = left
    c.set(head - 1, base, PALETTE["o"])
    c.set(head, base, PALETTE["w"])
    c.set(head, base - 1, PALETTE["e"])
    c.set(left + length, base, PALETTE["o"])
    return c


def sheet(draw):
    out = Canvas(T * COLUMNS, T * ROWS)
    for i in range(COLUMNS * ROWS):
        out.paste(draw(i), (i % COLUMNS) * T, (i // COLUMNS) * T)
    return out



def critter(name, sprite, behavior, speed, frame_duration):
    return {
        "Object Name": name,
        "Components": [
            {"Component Name": "Transform"},
            {"Component Name": "Sprite", "Mesh": "Mesh4x2", "Sprite Source": sprite, "Frame Index": 0},
            {"Component Name": "SpriteAnimator", "Frame Duration": frame_duration, "Is Running": True,
             "Is Looping": True, "Frame Range": [0, 0]},
            {"Component Name": behavior, "Move Speed": speed},
        ],
    }


def spawner(name, kind, scale, rate):
    """An invisible emitter over the whole Meadow: where one of its particles dies, a critter appears.
    A critter lives 20 seconds, so about 20 / rate of each kind are about at a time."""
    return {
        "Object Name": name,
        "Components": [
            {"Component Name": "Transform"},
            {"Component Name": "ParticleEmitter", "Particle Max Count": 4, "Looping": True, "Running": True,
             "Spawn Area": [36, 26], "Spawn Rate": rate, "Spawn Rate Offset": rate / 2, "Mesh": "Mesh1x1",
             "Alpha Range": [0, 0], "Life Time": [0.5, 1.5], "Per Spawn": [1, 1], "Is Square": True,
             "Min Scale": [scale * 0.9, scale * 0.9], "Max Scale": [scale * 1.1, scale * 1.1],
             "Effector Name": kind},
            {"Component Name": "CritterSetup", "Name": "Spawn" + kind},
        ],
    }


def main():
    for folder in (SPRITES, MESHES, OBJECTS):
        os.makedirs(folder, exist_ok=True)
    for name, draw in (("Worm", worm_frame), ("Squirrel", squirrel_frame)):
        write_png(os.path.join(SPRITES, name + ".png"), sheet(draw))
        write_json(os.path.join(SPRITES, name + ".json"), {"Columns": COLUMNS, "Rows": ROWS})
    write_json(os.path.join(MESHES, f"Mesh{COLUMNS}x{ROWS}.json"), {"Columns": COLUMNS, "Rows": ROWS})
    write_json(os.path.join(OBJECTS, "WormCritter.json"),
               critter("WormCritter", "Worm.png", "WormBehavior", 0.5, 0.14))
    write_json(os.path.join(OBJECTS, "SquirrelCritter.json"),
               critter("SquirrelCritter", "Squirrel.png", "SquirrelBehavior", 3.0, 0.08))
    write_json(os.path.join(OBJECTS, "WormSpawner.json"), spawner("WormSpawner", "Worm", 0.8, 6.0))
    write_json(os.path.join(OBJECTS, "SquirrelSpawner.json"), spawner("SquirrelSpawner", "Squirrel", 0.9, 5.0))
    print("critter sheets, mesh and archetypes written")


if __name__ == "__main__":
    main()
