#!/usr/bin/env python3
"""Cuts one growing game short again and again, as a player's phone would: SIGKILL at a random
moment (--mode kill), or a power cut at a random file operation through the preloaded shim, which
leaves only what an fsync made durable (--mode power). Every run is the monkey playing on the same
data folder; the next launch must start and read back records never older than the newest save
the game said had returned before the cut. The history file is held to the same rule between
runs: it must read back as a sound log, and be the text of the last write that returned or of one
asked for since. In power mode some cuts also take the store with them (its files deleted, or put
back to an older copy of them, as a backup tool would): the next launch must then go on from the
outside copy, and find there what its last write that returned left, or one asked for since."""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def fail(message):
    print("cut_game: FAIL: " + message)
    sys.exit(1)


class Account:
    """What the game said of its commits, across every run: the newest that returned, and those
    asked for since, any of which a cut may have let land or not."""

    KINDS = ("MYINFO", "MYHOLD", "HISTORY", "COPY-MYINFO", "COPY-MYHOLD")

    def __init__(self):
        self.confirmed = {kind: None for kind in self.KINDS}
        self.asked = {kind: [] for kind in self.KINDS}
        self.counts = {kind: 0 for kind in self.KINDS}

    def restart(self, kind, digest):
        """The store was lost: what it holds now is where its account starts again."""
        self.confirmed[kind] = digest
        self.asked[kind] = []

    def saving(self, kind, digest):
        self.asked[kind].append(digest)

    def saved(self, kind, digest):
        self.confirmed[kind] = digest
        self.asked[kind] = []
        self.counts[kind] += 1

    def check_launch(self, kind, digest, run):
        """The stored record a launch found: the last that returned, or one asked for after it."""
        last = self.confirmed[kind]
        if last is None or digest == last:
            self.asked[kind] = []
            return
        if digest not in self.asked[kind]:
            fail("run %d found a stored %s (%s) that is neither the last save that returned (%s) nor one asked "
                 "for since (%s)" % (run, kind, digest, last, ", ".join(self.asked[kind]) or "none"))
        # It landed: from now on it is the newest.
        self.saved(kind, digest)
        self.counts[kind] -= 1


