"""The sound tool's checks catch what they are there for, on small sounds made for the purpose."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "sound"))

import generate  # noqa: E402
import synth  # noqa: E402

STEADY_LOOP = "fx/loop.mp3 loop=1 len=0.5 | tone f=440 len=0.5 atk=0 rel=0 detune=9 vol=0.5 | noise len=0.5 atk=0 rel=0 lp=800 vol=0.2"


def problems_of(line):
    """What check_audio says of one sound made from this manifest line."""
    with tempfile.TemporaryDirectory() as tmp:
        name = synth.parse_line(line)[0]
        facts = generate.encode(name, line, tmp, tmp)
        problems = []
        generate.check_audio(name, {k: str(v) for k, v in facts.items()}, os.path.join(tmp, name), tmp, problems)
        return problems


class CheckAudio(unittest.TestCase):
    def test_each_fault_is_named_and_a_sound_without_one_passes(self):
        cases = [
            ("steady loop", STEADY_LOOP, None),
            ("plain effect", "fx/ping.mp3 | tone f=880 len=0.2 dec=0.05 rel=0.05", None),
            # Starts at full level out of the silence the loop ends with (a triangle starts at its top).
            ("loop that clicks", "fx/loop.mp3 loop=1 len=0.5 | tone wave=tri f=220 len=0.2 atk=0 dec=0.05 rel=0.05",
             "loops with a click"),
            ("too quiet", "fx/ping.mp3 peak=-20 | tone f=880 len=0.2 dec=0.05", "peak"),
            ("too long for an effect", "fx/ping.mp3 | tone f=880 len=3.5 dec=0.5", "long, outside"),
            ("music too short", "bgm/m.mp3 loop=1 | music tempo=120 prog=1,4 pad=0.5", "long, outside"),
            ("top end cut by the encoder", "fx/ping.mp3 kbps=24 | tone f=880 len=0.2 dec=0.05 rel=0.05", "top end"),
            ("stereo music", "bgm/m.mp3 channels=2 kbps=128 | music tempo=120 prog=1,4 bars=8 pad=0.5 bell=0.3 echo=0.25:0.3:0.3", None),
        ]
        for label, line, expected in cases:
            with self.subTest(label):
                problems = problems_of(line)
                if expected is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertTrue(any(expected in p for p in problems), problems)

    def test_decoders_get_back_every_rendered_sample(self):
        # Without the encoder's header a loop would come back longer, with silence at its seam.
        with tempfile.TemporaryDirectory() as tmp:
            facts = generate.encode("fx/loop.mp3", STEADY_LOOP, tmp, tmp)
            rate, channels, pcm = generate.decode(os.path.join(tmp, "fx/loop.mp3"), tmp)
        self.assertEqual((rate, channels, len(pcm)), (44100, 1, facts["samples"]))

    def test_a_loop_heard_twice_over_is_told_from_one_whose_sections_vary(self):
        # Without a tune the two A sections are the same samples; with one, each draws its own.
        same = "bgm/m.mp3 loop=1 | music tempo=120 prog=1,4 bars=2 form=AA pad=0.5 bass=0.3 drone=0.1"
        varied = same + " bell=0.3"
        self.assertTrue(any("heard 2 times over" in p for p in problems_of(same)), problems_of(same))
        self.assertFalse(any("heard" in p for p in problems_of(varied)), problems_of(varied))


class Synth(unittest.TestCase):
    def test_bad_lines_are_refused_with_the_reason(self):
        cases = [
            ("fx/a.mp3 | tone frq=440", "frq"),
            ("fx/a.mp3 | tone f=H4", "H4"),
            ("fx/a.mp3 | tone wave=organ", "organ"),
            ("fx/a.mp3 | tone vol=0", "silent"),
            ("fx/a.mp3 | chord f=440", "chord"),
            ("fx/a.mp3 loop=1 | tone f=440", "needs len"),
            ("fx/a.mp3 loop=1 len=1 | tone f=440 len=1 atk=0 rel=0 vib=5:1", "vib"),
            ("fx/a.mp3", "no layers"),
            ("bgm/a.mp3 | music form=ABD", "form"),
            ("bgm/a.mp3 | music progb=1,9", "progb"),
            ("fx/a.mp3 channels=3 | tone f=440", "channels"),
        ]
        for line, mentions in cases:
            with self.subTest(line):
                with self.assertRaises(synth.SoundError) as raised:
                    synth.render(line)
                self.assertIn(mentions, str(raised.exception))

    def test_notes_are_named_as_on_a_keyboard(self):
        for name, hz in [("A4", 440.0), ("A3", 220.0), ("C4", 261.626), ("C#5", 554.365), ("Bb3", 233.082), ("330", 330.0)]:
            with self.subTest(name):
                self.assertAlmostEqual(synth.note_freq(name), hz, places=2)


class CheckCodeNames(unittest.TestCase):
    def test_names_in_the_code_and_the_manifest_must_agree(self):
        # (label, names in the code, names made, names awaiting their code, problems, notes)
        cases = [
            ("all made and used", {"fx/a.mp3": ["x.cpp"], "bgm/s%d.mp3": ["y.cpp"]},
             {"fx/a.mp3", "bgm/s0.mp3", "bgm/s1.mp3"}, set(), [], []),
            ("played but not made", {"fx/a.mp3": ["x.cpp"], "fx/b.mp3": ["x.cpp"]}, {"fx/a.mp3"}, set(),
             ["x.cpp: plays fx/b.mp3"], []),
            ("made but not played", {"fx/a.mp3": ["x.cpp"]}, {"fx/a.mp3", "fx/old.mp3"}, set(),
             ["fx/old.mp3 is not played"], []),
            ("numbered with a gap", {"bgm/s%d.mp3": ["y.cpp"]}, {"bgm/s0.mp3", "bgm/s2.mp3"}, set(), ["not 0 to 1"], []),
            ("numbered with none", {"bgm/s%d.mp3": ["y.cpp"]}, set(), set(), ["no such sound"], []),
            ("a pattern that cannot be told", {"fx/%s.mp3": ["z.cpp"]}, set(), set(), ["only %d"], []),
            ("made ahead of its code", {"fx/a.mp3": ["x.cpp"]}, {"fx/a.mp3", "fx/new.mp3"}, {"fx/new.mp3"}, [], []),
            ("awaited but never made", {"fx/a.mp3": ["x.cpp"]}, {"fx/a.mp3"}, {"fx/gone.mp3"},
             ["fx/gone.mp3 is not in the manifest"], []),
            ("awaited and played by now", {"fx/a.mp3": ["x.cpp"]}, {"fx/a.mp3"}, {"fx/a.mp3"}, [],
             ["fx/a.mp3 is played now"]),
        ]
        for label, literals, names, awaiting, expected, expected_notes in cases:
            with self.subTest(label):
                problems, notes = [], []
                generate.check_code_names(names, problems, literals, awaiting, notes)
                self.assertEqual(len(problems), len(expected), problems)
                for fragment, problem in zip(expected, problems):
                    self.assertIn(fragment, problem)
                self.assertEqual(len(notes), len(expected_notes), notes)
                for fragment, note in zip(expected_notes, notes):
                    self.assertIn(fragment, note)

    def test_the_awaiting_list_reads_names_and_skips_comments(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "awaiting.txt")
            with open(path, "w") as f:
                f.write("# made ahead\nfx/a.mp3\n\nfx/b.mp3   # the pop-up\n")
            self.assertEqual(generate.read_awaiting(path), {"fx/a.mp3", "fx/b.mp3"})
            self.assertEqual(generate.read_awaiting(os.path.join(tmp, "none.txt")), set())


class CheckFiles(unittest.TestCase):
    """A folder made by the tool from a two-line manifest, then spoiled in one way at a time."""

    LINES = ["fx/ping.mp3 | tone f=880 len=0.2 dec=0.05 rel=0.05", STEADY_LOOP]

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.manifest = os.path.join(self.tmp, "sounds.txt")
        self.out = os.path.join(self.tmp, "assets")
        self.write_manifest(self.LINES)
        generate.generate(self.out, set(), self.manifest, say=lambda _: None)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write_manifest(self, lines):
        with open(self.manifest, "w") as f:
            f.write("\n".join(lines) + "\n")

    def problems(self):
        problems = []
        generate.check_files(self.out, generate.read_manifest(self.manifest), problems)
        return problems

    def test_spoiled_folders_are_told_apart(self):
        self.assertEqual(self.problems(), [])

        def edit_line():
            self.write_manifest([self.LINES[0].replace("f=880", "f=900"), self.LINES[1]])

        def realign_line():
            self.write_manifest(["  ".join(self.LINES[0].split()), self.LINES[1]])

        def replace_file():
            shutil.copy(os.path.join(self.out, "fx/loop.mp3"), os.path.join(self.out, "fx/ping.mp3"))

        def stray_file():
            shutil.copy(os.path.join(self.out, "fx/ping.mp3"), os.path.join(self.out, "fx/stray.mp3"))

        def remove_file():
            os.remove(os.path.join(self.out, "fx/ping.mp3"))

        def drop_from_lock():
            lock = os.path.join(self.out, generate.LOCK)
            with open(lock) as f:
                kept = [line for line in f if not line.startswith("fx/ping.mp3")]
            with open(lock, "w") as f:
                f.writelines(kept)

        cases = [
            ("manifest line edited", edit_line, "changed since it was made"),
            ("columns realigned only", realign_line, None),
            ("file swapped", replace_file, "is not the file"),
            ("file nobody made", stray_file, "fx/stray.mp3: not made by the manifest"),
            ("file missing", remove_file, "fx/ping.mp3: missing"),
            ("lock without the sound", drop_from_lock, "not in sounds.lock"),
        ]
        for label, spoil, expected in cases:
            with self.subTest(label):
                shutil.rmtree(self.out)
                self.write_manifest(self.LINES)
                generate.generate(self.out, set(), self.manifest, say=lambda _: None)
                spoil()
                problems = self.problems()
                if expected is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertTrue(any(expected in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
