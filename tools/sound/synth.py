"""The game's sound synthesizer: turns one manifest line into mono samples (floats, -1..1).

A line is a name, the sound's own options, then layers separated by "|":

    fx/fx_coin.mp3  kbps=32 peak=-2 | tone wave=square f=B5 len=0.07 | tone wave=square f=E6 at=0.07 len=0.3 dec=0.12

Sound options: rate (Hz, 22050), kbps (the encoder's average bitrate), peak (dBFS the loudest
sample is scaled to), len (seconds; default: where the last layer ends), loop=1 (the sound repeats:
tails that run past the end come back in at the start, and steady pitches and rates are rounded to
whole cycles of the loop, so the seam is as smooth as any other instant).

Layers:
  tone   wave=sine|tri|square|saw f=FREQ at len atk dec sus rel vol vib trem lp hp detune drive rep every
  noise  the same, without wave, f, vib and detune
  notes  a tone per entry of seq=N1,N2,... started step= seconds apart
  music  a whole piece; see Music below

FREQ is Hz or a note name (A4 = 440 Hz, C#5, Bb3); A>B glides from A to B over len; A+B+C sounds
them together. at is the start, len how long the note is held, atk the attack, dec the time
constant of an exponential decay towards sus (0..1, default 0: a pluck), rel the release after
len. With no dec the note is held at full level. vol is linear. vib=RATE:SEMITONES,
trem=RATE:DEPTH, lp=HZ or A>B (a 12 dB/octave low-pass, optionally sweeping), hp=HZ, detune=CENTS
(a second voice, for width), drive=K (soft saturation), rep=N every=SECONDS (the layer N times).

Everything is computed with Python's own floats and its seeded Mersenne Twister, so the same line
gives the same samples from run to run (machines with another maths library may differ in the
last bit of a sample, which is why the check never re-renders).
"""

import math
import random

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
    """The sound being drawn: a loop wraps what runs past its end back to the start."""

    def __init__(self, rate, length, loop):
        self.rate = rate
        self.loop = loop
        self.samples = [0.0] * length if length else []
        self.fixed = bool(length)

    def add(self, start, samples):
        n = len(self.samples)
        if self.loop:
            for i, s in enumerate(samples):
                self.samples[(start + i) % n] += s
            return
        end = start + len(samples)
        if end > n:
            if self.fixed:
                samples = samples[: max(0, n - start)]
                end = n
            else:
                self.samples.extend([0.0] * (end - n))
        out = self.samples
        for i, s in enumerate(samples):
            out[start + i] += s

    def snap(self, hz):
        """In a loop, the nearest rate that fits a whole number of cycles into it."""
        if not self.loop or hz <= 0:
            return hz
        seconds = len(self.samples) / self.rate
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
    for i in range(n):
        fc = min(nyquist, start * ratio ** (i / n) if ratio != 1.0 else start)
        a = 1.0 - math.exp(-TAU * fc / rate)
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
             "detune", "drive", "rep", "every")
NOISE_KEYS = tuple(k for k in TONE_KEYS if k not in ("wave", "f", "vib", "detune"))
NOTES_KEYS = tuple(k for k in TONE_KEYS if k != "f") + ("seq", "step")


