"""The game's sound synthesizer: turns one manifest line into samples (floats, -1..1), one list a channel.

A line is a name, the sound's own options, then layers separated by "|":

    fx/fx_coin.mp3  kbps=64 peak=-2 | tone wave=square f=B5 len=0.07 | tone wave=square f=E6 at=0.07 len=0.3 dec=0.12

Sound options: rate (Hz, 44100), channels (1, or 2 for stereo), kbps (the encoder's average
bitrate), peak (dBFS the loudest sample is scaled to), len (seconds; default: where the last layer
ends), loop=1 (the sound repeats: tails that run past the end come back in at the start, and
steady pitches and rates are rounded to whole cycles of the loop, so the seam is as smooth as any
other instant).

Layers:
  tone   wave=sine|tri|square|saw f=FREQ at len atk dec sus rel vol vib trem lp hp detune drive rep every pan
  noise  the same, without wave, f, vib and detune
  notes  a tone per entry of seq=N1,N2,... started step= seconds apart
  music  a whole piece; see Music below

FREQ is Hz or a note name (A4 = 440 Hz, C#5, Bb3); A>B glides from A to B over len; A+B+C sounds
them together. at is the start, len how long the note is held, atk the attack, dec the time
constant of an exponential decay towards sus (0..1, default 0: a pluck), rel the release after
len. With no dec the note is held at full level. vol is linear. vib=RATE:SEMITONES,
trem=RATE:DEPTH, lp=HZ or A>B (a 12 dB/octave low-pass, optionally sweeping), hp=HZ, detune=CENTS
(a second voice, for width: in stereo it sounds on the other side), drive=K (soft saturation),
rep=N every=SECONDS (the layer N times), pan=-1..1 (left to right, in stereo only; an equal-power
law, so a voice keeps its loudness wherever it is placed).

Everything is computed with Python's own floats and its seeded Mersenne Twister, so the same line
gives the same samples from run to run (machines with another maths library may differ in the
last bit of a sample, which is why the check never re-renders).
"""

import math
import operator
import random
from array import array
from itertools import repeat

TAU = 2.0 * math.pi
NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


class SoundError(ValueError):
    pass


def note_freq(text):
    """Hz from "440", "A4", "C#5" or "Bb3"."""
    try:
        return float(text)
    except ValueError:
        pass
    if len(text) < 2 or text[0].upper() not in NOTE_STEPS:
        raise SoundError(f"not a frequency or a note: {text!r}")
    steps = NOTE_STEPS[text[0].upper()]
    rest = text[1:]
    while rest and rest[0] in "#b":
        steps += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    try:
        octave = int(rest)
    except ValueError:
        raise SoundError(f"not a note: {text!r}") from None
    return 440.0 * 2.0 ** ((steps + 12 * (octave - 4)) / 12.0)


def parse_line(line):
    """(name, options, [(kind, params)]) of one manifest line."""
    parts = [p.strip() for p in line.split("|")]
    head = parts[0].split()
    if not head:
        raise SoundError("a line starts with the sound's name")
    name = head[0]
    options = parse_params(head[1:])
    layers = []
    for part in parts[1:]:
        words = part.split()
        if not words:
            raise SoundError("empty layer")
        if words[0] not in ("tone", "noise", "notes", "music"):
            raise SoundError(f"unknown layer {words[0]!r}")
        layers.append((words[0], parse_params(words[1:])))
    if not layers:
        raise SoundError(f"{name}: no layers")
    return name, options, layers


def parse_params(words):
    params = {}
    for word in words:
        key, eq, value = word.partition("=")
        if not eq or not key or not value:
            raise SoundError(f"expected key=value, got {word!r}")
        if key in params:
            raise SoundError(f"{key} given twice")
        params[key] = value
    return params


