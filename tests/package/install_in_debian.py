#!/usr/bin/env python3
"""The Debian package installed into a fresh Debian root as a player would install it, and played there.

    python3 tests/package/install_in_debian.py --deb build/bedrockly_1.0.0_amd64.deb --work build/package-test
        --sources .

The root is this machine's release, made by debootstrap (minbase) from the machine's own apt
mirror, and is given the machine's apt sources; `apt-get install ./bedrockly_....deb` then has to
find every dependency by itself. The installed game runs headless for a few frames as a plain user,
from PATH, with the default content folder, draws a frame with the picture decoder and the fonts,
and must leave its save in $XDG_DATA_HOME/bedrockly. Every library the engine opens by name at
run time must be there too.

The bare root is kept in --work as a tarball and the downloaded packages beside it, so a second
run takes a fresh copy instead of bootstrapping again. Needs root (or sudo without a password) and
the Debian mirror; without either it says why and exits 77, which CTest counts as skipped.
"""
import argparse
import glob
import os
import re
import shutil
import sqlite3
import struct
import subprocess
import sys
import time
import urllib.request

SKIPPED = 77


def say(message):
    print("install_in_debian: " + message, flush=True)


def fail(message):
    print("install_in_debian: " + message, file=sys.stderr, flush=True)
    sys.exit(1)


def skip(message):
    say("skipped: " + message)
    sys.exit(SKIPPED)


def privileged_prefix():
    if os.geteuid() == 0:
        return []
    if shutil.which("sudo") and subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode == 0:
        return ["sudo", "-n"]
    skip("making a Debian root needs root or sudo without a password")


def release():
    with open("/etc/os-release") as f:
        fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    codename = fields.get("VERSION_CODENAME", "").strip('"')
    if fields.get("ID", "").strip('"') != "debian" or not codename:
        skip("this machine is not Debian (ID %s)" % fields.get("ID"))
    return codename


def apt_source_files():
    files = [p for p in ["/etc/apt/sources.list"] if os.path.isfile(p)]
    files += sorted(glob.glob("/etc/apt/sources.list.d/*.list") + glob.glob("/etc/apt/sources.list.d/*.sources"))
    return files


def mirror_of(codename):
    """The URI of the machine's own source for the release itself (not -updates or -security)."""
    for path in apt_source_files():
        text = open(path).read()
        if path.endswith(".sources"):
            for stanza in re.split(r"\n\s*\n", text):
                fields = {}
                for line in stanza.splitlines():
                    if ":" in line and not line.lstrip().startswith("#"):
                        key, value = line.split(":", 1)
                        fields[key.strip().lower()] = value.split()
                if "deb" in fields.get("types", []) and codename in fields.get("suites", []) and fields.get("uris"):
                    return fields["uris"][0].rstrip("/")
        else:
            for line in text.splitlines():
                words = re.sub(r"\[[^]]*\]", " ", line).split()
                if len(words) >= 3 and words[0] == "deb" and words[2] == codename:
                    return words[1].rstrip("/")
    skip("no apt source on this machine names %s itself" % codename)


def reachable(mirror, codename):
    try:
        with urllib.request.urlopen("%s/dists/%s/Release" % (mirror, codename), timeout=20) as answer:
            return answer.status == 200
    except OSError:
        return False


def run(cmd, what, timeout=1800, **kw):
    started = time.monotonic()
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=timeout, **kw)
    if out.returncode != 0:
        fail("%s failed (status %d):\n%s" % (what, out.returncode, out.stdout[-4000:]))
    return out.stdout, time.monotonic() - started


def in_root(sudo, root, shell):
    """A shell command inside the root with /proc mounted, in a mount namespace of its own, so no
    mount outlives the command whatever happens to it."""
    return sudo + ["unshare", "--mount", "--propagation", "private", "--fork", "sh", "-c",
                   'mount -t proc proc "$0/proc" && exec chroot "$0" /bin/sh -c "$1"', root, shell]


