#!/usr/bin/env python3
"""Synthesises the game's sound files: mono, 22050 Hz, 16-bit WAV, written next to the banks.

Everything is made from sines, noise and envelopes with a fixed seed, so a run always gives the same
bytes. Loops (footsteps, rain, wind) end where they begin, so they repeat without a click.

    python3 tools/sounds/make_sounds.py [output folder]     (default: game/Assets/Banks)
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def seconds(count):
    return int(count * RATE)


def silence(duration):
    return [0.0] * seconds(duration)


def tone(frequency, duration, attack=0.005, decay=None, bend=0.0, harmonics=((1, 1.0),)):
    """A note: optional pitch bend (octaves over the note), fast attack, exponential decay."""
    count = seconds(duration)
    decay = decay if decay is not None else duration / 4
    out = []
    phase = [0.0] * len(harmonics)
    for i in range(count):
        t = i / RATE
        f = frequency * (2.0 ** (bend * t / duration))
        env = min(1.0, t / attack) * math.exp(-t / decay)
        sample = 0.0
        for k, (multiple, level) in enumerate(harmonics):
            phase[k] += 2 * math.pi * f * multiple / RATE
            sample += level * math.sin(phase[k])
        out.append(sample * env)
    return out


def noise(duration, rng, smooth=0.0):
    """White noise, or darker with smooth towards 1 (a one-pole low-pass)."""
    out = []
    last = 0.0
    for _ in range(seconds(duration)):
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        out.append(last)
    return out


def envelope(samples, attack, decay):
    out = []
    for i, s in enumerate(samples):
        t = i / RATE
        out.append(s * min(1.0, t / attack) * math.exp(-t / decay))
    return out


def mix(*parts):
    """Adds (offset seconds, samples, gain) parts into one buffer."""
    length = max(seconds(offset) + len(samples) for offset, samples, _ in parts)
    out = [0.0] * length
    for offset, samples, gain in parts:
        start = seconds(offset)
        for i, s in enumerate(samples):
            out[start + i] += s * gain
    return out


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def fade_ends(samples, duration=0.004):
    count = min(seconds(duration), len(samples) // 2)
    out = list(samples)
    for i in range(count):
        out[i] *= i / count
        out[-1 - i] *= i / count
    return out


def seamless(samples, overlap):
    """Folds the tail over the head so the end flows into the start."""
    count = seconds(overlap)
    body = samples[:-count]
    tail = samples[-count:]
    for i in range(count):
        w = i / count
        body[i] = body[i] * w + tail[i] * (1 - w)
    return body


def footstep_loop(rng, smooth, pitch, crunch):
    step_length = 0.3
    def step():
        thud = tone(pitch, 0.12, attack=0.002, decay=0.03, bend=-0.6)
        scuff = envelope(noise(0.16, rng, smooth), 0.003, crunch)
        return mix((0, thud, 0.6), (0.005, scuff, 0.8))
    loop = mix((0.02, step(), 1.0), (0.02 + step_length, step(), 0.85))
    loop += [0.0] * (seconds(2 * step_length) - len(loop))
    return normalise(loop[: seconds(2 * step_length)], 0.5)


def weather_loop(rng, smooth, duration, swell, drops):
    bed = noise(duration + 0.3, rng, smooth)
    out = []
    for i, s in enumerate(bed):
        t = i / RATE
        out.append(s * (0.75 + 0.25 * math.sin(2 * math.pi * swell * t)))
    for _ in range(drops):
        start = rng.uniform(0, duration)
        drop = tone(rng.uniform(1800, 3200), 0.03, attack=0.001, decay=0.006)
        base = seconds(start)
        for i, s in enumerate(drop):
            if base + i < len(out):
                out[base + i] += s * 0.25
    return normalise(seamless(out, 0.3), 0.45)


def sounds():
    rng = random.Random(37)
    chime = ((1, 1.0), (2, 0.3), (3, 0.1))
    bell = ((1, 1.0), (2.76, 0.25), (5.4, 0.08))
    made = {
        "SwitchScene": normalise(mix((0, tone(523.25, 0.3, decay=0.12, harmonics=chime), 0.7),
                                     (0.09, tone(783.99, 0.36, decay=0.14, harmonics=chime), 0.6),
                                     (0, envelope(noise(0.4, rng, 0.9), 0.15, 0.1), 0.25)), 0.6),
        "WalkGrass": footstep_loop(rng, smooth=0.55, pitch=110, crunch=0.035),
        "WalkDirt": footstep_loop(rng, smooth=0.8, pitch=90, crunch=0.03),
        "WalkStone": footstep_loop(rng, smooth=0.2, pitch=160, crunch=0.015),
        "Rain": weather_loop(rng, smooth=0.35, duration=1.5, swell=2 / 1.5, drops=40),
        "Wind": weather_loop(rng, smooth=0.97, duration=1.5, swell=1 / 1.5, drops=0),
        "Demo": normalise(tone(440, 0.3, decay=0.12, harmonics=chime), 0.6),
        "Hit": normalise(mix((0, tone(140, 0.15, attack=0.001, decay=0.04, bend=-0.8), 1.0),
                             (0, envelope(noise(0.08, rng, 0.5), 0.001, 0.015), 0.6)), 0.7),
        "Break": normalise(mix((0, envelope(noise(0.35, rng, 0.6), 0.002, 0.09), 1.0),
                               (0, tone(90, 0.3, attack=0.001, decay=0.08, bend=-1.0), 0.7)), 0.7),
        "Pickup": normalise(mix((0, tone(880, 0.1, decay=0.05, harmonics=chime), 1.0),
                                (0.07, tone(1318.5, 0.13, decay=0.06, harmonics=chime), 0.9)), 0.55),
        "Craft": normalise(mix((0, tone(523.25, 0.16, decay=0.06, harmonics=bell), 1.0),
                               (0.1, tone(659.25, 0.16, decay=0.06, harmonics=bell), 1.0),
                               (0.2, tone(783.99, 0.2, decay=0.08, harmonics=bell), 1.0)), 0.55),
        "GoalComplete": normalise(mix((0, tone(523.25, 0.3, decay=0.15, harmonics=chime), 1.0),
                                      (0.12, tone(659.25, 0.3, decay=0.15, harmonics=chime), 1.0),
                                      (0.24, tone(783.99, 0.3, decay=0.15, harmonics=chime), 1.0),
                                      (0.36, tone(1046.5, 0.34, decay=0.18, harmonics=chime), 1.0)), 0.6),
        "MenuMove": normalise(tone(1200, 0.06, attack=0.001, decay=0.015), 0.4),
        "MenuSelect": normalise(mix((0, tone(660, 0.08, decay=0.03), 1.0),
                                    (0.05, tone(990, 0.1, decay=0.04), 1.0)), 0.45),
        "Popup": normalise(tone(987.77, 0.25, decay=0.09, harmonics=bell), 0.45),
        "Achievement": normalise(mix(*[(0.08 * k, tone(f, 0.3, decay=0.12, harmonics=bell), 1.0)
                                       for k, f in enumerate((783.99, 987.77, 1174.66, 1567.98))]), 0.6),
        "Critter": normalise(mix((0, tone(2400, 0.07, decay=0.025, bend=0.5), 1.0),
                                 (0.1, tone(2600, 0.08, decay=0.03, bend=0.6), 0.8)), 0.4),
    }
    loops = {"WalkGrass", "WalkDirt", "WalkStone", "Rain", "Wind"}
    return {name: (samples if name in loops else fade_ends(samples)) for name, samples in made.items()}


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "game", "Assets", "Banks")
    os.makedirs(folder, exist_ok=True)
    total = 0
    for name, samples in sounds().items():
        path = os.path.join(folder, name + ".wav")
        write_wav(path, samples)
        total += os.path.getsize(path)
    print(f"wrote {len(sounds())} sounds, {total // 1024} KiB, to {folder}")


if __name__ == "__main__":
    main()
