#!/usr/bin/env python3
"""Makes the heads-up display: its pictures, the two archetypes the code builds by name, and the
HUD scene the Meadow merges in.

Writes, from the repository root:
  game/Assets/Sprites/ (each with a one-frame sidecar)
    GoalPanel1.png, GoalPanel2.png, GoalPanel3.png  100 x 55: the goal plank for 1, 2, 3+ sub goals,
                                                    drawn from the top of one canvas so one scale fits all
    GoalCheck.png                                   9 x 9: the tick of a full bar
    FeedRow.png                                     80 x 22: the plank under a pickup row
    InventoryPanel.png                              111 x 78: the satchel panel
    InventorySlot.png                               22 x 26: one slot's frame, the icon over its count
    MessagePlank.png                                240 x 32: the plank under the elder's thanks
    PadConnected.png, PadDisconnected.png           16 x 16: a controller, and keys for without one
  game/Data/Objects/UI/Goal/BaseBar.json            one goal bar: icon, groove, fill, check
  game/Data/Objects/UI/ItemFeed/ItemFeedUIBar.json  one pickup row: plank, icon, amount, total
  game/Data/Scenes/HUD.json                         goal panel, pickup feed, satchel, controller sign, thanks

Layout is in interface units (800 x 600 on a 1024 x 768 window); art is two units a pixel. The HUD
draws at priorities 6000-6030: over the world, its markers and the weather (up to 5000), which would
otherwise rain on the panels.
Item icons (ItemWood.png...) come from tools/items/make_items.py; texts use the "Hud" font
(tools/hud/bake-hud-font.sh). Running this again gives the same bytes.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tiles"))
from png import Canvas, write_png  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "game", "Assets", "Sprites")
OBJECTS = os.path.join(ROOT, "game", "Data", "Objects")
SCENES = os.path.join(ROOT, "game", "Data", "Scenes")

# The wood of the menus (tools/ui/make_ui_sprites.py) around a parchment face.
OUTLINE = (44, 34, 38)
WOOD = (120, 84, 56)
WOOD_LIGHT = (150, 108, 72)
WOOD_DARK = (92, 62, 42)
PAPER = (232, 222, 196)
PAPER_SHADE = (212, 198, 166)
TICK = (70, 132, 64)
TICK_LIGHT = (120, 186, 96)
SLOT = (196, 178, 140)
SLOT_DARK = (160, 138, 100)
PAD = (70, 74, 86)
PAD_LIGHT = (110, 116, 132)
BUTTON_A = (96, 176, 88)
BUTTON_B = (200, 72, 64)
KEY = (226, 222, 212)
KEY_SHADE = (150, 146, 140)

TEXT = [0.27, 0.19, 0.13, 1]       # dark brown on parchment
TEXT_SOFT = [0.45, 0.36, 0.27, 1]
GROOVE = [0.23, 0.17, 0.16, 1]     # flat colours: quads without a sheet take their colour
FILL = [0.48, 0.69, 0.36, 1]

HUD_FONT = "Hud"


def framed(width, height, face, shade, rim=WOOD, rim_light=WOOD_LIGHT, rim_dark=WOOD_DARK, border=2):
    """A panel with cut corners: outline, a wooden rim `border` wide, and a face shaded at its bottom."""
    c = Canvas(width, height)
    for y in range(height):
        for x in range(width):
            if (x in (0, width - 1)) and (y in (0, height - 1)):
                continue
            edge = min(x, y, width - 1 - x, height - 1 - y)
            if edge == 0:
                c.set(x, y, OUTLINE)
            elif edge <= border:
                top = y <= border
                bottom = y >= height - 1 - border
                c.set(x, y, rim_light if top else rim_dark if bottom else rim)
            else:
                c.set(x, y, shade if y >= height - 1 - border - 2 else face)
    return c


def goal_panel(plank_height):
    c = Canvas(100, 55)
    c.paste(framed(100, plank_height, PAPER, PAPER_SHADE), 0, 0)
    return c


def check():
    c = Canvas(9, 9)
    stroke = ((1, 4), (2, 5), (3, 6), (4, 5), (5, 4), (6, 3), (7, 2))
    for x, y in stroke:  # an outline all round, then the stroke two pixels thick over it
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1, 2):
                c.set(x + dx, y + dy, OUTLINE)
    for x, y in stroke:
        c.set(x, y, TICK_LIGHT)
        c.set(x, y + 1, TICK)
    return c


def slot():
    return framed(22, 26, SLOT, SLOT_DARK, rim=WOOD_DARK, rim_light=WOOD, rim_dark=OUTLINE, border=1)


def pad():
    """A controller seen from above: body, two grips, a cross and two buttons."""
    c = Canvas(16, 16)
    for y in range(4, 12):
        for x in range(1, 15):
            inside = 2 <= x <= 13 and 5 <= y <= 10
            grip = (x <= 4 or x >= 11) and y <= 11
            if inside or grip:
                c.set(x, y, PAD)
    for y in range(4, 13):
        for x in range(0, 16):
            if c.get(x, y)[3] == 0 and any(
                    0 <= x + dx < 16 and 0 <= y + dy < 16 and c.get(x + dx, y + dy)[:3] == PAD
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                c.set(x, y, OUTLINE)
    for x in range(3, 13):
        c.set(x, 5, PAD_LIGHT)
    for x, y in ((4, 7), (3, 8), (4, 8), (5, 8), (4, 9)):
        c.set(x, y, OUTLINE)
    c.set(11, 7, BUTTON_A)
    c.set(12, 8, BUTTON_B)
    return c


def keys():
    """Four keys in an arrow cluster, for playing without a controller."""
    c = Canvas(16, 16)
    for kx, ky in ((5, 2), (0, 8), (5, 8), (10, 8)):
        for y in range(6):
            for x in range(6):
                border = x in (0, 5) or y in (0, 5)
                c.set(kx + x, ky + y, OUTLINE if border else (KEY_SHADE if y == 4 else KEY))
    return c


def save_sprite(name, canvas):
    write_png(os.path.join(SPRITES, name + ".png"), canvas)
    with open(os.path.join(SPRITES, name + ".json"), "w") as f:
        json.dump({"Columns": 1, "Rows": 1}, f, indent=2)
        f.write("\n")


def dump(value, indent=0):
    """JSON with anything that fits in 100 columns on one line, so a component reads as one line."""
    compact = json.dumps(value, separators=(", ", ": "))
    if not isinstance(value, (dict, list)) or len(compact) + indent <= 100:
        return compact
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dump(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dump(v, indent + 2) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def save_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dump(value) + "\n")


def transform(translation=None, scale=None, **anchors):
    block = {"Component Name": "Transform"}
    if translation:
        block["Translation"] = translation
    if scale:
        block["Scale"] = scale
    block.update(anchors)
    return block


def ui_sprite(sheet=None, color=None):
    block = {"Component Name": "UISprite", "Mesh": "Mesh1x1"}
    if sheet:
        block["Sprite Source"] = sheet
    if color:
        block["Color"] = color
    return block


def ui_text(text, color, **alignment):
    return {"Component Name": "UIText", "Font": HUD_FONT, "Text": text, "Color": color, **alignment}


def child(name, priority, *components):
    return {"Object Name": name, "Draw Priority": priority, "Components": list(components)}


# One goal bar, a child of the goal panel: the panel lowers each further bar by its spacing. "Bar" is
# the fill: its translation x and scale x here are the full bar, which the panel measures. The bar sits
# 20 right of the panel's centre, so the tick ends 7 inside the plank's right edge, clear of its rim.
BASE_BAR = {
    "Object Name": "BaseBar",
    "Draw Priority": 6002,
    "Components": [
        transform([20, 14]),
        {"Component Name": "AudioEmitter"},
        {"Component Name": "BarEffects", "Finish": [{"Sounds": [{"Sound Name": "MenuSelect"}]}]},
    ],
    "Child Objects": [
        child("Resource", 6003, transform([-42, 0], [24, 24]), ui_sprite()),
        child("Groove", 6003, transform([13, 0], [78, 14]), ui_sprite(color=GROOVE)),
        child("Bar", 6004, transform([13, 0], [74, 8]), ui_sprite(color=FILL)),
        child("Check", 6005, transform([64, 0], [18, 18]), ui_sprite("GoalCheck.png")),
    ],
}

# One pickup row, a child of the feed: it starts off screen to the right and eases in to (-75, 0). The
# amount and the total sit on two lines, so even the inventory's largest counts ("x-2147483647" over
# "-2147483647", about 113 and 104 units in the HUD font) never touch; one line would need a plank wider
# than the 200 a leaving row slides, and it would vanish still on screen.
FEED_ROW = {
    "Object Name": "ItemFeedUIBar",
    "Draw Priority": 6011,
    "Components": [transform([160, 0]), {"Component Name": "ItemFeedUIBar"}],
    "Child Objects": [
        child("Plank", 6011, transform(scale=[44, 44]), ui_sprite("FeedRow.png")),
        child("ItemFeedUIBarSprite", 6012, transform([-62, 0], [24, 24]), ui_sprite()),
        child("ItemFeedUIText", 6012, transform([-44, 10]), ui_text("x1", TEXT, **{"X Alignment": "Left"})),
        child("ItemFeedUITextTotal", 6012, transform([74, -10]),
              ui_text("0", TEXT_SOFT, **{"X Alignment": "Right"})),
    ],
}


# A slot is 44 x 52: the icon in its upper part and the count on a line of its own beneath, so a count
# never covers the icon; four digits fit inside the frame.
def inventory_slot(number):
    column, row = (number - 1) % 4, (number - 1) // 4
    return {
        "Object Name": "ItemSlot%d" % number,
        "Draw Priority": 6021,
        "Components": [transform([-75 + 50 * column, 20 - 56 * row]),
                       {"Component Name": "ResourceInventoryUISlot"}],
        "Child Objects": [
            child("Frame", 6021, transform(scale=[44, 44]), ui_sprite("InventorySlot.png")),
            child("ResourceInventoryUISprite", 6022, transform([0, 9], [24, 24]), ui_sprite()),
            child("ResourceInventoryUIText", 6023, transform([0, -14]), ui_text("0", TEXT)),
        ],
    }


# The elder's thanks when the last goal is delivered: shown at once, gone after a while so the meadow is
# free to walk. A returning player gets the end state of both switches, so it stays hidden then.
CLOSING_MESSAGE_SECONDS = 12


def closing_message(name, translation, scale, *components):
    names = [c["Component Name"] for c in components if c["Component Name"] != "Transform"]
    switch = [{"Name": n, "Is Enabled": True, "Alter On Init": True} for n in names] + \
             [{"Name": n, "Is Enabled": False, "Alter On Init": False, "Delay": CLOSING_MESSAGE_SECONDS}
              for n in names]
    return {
        "Object Name": name,
        "Draw Priority": 6040,
        "Components": [transform(translation, scale, **{"Y Anchor": "Top"})] + list(components) + [
            {"Component Name": "OnEventAlterEnabled", "Key": "ElderBerriesDelivered", "Components": switch}],
    }


HUD_SCENE = {
    "Objects": [
        {
            # Top left; the background plank grows downward with the number of sub goals.
            "Object Name": "GoalPanel",
            "Draw Priority": 6000,
            "Components": [
                transform([112, -52], **{"X Anchor": "Left", "Y Anchor": "Top"}),
                {"Component Name": "GoalUI", "Bar Speed": 3, "Bar Y Spacing": 34, "Backgrounds": [
                    {"Sprite": "GoalPanel1.png", "Position": [0, -15]},
                    {"Sprite": "GoalPanel2.png", "Position": [0, -15]},
                    {"Sprite": "GoalPanel3.png", "Position": [0, -15]},
                ]},
            ],
            "Child Objects": [
                child("Background", 6000, transform([0, -15], [110, 110]), ui_sprite("GoalPanel1.png")),
                child("NPCIndicator", 6001, transform([-62, 6], [52, 52]), ui_sprite()),
            ],
        },
        {
            # Bottom right; rows stack upward from 48 above the bottom edge.
            "Object Name": "ItemFeed",
            "Draw Priority": 6010,
            "Components": [
                transform([-20, 48], **{"X Anchor": "Right", "Y Anchor": "Bottom"}),
                {"Component Name": "ParticleEmitter", "Particle Max Count": 64, "Looping": False,
                 "Running": False, "Spawn Area": [0.5, 0.3], "Is Square": True, "Mesh": "Mesh1x1",
                 "Alpha Range": [0.9, 1], "Life Time": [0.6, 0.9], "Per Spawn": [2, 2],
                 "Min Scale": [0.3, 0.3], "Max Scale": [0.45, 0.45], "Rotational Velocity": [-180, 180],
                 "Velocity (Rotation)": [110, 170], "Velocity (Speed)": [6, 10], "Has Gravity": True},
                {"Component Name": "ItemFeedUI"},
            ],
        },
        {
            # Hangs above the top edge until "INVENTORY" slides it down to 200 below it.
            "Object Name": "InventoryPanel",
            "Draw Priority": 6020,
            "Components": [
                transform([0, 450], **{"X Anchor": "Center", "Y Anchor": "Top"}),
                {"Component Name": "AudioEmitter"},
                {"Component Name": "ResourceInventoryUI",
                 "On Open": [{"Sounds": [{"Sound Name": "Popup"}]}],
                 "On Close": [{"Sounds": [{"Sound Name": "MenuMove"}]}]},
            ],
            "Child Objects": [
                child("Plank", 6020, transform(scale=[156, 156]), ui_sprite("InventoryPanel.png")),
                child("Title", 6021, transform([0, 60]), ui_text("Satchel", TEXT)),
            ] + [inventory_slot(n) for n in range(1, 9)],
        },
        # Under the goal panel even when it lists three items.
        closing_message("ClosingMessage", [0, -178], [64, 64], ui_sprite("MessagePlank.png")),
        closing_message("ClosingMessageThanks", [0, -167], None,
                        ui_text("Thank you, gleaner! The larder is full for the winter.", TEXT)),
        closing_message("ClosingMessageEnd", [0, -189], None,
                        ui_text("Every goal is done: the meadow is yours to roam.", TEXT_SOFT)),
        {
            # Top right: a controller while one is connected, keys otherwise.
            "Object Name": "ControllerIndicator",
            "Draw Priority": 6030,
            "Components": [
                transform([-30, -30], [32, 32], **{"X Anchor": "Right", "Y Anchor": "Top"}),
                ui_sprite("PadDisconnected.png"),
                {"Component Name": "ControllerConnectionSwapSprite", "Connected Sprite": "PadConnected.png",
                 "Disconnected Sprite": "PadDisconnected.png"},
            ],
        },
    ]
}


def main():
    save_sprite("GoalPanel1", goal_panel(34))
    save_sprite("GoalPanel2", goal_panel(38))
    save_sprite("GoalPanel3", goal_panel(55))
    save_sprite("GoalCheck", check())
    save_sprite("FeedRow", framed(80, 22, PAPER, PAPER_SHADE, border=1))
    save_sprite("InventoryPanel", framed(111, 78, PAPER, PAPER_SHADE, border=3))
    save_sprite("InventorySlot", slot())
    save_sprite("MessagePlank", framed(240, 32, PAPER, PAPER_SHADE))
    save_sprite("PadConnected", pad())
    save_sprite("PadDisconnected", keys())
    save_json(os.path.join(OBJECTS, "UI", "Goal", "BaseBar.json"), BASE_BAR)
    save_json(os.path.join(OBJECTS, "UI", "ItemFeed", "ItemFeedUIBar.json"), FEED_ROW)
    save_json(os.path.join(SCENES, "HUD.json"), HUD_SCENE)


if __name__ == "__main__":
    main()