class Params:
    """Typed, checked access to a layer's key=value pairs; unknown keys are refused."""

    def __init__(self, params, known):
        unknown = sorted(set(params) - set(known))
        if unknown:
            raise SoundError(f"unknown option(s) {', '.join(unknown)}")
        self.params = params

    def num(self, key, default, low=None, high=None):
        if key not in self.params:
            return default
        try:
            value = float(self.params[key])
        except ValueError:
            raise SoundError(f"{key}={self.params[key]} is not a number") from None
        if (low is not None and value < low) or (high is not None and value > high) or math.isnan(value):
            raise SoundError(f"{key}={self.params[key]} is outside {low}..{high}")
        return value

    def text(self, key, default):
        return self.params.get(key, default)

    def pair(self, key):
        """RATE:DEPTH, or None."""
        if key not in self.params:
            return None
        a, sep, b = self.params[key].partition(":")
        try:
            return float(a), float(b) if sep else 0.0
        except ValueError:
            raise SoundError(f"{key} takes RATE:DEPTH") from None

    def sweep(self, key):
        """(start, end) frequencies of HZ or A>B, or None."""
        if key not in self.params:
            return None
        a, sep, b = self.params[key].partition(">")
        start = note_freq(a)
        return start, note_freq(b) if sep else start


class Canvas:
    """The sound being drawn, a list of samples a channel: a loop wraps what runs past its end back to the start."""

    def __init__(self, rate, length, loop, channels=1):
        self.rate = rate
        self.loop = loop
        # Doubles in arrays rather than lists: a stereo minute and a half is eight million of them.
        self.channels = [array("d", bytes(8 * length)) for _ in range(channels)]
        self.fixed = bool(length)

    @property
    def length(self):
        return len(self.channels[0])

    def gains(self, pan):
        """What a voice at `pan` adds to each channel: all of it in mono; in stereo an equal-power
        share, both sides whole in the middle."""
        if len(self.channels) == 1:
            return (1.0,)
        angle = (max(-1.0, min(1.0, pan)) + 1.0) * math.pi / 4.0
        return (math.sqrt(2.0) * math.cos(angle), math.sqrt(2.0) * math.sin(angle))

    def add(self, start, samples, pan=0.0):
        n = self.length
        count = len(samples)
        for out, gain in zip(self.channels, self.gains(pan)):
            # Slices added by map rather than sample by sample in Python: the same sums, in the same
            # order, many times faster over a minute and a half of music.
            scaled = samples if gain == 1.0 else list(map(operator.mul, samples, repeat(gain, count)))
            if self.loop:
                at, done = start % n, 0
                while done < count:
                    take = min(count - done, n - at)
                    out[at:at + take] = array("d", map(operator.add, out[at:at + take], scaled[done:done + take]))
                    done += take
                    at = 0
                continue
            end = start + count
            if end > len(out):
                if self.fixed:
                    scaled = scaled[: max(0, len(out) - start)]
                    end = len(out)
                else:
                    out.extend(array("d", bytes(8 * (end - len(out)))))
            out[start:end] = array("d", map(operator.add, out[start:end], scaled))

    def snap(self, hz):
        """In a loop, the nearest rate that fits a whole number of cycles into it."""
        if not self.loop or hz <= 0:
            return hz
        seconds = self.length / self.rate
        return max(1, round(hz * seconds)) / seconds


def oscillator(wave, freqs, rate, count, vib, glide_to):
    """count samples of one voice; freqs is (start, end) Hz, glide exponential over glide_to samples."""
    start, end = freqs
    out = [0.0] * count
    phase = 0.0
    ratio = end / start
    vib_rate, vib_depth = vib if vib else (0.0, 0.0)
    glide = glide_to if glide_to > 0 else 1
    for i in range(count):
        f = start * ratio ** (min(i, glide) / glide) if ratio != 1.0 else start
        if vib_depth:
            f *= 2.0 ** (vib_depth * math.sin(TAU * vib_rate * i / rate) / 12.0)
        dt = f / rate
        if wave == "sine":
            v = math.sin(TAU * phase)
        elif wave == "tri":
            v = 4.0 * abs(phase - 0.5) - 1.0
        elif wave == "saw":
            v = 2.0 * phase - 1.0 - poly_blep(phase, dt)
        else:  # square
            v = (1.0 if phase < 0.5 else -1.0) + poly_blep(phase, dt) - poly_blep((phase + 0.5) % 1.0, dt)
        out[i] = v
        phase += dt
        if phase >= 1.0:
            phase -= 1.0
    return out


