#!/usr/bin/env python3
"""Writes the game's sound effects and music from tools/sound/sounds.txt, or checks them.

    python3 tools/sound/generate.py [--out assets] [NAME...]   render and encode (all, or the NAMEs)
    python3 tools/sound/generate.py --check [--out assets]     check what is shipped

Each manifest line is rendered by synth.py, written as 16-bit WAV (mono, or stereo for the music)
and encoded to MP3 by Debian's lame, whose header records the encoder's delay and padding so that
decoders give back exactly the samples rendered (a looping sound or track would otherwise gain a
gap at its seam). assets/sounds.lock records, per sound, a hash of its manifest line and of the
synthesizer, a hash of the file written, and its sample rate, channels, length in samples (a
channel's) and whether it loops. Independent sounds render side by side, four at a time.

MP3 encoders are not promised to give the same bytes on another machine or release, so --check
does not re-encode. It checks what can be relied on:
  - every sound name the game's code uses ("fx/..." and "bgm/..." in its sources; %d stands for
    0, 1, 2... with no gaps) has a manifest line, and every manifest line is used, but for the
    sounds awaiting.txt names: made ahead of the screens that will play them (once the code plays
    one, the check says so, and its line there is to go);
  - the lock has one entry per manifest line, made from that line and this synthesizer (any edit
    to synth.py, a comment too, calls for a rerun; on the same machine the MP3s then come out
    byte for byte the same and only the lock changes);
  - every file exists, is the one the lock names, and nothing else lies in fx/ and bgm/;
  - each file decodes (lame --decode) to its channels at its rate, exactly as many samples long
    as rendered, loud enough but not clipped, and within the length bounds of an effect, a track
    played once or a loop (a loop of music runs a minute and a half at least, and no part of it
    comes back sample for sample, so a long session does not hear one short piece over and over);
    a looping sound's last sample runs into its first, in each channel, without a jump larger
    than its own steps;
  - the encoder kept the top end: the low-pass it recorded in the file lies at 16 kHz or above.
"""

import argparse
import array
import concurrent.futures
import hashlib
import math
import operator
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

import synth

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MANIFEST = os.path.join(HERE, "sounds.txt")
AWAITING = os.path.join(HERE, "awaiting.txt")
LOCK = "sounds.lock"
SOUND_FOLDERS = ("fx", "bgm")
# The game's folders whose code names sounds (the engine names none of the game's).
CODE_FOLDERS = ("core", "data", "player", "bridge", "game", "upgrade", "scenes", "center", "app")

# Bounds that say "this is an effect / a track played once / a loop of this game", not exact targets.
EFFECT_SECONDS = (0.03, 3.0)
MUSIC_SECONDS = (15.0, 60.0)
LOOP_SECONDS = (90.0, 240.0)
PEAK_DBFS = (-12.0, -0.1)
RMS_DBFS = (-36.0, -8.0)
EFFECT_MAX_BYTES = 40 * 1024
MUSIC_MAX_BYTES = 4 * 1024 * 1024
# What an MP3 must keep of the spectrum: the encoder's low-pass at or above this.
LOWPASS_HZ = 16000
# Two stretches of a loop this close (the energy of their difference against theirs) are one
# stretch heard twice.
REPEAT_LIKENESS = 0.01


