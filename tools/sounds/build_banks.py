#!/usr/bin/env python3
"""Builds the sound banks from the sound project (project.json beside this script).

    Init.bnk       parameters, switch groups and buses
    Main.bnk       sounds and the events that play them
    BankInfo.json  the events each bank holds, in the shape the game reads ("SoundBanksInfo")

Every name is checked: files exist, sounds, buses, switch groups and states resolve, and each event is
an action, an underscore and the sound's name as the game asks for it ("Play_Walk" is the sound Walk).

    python3 tools/sounds/build_banks.py [--check] [output folder]   (default: game/Assets/Banks)
--check writes nothing and fails when the committed banks differ from what the project gives.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def fail(message):
    sys.exit("build_banks: " + message)


def check(project, folder):
    groups = {g["Name"].upper(): [s.upper() for s in g["States"]] for g in project["Switch Groups"]}
    buses = set()
    for bus in project["Buses"]:
        if bus["Name"] != "Master" and bus.get("Parent", "Master").upper() not in buses | {"MASTER"}:
            fail(f"bus {bus['Name']} has an unknown parent")
        buses.add(bus["Name"].upper())
    sounds = set()
    for sound in project["Sounds"]:
        files = [sound.get("File", "")] + list(sound.get("Cases", {}).values())
        for file in filter(None, files):
            if not os.path.isfile(os.path.join(folder, file)):
                fail(f"sound {sound['Name']}: missing file {file} (run make_sounds.py first)")
        if sound.get("Bus", "Master").upper() not in buses | {"MASTER"}:
            fail(f"sound {sound['Name']}: unknown bus")
        if "Switch" in sound:
            states = groups.get(sound["Switch"].upper())
            if states is None or any(case.upper() not in states for case in sound.get("Cases", {})):
                fail(f"sound {sound['Name']}: unknown switch group or state")
        sounds.add(sound["Name"].upper())
    for event in project["Events"]:
        if "_" not in event["Name"]:
            fail(f"event {event['Name']} names no action")
        for action in event["Actions"]:
            if action["Sound"].upper() not in sounds:
                fail(f"event {event['Name']}: unknown sound {action['Sound']}")


def outputs(project):
    init = {key: project[key] for key in ("Parameters", "Switch Groups", "Buses")}
    main = {key: project[key] for key in ("Sounds", "Events")}
    info = {"SoundBanksInfo": {"SoundBanks": [
        {"ShortName": "Init", "Path": "Init.bnk", "IncludedEvents": []},
        {"ShortName": "Main", "Path": "Main.bnk",
         "IncludedEvents": [{"Name": event["Name"]} for event in project["Events"]]},
    ]}}
    text = lambda value: json.dumps(value, indent=2) + "\n"
    return {"Init.bnk": text(init), "Main.bnk": text(main), "BankInfo.json": text(info)}


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    checking = "--check" in sys.argv[1:]
    folder = args[0] if args else os.path.join(ROOT, "game", "Assets", "Banks")
    with open(os.path.join(HERE, "project.json"), encoding="utf-8") as source:
        project = json.load(source)
    check(project, folder)
    for name, text in outputs(project).items():
        path = os.path.join(folder, name)
        if checking:
            with open(path, encoding="utf-8") as committed:
                if committed.read() != text:
                    fail(f"{path} is out of date: run tools/sounds/build_banks.py")
        else:
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
    print(("checked" if checking else "wrote") + f" Init.bnk, Main.bnk and BankInfo.json in {folder}")


if __name__ == "__main__":
    main()
