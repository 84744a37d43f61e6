#!/usr/bin/env python3
"""Writes the fuzzing seeds the game does not ship: a tiny sprite font, short Ogg Vorbis clips (through
oggenc), a cut WAV file, and the two saves. The shipped game files are added as seeds by tools/fuzz.sh when it runs.
Usage: make_seeds.py [corpus folder, default fuzz/corpus]"""
import json
import math
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data)


def sprite_font():
    """Three glyphs in a 4x4 RGBA8 atlas, laid out as the font reader documents."""
    glyphs = [(ord(" "), 0, 0, 1, 1, 0.0, 0.0, 2.0), (ord("?"), 1, 0, 3, 2, 0.0, 1.0, 1.0),
              (ord("A"), 0, 2, 4, 4, 0.5, 0.0, 1.0)]
    data = b"DXTKfont" + struct.pack("<I", len(glyphs))
    for glyph in glyphs:
        data += struct.pack("<Iiiiifff", *glyph)
    data += struct.pack("<fI", 4.0, ord("?"))
    data += struct.pack("<IIIII", 4, 4, 28, 16, 4)
    data += bytes((x * 60) & 0xFF for x in range(64))
    return data


def ogg_clip(channels):
    """A tenth of a second of sine at 8 kHz, at the encoder's lowest quality to stay small."""
    rate = 8000
    pcm = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 440 * i / rate)))
                   for i in range(rate // 10) for _ in range(channels))
    with tempfile.TemporaryDirectory() as folder:
        raw = os.path.join(folder, "in.raw")
        out = os.path.join(folder, "out.ogg")
        with open(raw, "wb") as file:
            file.write(pcm)
        subprocess.run(["oggenc", "-Q", "-r", "-B", "16", "-C", str(channels), "-R", str(rate), "-q", "-1", "-s", "1",
                        "-o", out, raw], check=True)
        with open(out, "rb") as file:
            return file.read()


def wav_chunk_past_end():
    """A mono WAV whose data chunk claims 2 GB but holds a thousand frames: what a cut download looks like."""
    frames = b"".join(struct.pack("<h", int(8000 * math.sin(i / 5))) for i in range(1000))
    fmt = struct.pack("<HHIIHH", 1, 1, 22050, 44100, 2, 16)
    return (b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt +
            b"data" + struct.pack("<I", 0x7E000A56) + frames)


def main():
    corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "fuzz", "corpus")
    write(os.path.join(corpus, "SpriteFontFuzzer", "tiny.spritefont"), sprite_font())
    write(os.path.join(corpus, "SoundClipFuzzer", "mono.ogg"), ogg_clip(1))
    write(os.path.join(corpus, "SoundClipFuzzer", "stereo.ogg"), ogg_clip(2))
    write(os.path.join(corpus, "SoundClipFuzzer", "chunk-past-end.wav"), wav_chunk_past_end())
    save = {"Events": ["CraftHammer", "ElderTimberDelivered"], "Inventory": [{"Count": 3, "Name": "Wood"},
            {"Count": 1, "Name": "Hammer"}], "Player Position": [4.5, -2.25]}
    settings = {"Ambience": 0.5, "Fullscreen": False, "Master": 0.8, "SFX": 1.0, "Shader Motion": True,
                "Vibration": True}
    for name, document in (("GameSave.json", save), ("Settings.json", settings)):
        text = json.dumps(document, indent=2, sort_keys=True) + "\n"
        write(os.path.join(corpus, "SaveFuzzer", name), text.encode())


if __name__ == "__main__":
    main()
