#!/usr/bin/env python3
"""Turns the map editor's JSON export of a map into the game's scene file.

usage: merge_scene.py EXPORT.json MAP.tmx OURS.json OUT.json

- Puts our own scene keys ("Other Scenes", "Objects", from OURS.json) in front of the map's.
- Gives class properties back their "propertytype": the editor's command line does not load
  the project that declares the component classes, so its export drops the name the game
  reads the component by. The .tmx still holds it.
- Checks that every name the scene reaches resolves to a file, with exact case: sprite
  sheets with their sidecars and meshes, archetypes, other scenes.
- Writes tile data one map row a line, so a change to the map reads as a change of rows.
"""
import json
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GAME = os.path.join(ROOT, "game")
OUR_KEYS = ("Other Scenes", "Objects")


def base_name(path):
    name = path[path.rfind("/") + 1:] if path.rfind("/") > 0 else path
    dot = name.rfind(".")
    return name[:dot] if dot > 0 else name


def exists_exactly(path):
    """os.path.exists, but case-sensitive on every element whatever the file system."""
    rel = os.path.relpath(path, GAME)
    here = GAME
    for part in rel.split(os.sep):
        if not os.path.isdir(here) or part not in os.listdir(here):
            return False
        here = os.path.join(here, part)
    return True


def class_property_types(tmx_path):
    """{(object id, property name): propertytype} for every class property of the map's objects."""
    found = {}
    for obj in ET.parse(tmx_path).getroot().iter("object"):
        props = obj.find("properties")
        if props is None:
            continue
        for prop in props.findall("property"):
            if prop.get("propertytype"):
                found[(int(obj.get("id")), prop.get("name"))] = prop.get("propertytype")
    return found


def restore_property_types(scene, tmx_path):
    types = class_property_types(tmx_path)
    for layer in scene.get("layers", []):
        for obj in layer.get("objects", []):
            for i, prop in enumerate(obj.get("properties", [])):
                key = (obj.get("id"), prop.get("name"))
                if "propertytype" not in prop and key in types:
                    # Same key order as the editor writes when it knows the type.
                    obj["properties"][i] = {"name": prop["name"], "propertytype": types[key],
                                            **{k: v for k, v in prop.items() if k != "name"}}


def archetype_names(scene):
    for layer in scene.get("layers", []):
        for obj in layer.get("objects", []):
            if "template" in obj:
                yield base_name(obj["template"])
            elif obj.get("class") or obj.get("type"):
                yield obj.get("class") or obj.get("type")
            else:
                yield ""


def check_names(scene):
    problems = []
    for tileset in scene.get("tilesets", []):
        if "source" not in tileset:
            problems.append(f"tile set {tileset.get('name')} is embedded; the game reads only external ones")
            continue
        sheet = base_name(tileset["source"])
        png = os.path.join(GAME, "Assets", "Sprites", sheet + ".png")
        sidecar = os.path.join(GAME, "Assets", "Sprites", sheet + ".json")
        if not exists_exactly(png) or not exists_exactly(sidecar):
            problems.append(f"tile set {sheet}: no Assets/Sprites/{sheet}.png with its .json")
            continue
        with open(sidecar) as f:
            grid = json.load(f)
        mesh = f"Mesh{grid.get('Columns', 1)}x{grid.get('Rows', 1)}"
        if not exists_exactly(os.path.join(GAME, "Data", "Meshes", mesh + ".json")):
            problems.append(f"tile set {sheet}: no Data/Meshes/{mesh}.json")
    for name in sorted(set(archetype_names(scene))):
        if not name or not exists_exactly(os.path.join(GAME, "Data", "Objects", name + ".json")):
            problems.append(f"placed object: no archetype Data/Objects/{name}.json")
    for other in scene.get("Other Scenes", []):
        if not exists_exactly(os.path.join(GAME, "Data", "Scenes", other + ".json")):
            problems.append(f"other scene: no Data/Scenes/{other}.json")
    for layer in scene.get("layers", []):
        if "data" in layer and not isinstance(layer["data"], list):
            problems.append(f"layer {layer.get('name')}: tile data must be CSV, not encoded")
        elif "data" in layer and len(layer["data"]) != layer["width"] * layer["height"]:
            problems.append(f"layer {layer.get('name')}: tile count is not width x height")
        elif any(gid & 0xF0000000 for gid in layer.get("data", [])):
            problems.append(f"layer {layer.get('name')}: flipped or turned tiles draw unflipped in the game")
    return problems


def dump(value, indent=0, row_length=None):
    pad = " " * indent
    compact = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if row_length and isinstance(value, list) and value:
        rows = [", ".join(str(v) for v in value[i:i + row_length])
                for i in range(0, len(value), row_length)]
        return "[\n" + ",\n".join(pad + "  " + r for r in rows) + "\n" + pad + "]"
    if not isinstance(value, (dict, list)) or len(compact) + indent <= 100:
        return compact
    if isinstance(value, list):
        items = [pad + "  " + dump(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    width = value.get("width") if "data" in value else None
    items = [pad + "  " + json.dumps(k) + ": " + dump(v, indent + 2, width if k == "data" else None)
             for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    export_path, tmx_path, ours_path, out_path = sys.argv[1:]
    with open(export_path) as f:
        exported = json.load(f)
    ours = {}
    if os.path.exists(ours_path):
        with open(ours_path) as f:
            ours = json.load(f)
    unknown = [k for k in ours if k not in OUR_KEYS]
    if unknown:
        sys.exit(f"{ours_path}: keys {unknown} are not scene keys of ours {list(OUR_KEYS)}")
    restore_property_types(exported, tmx_path)
    scene = {k: ours[k] for k in OUR_KEYS if k in ours}
    scene.update(exported)
    problems = check_names(scene)
    if problems:
        sys.exit("\n".join(f"{os.path.basename(tmx_path)}: {p}" for p in problems))
    with open(out_path, "w") as f:
        f.write(dump(scene) + "\n")


if __name__ == "__main__":
    main()