def poly_blep(t, dt):
    # Smooths the jump of a saw or square over one sample on each side: a naive one at 22 kHz
    # folds its high harmonics back as a harsh whine.
    if dt <= 0:
        return 0.0
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def envelope(rate, count, atk, hold, dec, sus, rel):
    """Gain per sample: linear attack, optional exponential decay to sus, linear release after hold."""
    out = [0.0] * count
    atk_n = int(atk * rate)  # 0: starts at full level, as a loop's steady hum must
    hold_n = int(hold * rate)
    rel_n = max(1, int(rel * rate))
    level = top = 0.0
    for i in range(count):
        if i < hold_n:
            if i < atk_n:
                level = i / atk_n
            elif dec > 0:
                level = sus + (1.0 - sus) * math.exp(-(i - atk_n) / (dec * rate))
            else:
                level = 1.0
            top = level
        else:
            k = i - hold_n
            level = top * (1.0 - k / rel_n) if k < rel_n else 0.0
        out[i] = level
    return out


def low_pass(samples, rate, cutoffs):
    """Two one-pole low-passes in a row; cutoffs is (start, end) Hz, swept exponentially."""
    start, end = cutoffs
    n = len(samples)
    ratio = end / start
    y1 = y2 = 0.0
    out = [0.0] * n
    nyquist = rate * 0.49
    # A steady cutoff (the usual case) has one coefficient for the whole voice.
    steady = 1.0 - math.exp(-TAU * min(nyquist, start) / rate) if ratio == 1.0 else None
    for i in range(n):
        if steady is None:
            a = 1.0 - math.exp(-TAU * min(nyquist, start * ratio ** (i / n)) / rate)
        else:
            a = steady
        y1 += a * (samples[i] - y1)
        y2 += a * (y1 - y2)
        out[i] = y2
    return out


def high_pass(samples, rate, cutoff):
    a = 1.0 - math.exp(-TAU * cutoff / rate)
    low = 0.0
    out = [0.0] * len(samples)
    for i, s in enumerate(samples):
        low += a * (s - low)
        out[i] = s - low
    return out


TONE_KEYS = ("wave", "f", "at", "len", "atk", "dec", "sus", "rel", "vol", "vib", "trem", "lp", "hp",
             "detune", "drive", "rep", "every", "pan")
NOISE_KEYS = tuple(k for k in TONE_KEYS if k not in ("wave", "f", "vib", "detune"))
NOTES_KEYS = tuple(k for k in TONE_KEYS if k != "f") + ("seq", "step")


def render_voice(kind, p, canvas, seed, freq=None, at=None, pan=None):
    """One note or noise burst drawn onto the canvas.

    A voice that fills a whole loop from its start is drawn twice over and its second half kept:
    its filters then carry the state the end leaves into the start, so it has no seam.
    """
    rate = canvas.rate
    start = p.num("at", 0.0, 0.0) if at is None else at
    hold = p.num("len", 0.1, 0.001, 200.0)
    rel = p.num("rel", 0.005, 0.0, 30.0)
    atk = p.num("atk", 0.002, 0.0, 30.0)
    dec = p.num("dec", 0.0, 0.0, 30.0)
    sus = p.num("sus", 0.0, 0.0, 1.0)
    vol = p.num("vol", 0.5, 0.0, 4.0)
    place = p.num("pan", 0.0, -1.0, 1.0) if pan is None else pan
    count = int((hold + rel) * rate)
    periodic = canvas.loop and start == 0 and count == canvas.length
    drawn = 2 * count if periodic else count
    # (samples, pan) of each voice: one, or in stereo a detuned second one on the other side.
    voices = []
    if kind == "noise":
        rng = random.Random(seed)
        voice = [rng.uniform(-1.0, 1.0) for _ in range(count)]
        voices.append((voice + voice if periodic else voice, place))
    else:
        wave = p.text("wave", "sine")
        if wave not in ("sine", "tri", "saw", "square"):
            raise SoundError(f"unknown wave {wave!r}")
        vib = p.pair("vib")
        if vib and periodic:
            # A wobbling pitch does not end a loop on the phase it started with.
            raise SoundError("a voice that fills a loop cannot take vib (detune or trem can)")
        chord = freq if freq is not None else p.text("f", "440").split("+")
        cents = p.num("detune", 0.0, -1200.0, 1200.0)
        spreads = [1.0] + ([2.0 ** (cents / 1200.0)] if cents else [])
        # In stereo the two tunings sound apart, which is what widens a pad; in mono they beat.
        sides = len(canvas.channels) == 2 and len(spreads) == 2
        mixed = [0.0] * drawn
        for k, spread in enumerate(spreads):
            voice = [0.0] * drawn if sides else mixed
            for f in chord:
                a, _, b = f.partition(">")
                fa = note_freq(a) * spread
                fb = note_freq(b) * spread if b else fa
                if fa == fb:
                    fa = fb = canvas.snap(fa)
                elif periodic:
                    raise SoundError("a voice that fills a loop cannot glide")
                part = oscillator(wave, (fa, fb), rate, drawn, vib, int(hold * rate))
                for i in range(drawn):
                    voice[i] += part[i]
            if sides:
                scale = 1.0 / len(chord)
                voices.append(([v * scale for v in voice], max(-1.0, min(1.0, place + (0.6 if k else -0.6)))))
        if not sides:
            scale = 1.0 / (len(chord) * len(spreads))
            voices.append(([v * scale for v in mixed], place))
    env = envelope(rate, count, atk, hold, dec, sus, rel)
    trem = p.pair("trem")
    if trem:
        t_rate, depth = canvas.snap(trem[0]), trem[1]
        env = [e * (1.0 - depth * (0.5 - 0.5 * math.cos(TAU * t_rate * i / rate))) for i, e in enumerate(env)]
    lp = p.sweep("lp")
    drive = p.num("drive", 0.0, 0.0, 50.0)
    for voice, where in voices:
        if lp:
            voice = low_pass(voice, rate, lp)
        if "hp" in p.params:
            voice = high_pass(voice, rate, p.num("hp", 0.0, 1.0, rate / 2))
        if drive > 0:
            norm = math.tanh(drive)
            voice = [math.tanh(drive * v) / norm for v in voice]
        if periodic:
            voice = voice[count:]
        canvas.add(int(round(start * rate)), [v * e * vol for v, e in zip(voice, env)], where)


