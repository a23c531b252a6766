#!/usr/bin/env bash
# Writes the sound tests' fixtures into $1 with tools that are not ours:
# Python's wave module, sox, oggenc and oggdec.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"

python3 - <<'PY'
import math, struct, wave

def tone(rate, seconds, freq, phase=0.0):
    n = int(round(rate * seconds))
    return [math.sin(2 * math.pi * freq * i / rate + phase) for i in range(n)]

def write(name, width, channels, rate, frames):
    with wave.open(name, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        data = bytearray()
        for frame in frames:
            for v in frame[:channels]:
                if width == 1:
                    data += struct.pack("<B", int(round(128 + 100 * v)))
                else:
                    data += struct.pack("<h", int(round(12000 * v)))
        w.writeframes(bytes(data))

left = tone(22050, 1.0, 440.0)
right = tone(22050, 1.0, 660.0)
write("pcm8_mono.wav", 1, 1, 11025, [(v,) for v in tone(11025, 0.5, 300.0)])
write("pcm8_stereo.wav", 1, 2, 11025, list(zip(tone(11025, 0.5, 300.0), tone(11025, 0.5, 500.0))))
write("pcm16_mono.wav", 2, 1, 22050, [(v,) for v in left])
write("pcm16_stereo.wav", 2, 2, 22050, list(zip(left, right))[:11025])
# The Ogg encoder's input, and the WAV twin of the file that also exists as Ogg.
write("tone_source.wav", 2, 2, 44100, list(zip(tone(44100, 1.5, 440.0), tone(44100, 1.5, 550.0))))
write("both.wav", 2, 1, 22050, [(v,) for v in tone(22050, 0.25, 440.0)])
PY

sox -q -n -r 48000 -c 1 -e floating-point -b 32 float32_sox.wav synth 0.5 sine 440 vol 0.5
sox -q -n -r 48000 -c 2 -b 24 pcm24_sox.wav synth 0.25 sine 440 vol 0.5
oggenc -Q -q 6 -o tone.ogg tone_source.wav
oggdec -Q -b 16 -o tone_oggdec.wav tone.ogg
oggenc -Q -q 2 -o both.ogg pcm16_mono.wav
# Three channels: a stream that decodes but that no effect can play.
sox -q -n -r 22050 -c 3 -b 16 three_source.wav synth 0.2 sine 440 vol 0.5
oggenc -Q -q 2 -o three.ogg three_source.wav 2>/dev/null
