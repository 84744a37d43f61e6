#!/usr/bin/env python3
"""Draws a scene file to a PNG the way the game lays it out, to look at a map without the game.

usage: preview.py SCENE.json OUT.png [--walls]

Tile layers in file order ("Walls" and "Prototype" are not drawn), then placed objects in
draw order (minus their world y), each from its archetype's Sprite and Transform with the
object's own component values on top. One world unit is one tile of the map. --walls
tints the wall cells red. Water is drawn still.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tiles"))
from png import Canvas, read_png, write_png  # noqa: E402
from merge_scene import GAME, archetype_names, base_name  # noqa: E402

_sheets = {}


def sheet(name):
    """(canvas, columns, rows) of Assets/Sprites/<name>, or None."""
    if name not in _sheets:
        path = os.path.join(GAME, "Assets", "Sprites", name)
        sidecar = os.path.splitext(path)[0] + ".json"
        grid = {}
        if os.path.exists(sidecar):
            with open(sidecar) as f:
                grid = json.load(f)
        _sheets[name] = ((read_png(path), grid.get("Columns", 1), grid.get("Rows", 1))
                         if os.path.exists(path) else None)
    return _sheets[name]


def frame(name, index):
    found = sheet(name)
    if not found:
        return None
    image, cols, rows = found
    fw, fh = image.width // cols, image.height // rows
    return image.crop((index % cols) * fw, (index // cols) * fh, fw, fh)


def scaled(image, w, h, flip_x=False, flip_y=False):
    out = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            sx = image.width * x // w
            sy = image.height * y // h
            out.set(x, y, image.get(image.width - 1 - sx if flip_x else sx,
                                    image.height - 1 - sy if flip_y else sy))
    return out


def archetype(name, seen=()):
    """{"Draw Priority", "Transform": {...}, "Sprite": {...}} with base archetypes folded in."""
    with open(os.path.join(GAME, "Data", "Objects", name + ".json")) as f:
        data = json.load(f)
    result = {"Draw Priority": 1.0, "Transform": None, "Sprite": None}
    if "Base Archetype" in data and data["Base Archetype"] not in seen:
        result = archetype(data["Base Archetype"], seen + (name,))
    result["Draw Priority"] = data.get("Draw Priority", result["Draw Priority"])
    for block in data.get("Components", []):
        kind = block.get("Component Name")
        if kind in ("Transform", "Sprite"):
            apply(result, kind, block)
    return result


def apply(obj, kind, keys):
    current = dict(obj[kind] or {})
    for key, value in keys.items():
        if key in ("Flip X", "Flip Y"):
            current[key] = current.get(key, False) != bool(value) if value else current.get(key, False)
        elif key != "Component Name":
            current[key] = value
    obj[kind] = current


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        scene = json.load(f)
    width, height = scene["width"], scene["height"]
    tile = scene["tilewidth"]
    out = Canvas(width * tile, height * tile, (30, 30, 30, 255))

    sets = sorted((ts["firstgid"], base_name(ts["source"]) + ".png")
                  for ts in scene.get("tilesets", []) if "source" in ts)

    def tile_image(gid):
        gid &= 0x0FFFFFFF
        first, name = sets[0]
        for f, n in sets:
            if f <= gid:
                first, name = f, n
        return frame(name, gid - first)

    for layer in scene["layers"]:
        if layer.get("name") in ("Walls", "Prototype") or "data" not in layer:
            continue
        for i, gid in enumerate(layer["data"]):
            if gid:
                image = tile_image(gid)
                if image:
                    out.paste(image, (i % width) * tile, (i // width) * tile)

    placed = []
    names = iter(archetype_names(scene))
    for layer in scene["layers"]:
        for o in layer.get("objects", []):
            obj = archetype(next(names))
            for prop in o.get("properties", []):
                if prop.get("propertytype") in ("Transform", "Sprite"):
                    apply(obj, prop["propertytype"], prop.get("value", {}))
            t = obj["Transform"] or {}
            tx, ty = t.get("Translation", [0, 0])
            wx, wy = o.get("x", 0) / tile + tx, 1 - o.get("y", 0) / tile + ty
            priority = obj["Draw Priority"] if obj["Draw Priority"] == -64 else -wy
            placed.append((priority, wx, wy, obj))
    for _, wx, wy, obj in sorted(placed, key=lambda p: p[0]):
        sprite, t = obj["Sprite"], obj["Transform"] or {}
        if not sprite or sprite.get("Sprite Source", "NULL") in ("", "NULL"):
            continue
        image = frame(sprite["Sprite Source"], sprite.get("Frame Index", 0))
        sx, sy = t.get("Scale", [1, 1])
        short = min(image.width, image.height)
        w, h = image.width / short * sx, image.height / short * sy
        ox, oy = sprite.get("Position Offset", [0, 0])
        cx, cy = wx + ox * sx, wy + oy * sy
        px, py = round((cx + 0.5 - w / 2) * tile), round((-cy + 0.5 - h / 2) * tile)
        out.paste(scaled(image, round(w * tile), round(h * tile),
                         sprite.get("Flip X", False), sprite.get("Flip Y", False)), px, py)

    if "--walls" in sys.argv:
        for layer in scene["layers"]:
            if layer.get("name") == "Walls":
                for i, cell in enumerate(layer["data"]):
                    if cell:
                        for y in range(tile):
                            for x in range(tile):
                                out.blend((i % width) * tile + x, (i // width) * tile + y, (255, 0, 0, 70))
    write_png(sys.argv[2], out)


if __name__ == "__main__":
    main()