def render_layer(kind, raw, canvas, seed):
    if kind == "music":
        Music(raw, canvas).render()
        return
    keys = {"tone": TONE_KEYS, "noise": NOISE_KEYS, "notes": NOTES_KEYS}[kind]
    p = Params(raw, keys)
    reps = int(p.num("rep", 1, 1, 64))
    every = p.num("every", 0.0, 0.0, 60.0)
    base = p.num("at", 0.0, 0.0)
    for r in range(reps):
        at = base + r * every
        if kind == "notes":
            seq = p.text("seq", "")
            if not seq:
                raise SoundError("notes needs seq=")
            step = p.num("step", 0.1, 0.0, 10.0)
            for i, note in enumerate(seq.split(",")):
                render_voice("tone", p, canvas, seed, freq=note.split("+"), at=at + i * step)
        else:
            render_voice(kind, p, canvas, seed * 64 + r, at=at)


SOUND_KEYS = ("rate", "channels", "kbps", "peak", "len", "loop")


def render(line):
    """(name, options, channels) of one manifest line: a list of samples a channel, scaled so the
    loudest sample of any channel is at the options' peak."""
    name, raw_options, layers = parse_line(line)
    try:
        opts = Params(raw_options, SOUND_KEYS)
        rate = int(opts.num("rate", 44100, 8000, 48000))
        channels = int(opts.num("channels", 1, 1, 2))
        loop = opts.num("loop", 0, 0, 1) == 1
        length = opts.num("len", 0.0, 0.0, 240.0)
        if loop and not length and not any(kind == "music" for kind, _ in layers):
            raise SoundError("a loop needs len=")
        if any(kind == "music" for kind, _ in layers):
            if len(layers) != 1:
                raise SoundError("music is a sound's only layer")
            length = Music(layers[0][1], None).seconds()
        canvas = Canvas(rate, int(round(length * rate)), loop, channels)
        # Seeded from the name, so noise differs between sounds but not between runs.
        seed = int.from_bytes(name.encode(), "little") % (2 ** 31)
        for index, (kind, raw) in enumerate(layers):
            render_layer(kind, raw, canvas, seed + index)
        peak = max((max(max(c), -min(c)) for c in canvas.channels if len(c)), default=0.0)
        if peak == 0.0:
            raise SoundError("the sound is silent")
        gain = 10.0 ** (opts.num("peak", -1.0, -30.0, 0.0) / 20.0) / peak
        options = {"rate": rate, "channels": channels, "loop": loop, "kbps": int(opts.num("kbps", 64, 8, 320))}
        return name, options, [[s * gain for s in c] for c in canvas.channels]
    except SoundError as e:
        raise SoundError(f"{name}: {e}") from None