def render_voice(kind, p, canvas, seed, freq=None, at=None):
    """One note or noise burst drawn onto the canvas.

    A voice that fills a whole loop from its start is drawn twice over and its second half kept:
    its filters then carry the state the end leaves into the start, so it has no seam.
    """
    rate = canvas.rate
    start = p.num("at", 0.0, 0.0) if at is None else at
    hold = p.num("len", 0.1, 0.001, 120.0)
    rel = p.num("rel", 0.005, 0.0, 30.0)
    atk = p.num("atk", 0.002, 0.0, 30.0)
    dec = p.num("dec", 0.0, 0.0, 30.0)
    sus = p.num("sus", 0.0, 0.0, 1.0)
    vol = p.num("vol", 0.5, 0.0, 4.0)
    count = int((hold + rel) * rate)
    periodic = canvas.loop and start == 0 and count == len(canvas.samples)
    drawn = 2 * count if periodic else count
    if kind == "noise":
        rng = random.Random(seed)
        voice = [rng.uniform(-1.0, 1.0) for _ in range(count)]
        if periodic:
            voice += voice
    else:
        wave = p.text("wave", "sine")
        if wave not in ("sine", "tri", "saw", "square"):
            raise SoundError(f"unknown wave {wave!r}")
        vib = p.pair("vib")
        if vib and periodic:
            # A wobbling pitch does not end a loop on the phase it started with.
            raise SoundError("a voice that fills a loop cannot take vib (detune or trem can)")
        voice = [0.0] * drawn
        chord = freq if freq is not None else p.text("f", "440").split("+")
        cents = p.num("detune", 0.0, -1200.0, 1200.0)
        voices = [(f, 1.0) for f in chord] + ([(f, 2.0 ** (cents / 1200.0)) for f in chord] if cents else [])
        for f, spread in voices:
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
        scale = 1.0 / len(voices)
        voice = [v * scale for v in voice]
    lp = p.sweep("lp")
    if lp:
        voice = low_pass(voice, rate, lp)
    if "hp" in p.params:
        voice = high_pass(voice, rate, p.num("hp", 0.0, 1.0, rate / 2))
    drive = p.num("drive", 0.0, 0.0, 50.0)
    if drive > 0:
        norm = math.tanh(drive)
        voice = [math.tanh(drive * v) / norm for v in voice]
    if periodic:
        voice = voice[count:]
    env = envelope(rate, count, atk, hold, dec, sus, rel)
    trem = p.pair("trem")
    if trem:
        t_rate, depth = canvas.snap(trem[0]), trem[1]
        env = [e * (1.0 - depth * (0.5 - 0.5 * math.cos(TAU * t_rate * i / rate))) for i, e in enumerate(env)]
    canvas.add(int(round(start * rate)), [v * e * vol for v, e in zip(voice, env)])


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


SOUND_KEYS = ("rate", "kbps", "peak", "len", "loop")


def render(line):
    """(name, options, samples) of one manifest line, samples scaled so the peak is options' peak."""
    name, raw_options, layers = parse_line(line)
    try:
        opts = Params(raw_options, SOUND_KEYS)
        rate = int(opts.num("rate", 22050, 8000, 48000))
        loop = opts.num("loop", 0, 0, 1) == 1
        length = opts.num("len", 0.0, 0.0, 120.0)
        if loop and not length and not any(kind == "music" for kind, _ in layers):
            raise SoundError("a loop needs len=")
        if any(kind == "music" for kind, _ in layers):
            if len(layers) != 1:
                raise SoundError("music is a sound's only layer")
            length = Music(layers[0][1], None).seconds()
        canvas = Canvas(rate, int(round(length * rate)), loop)
        # Seeded from the name, so noise differs between sounds but not between runs.
        seed = int.from_bytes(name.encode(), "little") % (2 ** 31)
        for index, (kind, raw) in enumerate(layers):
            render_layer(kind, raw, canvas, seed + index)
        samples = canvas.samples
        peak = max((abs(s) for s in samples), default=0.0)
        if peak == 0.0:
            raise SoundError("the sound is silent")
        gain = 10.0 ** (opts.num("peak", -1.0, -30.0, 0.0) / 20.0) / peak
        return name, {"rate": rate, "loop": loop, "kbps": int(opts.num("kbps", 32, 8, 160))}, [s * gain for s in samples]
    except SoundError as e:
        raise SoundError(f"{name}: {e}") from None


MODES = {
    "major": (0, 2, 4, 5, 7, 9, 11),
    "minor": (0, 2, 3, 5, 7, 8, 10),
    "dorian": (0, 2, 3, 5, 7, 9, 10),
    "lydian": (0, 2, 4, 6, 7, 9, 11),
    "phrygian": (0, 1, 3, 5, 7, 8, 10),
}

MUSIC_KEYS = ("tempo", "key", "mode", "prog", "bars", "pad", "padlp", "bass", "bassrhythm", "arp", "arpwave",
              "arpoct", "arpvol", "arpdec", "bell", "belloct", "drone", "kick", "hat", "clank", "echo", "seed")