def read_manifest(path=MANIFEST):
    """[(name, normalised line)] in file order."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            # Spacing is layout: realigning the columns does not make the files stale.
            line = " ".join(line.split())
            try:
                name = synth.parse_line(line)[0]
            except synth.SoundError as e:
                sys.exit(f"{path}:{number}: {e}")
            if any(name == n for n, _ in entries):
                sys.exit(f"{path}:{number}: {name} listed twice")
            if not re.fullmatch(r"(fx|bgm)/[a-z0-9_]+\.mp3", name):
                sys.exit(f"{path}:{number}: {name}: names are fx/NAME.mp3 or bgm/NAME.mp3")
            entries.append((name, line))
    return entries


def synth_digest():
    with open(os.path.join(HERE, "synth.py"), "rb") as f:
        return hashlib.sha256(f.read()).digest()


def source_hash(line, synth_bytes):
    return hashlib.sha256(synth_bytes + line.encode("utf-8")).hexdigest()


def file_hash(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def read_lock(out):
    path = os.path.join(out, LOCK)
    entries = {}
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        for raw in f:
            words = raw.split()
            if not words or words[0].startswith("#"):
                continue
            fields = dict(w.split("=", 1) for w in words[1:] if "=" in w)
            entries[words[0]] = fields
    return entries


def write_lock(out, entries, order):
    lines = [
        "# What tools/sound/generate.py made each sound from and what it wrote; --check compares.",
        "# name source=sha256(synthesizer + manifest line) file=sha256(file) rate=HZ channels=1|2 samples=N loop=0|1",
    ]
    for name in order:
        e = entries[name]
        lines.append(f"{name} source={e['source']} file={e['file']} rate={e['rate']} channels={e['channels']} "
                     f"samples={e['samples']} loop={e['loop']}")
    with open(os.path.join(out, LOCK), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def need_lame():
    if shutil.which("lame") is None:
        sys.exit("lame is not installed (scripts/install-deps.sh installs it)")


def encode(name, line, out, tmp):
    _, options, channels = synth.render(line)
    wav_path = os.path.join(tmp, os.path.basename(name) + ".wav")
    frames = len(channels[0])
    pcm = array.array("h", bytes(2 * frames * len(channels)))
    for c, samples in enumerate(channels):
        pcm[c::len(channels)] = array.array("h", (max(-32767, min(32767, int(round(s * 32767)))) for s in samples))
    if sys.byteorder != "little":
        pcm.byteswap()
    with wave.open(wav_path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(options["rate"])
        w.writeframes(pcm.tobytes())
    target = os.path.join(out, name)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    # Average bitrate rather than constant: only a VBR/ABR stream gets the header that carries the
    # encoder delay and padding (and the low-pass the check reads back).
    mode = "j" if len(channels) == 2 else "m"
    # At the rate it was made at: left to itself, lame drops the rate of a low bitrate.
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", mode, "-q", "2", "--abr", str(options["kbps"]),
                    "--resample", f"{options['rate'] / 1000:g}", wav_path, target], check=True)
    os.remove(wav_path)
    return {"rate": options["rate"], "channels": len(channels), "samples": frames, "loop": 1 if options["loop"] else 0}


def generate(out, only, manifest_path=MANIFEST, say=print, jobs=4):
    need_lame()
    manifest = read_manifest(manifest_path)
    names = [n for n, _ in manifest]
    unknown = [n for n in only if n not in names]
    if unknown:
        sys.exit(f"not in the manifest: {', '.join(unknown)}")
    digest = synth_digest()
    old = read_lock(out)
    entries = {}
    todo = [(name, line) for name, line in manifest if not (only and name not in only and name in old)]
    for name, _ in manifest:
        if name not in {n for n, _ in todo}:
            entries[name] = old[name]
    with tempfile.TemporaryDirectory() as tmp:
        # The longest first, so that a pool of four is not left waiting on one track at the end.
        todo.sort(key=lambda entry: not entry[0].startswith("bgm/"))
        with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, jobs)) as pool:
            made = {name: pool.submit(encode, name, line, out, tmp) for name, line in todo}
            for name, line in todo:
                facts = made[name].result()
                entries[name] = dict(facts, source=source_hash(line, digest), file=file_hash(os.path.join(out, name)))
                say(f"{name}: {facts['samples'] / facts['rate']:.2f} s, {facts['channels']} channel(s), "
                    f"{os.path.getsize(os.path.join(out, name))} bytes")
    write_lock(out, entries, names)


def code_sound_names():
    """{literal: [files]} of every "fx/..." or "bgm/..." string in the game's sources."""
    found = {}
    # A file name, with its extension: "bgm/" alone is a folder the code looks in, not a sound.
    pattern = re.compile(r'"((?:fx|bgm)/[^"\\\s]+\.[A-Za-z0-9]+)"')
    for folder in CODE_FOLDERS:
        base = os.path.join(ROOT, folder)
        for dirpath, _, files in os.walk(base):
            for file in sorted(files):
                if not file.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, file)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for literal in pattern.findall(f.read()):
                        found.setdefault(literal, []).append(os.path.relpath(path, ROOT))
    return found


def read_awaiting(path=AWAITING):
    """The names awaiting.txt lists, one a line ("#" starts a comment); none without the file."""
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.split("#")[0].strip() for line in f} - {""}


