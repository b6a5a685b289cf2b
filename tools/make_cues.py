#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Synthesises Tavrino's seven sound cues as RIFF/WAVE files.

Usage: make_cues.py [OUTPUT_DIR]   (default: resources/cues next to this script's tools/ folder)

The output is byte-identical on every machine: only IEEE basic arithmetic is used
(own sine and exponential instead of the C library's), and the noise is a fixed LCG.
"""

import os
import struct
import sys

PI = 3.141592653589793
TWO_PI = 2.0 * PI
HALF_PI = 0.5 * PI
LN2 = 0.6931471805599453


def sin(x):
    # Reduce to [-pi/2, pi/2], then an odd Taylor series good to ~1e-8.
    x -= TWO_PI * int(x / TWO_PI)
    if x > PI:
        x -= TWO_PI
    elif x < -PI:
        x += TWO_PI
    if x > HALF_PI:
        x = PI - x
    elif x < -HALF_PI:
        x = -PI - x
    x2 = x * x
    term = x
    total = x
    for n in range(1, 8):
        term *= -x2 / ((2 * n) * (2 * n + 1))
        total += term
    return total


def cos(x):
    return sin(x + HALF_PI)


def exp(x):
    # Halve until small, sum the series, square back up.
    halvings = 0
    while x > 0.5 or x < -0.5:
        x *= 0.5
        halvings += 1
    term = 1.0
    total = 1.0
    for n in range(1, 14):
        term *= x / n
        total += term
    for _ in range(halvings):
        total *= total
    return total


def midi(note):
    return 440.0 * exp((note - 69) * LN2 / 12.0)


def raised_cosine(t, width):
    """0 at t = 0 rising to 1 at t = width."""
    if t <= 0.0:
        return 0.0
    if t >= width:
        return 1.0
    return 0.5 - 0.5 * cos(PI * t / width)


class Cue:
    def __init__(self, rate, seconds):
        frames = int(round(seconds * rate))
        # Even length keeps 8-bit data chunks free of a RIFF pad byte.
        frames += frames % 2
        self.rate = rate
        self.buf = [0.0] * frames

    def tone(self, start, length, freq, amp, partials=((1.0, 1.0),), attack=0.005,
             release=0.02, decay=None, damped=False, glide=0.0, vibrato=(0.0, 0.0), vibrato_delay=0.0):
        """Adds one note.

        partials: (frequency ratio, relative amplitude); those at or above 0.41 of the
        sample rate are left out so nothing folds back below Nyquist.
        decay: time constant in seconds of an exponential fall, or None to sustain.
        damped: partial k falls k times faster than the fundamental, as on a struck bar.
        glide: semitones the pitch moves by over the note (negative falls).
        vibrato: (rate in Hz, depth in semitones), faded in after vibrato_delay.
        """
        rate = self.rate
        first = int(round(start * rate))
        count = int(round(length * rate))
        limit = 0.41 * rate
        parts = [(ratio, a) for ratio, a in partials if freq * ratio * max(1.0, exp(glide * LN2 / 12.0)) < limit]
        phases = [0.0] * len(parts)
        vib_rate, vib_depth = vibrato
        vib_phase = 0.0
        if decay:
            falls = [exp(-(ratio if damped else 1.0) / (decay * rate)) for ratio, _ in parts]
        else:
            falls = [1.0] * len(parts)
        levels = [1.0] * len(parts)
        for i in range(count):
            n = first + i
            if n >= len(self.buf):
                break
            t = i / rate
            semis = glide * t / length
            if vib_depth:
                semis += vib_depth * raised_cosine(t - vibrato_delay, 0.15) * sin(vib_phase)
                vib_phase += TWO_PI * vib_rate / rate
                if vib_phase >= TWO_PI:
                    vib_phase -= TWO_PI
            f = freq * exp(semis * LN2 / 12.0) if semis else freq
            env = raised_cosine(t, attack) * raised_cosine(length - t, release)
            s = 0.0
            for k, (ratio, a) in enumerate(parts):
                s += a * levels[k] * sin(phases[k])
                levels[k] *= falls[k]
                phases[k] += TWO_PI * f * ratio / rate
                if phases[k] >= TWO_PI:
                    phases[k] -= TWO_PI
            self.buf[n] += amp * env * s

    def noise(self, start, length, amp, decay, seed, smooth):
        """Adds a decaying burst of noise, low-passed by two one-pole stages."""
        rate = self.rate
        first = int(round(start * rate))
        count = int(round(length * rate))
        state = seed
        held = 0.0
        held2 = 0.0
        level = 1.0
        fall = exp(-1.0 / (decay * rate))
        for i in range(count):
            n = first + i
            if n >= len(self.buf):
                break
            state = (1103515245 * state + 12345) & 0x7FFFFFFF
            white = state / 1073741824.0 - 1.0
            held += smooth * (white - held)
            held2 += smooth * (held - held2)
            t = i / rate
            env = raised_cosine(t, 0.001) * raised_cosine(length - t, 0.004) * level
            level *= fall
            self.buf[n] += amp * env * held2

    def finish(self, peak_dbfs, fade=0.006):
        """Removes DC, fades both ends and scales the peak to peak_dbfs."""
        buf = self.buf
        rate = self.rate
        # One-pole DC blocker at about 10 Hz.
        r = 1.0 - TWO_PI * 10.0 / rate
        prev_x = 0.0
        prev_y = 0.0
        for n, x in enumerate(buf):
            y = x - prev_x + r * prev_y
            prev_x = x
            prev_y = y
            buf[n] = y
        total = len(buf)
        for n in range(total):
            t_in = n / rate
            t_out = (total - 1 - n) / rate
            buf[n] *= raised_cosine(t_in, fade) * raised_cosine(t_out, fade)
        peak = 0.0
        for x in buf:
            if abs(x) > peak:
                peak = abs(x)
        scale = exp(peak_dbfs / 20.0 * 2.302585092994046) / peak
        return [x * scale for x in buf]


def pcm_bytes(samples, bits):
    if bits == 8:
        return bytes(128 + int(round(x * 127.0)) for x in samples)
    return struct.pack("<%dh" % len(samples), *(int(round(x * 32767.0)) for x in samples))


def wav_image(samples, rate, bits):
    data = pcm_bytes(samples, bits)
    block = bits // 8
    header = struct.pack("<4sI4s4sIHHIIHH4sI",
                         b"RIFF", 36 + len(data), b"WAVE",
                         b"fmt ", 16, 1, 1, rate, rate * block, block, bits,
                         b"data", len(data))
    return header + data


# Timbres: (frequency ratio, amplitude).
SOFT = ((1.0, 1.0), (2.0, 0.25), (3.0, 0.08))
BELL = ((1.0, 1.0), (2.0, 0.45), (2.76, 0.3), (4.07, 0.12), (5.4, 0.06))
BRASS = tuple((float(n), 1.0 / n) for n in range(1, 9))
MELLOW_BRASS = ((1.0, 1.0), (2.0, 0.35), (3.0, 0.19), (4.0, 0.125), (5.0, 0.09), (6.0, 0.068))
HOLLOW = ((1.0, 1.0), (3.0, 0.11), (5.0, 0.04))


def cue_start():
    # Two ready pips and a higher go tone, like a starting light.
    c = Cue(44100, 0.500)
    c.tone(0.000, 0.080, midi(81), 0.8, SOFT, attack=0.004, release=0.025, decay=0.06)
    c.tone(0.130, 0.080, midi(81), 0.8, SOFT, attack=0.004, release=0.025, decay=0.06)
    c.tone(0.260, 0.240, midi(93), 0.9, SOFT, attack=0.004, release=0.08, decay=0.11)
    return c.finish(-3.2)


def cue_surrender():
    # A sad trombone: three drooping steps down a semitone each, the last one long and wavering.
    c = Cue(22050, 1.580)
    for i, note in enumerate((58, 57, 56)):
        c.tone(0.36 * i, 0.34, midi(note), 0.7, MELLOW_BRASS, attack=0.05, release=0.08,
               decay=0.5, glide=-0.35)
    c.tone(1.08, 0.50, midi(55), 0.75, MELLOW_BRASS, attack=0.05, release=0.22, glide=-0.8,
           vibrato=(6.0, 0.6), vibrato_delay=0.06)
    return c.finish(-5.0)


def cue_welcome():
    # A rising C major arpeggio on a bell, every note left ringing.
    c = Cue(11025, 1.198)
    for i, note in enumerate((72, 76, 79, 84)):
        start = 0.15 * i
        c.tone(start, 1.198 - start, midi(note), 0.5, BELL, attack=0.003, release=0.12,
               decay=0.5 if i < 3 else 0.6, damped=True)
    return c.finish(-3.2)


def cue_key_press():
    # A muted wooden tick: a damped mid tone and a breath of soft noise.
    c = Cue(11025, 0.039)
    c.tone(0.0, 0.039, 1200.0, 0.7, ((1.0, 1.0), (2.3, 0.2)), attack=0.0015, release=0.01,
           decay=0.006, damped=True)
    c.noise(0.0, 0.025, 0.35, 0.004, seed=104, smooth=0.35)
    return c.finish(-12.0, fade=0.002)


def cue_switch():
    # A quick upward blip, like a toggle snapping over.
    c = Cue(22050, 0.141)
    c.tone(0.0, 0.141, midi(79), 0.8, SOFT, attack=0.004, release=0.05, decay=0.07, damped=True,
           glide=7.0)
    return c.finish(-8.0, fade=0.004)


def cue_try_again():
    # Two falling tones, "uh-oh".
    c = Cue(11025, 0.518)
    c.tone(0.00, 0.20, midi(74), 0.8, HOLLOW, attack=0.008, release=0.04, glide=-0.3)
    c.tone(0.22, 0.298, midi(70), 0.8, HOLLOW, attack=0.008, release=0.12, decay=0.3, glide=-1.0)
    return c.finish(-5.0)


def cue_perfect():
    # A brass fanfare climbing D-F#-A to a held high D chord with a little shimmer.
    c = Cue(22050, 1.500)
    for i, note in enumerate((74, 78, 81)):
        c.tone(0.10 * i, 0.085, midi(note), 0.55, BRASS, attack=0.008, release=0.025)
    for note, amp in ((86, 0.5), (90, 0.3), (93, 0.25)):
        c.tone(0.30, 1.20, midi(note), amp, BRASS, attack=0.012, release=0.35, decay=0.9,
               vibrato=(5.5, 0.08), vibrato_delay=0.25)
    return c.finish(-3.2)


CUES = (
    (101, 44100, 16, cue_start),
    (102, 22050, 8, cue_surrender),
    (103, 11025, 8, cue_welcome),
    (104, 11025, 16, cue_key_press),
    (105, 22050, 16, cue_switch),
    (106, 11025, 8, cue_try_again),
    (107, 22050, 16, cue_perfect),
)


def main(argv):
    if len(argv) > 2:
        sys.exit("usage: make_cues.py [OUTPUT_DIR]")
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) == 2 else os.path.join(here, "..", "resources", "cues")
    os.makedirs(out, exist_ok=True)
    for cue_id, rate, bits, make in CUES:
        path = os.path.join(out, "%d.wav" % cue_id)
        with open(path, "wb") as f:
            f.write(wav_image(make(), rate, bits))


if __name__ == "__main__":
    main(sys.argv)
