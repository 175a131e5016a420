#!/usr/bin/env python3
# Runs the JVM test and reads everything the process printed: the store key must be nowhere in it,
# and the machine's JNI checks must have nothing to report. The key is never printed, not even here.
import subprocess
import sys


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit("usage: run_host.py KEY_FILE -- JAVA_COMMAND...")
    with open(sys.argv[1], encoding="ascii") as f:
        key = f.read().strip()
    run = subprocess.run(sys.argv[3:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
    output = run.stdout.decode("utf-8", "replace")
    problems = []
    if key and key in output:
        problems.append("the store key appears in what the process printed")
        output = output.replace(key, "[the store key]")
    # -Xcheck:jni: a local reference left behind, a call with an exception pending, and the like.
    for line in output.splitlines():
        if "WARNING" in line or "FATAL ERROR" in line:
            problems.append("the machine reports: " + line.strip())
    if run.returncode != 0:
        problems.append("the machine ended with status %d" % run.returncode)
    sys.stdout.write(output)
    for p in problems:
        print("run_host: " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