def digest(data):
    """The game's own digest of a text (Monkey::digest): FNV-1a over its bytes."""
    h = 1469598103934665603
    for byte in data:
        h = ((h ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def history_problems(data):
    """What the game's reader would leave out or take otherwise than written, as its own check
    (HistoryData::checkText) says, plus a last line without its line break: a file the game
    wrote whole always ends in one."""
    problems = []
    if b"\0" in data:
        problems.append("holds a zero byte")
    if data and not data.endswith(b"\n"):
        problems.append("its last line is cut off")
    lines = data.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
    if len(lines) > 50:
        problems.append("%d entries, more than the 50 the game reads" % len(lines))
    for number, line in enumerate(lines[:50], 1):
        fields = line.split(b";")
        if len(fields) != 4:
            problems.append("line %d has %d fields" % (number, len(fields)))
            continue
        kind = fields[2][1:] if fields[2].startswith(b"-") else fields[2]
        if not kind.isdigit() or not fields[3].isdigit():
            problems.append("line %d: kind %r or value %r is no number" % (number, fields[2], fields[3]))
    return problems


def check_history(account, data, run):
    """The history file the next launch will read: sound, and never older than the last write of
    it that returned."""
    path = os.path.join(data, "history.dat")
    if not os.path.exists(path):
        if account.confirmed["HISTORY"] is not None:
            fail("after run %d the history file is gone, though a write of it had returned" % run)
        return
    with open(path, "rb") as f:
        text = f.read()
    problems = history_problems(text)
    if problems:
        fail("after run %d the history file does not read back sound: %s" % (run, "; ".join(problems[:5])))
    account.check_launch("HISTORY", digest(text), run)


STORE_FILES = ("settings.db", "settings.db-wal", "settings.db-shm")


def lose_store(data, snapshot, rng):
    """As a cut the store did not survive leaves it: gone, or put back to an older copy of its
    files. Returns what was done."""
    older = snapshot and os.path.exists(os.path.join(snapshot, "settings.db")) and rng.random() < 0.5
    for name in STORE_FILES:
        path = os.path.join(data, name)
        if os.path.exists(path):
            os.remove(path)
        if older and name != "settings.db-shm" and os.path.exists(os.path.join(snapshot, name)):
            shutil.copyfile(os.path.join(snapshot, name), path)
    return "put back" if older else "deleted"


def read_lines(path):
    with open(path, "r", errors="replace") as f:
        text = f.read()
    # A line cut off by the kill was never wholly said.
    return text.split("\n")[:-1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--mode", choices=("kill", "power"), required=True)
    ap.add_argument("--shim", help="the power-cut shim (--mode power)")
    ap.add_argument("--cuts", type=int, default=200)
    ap.add_argument("--seed", type=int, default=15)
    ap.add_argument("--keep", help="play in this folder and keep it")
    args = ap.parse_args()
    if args.mode == "power" and not args.shim:
        fail("--mode power needs --shim")

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="cut-game-")
    data = args.keep or os.path.join(work, "data")
    os.makedirs(data, exist_ok=True)
    out_path = os.path.join(work, "out.txt")
    err_path = os.path.join(work, "err.txt")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    # A killed run cannot report leaks; the monkey's own test holds the game to that.
    env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0"
    account = Account()
    cuts = launches = runs = 0
    snapshot = os.path.join(work, "older-store")
    # The store as it stood after some earlier run, for a cut to put back; and how the last cut
    # left the store, when it did not survive.
    lost = None
    losses = {"deleted": 0, "put back": 0}
    ops_seen = 400  # the power shim's operation count of a whole run, learnt as runs finish
    started = time.monotonic()
    previous = ([], [])
    try:
        while cuts < args.cuts:
            runs += 1
            if runs > args.cuts * 3:
                fail("only %d cuts in %d runs" % (cuts, runs))
            cmd = [args.game, "--headless", "--monkey", "--seed", str(args.seed * 100000 + runs), "--hours", "20" if args.mode == "kill" else "0.25",
                   "--data", data + "/", "--lang", "en"]
            run_env = dict(env)
            if args.mode == "power":
                run_env.update(LD_PRELOAD=args.shim, BEDROCKLY_POWER_DIR=data,
                               BEDROCKLY_POWER_CUT_AT=str(rng.randint(1, ops_seen)),
                               BEDROCKLY_POWER_SEED=str(rng.randrange(1 << 32)))
            with open(out_path, "w") as out, open(err_path, "w") as err:
                proc = subprocess.Popen(cmd, stdout=out, stderr=err, env=run_env)
                if args.mode == "kill":
                    try:
                        proc.wait(timeout=rng.uniform(0.02, 0.8))
                    except subprocess.TimeoutExpired:
                        proc.send_signal(signal.SIGKILL)
                try:
                    proc.wait(timeout=600)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    fail("run %d did not end in ten minutes" % runs)
            lines = read_lines(out_path)
            errors = read_lines(err_path)
            played_before = account.confirmed["MYINFO"] is not None
            for line in lines:
                words = line.split()
                if line.startswith("monkey: launched "):
                    copied_before = account.confirmed["COPY-MYINFO"] is not None
                    if words[4] not in ("stored", "copy") and (copied_before if lost else played_before):
                        fail("run %d launched from the %s, not the newest save: %s" % (runs, words[4], line))
                    try:
                        if words[5] != "MYHOLD" or words[7] != "stored":
                            fail("run %d: unexpected launch line: %s" % (runs, line))
                        if lost:
                            # The store did not survive: the records in play are the copy's.
                            if copied_before and words[4] != "copy" and lost == "deleted":
                                fail("run %d: the store was deleted, yet the launch went on from the %s" % (runs, words[4]))
                            account.check_launch("COPY-MYINFO", words[3], runs)
                            account.check_launch("COPY-MYHOLD", words[6], runs)
                            account.restart("MYINFO", words[8])
                            account.restart("MYHOLD", words[9])
                            lost = None
                        else:
                            account.check_launch("MYINFO", words[8], runs)
                            account.check_launch("MYHOLD", words[9], runs)
                    except SystemExit:
                        print("the launch: " + line)
                        print("the launch's log:\n" + "\n".join(errors[:12]))
                        print("the run before, its account and log end:\n" + "\n".join(previous[0][-8:]) + "\n--\n" +
                              "\n".join(previous[1][-25:]))
                        raise
                    launches += 1
                elif line.startswith("monkey: saving "):
                    account.saving(words[2], words[3])
                    # A launch cut short after writing the copy's records back has refilled the store.
                    if lost == "deleted" and words[2] in ("MYINFO", "MYHOLD"):
                        lost = "refilled"
                elif line.startswith("monkey: saved "):
                    account.saved(words[2], words[3])
            try:
                check_history(account, data, runs)
            except SystemExit:
                print("the run's account and log end:\n" + "\n".join(lines[-8:]) + "\n--\n" + "\n".join(errors[-25:]))
                raise
            previous = (lines, errors)
            if args.mode == "power" and not lost and rng.random() < 0.3:
                os.makedirs(snapshot, exist_ok=True)
                for name in STORE_FILES:
                    if os.path.exists(os.path.join(snapshot, name)):
                        os.remove(os.path.join(snapshot, name))
                    if os.path.exists(os.path.join(data, name)):
                        shutil.copyfile(os.path.join(data, name), os.path.join(snapshot, name))
            # Where it tells the most: after a cut that followed a write of the copy in this run.
            copied = any(l.startswith("monkey: saved COPY-") for l in lines)
            if proc.returncode == -signal.SIGKILL and args.mode == "power" and copied and rng.random() < 0.4:
                lost = lose_store(data, snapshot, rng)
                losses[lost] += 1
            if proc.returncode == -signal.SIGKILL:
                cuts += 1
            elif proc.returncode != 0:
                fail("run %d ended with status %d:\n%s" % (runs, proc.returncode, "\n".join(errors[-15:])))
            else:
                done = [e for e in errors if e.startswith("power-cut: ran ")]
                if done:
                    ops_seen = max(50, int(done[-1].split()[2]))
            if not any(l.startswith("monkey: launched ") for l in lines) and proc.returncode == 0:
                fail("run %d ended without launching" % runs)
        # The folder the cuts left must still carry out whole.
        result = subprocess.run([args.game, "--export", os.path.join(work, "last.save"), "--data", data + "/"],
                                env=env, capture_output=True, text=True)
        if result.returncode != 0:
            fail("the last folder does not export: " + result.stderr[-500:])
        print("cut_game: %s: %d cuts over %d runs, %d launches checked, %d player-record saves, %d owned-level "
              "saves, %d copy writes and %d history writes returned; the store deleted after %d cuts and put back "
              "to an older one after %d, %.0f s" % (args.mode, cuts, runs, launches, account.counts["MYINFO"],
                                                    account.counts["MYHOLD"], account.counts["COPY-MYINFO"],
                                                    account.counts["HISTORY"], losses["deleted"], losses["put back"],
                                                    time.monotonic() - started))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