def engine_sonames(sources):
    """Every library the engine opens by name (string literals such as "libcurl.so.4" in engine/)."""
    names = set()
    for path in glob.glob(os.path.join(sources, "engine", "**", "*.*"), recursive=True):
        if path.endswith((".h", ".cpp")):
            names.update(re.findall(r'"(lib[A-Za-z0-9_+.-]+\.so(?:\.\d+)+)"', open(path).read()))
    if not names:
        fail("found no library the engine opens by name in %s/engine" % sources)
    return sorted(names)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb", required=True, help="the package, or a glob that matches one")
    parser.add_argument("--work", required=True, help="a folder of the build tree for the root and its caches")
    parser.add_argument("--sources", required=True, help="the source tree (for the names the engine opens)")
    args = parser.parse_args()

    matches = sorted(glob.glob(args.deb))
    if len(matches) != 1:
        fail("%s matches %d packages; build one with scripts/package.sh" % (args.deb, len(matches)))
    deb = os.path.abspath(matches[0])
    for tool in ("debootstrap", "unshare", "chroot"):
        if not shutil.which(tool) and not os.path.exists("/usr/sbin/" + tool):
            fail("%s is not installed (scripts/install-deps.sh installs it)" % tool)
    sudo = privileged_prefix()
    codename = release()
    mirror = mirror_of(codename)
    if not reachable(mirror, codename):
        skip("the Debian mirror %s does not answer" % mirror)

    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    base = os.path.join(work, "base-%s.tar" % codename)
    archives = os.path.join(work, "archives")
    root = os.path.join(work, "root")
    os.makedirs(archives, exist_ok=True)
    timings = []

    if not os.path.exists(base):
        bootstrap = os.path.join(work, "bootstrap")
        run(sudo + ["rm", "-rf", bootstrap], "clearing an unfinished root")
        _, took = run(sudo + ["debootstrap", "--variant=minbase", codename, bootstrap, mirror], "debootstrap")
        timings.append("debootstrap %.0f s" % took)
        run(sudo + ["tar", "--numeric-owner", "-cf", base + ".part", "-C", bootstrap, "."], "keeping the bare root")
        run(sudo + ["rm", "-rf", bootstrap], "clearing the bootstrap folder")
        os.replace(base + ".part", base)
    else:
        timings.append("bare root from the cache")

    run(sudo + ["rm", "-rf", root], "clearing the last root")
    os.makedirs(root)
    try:
        _, took = run(sudo + ["tar", "--numeric-owner", "-xpf", base, "-C", root], "unpacking the bare root")
        timings.append("unpacked %.1f s" % took)
        # The machine's own sources and the settings by which it reaches them, the name service,
        # the packages already fetched once, and the package itself.
        for path in apt_source_files():
            target = root + path
            run(sudo + ["mkdir", "-p", os.path.dirname(target)], "preparing " + path)
            run(sudo + ["cp", path, target], "copying " + path)
        for path in glob.glob("/etc/apt/apt.conf.d/*"):
            if os.path.isfile(path) and "Acquire::" in open(path, errors="replace").read():
                run(sudo + ["cp", path, root + path], "copying " + path)
        run(sudo + ["cp", "-L", "/etc/resolv.conf", root + "/etc/resolv.conf"], "copying the name service")
        cached = glob.glob(os.path.join(archives, "*.deb"))
        if cached:
            run(sudo + ["cp"] + cached + [root + "/var/cache/apt/archives/"], "restoring the fetched packages")
        run(sudo + ["cp", deb, root + "/tmp/"], "copying the package")

        name = os.path.basename(deb)
        out, took = run(in_root(sudo, root, "apt-get update -q && cd /tmp && DEBIAN_FRONTEND=noninteractive "
                                "apt-get install -y -q --no-install-recommends ./" + name),
                        "apt-get install ./" + name)
        timings.append("apt-get install %.0f s" % took)
        for fetched in glob.glob(root + "/var/cache/apt/archives/*.deb"):
            if not os.path.exists(os.path.join(archives, os.path.basename(fetched))):
                shutil.copy(fetched, archives)

        # The menu entry starts what the package installed, found on a player's PATH.
        desktop = open(root + "/usr/share/applications/bedrockly.desktop").read()
        command = re.search(r"^Exec=(\S+)", desktop, flags=re.M)
        if not command or not os.path.isfile(root + "/usr/games/" + command.group(1)):
            fail("the menu entry's Exec does not name the installed runner")
        for size in ("48x48", "256x256"):
            if png_size(root + "/usr/share/icons/hicolor/%s/apps/bedrockly.png" % size) != tuple(map(int, size.split("x"))):
                fail("the %s icon is missing or not %s" % (size, size))

        libraries, _ = run(in_root(sudo, root, "ldconfig -p"), "listing the root's libraries")
        missing = [n for n in engine_sonames(args.sources) if not re.search(r"^\s*%s\s" % re.escape(n), libraries, flags=re.M)]
        if missing:
            fail("the package's dependencies leave out what the engine opens by name: " + ", ".join(missing))

        # A player: uid 1000, a home, its own data folder, the runner from PATH with its defaults.
        home = root + "/home/player"
        run(sudo + ["mkdir", "-p", home], "making the player's home")
        with open(os.path.join(work, "play.txt"), "w") as f:
            f.write("frames 120\nscreenshot /home/player/frame.png\ndump state\nquit\n")
        run(sudo + ["cp", os.path.join(work, "play.txt"), home + "/play.txt"], "copying the script")
        run(sudo + ["chown", "-R", "1000:1000", home], "giving the player a home")
        play = ("exec chroot --userspec=1000:1000 / /usr/bin/env -i HOME=/home/player "
                "XDG_DATA_HOME=/home/player/saves PATH=/usr/local/bin:/usr/bin:/bin:/usr/games "
                "bedrockly --headless --start game --planet 0 --lang en --seed 5 --script /home/player/play.txt")
        out, took = run(in_root(sudo, root, play), "the installed game", timeout=300)
        timings.append("played %.1f s" % took)
        if '"coin":' not in out:
            fail("the installed game printed no state:\n" + out[-3000:])
        for trouble in ("cannot decode picture", "not found", "no sound library", "cannot "):
            if trouble in out:
                fail("the installed game said %r: %s" % (trouble, [l for l in out.splitlines() if trouble in l][:5]))
        if png_size(home + "/frame.png") != (960, 640):
            fail("the installed game drew no 960x640 frame")
        store = home + "/saves/bedrockly/settings.db"
        if not os.path.isfile(store):
            fail("no save in $XDG_DATA_HOME/bedrockly: %s" % os.listdir(home))
        db = sqlite3.connect("file:%s?mode=ro" % store, uri=True)
        row = db.execute("SELECT value FROM settings WHERE key = 'MYINFO'").fetchone()
        db.close()
        if not row or not str(row[0]).strip():
            fail("the save in $XDG_DATA_HOME/bedrockly holds no player record")
        say("installed %s into a fresh %s root from %s, played 120 frames, saved in $XDG_DATA_HOME/bedrockly (%s)"
            % (name, codename, mirror, ", ".join(timings)))
    finally:
        subprocess.run(sudo + ["rm", "-rf", root])


if __name__ == "__main__":
    main()