MODES = {
    "major": (0, 2, 4, 5, 7, 9, 11),
    "minor": (0, 2, 3, 5, 7, 8, 10),
    "dorian": (0, 2, 3, 5, 7, 9, 10),
    "lydian": (0, 2, 4, 6, 7, 9, 11),
    "phrygian": (0, 1, 3, 5, 7, 8, 10),
}

MUSIC_KEYS = ("tempo", "key", "mode", "prog", "progb", "bars", "form", "pad", "padlp", "bass", "bassrhythm", "arp",
              "arpwave", "arpoct", "arpvol", "arpdec", "bell", "belloct", "drone", "kick", "hat", "clank", "echo",
              "seed")

# What each kind of section keeps of the arrangement. A is the piece as its line gives it; B the
# contrast, on the second progression, the arpeggio an octave up and turned round, no kick; C the
# break, where the machines fall silent under the pad, the drone and a sparser tune.
SECTIONS = {
    "A": {"prog": "prog", "bass": True, "arp": 0, "kick": True, "hat": True, "clank": True, "bells": 0.55},
    "B": {"prog": "progb", "bass": True, "arp": 1, "kick": False, "hat": True, "clank": True, "bells": 0.45},
    "C": {"prog": "prog", "bass": False, "arp": None, "kick": False, "hat": False, "clank": False, "bells": 0.7},
}