class Music:
    """A calm loop built from a chord progression (one chord a bar, 4 beats):

      tempo=BPM key=NOTE (the bass's tonic) mode=major|minor|dorian|lydian|phrygian
      prog=1,6,3,7 (scale degrees, one a bar)  bars=N (the progression repeated to N bars)
      pad=VOL padlp=HZ        a soft detuned saw chord, swelling in and out with each bar
      bass=VOL bassrhythm=x---x-x-  the root, one step an eighth ("x" plays, "-" holds)
      arp=1,3,5,8,...  arpvol arpwave arpoct arpdec   chord tones an eighth apart (1 root, 3, 5,
                              7, 8 octave, 9, 10 tenth)
      bell=VOL belloct=N      a sparse melody of bell strokes on the mode's pentatonic notes
      drone=VOL kick=VOL hat=VOL clank=VOL   a low hum, a soft thump each bar, off-beat ticks,
                              a metallic strike every second bar (the drills at work)
      echo=SECONDS:FEEDBACK:MIX  a delay that also wraps round the loop
      seed=N                  picks the melody
    """

    def __init__(self, raw, canvas):
        self.p = Params(raw, MUSIC_KEYS)
        self.canvas = canvas
        p = self.p
        self.tempo = p.num("tempo", 80, 30, 200)
        self.mode = MODES.get(p.text("mode", "minor"))
        if self.mode is None:
            raise SoundError(f"unknown mode {p.text('mode', '')!r}")
        try:
            self.prog = [int(d) for d in p.text("prog", "1").split(",")]
        except ValueError:
            raise SoundError("prog takes scale degrees such as 1,6,3,7") from None
        if any(d < 1 or d > 7 for d in self.prog):
            raise SoundError("prog degrees run from 1 to 7")
        self.bars = int(p.num("bars", len(self.prog), 1, 64))
        self.tonic = note_freq(p.text("key", "A2"))

    def beat(self):
        return 60.0 / self.tempo

    def seconds(self):
        return self.bars * 4 * self.beat()

    def degree_freq(self, degree, octave_shift=0):
        """Frequency of a scale degree (1-based, may run past 7) above the tonic."""
        d = degree - 1
        semis = self.mode[d % 7] + 12 * (d // 7) + 12 * octave_shift
        return self.tonic * 2.0 ** (semis / 12.0)

    def chord(self, bar):
        return self.prog[bar % len(self.prog)]

    def note(self, wave, freq, at, hold, atk, dec, sus, rel, vol, lp=None, detune=0.0, seed=0):
        raw = {"wave": wave, "f": repr(freq), "len": repr(hold), "atk": repr(atk), "dec": repr(dec),
               "sus": repr(sus), "rel": repr(rel), "vol": repr(vol)}
        if lp:
            raw["lp"] = repr(lp)
        if detune:
            raw["detune"] = repr(detune)
        render_voice("tone", Params(raw, TONE_KEYS), self.canvas, seed, at=at)

    def render(self):
        p, beat = self.p, self.beat()
        bar_len = 4 * beat
        rng = random.Random(int(p.num("seed", 1, 0, 1e9)))
        pad = p.num("pad", 0.0, 0.0, 2.0)
        bass = p.num("bass", 0.0, 0.0, 2.0)
        rhythm = p.text("bassrhythm", "x-------")
        arp = p.text("arp", "")
        arp_vol = p.num("arpvol", 0.15, 0.0, 2.0)
        bell = p.num("bell", 0.0, 0.0, 2.0)
        for bar in range(self.bars):
            t0 = bar * bar_len
            root = self.chord(bar)
            if pad:
                # Root, third, fifth and the octave: overlapping swells, so the chords blend.
                for i, step in enumerate((0, 2, 4, 7)):
                    self.note("saw", self.degree_freq(root + step, 1), t0, bar_len, 0.9, 0.0, 1.0, 1.2,
                              pad / 4, lp=p.num("padlp", 900, 100, 8000), detune=7.0)
            if bass:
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
            if arp:
                octave = int(p.num("arpoct", 2, 0, 4))
                wave = p.text("arpwave", "tri")
                steps = arp.split(",")
                step_len = beat / 2
                for s in range(8):
                    tone = int(steps[s % len(steps)])
                    self.note(wave, self.degree_freq(root + tone - 1, octave), t0 + s * step_len, 0.9,
                              0.004, p.num("arpdec", 0.25, 0.01, 4.0), 0.0, 0.05, arp_vol, lp=2800)
            if p.num("kick", 0.0, 0.0, 2.0):
                raw = {"wave": "sine", "f": "70>38", "len": "0.18", "atk": "0.002", "dec": "0.09",
                       "rel": "0.05", "vol": repr(p.num("kick", 0.0))}
                render_voice("tone", Params(raw, TONE_KEYS), self.canvas, 0, at=t0)
            hat = p.num("hat", 0.0, 0.0, 2.0)
            if hat:
                for b in range(4):
                    raw = {"len": "0.02", "atk": "0.001", "dec": "0.012", "rel": "0.02", "vol": repr(hat),
                           "hp": "5000"}
                    render_voice("noise", Params(raw, NOISE_KEYS), self.canvas, bar * 8 + b, at=t0 + (b + 0.5) * beat)
            clank = p.num("clank", 0.0, 0.0, 2.0)
            if clank and bar % 2 == 1:
                # Inharmonic partials: struck metal rather than a musical note.
                base = self.degree_freq(root, 2)
                for ratio, share in ((1.0, 0.5), (2.76, 0.3), (5.4, 0.2)):
                    self.note("sine", base * ratio, t0 + 3.5 * beat, 1.2, 0.001, 0.35 / ratio, 0.0, 0.05,
                              clank * share)
        if bell:
            self.melody(rng, bell, int(p.num("belloct", 3, 1, 5)))
        drone = p.num("drone", 0.0, 0.0, 2.0)
        if drone:
            # Over the whole loop, so it never stops; its slow wobble fits the loop whole.
            raw = {"wave": "sine", "f": repr(self.tonic / 2) + "+" + repr(self.tonic), "len": repr(self.seconds()),
                   "atk": "0", "rel": "0", "vol": repr(drone), "trem": f"{2 / self.seconds()!r}:0.5"}
            render_voice("tone", Params(raw, TONE_KEYS), self.canvas, 0, at=0.0)
        echo = p.text("echo", "")
        if echo:
            self.echo(echo)

    def melody(self, rng, vol, octave):
        """Bell strokes on the pentatonic notes of the mode, a phrase every four bars."""
        beat = self.beat()
        # Degrees 1, 2, 3, 5, 6 of the mode: no half-step clashes against any chord of the progression.
        scale = [1, 2, 3, 5, 6, 8, 9, 10]
        position = rng.randrange(len(scale))
        for bar in range(self.bars):
            if bar % 4 == 3:
                continue  # a bar of rest closes each phrase
            chord_tones = {self.chord(bar), self.chord(bar) + 2, self.chord(bar) + 4}
            for b in range(4):
                if rng.random() > 0.55:
                    continue
                position = max(0, min(len(scale) - 1, position + rng.choice((-2, -1, -1, 1, 1, 2))))
                degree = scale[position]
                # On the beat, prefer the chord's own notes: the tune then follows the harmony.
                if b in (0, 2) and ((degree - 1) % 7) + 1 not in {((c - 1) % 7) + 1 for c in chord_tones}:
                    degree = self.chord(bar) + 4 if position > 3 else self.chord(bar)
                f = self.degree_freq(degree, octave)
                at = (bar * 4 + b + (0.5 if rng.random() < 0.25 else 0.0)) * beat
                for ratio, share, decay in ((1.0, 0.6, 0.9), (2.0, 0.25, 0.5), (3.01, 0.15, 0.25)):
                    self.note("sine", f * ratio, at, 4 * decay, 0.003, decay, 0.0, 0.1, vol * share)

    def echo(self, setting):
        try:
            delay, feedback, mix = (float(x) for x in setting.split(":"))
        except ValueError:
            raise SoundError("echo takes SECONDS:FEEDBACK:MIX") from None
        if not (0.01 <= delay <= 2.0 and 0.0 <= feedback < 0.95 and 0.0 <= mix <= 1.0):
            raise SoundError("echo outside 0.01..2 s, feedback 0..0.95, mix 0..1")
        dry = self.canvas.samples
        n = len(dry)
        d = int(round(delay * self.canvas.rate))
        wet = [0.0] * n
        # Round the loop until the feedback has settled: the echoes of the end land on the start. One
        # pass in order carries n // d generations of echo; enough passes for the last to be inaudible.
        generations = math.log(1e-4) / math.log(feedback) if feedback > 0 else 1
        for _ in range(2 + int(math.ceil(generations * d / n))):
            for i in range(n):
                j = (i - d) % n
                wet[i] = dry[j] + feedback * wet[j]
        self.canvas.samples = [a + mix * b for a, b in zip(dry, wet)]
