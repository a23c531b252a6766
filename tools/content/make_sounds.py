#!/usr/bin/env python3
"""Makes every sound of the demo content: 16-bit mono WAV files, synthesised.

Usage: make_sounds.py <content folder>

Deterministic: the same files, byte for byte, on every run (the noise comes
from a seeded generator). Loops ("ballrolling", "background", "music") are
built from whole periods of the loop's length, so they join without a click.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TWO_PI = 2.0 * math.pi


def frames(seconds):
    return int(round(seconds * RATE))


def envelope(i, n, attack=0.002, decay=None):
    """Linear attack, then exponential decay (time constant decay) or a flat
    tail that fades over the last 5 ms."""
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    if decay is not None:
        return a * math.exp(-t / decay)
    tail = (n - i) / RATE
    return a * min(1.0, tail / 0.005)


def tone(seconds, partials, decay, attack=0.002):
    """A sum of (frequency, amplitude) partials under one envelope."""
    n = frames(seconds)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(a * math.sin(TWO_PI * f * t) for f, a in partials)
        out.append(v * envelope(i, n, attack, decay))
    return out


def noise_burst(seconds, decay, seed, smooth=0.0):
    """Noise under a fast decay; smooth (0..1) makes it darker."""
    rng = random.Random(seed)
    n = frames(seconds)
    out = []
    last = 0.0
    for i in range(n):
        last = smooth * last + (1.0 - smooth) * rng.uniform(-1.0, 1.0)
        out.append(last * envelope(i, n, 0.0005, decay))
    return out


def sweep(seconds, start, end, decay=None):
    """A sine whose frequency glides from start to end (exponentially)."""
    n = frames(seconds)
    out = []
    phase = 0.0
    for i in range(n):
        f = start * (end / start) ** (i / max(1, n - 1))
        phase += TWO_PI * f / RATE
        out.append(math.sin(phase) * envelope(i, n, 0.005, decay))
    return out


def loop_noise(seconds, smooth, seed, passes=2):
    """Noise that repeats exactly every `seconds`: white noise through one-pole
    low-pass filters run around the loop (a second lap starts from the state
    the first one ends in, so the end joins the start)."""
    rng = random.Random(seed)
    n = frames(seconds)
    out = [rng.uniform(-1.0, 1.0) for _ in range(n)]
    for _ in range(passes):
        state = 0.0
        filtered = [0.0] * n
        for lap in range(2):
            for i in range(n):
                state = smooth * state + (1.0 - smooth) * out[i]
                filtered[i] = state
        out = filtered
    return out


def loop_tone(seconds, freq, amp):
    """A sine of a whole number of periods in the loop."""
    n = frames(seconds)
    cycles = max(1, round(freq * n / RATE))
    return [amp * math.sin(TWO_PI * cycles * i / n) for i in range(n)]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def normalise(samples, peak):
    top = max(1e-9, max(abs(v) for v in samples))
    return [v * peak / top for v in samples]


def note_freq(semitones_from_a4):
    return 440.0 * 2.0 ** (semitones_from_a4 / 12.0)


def music(seconds_per_beat=0.5, bars=12):
    """A short looping tune: bass, chords and a melody over 12 bars of 4/4
    (24 s at 120 beats a minute). Every note ends inside its bar."""
    n = frames(seconds_per_beat * 4 * bars)
    out = [0.0] * n
    # Chord roots (semitones from A4) for each bar: Am F C G, three times.
    roots = [-12, -16, -9, -14] * 3
    melody = [0, 3, 7, 5, 3, 0, -2, 0, 3, 5, 7, 10, 8, 7, 5, 3, 0, -2, -5, -2, 0, 3, 2, 0]

    def add(start_beat, beats, freq, amp, decay, partials=((1, 1.0),)):
        start = frames(start_beat * seconds_per_beat)
        length = frames(beats * seconds_per_beat)
        for i in range(length):
            j = start + i
            if j >= n:
                break
            t = i / RATE
            env = min(1.0, t / 0.01) * math.exp(-t / decay) * min(1.0, (length - i) / (0.02 * RATE))
            out[j] += amp * env * sum(a * math.sin(TWO_PI * freq * h * t) for h, a in partials)

    for bar, root in enumerate(roots):
        beat = bar * 4
        minor = bar % 4 == 0
        third = 3 if minor else 4
        for b in range(4):
            add(beat + b, 1, note_freq(root - 12), 0.30, 0.35, ((1, 1.0), (2, 0.3)))
        for offset in (0, third, 7):
            add(beat, 4, note_freq(root + offset), 0.07, 1.5, ((1, 1.0), (2, 0.2), (3, 0.1)))
        for b in range(2):
            m = melody[(bar * 2 + b) % len(melody)]
            add(beat + b * 2, 2, note_freq(m + 12), 0.12, 0.6, ((1, 1.0), (3, 0.15)))
    return normalise(out, 0.6)


# The minigames' effects: short blips, one pitch per name.
MINIGAME_SOUNDS = [
    "medal", "magic", "ratchet", "bobcat", "brake", "jump", "nitro", "wheel", "wing", "click", "start_red",
    "start_green", "tyre_sfx", "start", "fuel", "bulldozer", "upgrade", "pedal_in", "pedal_out", "ready_set", "go",
    "fuel_empty", "star", "coin", "gift_box", "meteor_falling_loop", "meteor_impact", "metal_hit", "landmine",
    "ballon", "bounce", "rocket", "bomber_flying", "bomb_detonation", "bomb_dropping", "box_pickup", "card_up",
    "snowy", "time", "lost", "won", "pedal", "magnet", "beep"]


# The vehicles whose engines the car loading registers ("<car>_high" and
# "<car>_idle"), with each engine's idle firing pitch in Hz.
ENGINE_CARS = [("tank01", 38.0), ("car04", 52.0), ("yeti", 46.0), ("repcsi6", 60.0), ("buggy", 56.0),
               ("tracktor", 34.0)]


def engine_loop(freq, seed, seconds=0.5):
    """A looped engine: a buzzy tone of a few harmonics pulsing at half its
    pitch (the firing), over a dark rumble; whole periods, so it joins."""
    pulse = loop_tone(seconds, freq / 2.0, 1.0)
    harmonics = mix(*(loop_tone(seconds, freq * h, 1.0 / h) for h in range(1, 6)))
    rumble = loop_noise(seconds, 0.9, seed)
    return normalise([v * (0.75 + 0.25 * p) + 0.4 * r for v, p, r in zip(harmonics, pulse, rumble)], 0.5)


def blip(index):
    base = 220.0 * 2.0 ** ((index * 5 % 36) / 12.0)
    return normalise(tone(0.15, [(base, 1.0), (base * 2, 0.3)], 0.05), 0.5)


def write(folder, name, samples, top="sound"):
    path = os.path.join(folder, top, name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = bytearray()
    for v in samples:
        data += struct.pack("<h", max(-32767, min(32767, int(round(v * 32767.0)))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    sounds = {
        # The ball's own hits, three variants.
        "ball_hit01": normalise(mix(noise_burst(0.08, 0.010, 1, 0.3), tone(0.08, [(900, 0.5)], 0.015)), 0.7),
        "ball_hit02": normalise(mix(noise_burst(0.08, 0.012, 2, 0.4), tone(0.08, [(760, 0.5)], 0.018)), 0.7),
        "ball_hit03": normalise(mix(noise_burst(0.08, 0.009, 3, 0.2), tone(0.08, [(1040, 0.5)], 0.012)), 0.7),
        "click": normalise(mix(noise_burst(0.03, 0.003, 4, 0.1), tone(0.03, [(2000, 0.6)], 0.004)), 0.5),
        # The demo table, hits by material first.
        "demo/hitrubber": normalise(mix(tone(0.12, [(120, 1.0), (240, 0.3)], 0.03), noise_burst(0.12, 0.01, 5, 0.8)), 0.6),
        "demo/hitplayfield": normalise(mix(tone(0.08, [(260, 0.8), (410, 0.4)], 0.02), noise_burst(0.08, 0.006, 6, 0.5)), 0.6),
        "demo/hitmetal": normalise(tone(0.4, [(1200, 1.0), (1730, 0.6), (2560, 0.4), (3310, 0.2)], 0.08), 0.5),
        "demo/flipper_up": normalise(mix(noise_burst(0.15, 0.02, 7, 0.6), tone(0.15, [(80, 1.0), (160, 0.4)], 0.05)), 0.8),
        "demo/flipper_down": normalise(mix(noise_burst(0.10, 0.015, 8, 0.7), tone(0.10, [(70, 1.0)], 0.03)), 0.5),
        "demo/bumper01": normalise(mix(noise_burst(0.3, 0.01, 9, 0.3), tone(0.3, [(520, 1.0), (1040, 0.3)], 0.08)), 0.8),
        "demo/bumper02": normalise(mix(noise_burst(0.3, 0.01, 10, 0.3), tone(0.3, [(620, 1.0), (1240, 0.3)], 0.08)), 0.8),
        "demo/sling": normalise(mix(noise_burst(0.15, 0.012, 11, 0.2), tone(0.15, [(330, 1.0), (990, 0.2)], 0.04)), 0.7),
        "demo/target": normalise(mix(tone(0.12, [(440, 1.0), (880, 0.5)], 0.03), noise_burst(0.12, 0.005, 12, 0.4)), 0.6),
        "demo/drain": normalise(sweep(0.8, 600.0, 90.0, 0.5), 0.6),
        "demo/launch": normalise([v * (i / frames(0.6)) ** 2 for i, v in enumerate(noise_burst(0.6, 10.0, 13, 0.85))]
                                 + noise_burst(0.05, 0.01, 14, 0.5), 0.7),
        "demo/coin": normalise(tone(0.12, [(988, 1.0)], 0.2) + tone(0.45, [(1319, 1.0), (2638, 0.2)], 0.18), 0.6),
        "demo/nudge": normalise(mix(tone(0.2, [(55, 1.0), (110, 0.5)], 0.06), noise_burst(0.2, 0.02, 15, 0.9)), 0.8),
        "demo/jackpot": normalise(sum((tone(0.15, [(note_freq(s), 1.0), (note_freq(s) * 2, 0.3)], 0.2)
                                       for s in (3, 7, 10, 15, 19, 22)), [])
                                  + tone(0.5, [(note_freq(27), 1.0), (note_freq(22), 0.6)], 0.3), 0.6),
        "demo/ballrolling": normalise([v * (0.7 + 0.3 * w) for v, w in
                                       zip(loop_noise(2.0, 0.97, 16), loop_tone(2.0, 3.0, 1.0))], 0.35),
        "demo/background": normalise(mix(loop_noise(4.0, 0.8, 17), loop_tone(4.0, 50.0, 0.02)), 0.2),
        "demo/music": music(),
        # The table's name, spoken by the menu: a short two-note tone will do.
        "menu/male/demo": normalise(tone(0.25, [(220, 1.0), (440, 0.4), (660, 0.2)], 0.5)
                                    + tone(0.35, [(196, 1.0), (392, 0.4), (588, 0.2)], 0.4), 0.6),
    }
    for name, samples in sounds.items():
        write(folder, name, samples)
    for index, name in enumerate(MINIGAME_SOUNDS):
        write(folder, "minigame/" + name, blip(index))
    for index, (car, freq) in enumerate(ENGINE_CARS):
        write(folder, "minigame/%s_high" % car, engine_loop(freq * 3.0, 100 + 2 * index))
        write(folder, "minigame/%s_idle" % car, engine_loop(freq, 101 + 2 * index))
    # The demo table's theme, which its minigames play as music.
    write(folder, "demo/theme", music(bars=4), top="music")


if __name__ == "__main__":
    main()