class Music:
    """A calm piece built from chord progressions (one chord a bar, 4 beats), in sections:

      tempo=BPM key=NOTE (the bass's tonic) mode=major|minor|dorian|lydian|phrygian
      prog=1,6,3,7 (scale degrees, one a bar)  progb=... (the B sections'; default prog begun
                              from its third chord)  bars=N (bars a section: the progression
                              repeated to N)  form=ABAC (the sections in order: A as given, B the
                              contrast, C the break; default A)
      pad=VOL padlp=HZ        a soft detuned saw chord, swelling in and out with each bar
      bass=VOL bassrhythm=x---x-x-  the root, one step an eighth ("x" plays, "-" holds)
      arp=1,3,5,8,...  arpvol arpwave arpoct arpdec   chord tones an eighth apart (1 root, 3, 5,
                              7, 8 octave, 9, 10 tenth)
      bell=VOL belloct=N      a sparse melody of bell strokes on the mode's pentatonic notes; each
                              section draws its own, so no stretch of the piece comes back note
                              for note
      drone=VOL kick=VOL hat=VOL clank=VOL   a low hum, a soft thump each bar, off-beat ticks,
                              a metallic strike every second bar (the drills at work)
      echo=SECONDS:FEEDBACK:MIX  a delay that also wraps round the loop; in stereo its repeats
                              cross from side to side
      seed=N                  picks the melodies

    In stereo the bass, kick and drone stay in the middle, the pad spreads its two tunings to both
    sides, the arpeggio leans left, the hats and clanks right, and each bell stroke finds its own
    place.
    """

    def __init__(self, raw, canvas):
        self.p = Params(raw, MUSIC_KEYS)
        self.canvas = canvas
        p = self.p
        self.tempo = p.num("tempo", 80, 30, 200)
        self.mode = MODES.get(p.text("mode", "minor"))
        if self.mode is None:
            raise SoundError(f"unknown mode {p.text('mode', '')!r}")
        self.progs = {"prog": self.degrees("prog", "1")}
        default_b = ",".join(str(d) for d in self.progs["prog"][2:] + self.progs["prog"][:2])
        self.progs["progb"] = self.degrees("progb", default_b)
        self.bars = int(p.num("bars", len(self.progs["prog"]), 1, 64))
        self.form = p.text("form", "A")
        if not self.form or any(letter not in SECTIONS for letter in self.form):
            raise SoundError(f"form takes sections {', '.join(SECTIONS)}, such as ABAC")
        self.tonic = note_freq(p.text("key", "A2"))

    def degrees(self, key, default):
        try:
            prog = [int(d) for d in self.p.text(key, default).split(",")]
        except ValueError:
            raise SoundError(f"{key} takes scale degrees such as 1,6,3,7") from None
        if any(d < 1 or d > 7 for d in prog):
            raise SoundError(f"{key} degrees run from 1 to 7")
        return prog

    def beat(self):
        return 60.0 / self.tempo

    def seconds(self):
        return len(self.form) * self.bars * 4 * self.beat()

    def degree_freq(self, degree, octave_shift=0):
        """Frequency of a scale degree (1-based, may run past 7) above the tonic."""
        d = degree - 1
        semis = self.mode[d % 7] + 12 * (d // 7) + 12 * octave_shift
        return self.tonic * 2.0 ** (semis / 12.0)

    def note(self, wave, freq, at, hold, atk, dec, sus, rel, vol, lp=None, detune=0.0, seed=0, pan=0.0):
        raw = {"wave": wave, "f": repr(freq), "len": repr(hold), "atk": repr(atk), "dec": repr(dec),
               "sus": repr(sus), "rel": repr(rel), "vol": repr(vol)}
        if lp:
            raw["lp"] = repr(lp)
        if detune:
            raw["detune"] = repr(detune)
        render_voice("tone", Params(raw, TONE_KEYS), self.canvas, seed, at=at, pan=pan)

    def render(self):
        p, beat = self.p, self.beat()
        bar_len = 4 * beat
        pad = p.num("pad", 0.0, 0.0, 2.0)
        bass = p.num("bass", 0.0, 0.0, 2.0)
        rhythm = p.text("bassrhythm", "x-------")
        arp = p.text("arp", "")
        arp_vol = p.num("arpvol", 0.15, 0.0, 2.0)
        bell = p.num("bell", 0.0, 0.0, 2.0)
        kick = p.num("kick", 0.0, 0.0, 2.0)
        hat = p.num("hat", 0.0, 0.0, 2.0)
        clank = p.num("clank", 0.0, 0.0, 2.0)
        seed = int(p.num("seed", 1, 0, 1e9))
        for number, letter in enumerate(self.form):
            section = SECTIONS[letter]
            prog = self.progs[section["prog"]]
            first = number * self.bars
            for b in range(self.bars):
                bar = first + b
                t0 = bar * bar_len
                root = prog[b % len(prog)]
                if pad:
                    # Root, third, fifth and the octave: overlapping swells, so the chords blend.
                    for i, step in enumerate((0, 2, 4, 7)):
                        self.note("saw", self.degree_freq(root + step, 1), t0, bar_len, 0.9, 0.0, 1.0, 1.2,
                                  pad / 4, lp=p.num("padlp", 900, 100, 8000), detune=7.0)
                if bass and section["bass"]:
                    steps = len(rhythm)
                    for s, mark in enumerate(rhythm):
                        if mark != "x":
                            continue
                        held = 1
                        while s + held < steps and rhythm[s + held] == "-":
                            held += 1
                        step_len = bar_len / steps
                        self.note("tri", self.degree_freq(root), t0 + s * step_len, held * step_len * 0.9,
                                  0.01, 0.6, 0.3, 0.08, bass, lp=600)
                if arp and section["arp"] is not None:
                    octave = int(p.num("arpoct", 2, 0, 4)) + section["arp"]
                    wave = p.text("arpwave", "tri")
                    steps = arp.split(",")
                    if section["arp"]:
                        steps = steps[::-1]
                    step_len = beat / 2
                    for s in range(8):
                        tone = int(steps[s % len(steps)])
                        self.note(wave, self.degree_freq(root + tone - 1, octave), t0 + s * step_len, 0.9,
                                  0.004, p.num("arpdec", 0.25, 0.01, 4.0), 0.0, 0.05, arp_vol, lp=2800, pan=-0.35)
                if kick and section["kick"]:
                    raw = {"wave": "sine", "f": "70>38", "len": "0.18", "atk": "0.002", "dec": "0.09",
                           "rel": "0.05", "vol": repr(kick)}
                    render_voice("tone", Params(raw, TONE_KEYS), self.canvas, 0, at=t0)
                if hat and section["hat"]:
                    for h in range(4):
                        raw = {"len": "0.02", "atk": "0.001", "dec": "0.012", "rel": "0.02", "vol": repr(hat),
                               "hp": "5000"}
                        render_voice("noise", Params(raw, NOISE_KEYS), self.canvas, bar * 8 + h,
                                     at=t0 + (h + 0.5) * beat, pan=0.4)
                if clank and section["clank"] and bar % 2 == 1:
                    # Inharmonic partials: struck metal rather than a musical note.
                    base = self.degree_freq(root, 2)
                    for ratio, share in ((1.0, 0.5), (2.76, 0.3), (5.4, 0.2)):
                        self.note("sine", base * ratio, t0 + 3.5 * beat, 1.2, 0.001, 0.35 / ratio, 0.0, 0.05,
                                  clank * share, pan=0.5)
            if bell:
                # Sections of a kind share their seed's stream no more than their place in the piece.
                rng = random.Random(seed * 1000 + number)
                self.melody(rng, bell, int(p.num("belloct", 3, 1, 5)), first, prog, section["bells"])
        drone = p.num("drone", 0.0, 0.0, 2.0)
        if drone:
            # Over the whole loop, so it never stops; its slow wobble fits the loop whole.
            raw = {"wave": "sine", "f": repr(self.tonic / 2) + "+" + repr(self.tonic), "len": repr(self.seconds()),
                   "atk": "0", "rel": "0", "vol": repr(drone), "trem": f"{2 / self.seconds()!r}:0.5"}
            render_voice("tone", Params(raw, TONE_KEYS), self.canvas, 0, at=0.0)
        echo = p.text("echo", "")
        if echo:
            self.echo(echo)

    def melody(self, rng, vol, octave, first, prog, rests):
        """Bell strokes on the pentatonic notes of the mode over one section, a phrase every four
        bars; `rests` is the share of beats left without a stroke."""
        beat = self.beat()
        # Degrees 1, 2, 3, 5, 6 of the mode: no half-step clashes against any chord of the progression.
        scale = [1, 2, 3, 5, 6, 8, 9, 10]
        position = rng.randrange(len(scale))
        for b in range(self.bars):
            if b % 4 == 3:
                continue  # a bar of rest closes each phrase
            root = prog[b % len(prog)]
            chord_tones = {root, root + 2, root + 4}
            for beat_in_bar in range(4):
                if rng.random() < rests:
                    continue
                position = max(0, min(len(scale) - 1, position + rng.choice((-2, -1, -1, 1, 1, 2))))
                degree = scale[position]
                # On the beat, prefer the chord's own notes: the tune then follows the harmony.
                if beat_in_bar in (0, 2) and ((degree - 1) % 7) + 1 not in {((c - 1) % 7) + 1 for c in chord_tones}:
                    degree = root + 4 if position > 3 else root
                f = self.degree_freq(degree, octave)
                at = ((first + b) * 4 + beat_in_bar + (0.5 if rng.random() < 0.25 else 0.0)) * beat
                where = rng.uniform(-0.7, 0.7)
                for ratio, share, decay in ((1.0, 0.6, 0.9), (2.0, 0.25, 0.5), (3.01, 0.15, 0.25)):
                    self.note("sine", f * ratio, at, 4 * decay, 0.003, decay, 0.0, 0.1, vol * share, pan=where)

    def echo(self, setting):
        try:
            delay, feedback, mix = (float(x) for x in setting.split(":"))
        except ValueError:
            raise SoundError("echo takes SECONDS:FEEDBACK:MIX") from None
        if not (0.01 <= delay <= 2.0 and 0.0 <= feedback < 0.95 and 0.0 <= mix <= 1.0):
            raise SoundError("echo outside 0.01..2 s, feedback 0..0.95, mix 0..1")
        dry = self.canvas.channels
        n = self.canvas.length
        d = int(round(delay * self.canvas.rate))
        wet = [array("d", bytes(8 * n)) for _ in dry]
        # Each repeat comes back on the other side; in mono, on the same one.
        other = [len(dry) - 1 - c for c in range(len(dry))]
        # Round the loop until the feedback has settled: the echoes of the end land on the start. One
        # pass in order carries n // d generations of echo; enough passes for the last to be inaudible.
        generations = math.log(1e-4) / math.log(feedback) if feedback > 0 else 1
        for _ in range(2 + int(math.ceil(generations * d / n))):
            for c, (into, source) in enumerate(zip(wet, dry)):
                back = wet[other[c]]
                for i in range(n):
                    j = (i - d) % n
                    into[i] = source[j] + feedback * back[j]
        self.canvas.channels = [array("d", (a + mix * b for a, b in zip(source, w))) for source, w in zip(dry, wet)]
