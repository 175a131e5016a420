#!/usr/bin/env python3
"""On an X server that offers no direct rendering (Xvfb, like a machine without a graphics
driver), the window draws its first frame without ever mapping a GL driver: the software
renderer draws it.

    python3 tests/window/first_frame_without_gl.py --game build/bedrockly
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_window import start_xvfb  # noqa: E402

def fail(message):
    print("first_frame_without_gl: " + message, file=sys.stderr)
    sys.exit(1)


GL_LIBRARY = re.compile(r"(^|/)(libGL|libGLX|libEGL|libOpenGL|libLLVM|libgallium)[^/]*\.so|/dri/[^/]*_dri\.so")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    args = parser.parse_args()
    if not shutil.which("Xvfb"):
        fail("Xvfb is not installed (scripts/install-deps.sh installs it)")
    server, number = start_xvfb()
    work = tempfile.mkdtemp(prefix="bedrockly-no-gl-")
    try:
        script = os.path.join(work, "first-frame.txt")
        with open(script, "w") as f:
            f.write("frames 1\ndump state\nquit\n")
        env = dict(os.environ, DISPLAY=":%d" % number, SDL_AUDIODRIVER="dummy", LD_DEBUG="files")
        env.pop("SDL_VIDEODRIVER", None)
        env.pop("SDL_RENDER_DRIVER", None)
        env.pop("LIBGL_ALWAYS_SOFTWARE", None)
        # Under the sanitizers the leak checker's report would only add noise to the loader's.
        env["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        out = subprocess.run([args.game, "--script", script, "--data", os.path.join(work, "data") + "/"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
        if out.returncode != 0:
            fail("the game ended with status %d:\n%s" % (out.returncode, out.stdout[-3000:]))
        if '{"star"' not in out.stdout:
            fail("the game drew no first frame")
        loaded = sorted({line.split("file=")[1].split()[0] for line in out.stdout.splitlines()
                         if "file=" in line and ("needed by" in line or "dynamically loaded by" in line)})
        gl = [name for name in loaded if GL_LIBRARY.search(name)]
        if gl:
            fail("the window mapped a GL driver it does not draw with: " + ", ".join(gl))
        print("first_frame_without_gl: the first frame drawn with %d libraries mapped, none of them GL" % len(loaded))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