def check_code_names(names, problems, literals=None, awaiting=frozenset(), notes=None):
    """literals: {name as written in the code: [files]}, by default searched for in the code.
    awaiting: sounds that may go unplayed for now; notes gets those the code already plays."""
    used = set()
    for literal, where in sorted((code_sound_names() if literals is None else literals).items()):
        if "%" not in literal:
            if literal not in names:
                problems.append(f"{where[0]}: plays {literal}, which the manifest does not make")
            used.add(literal)
            continue
        if re.search(r"%(?!d)", literal):
            problems.append(f"{where[0]}: {literal}: only %d can be told apart from the files")
            continue
        regex = re.compile(re.escape(literal).replace("%d", r"(\d+)") + r"\Z")
        numbers = sorted(int(m.group(1)) for m in (regex.match(n) for n in names) if m)
        if not numbers:
            problems.append(f"{where[0]}: plays {literal}, and the manifest has no such sound")
        elif numbers != list(range(len(numbers))):
            problems.append(f"{where[0]}: {literal}: the manifest has {numbers}, not 0 to {len(numbers) - 1}")
        used.update(n for n in names if regex.match(n))
    for name in names:
        if name not in used and name not in awaiting:
            problems.append(f"{MANIFEST}: {name} is not played anywhere in the code")
    for name in sorted(awaiting):
        if name not in names:
            problems.append(f"{AWAITING}: {name} is not in the manifest")
        elif name in used and notes is not None:
            notes.append(f"{name} is played now: take it off {AWAITING}")


def decode(path, tmp):
    """(rate, channels, samples as an int array, interleaved) as lame decodes the file."""
    wav_path = os.path.join(tmp, "decoded.wav")
    result = subprocess.run(["lame", "--quiet", "--decode", path, wav_path], capture_output=True)
    if result.returncode != 0 or not os.path.exists(wav_path):
        raise ValueError(result.stderr.decode(errors="replace").strip() or "lame could not decode it")
    with wave.open(wav_path, "rb") as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        data = w.readframes(w.getnframes())
    os.remove(wav_path)
    if width != 2:
        raise ValueError(f"decoded to {8 * width}-bit samples")
    pcm = array.array("h")
    pcm.frombytes(data)
    if sys.byteorder != "little":
        pcm.byteswap()
    return rate, channels, pcm


def lame_lowpass(path):
    """The low-pass in Hz that the encoder wrote into the file's first frame, or None without one."""
    with open(path, "rb") as f:
        head = f.read(4096)
    at = 0
    if head[:3] == b"ID3" and len(head) >= 10:
        at = 10 + ((head[6] << 21) | (head[7] << 14) | (head[8] << 7) | head[9])
    if at + 4 > len(head) or head[at] != 0xFF or head[at + 1] & 0xE0 != 0xE0:
        return None
    mpeg1 = head[at + 1] & 0x18 == 0x18
    mono = head[at + 3] >> 6 == 3
    side = (17 if mono else 32) if mpeg1 else (9 if mono else 17)
    tag = at + 4 + side
    if head[tag:tag + 4] not in (b"Xing", b"Info"):
        return None
    flags = int.from_bytes(head[tag + 4:tag + 8], "big")
    lame = tag + 8 + sum(size for bit, size in ((1, 4), (2, 4), (4, 100), (8, 4)) if flags & bit)
    if head[lame:lame + 4] != b"LAME" or lame + 11 > len(head):
        return None
    return head[lame + 10] * 100


def dbfs(level):
    return 20.0 * math.log10(level / 32768.0) if level > 0 else -math.inf


def repeated_stretch(samples):
    """The number of equal parts (2 to 6) into which `samples` falls as one part heard over again,
    or None. Compared on every eighth sample: a copy is a copy at any spacing."""
    thin = samples[::8]
    for parts in range(2, 7):
        size = len(thin) // parts
        if size < 64:
            break
        first = thin[:size]
        energy = math.fsum(map(operator.mul, first, first)) or 1.0
        if all(math.fsum(d * d for d in map(operator.sub, first, thin[k * size:(k + 1) * size])) < REPEAT_LIKENESS * energy
               for k in range(1, parts)):
            return parts
    return None


