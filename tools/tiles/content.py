"""Writers shared by the content scripts: JSON sidecars and archetypes, and the map editor's tile sets."""

import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "game", "Assets", "Sprites")
TILESETS = os.path.join(ROOT, "tools", "map", "tilesets")


def write_json(path, value):
    with open(path, "w") as f:
        json.dump(value, f, indent=2)
        f.write("\n")


def write_tileset(name, frame_width, frame_height, cols, rows):
    """tools/map/tilesets/<name>.tsx over the sheet game/Assets/Sprites/<name>.png."""
    image = os.path.relpath(os.path.join(SPRITES, name + ".png"), TILESETS)
    text = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<tileset version="1.8" tiledversion="1.8.2" name="{name}" tilewidth="{frame_width}" '
        f'tileheight="{frame_height}" tilecount="{cols * rows}" columns="{cols}">\n'
        f' <image source="{image}" width="{frame_width * cols}" height="{frame_height * rows}"/>\n'
        '</tileset>\n')
    with open(os.path.join(TILESETS, name + ".tsx"), "w") as f:
        f.write(text)
