"""Drives the drag benchmark: runscope-bench-drag of this build and, when a baseline build
is given, of that one too, alternating on each run so that both meet the same load on the
machine. Prints per run and figure the median over the repeats, side by side."""
import argparse
import json
import os
import statistics
import subprocess
import tempfile

parser = argparse.ArgumentParser()
parser.add_argument("--bench", required=True, help="runscope-bench-drag of this build")
parser.add_argument("--baseline", help="runscope-bench-drag of the build before the change")
parser.add_argument("--repeat", type=int, default=3)
parser.add_argument("--moves", type=int, default=40)
parser.add_argument("runs", nargs="+")
args = parser.parse_args()
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tempfile.gettempdir())
sides = ([("before", args.baseline)] if args.baseline else []) + [("after", args.bench)]
figures = [("fitRedraw", "fit redraw"), ("fitDrag", "drag, fit view"), ("fitWheel", "wheel, fit view"),
           ("oneToOneDrag", "drag, 1:1")]
# Redraws a second the pointer should reach, where there is a target.
targets = {("fitDrag", "Run168h"): 60, ("fitDrag", "Run720h"): 30}


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


for run in args.runs:
    name = os.path.basename(run.rstrip("/"))
    results = {side: [] for side, _ in sides}
    for _ in range(args.repeat):
        for side, bench in sides:
            out = subprocess.run([bench, run, "--size", "1920x1080", "--moves", str(args.moves)], check=True,
                                 env=env, capture_output=True, text=True).stdout
            results[side].append(json.loads(out.strip().splitlines()[-1]))
    print(f"{name}: {results[sides[0][0]][0]['samples']} samples, 1920 x 1080, {args.repeat} runs each "
          f"(load {loadavg()})")
    print(f"  {'':<16}" + "".join(f"{side + ' median':>16}{side + ' worst':>14}" for side, _ in sides) + "  target")
    for key, label in figures:
        line = f"  {label:<16}"
        for side, _ in sides:
            median = statistics.median(r[key]["medianMs"] for r in results[side])
            worst = max(r[key]["worstMs"] for r in results[side])
            line += f"{median:>8.1f}ms {1000 / median:>4.0f}/s{worst:>12.1f}ms"
        target = targets.get((key, name))
        if key == "fitRedraw" and name == "Run168h":
            line += "  within 8 ms"
        elif target:
            line += f"  {target}/s"
        print(line)
