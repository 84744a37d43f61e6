#!/usr/bin/env python3
"""Makes the Meadow gatherable: resource-node blocks on the tree, pine, rock and bush
archetypes, the workbench that crafts with what they give, and the small effects both play.

Writes, from the repository root:
  game/Data/Objects/Tree.json, PineTree.json, Rock.json, Bush.json   (their node blocks set here)
  game/Data/Objects/Workbench.json                                  (the crafting station)
  game/Data/Objects/Effects/WoodChips.json, StoneChips.json, LeafBits.json  (hit bursts)
  game/Data/Animations/NodeShake.json, NodeFade.json, NodeHop.json
  tools/map/templates/Workbench.tx                                  (to place it in a map)

Run tools/items/make_items.py first for the sprites. Running this again rewrites the same
bytes: an archetype's own sprite and transform are kept, only the blocks below are replaced.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(ROOT, "game", "Data")
TEMPLATES = os.path.join(ROOT, "tools", "map", "templates")
# The blocks this script owns on the node archetypes.
OWNED = ("AudioEmitter", "CommandAnimator", "ResourceInteractable")


def write_json(relative, value):
    path = os.path.join(DATA, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(value, f, indent=2)
        f.write("\n")


def command(kind, time, lerp, value):
    return {"Command Type": kind, "Time": time, "Lerp Scale": lerp, "Value": value}


def animations():
    zero = [0, 0, 0, 0]
    # A quick sideways shake around where the node stands.
    write_json("Animations/NodeShake.json", {"Commands": [
        command("Position", 0.0, 40, [0.06, 0, 0, 0]),
        command("Position", 0.05, 40, [-0.06, 0, 0, 0]),
        command("Position", 0.1, 40, [0.03, 0, 0, 0]),
        command("Position", 0.15, 30, zero),
        command("NULL", 0.35, 1, zero)]})
    # The broken node fades out; the closing marker lets the fade settle before the animation stops.
    write_json("Animations/NodeFade.json", {"Commands": [
        command("Alpha", 0.0, 10, zero),
        command("NULL", 0.6, 1, zero)]})
    # In full view at once, with a small hop: a node coming back, the workbench crafting. The alpha
    # target must be set, or the animator would pull the node back towards the fade's 0.
    write_json("Animations/NodeHop.json", {"Commands": [
        command("Alpha", 0.0, 1000, [1, 0, 0, 0]),
        command("Position", 0.0, 25, [0, 0.12, 0, 0]),
        command("Position", 0.12, 25, zero),
        command("NULL", 0.4, 1, zero)]})


def chips(name, color, color2):
    """A short burst of falling flecks that removes itself."""
    return {"Object Name": name, "Draw Priority": 4000, "Components": [
        {"Component Name": "Transform"},
        {"Component Name": "ParticleEmitter", "Particle Max Count": 8, "Looping": False, "Running": True,
         "Run Time": 0.05, "Spawn Area": [0.3, 0.2], "Spawn Rate": 0.02, "Is Square": True, "Mesh": "Mesh1x1",
         "Color": color, "Color 2": color2, "Alpha Range": [0.8, 1], "Life Time": [0.35, 0.55],
         "Per Spawn": [3, 4], "Min Scale": [0.06, 0.06], "Max Scale": [0.11, 0.11],
         "Rotational Velocity": [-360, 360], "Velocity (Rotation)": [40, 140], "Velocity (Speed)": [1.5, 3],
         "Has Gravity": True},
        {"Component Name": "DestroySelfOnTime", "Time": 1}]}


def effects():
    write_json("Objects/Effects/WoodChips.json", chips("WoodChips", [0.59, 0.39, 0.24, 1], [0.84, 0.69, 0.46, 1]))
    write_json("Objects/Effects/StoneChips.json", chips("StoneChips", [0.45, 0.45, 0.48, 1], [0.78, 0.78, 0.8, 1]))
    write_json("Objects/Effects/LeafBits.json", chips("LeafBits", [0.27, 0.55, 0.23, 1], [0.77, 0.16, 0.2, 1]))


def effect(burst, offset, sound, rumble, duration, animation):
    return [{"Archetypes": [{"Name": burst, "Position Offset": offset}], "Sounds": [{"Sound Name": sound}],
             "Vibrations": [{"Left Motor Speed": rumble, "Right Motor Speed": rumble, "Duration": duration}],
             "Animation": animation}]


def node(item, distance, hits, on_hit, on_destroy, respawn, burst, offset):
    return {"Component Name": "ResourceInteractable", "Distance": distance, "Item Type": item,
            "Max Hits": hits, "Remaining Hits": hits,
            "Items On Hit Min": on_hit[0], "Items On Hit Max": on_hit[1],
            "Items On Destroy Min": on_destroy[0], "Items On Destroy Max": on_destroy[1],
            "On Hit Effects": effect(burst, offset, "Hit", 0.15, 0.08, "NodeShake"),
            # The fade hides the broken node, so the node keeps its sprite's alpha itself.
            "On Destroy Effects": effect(burst, offset, "Break", 0.4, 0.15, "NodeFade"),
            "On Respawn Effects": [{"Animation": "NodeHop"}],
            "Respawn Timer Min": respawn[0], "Respawn Timer Max": respawn[1]}


def set_blocks(relative, blocks):
    path = os.path.join(DATA, relative)
    with open(path) as f:
        doc = json.load(f)
    names = [block["Component Name"] for block in blocks]
    doc["Components"] = [block for block in doc["Components"] if block["Component Name"] not in names] + blocks
    write_json(relative, doc)


def nodes():
    def with_sound_and_motion(block):
        return [{"Component Name": "AudioEmitter"}, {"Component Name": "CommandAnimator"}, block]
    # Trees are two units tall: reach and bursts sit around the trunk.
    set_blocks("Objects/Tree.json", with_sound_and_motion(
        node("WOOD", 1.6, 3, (1, 2), (2, 3), (20, 30), "Effects/WoodChips", [0.5, 0.3])))
    set_blocks("Objects/Rock.json", with_sound_and_motion(
        node("STONE", 1.2, 4, (1, 1), (2, 3), (40, 60), "Effects/StoneChips", [0, 0.1])))
    set_blocks("Objects/Bush.json", with_sound_and_motion(
        node("BERRY", 1.2, 2, (1, 2), (1, 2), (25, 35), "Effects/LeafBits", [0, 0.2])))
    # Pines take the tree's blocks and are sturdier.
    set_blocks("Objects/PineTree.json",
               [{"Component Name": "ResourceInteractable", "Max Hits": 4, "Remaining Hits": 4}])


def workbench():
    write_json("Objects/Workbench.json", {"Object Name": "Workbench", "Components": [
        {"Component Name": "Transform"},
        {"Component Name": "Sprite", "Mesh": "Mesh1x1", "Sprite Source": "Workbench.png", "Frame Index": 0},
        {"Component Name": "AudioEmitter"},
        {"Component Name": "CommandAnimator"},
        {"Component Name": "CraftingInteractable", "Distance": 1.2, "Key": "CraftHammer",
         "Sub Recipes": [{"Item Name": "WOOD", "Items Needed": 3}, {"Item Name": "STONE", "Items Needed": 2}],
         "Crafted Item Name": "HAMMER", "Crafted Item Amount": 1, "Cooldown Duration": 1,
         "On Craft Effects": [{"Archetypes": [{"Name": "Effects/WoodChips", "Position Offset": [0, 0.3]}],
                               "Sounds": [{"Sound Name": "Craft"}],
                               "Vibrations": [{"Left Motor Speed": 0.3, "Right Motor Speed": 0.3,
                                               "Duration": 0.1}],
                               "Animation": "NodeHop"}]}]})
    with open(os.path.join(TEMPLATES, "Workbench.tx"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<template>\n'
                ' <tileset firstgid="1" source="../tilesets/Workbench.tsx"/>\n'
                ' <object type="Workbench" gid="1" width="16" height="16"/>\n</template>\n')


def main():
    animations()
    effects()
    nodes()
    workbench()
    print("wrote the gathering content")


if __name__ == "__main__":
    main()
