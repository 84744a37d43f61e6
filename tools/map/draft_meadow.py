#!/usr/bin/env python3
"""Wrote the first draft of Meadow.tmx: the starting world, laid out in code.

The .tmx is the map's source from then on and is edited in the map editor; this script
only rebuilds it from scratch, so it refuses to overwrite the map or an object template
unless given --force.

Tiles that join up (path, shore, stone) pick their frame from their four neighbours,
the way tools/tiles/make_tiles.py draws them: N*1 + E*2 + S*4 + W*8.
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT, TILE = 40, 30, 16

# Tile sets in map order. The game finds each sheet by this name, so it must match
# the .tsx file's base name and the sprite sheet's.
TILESETS = [("Grass", 16), ("Path", 16), ("Water", 4), ("Shore", 16), ("Decor", 16),
            ("Stone", 16), ("Collision", 1), ("Trees", 2), ("Props", 4)]
FIRSTGID = {}
_gid = 1
for _name, _count in TILESETS:
    FIRSTGID[_name] = _gid
    _gid += _count

N, E, S, W = 1, 2, 4, 8
STEPS = {N: (0, -1), E: (1, 0), S: (0, 1), W: (-1, 0)}

DECOR_FLOWERS = (0, 1, 2, 3)
DECOR_TALL_GRASS = (4, 5)
DECOR_PEBBLES, DECOR_MUSHROOMS = 6, 7
DECOR_LILY, DECOR_LILY_FLOWER = 8, 9
DECOR_BRIDGE_EAST_WEST = 10
DECOR_REEDS, DECOR_LEAVES, DECOR_FERN = 12, 13, 14
PROPS = {"Rock": 0, "Bush": 1, "Sign": 2, "Stump": 3}
TREES = {"Tree": 0, "PineTree": 1}

FLIP_X = 0x80000000  # the editor's flag on an object's tile; only the editor's view uses it


def layout():
    """Cell kinds: g grass, p path, w water, b bridge (path over water), s stone wall."""
    g = [["g"] * WIDTH for _ in range(HEIGHT)]

    def put(x, y, kind):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            g[y][x] = kind

    for x in range(WIDTH):
        put(x, 0, "s")
        put(x, HEIGHT - 1, "s")
    for y in range(HEIGHT):
        put(0, y, "s")
        put(WIDTH - 1, y, "s")

    # The pond in the north-west, where the camera starts, and the stream it feeds,
    # running south under the outer wall.
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if ((x + 0.5 - 8.5) / 5.4) ** 2 + ((y + 0.5 - 5.6) / 3.7) ** 2 <= 1.0:
                put(x, y, "w")
    for y in range(8, HEIGHT - 1):
        cx = 8 - round(1.4 * math.sin((y - 9) / 3.2))
        put(cx, y, "w")
        put(cx + 1, y, "w")

    # An old ruin in the north-east, its gate to the south and a breach in the west side.
    for x in range(27, 37):
        put(x, 3, "s")
        put(x, 9, "s")
    for y in range(3, 10):
        put(27, y, "s")
        put(36, y, "s")
    for x, y in ((31, 9), (32, 9), (27, 5), (27, 6), (29, 3)):
        put(x, y, "g")
    # A field wall running out from the east side.
    for x in range(32, 39):
        put(x, 21, "s")

    def path(x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                put(x, y, "b" if g[y][x] == "w" else "p")

    path(31, 9, 32, 17)     # from the ruin's gate
    path(3, 16, 32, 17)     # east-west road, bridged over the stream
    path(16, 6, 17, 15)     # up to the pond
    path(14, 6, 17, 7)
    path(20, 18, 21, 22)    # south to a clearing
    for y in range(21, 28):
        for x in range(16, 26):
            if ((x + 0.5 - 21) / 3.3) ** 2 + ((y + 0.5 - 24.5) / 2.6) ** 2 <= 1.0:
                put(x, y, "p")
    return g


# Placed objects: (archetype, column, row of the bottom-left cell, flipped, use template).
OBJECTS = [
    ("Tree", 4, 22, False, True), ("Tree", 2, 25, False, True), ("Tree", 5, 26, False, True),
    ("Tree", 36, 27, False, True), ("Tree", 26, 27, False, True), ("Tree", 13, 24, False, True),
    ("Tree", 24, 12, False, True), ("Tree", 1, 10, False, True),
    ("PineTree", 23, 5, False, True), ("PineTree", 20, 3, False, True),
    ("PineTree", 18, 6, False, True), ("PineTree", 1, 20, False, True),
    ("Rock", 22, 13, False, True), ("Rock", 12, 20, False, True), ("Rock", 34, 19, False, True),
    ("Rock", 3, 13, False, True),
    ("Bush", 29, 14, False, True), ("Bush", 24, 20, True, True), ("Bush", 13, 14, True, True),
    ("Bush", 5, 10, False, True), ("Bush", 35, 24, True, True),
    ("Stump", 29, 24, False, True),
    # The sign names its archetype by type, without a template.
    ("Sign", 19, 15, False, False),
]


def neighbour_mask(g, x, y, joins):
    mask = 0
    for bit, (dx, dy) in STEPS.items():
        nx, ny = x + dx, y + dy
        inside = 0 <= nx < WIDTH and 0 <= ny < HEIGHT
        if (g[ny][nx] if inside else "edge") in joins:
            mask |= bit
    return mask


def build_layers(g):
    rng = random.Random("Meadow")
    layers = {name: [[0] * WIDTH for _ in range(HEIGHT)]
              for name in ("Ground", "Water", "Shore", "Decor", "Stone", "Walls")}
    for y in range(HEIGHT):
        for x in range(WIDTH):
            kind = g[y][x]
            if kind in "pb":
                layers["Ground"][y][x] = FIRSTGID["Path"] + neighbour_mask(g, x, y, "pb")
            else:
                r = rng.random()
                variant = (rng.randrange(0, 4) if r < 0.6 else rng.randrange(4, 8) if r < 0.8
                           else rng.randrange(8, 12) if r < 0.9 else rng.randrange(12, 16))
                layers["Ground"][y][x] = FIRSTGID["Grass"] + variant
            if kind in "wb":
                layers["Water"][y][x] = FIRSTGID["Water"] + rng.randrange(4)
            if kind == "w":
                # The wall and the map's edge hide the bank where the stream leaves.
                mask = neighbour_mask(g, x, y, ("w", "b", "s", "edge"))
                if mask != 15:
                    layers["Shore"][y][x] = FIRSTGID["Shore"] + mask
            if kind == "b":
                layers["Decor"][y][x] = FIRSTGID["Decor"] + DECOR_BRIDGE_EAST_WEST
            if kind == "s":
                layers["Stone"][y][x] = FIRSTGID["Stone"] + neighbour_mask(g, x, y, ("s", "edge"))
            if kind in "sw":
                layers["Walls"][y][x] = FIRSTGID["Collision"]

    occupied = set()
    for name, col, row, _, _ in OBJECTS:
        size = 2 if name in TREES else 1
        for dy in range(size):
            for dx in range(size):
                cell = (col + dx, row - dy)
                if g[cell[1]][cell[0]] != "g":
                    sys.exit(f"{name} at {col},{row} stands on '{g[cell[1]][cell[0]]}'")
                occupied.add(cell)

    def decorate(x, y, frame):
        if g[y][x] == "g" and (x, y) not in occupied and not layers["Decor"][y][x]:
            layers["Decor"][y][x] = FIRSTGID["Decor"] + frame

    for cx, cy, flower in ((34, 13, 0), (24, 9, 1), (12, 27, 2), (3, 9, 3), (29, 19, 1),
                           (34, 6, 2), (15, 19, 0), (25, 24, 3), (5, 18, 2)):
        for y in range(cy - 2, cy + 3):
            for x in range(cx - 2, cx + 3):
                if 0 < x < WIDTH - 1 and 0 < y < HEIGHT - 1 and rng.random() < 0.45:
                    decorate(x, y, flower)
    for y in range(1, HEIGHT - 1):
        for x in range(1, WIDTH - 1):
            if g[y][x] == "w" and layers["Shore"][y][x] == 0 and rng.random() < 0.18:
                layers["Decor"][y][x] = FIRSTGID["Decor"] + rng.choice((DECOR_LILY, DECOR_LILY_FLOWER))
            elif g[y][x] == "g" and neighbour_mask(g, x, y, "w") and rng.random() < 0.35:
                decorate(x, y, DECOR_REEDS)
            elif g[y][x] == "g" and rng.random() < 0.07:
                decorate(x, y, rng.choice(DECOR_TALL_GRASS * 3 + (DECOR_PEBBLES, DECOR_LEAVES,
                                                                  DECOR_FERN, DECOR_MUSHROOMS)))
    return layers


def csv(rows):
    return "\n" + ",\n".join(",".join(str(v) for v in row) for row in rows) + "\n"


def object_xml(obj_id, name, col, row, flipped, templated):
    size = 2 if name in TREES else 1
    x, y = col * TILE, (row + 1) * TILE
    props = ""
    flip = FLIP_X if flipped else 0
    if flipped:
        props = ('\n   <properties>\n    <property name="Sprite" type="class" propertytype="Sprite">\n'
                 '     <properties>\n      <property name="Flip X" type="bool" value="true"/>\n'
                 '     </properties>\n    </property>\n   </properties>\n  ')
    if templated:
        sheet, frame = ("Trees", TREES[name]) if name in TREES else ("Props", PROPS[name])
        gid = f' gid="{(FIRSTGID[sheet] + frame) | flip}"' if flipped else ""
        head = f'  <object id="{obj_id}" template="templates/{name}.tx"{gid} x="{x}" y="{y}"'
    else:
        gid = (FIRSTGID["Props"] + PROPS[name]) | flip
        head = (f'  <object id="{obj_id}" type="{name}" gid="{gid}" x="{x}" y="{y}" '
                f'width="{size * TILE}" height="{size * TILE}"')
    return head + (">" + props + "</object>\n" if props else "/>\n")


def write_map(path):
    g = layout()
    layers = build_layers(g)
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" '
           f'width="{WIDTH}" height="{HEIGHT}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" '
           f'nextlayerid="9" nextobjectid="{len(OBJECTS) + 1}">\n']
    for name, _ in TILESETS:
        out.append(f' <tileset firstgid="{FIRSTGID[name]}" source="tilesets/{name}.tsx"/>\n')
    for layer_id, name in enumerate(("Ground", "Water", "Shore", "Decor", "Stone", "Walls"), 1):
        extra = ' opacity="0.5"' if name == "Walls" else ""
        out.append(f' <layer id="{layer_id}" name="{name}" width="{WIDTH}" height="{HEIGHT}"{extra}>\n'
                   f'  <data encoding="csv">{csv(layers[name])}</data>\n </layer>\n')
    out.append(' <objectgroup id="7" name="Objects">\n')
    for obj_id, obj in enumerate(OBJECTS, 1):
        out.append(object_xml(obj_id, *obj))
    out.append(' </objectgroup>\n</map>\n')
    with open(path, "w") as f:
        f.writelines(out)


def write_templates(force):
    folder = os.path.join(HERE, "templates")
    os.makedirs(folder, exist_ok=True)
    for name, frames, sheet in [(n, TREES, "Trees") for n in TREES] + [(n, PROPS, "Props") for n in PROPS]:
        if name == "Sign":
            continue
        size = 2 if sheet == "Trees" else 1
        path = os.path.join(folder, name + ".tx")
        if os.path.exists(path) and not force:
            continue
        with open(path, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<template>\n'
                    f' <tileset firstgid="1" source="../tilesets/{sheet}.tsx"/>\n'
                    f' <object type="{name}" gid="{1 + frames[name]}" '
                    f'width="{size * TILE}" height="{size * TILE}"/>\n</template>\n')


def main():
    force = "--force" in sys.argv
    write_templates(force)
    path = os.path.join(HERE, "Meadow.tmx")
    if os.path.exists(path) and not force:
        print("Meadow.tmx exists and is edited in the map editor; pass --force to redraft it")
        return
    write_map(path)
    print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