def check_audio(name, facts, path, tmp, problems):
    try:
        rate, channels, pcm = decode(path, tmp)
    except ValueError as e:
        problems.append(f"{name}: does not decode: {e}")
        return
    wanted = facts.get("channels", "1")
    if str(channels) != wanted or str(rate) != facts.get("rate"):
        problems.append(f"{name}: decodes to {channels} channel(s) at {rate} Hz, not {wanted} at {facts.get('rate')} Hz")
        return
    frames = len(pcm) // channels
    if str(frames) != facts.get("samples"):
        problems.append(f"{name}: decodes to {frames} samples, not the {facts.get('samples')} rendered "
                        "(the encoder's delay and padding were not undone)")
        return
    seconds = frames / rate
    looping = facts.get("loop") == "1"
    low, high = (LOOP_SECONDS if looping else MUSIC_SECONDS) if name.startswith("bgm/") else EFFECT_SECONDS
    if not low <= seconds <= high:
        problems.append(f"{name}: {seconds:.2f} s long, outside {low}..{high} s")
    peak = max(max(pcm), -min(pcm))
    rms = math.sqrt(math.fsum(map(operator.mul, pcm, pcm)) / len(pcm))
    if not PEAK_DBFS[0] <= dbfs(peak) <= PEAK_DBFS[1]:
        problems.append(f"{name}: peak {dbfs(peak):.1f} dBFS, outside {PEAK_DBFS[0]}..{PEAK_DBFS[1]}")
    if not RMS_DBFS[0] <= dbfs(rms) <= RMS_DBFS[1]:
        problems.append(f"{name}: loudness (RMS) {dbfs(rms):.1f} dBFS, outside {RMS_DBFS[0]}..{RMS_DBFS[1]}")
    lowpass = lame_lowpass(path)
    if lowpass is None or lowpass < LOWPASS_HZ:
        problems.append(f"{name}: the encoder cut the top end at {lowpass} Hz, under {LOWPASS_HZ} Hz (a higher kbps keeps it)")
    for c in range(channels):
        channel = pcm[c::channels]
        if looping:
            # Every step of a short loop; of a long one, enough of them spread over it to tell its usual steps.
            stride = max(1, len(channel) // 200000)
            steps = sorted(abs(channel[i] - channel[i - 1]) for i in range(1, len(channel), stride))
            usual = steps[int(0.999 * (len(steps) - 1))]
            seam = abs(channel[0] - channel[-1])
            if seam > max(2 * usual, 64):
                problems.append(f"{name}: loops with a click: its end jumps by {seam} into its start "
                                f"(its largest usual step is {usual})")
        if looping and name.startswith("bgm/") and c == 0:
            parts = repeated_stretch(channel)
            if parts:
                problems.append(f"{name}: the loop is one stretch of {seconds / parts:.1f} s heard {parts} times over")


def check_files(out, manifest, problems):
    """Lock, files and audio against the manifest; returns the bytes shipped per folder."""
    names = [n for n, _ in manifest]
    lock = read_lock(out)
    digest = synth_digest()
    for name in sorted(set(lock) - set(names)):
        problems.append(f"{LOCK}: {name} is not in the manifest (rerun generate.py)")
    for folder in SOUND_FOLDERS:
        base = os.path.join(out, folder)
        for file in sorted(os.listdir(base)) if os.path.isdir(base) else []:
            if f"{folder}/{file}" not in names:
                problems.append(f"{folder}/{file}: not made by the manifest")

    total = {"fx": 0, "bgm": 0}
    with tempfile.TemporaryDirectory() as tmp:
        for name, line in manifest:
            facts = lock.get(name)
            path = os.path.join(out, name)
            if facts is None:
                problems.append(f"{name}: not in {LOCK} (run generate.py)")
                continue
            if facts.get("source") != source_hash(line, digest):
                problems.append(f"{name}: its manifest line or the synthesizer changed since it was made "
                                f"(run generate.py {name})")
            if not os.path.isfile(path):
                problems.append(f"{name}: missing")
                continue
            if facts.get("file") != file_hash(path):
                problems.append(f"{name}: is not the file generate.py wrote")
            size = os.path.getsize(path)
            folder = name.split("/")[0]
            total[folder] += size
            limit = MUSIC_MAX_BYTES if folder == "bgm" else EFFECT_MAX_BYTES
            if size > limit:
                problems.append(f"{name}: {size} bytes, more than {limit}")
            check_audio(name, facts, path, tmp, problems)
    return total


def check(out):
    need_lame()
    problems, notes = [], []
    manifest = read_manifest()
    names = [n for n, _ in manifest]
    check_code_names(set(names), problems, awaiting=read_awaiting(), notes=notes)
    total = check_files(out, manifest, problems)

    for note in notes:
        print(f"note: {note}")

    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s); the sounds are made by python3 tools/sound/generate.py")
        return 1
    print(f"sounds: {len(names)} checked, effects {total['fx'] / 1024:.1f} KiB, music {total['bgm'] / 1024:.1f} KiB")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "assets"))
    parser.add_argument("--check", action="store_true")
    parser.add_argument("names", nargs="*")
    opts = parser.parse_args()
    if opts.check:
        if opts.names:
            sys.exit("--check checks every sound")
        return check(opts.out)
    generate(opts.out, set(opts.names))
    return 0


if __name__ == "__main__":
    sys.exit(main())
