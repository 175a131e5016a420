#!/usr/bin/env python3
"""Instructions per measured frame of one benchmark, counted by callgrind.

Wall-clock time on a shared machine moves by tens of per cent from one run to the next; the
instruction count of the same binary on the same input does not. Only what runs inside
`measuredFrame` (bench/MeasuredFrame.h) is counted, so warm-ups, building the scene and the
timing itself stay out, and the count is divided by the calls callgrind saw made to it (Google
Benchmark's own report counts only its last run, not the shorter ones it sizes that run with).

    bench/frame_instructions.py build/bench/scene_bench
    bench/frame_instructions.py --per 2000 build/bench/engine_bench --benchmark_filter='Running.*/2000$'

The filter must leave exactly one benchmark: the counts of two would be added together.
`--per N` also divides by N (nodes, armatures, timers) for a per-item figure.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


def callgrind_counts(out_file):
    """The Ir total a callgrind output file records, and the calls it saw made to measuredFrame."""
    total = None
    names = {}  # callgrind names a function once, then refers to it by number
    calls = 0
    callee = None
    with open(out_file, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r"(?:summary|totals):\s+(\d+)", line)
            if m:
                total = int(m.group(1))
                continue
            m = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
            if m:
                if m.group(2):
                    names[m.group(1)] = m.group(2)
                callee = names.get(m.group(1)) if line.startswith("cfn=") else None
                continue
            m = re.match(r"calls=(\d+) ", line)
            if m and callee and callee.startswith("measuredFrame("):
                calls += int(m.group(1))
            callee = None
    if total is None:
        raise SystemExit(f"{out_file}: no total in the callgrind output")
    return total, calls


def benchmark_name(report):
    """The one benchmark Google Benchmark's JSON report says it ran."""
    runs = [b for b in report.get("benchmarks", []) if b.get("run_type", "iteration") == "iteration"]
    names = {re.sub(r"/repeats:\d+$", "", b.get("run_name", b["name"])) for b in runs}
    if len(names) != 1:
        raise SystemExit(f"the filter must leave exactly one benchmark, it left: {sorted(names) or 'none'}")
    return names.pop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--per", type=float, default=1, help="also divide by this many items")
    parser.add_argument("bench", help="a benchmark program built with bench/MeasuredFrame.h")
    parser.add_argument("args", nargs=argparse.REMAINDER, help="its arguments")
    opts = parser.parse_args()
    if not shutil.which("valgrind"):
        raise SystemExit("valgrind is not installed (Debian's package valgrind)")

    with tempfile.TemporaryDirectory(prefix="frame-instructions-") as tmp:
        out_file = os.path.join(tmp, "callgrind.out")
        report_file = os.path.join(tmp, "report.json")
        cmd = ["valgrind", "--tool=callgrind", "--collect-atstart=no", "--toggle-collect=measuredFrame*",
               f"--callgrind-out-file={out_file}", opts.bench, *opts.args,
               f"--benchmark_out={report_file}", "--benchmark_out_format=json"]
        run = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            sys.stderr.write(run.stderr)
            raise SystemExit(f"the benchmark failed under callgrind (exit {run.returncode})")
        with open(report_file, encoding="utf-8") as f:
            name = benchmark_name(json.load(f))
        total, frames = callgrind_counts(out_file)
    if frames == 0:
        raise SystemExit(f"{name} ran no measured frame")
    per_frame = total / frames
    line = f"{name}: {frames} frames, {per_frame:,.0f} instructions a frame"
    if opts.per != 1:
        line += f", {per_frame / opts.per:,.1f} per item ({opts.per:g} items)"
    print(line)


if __name__ == "__main__":
    main()
