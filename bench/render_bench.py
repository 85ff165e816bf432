"""Drives the render benchmark: runscope-bench-render, gnuplot and runscope-cli render,
for this build and, when a baseline build is given, for that one too (side by side)."""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build, runs = sys.argv[1], sys.argv[2:]
baseline = os.environ.get("RUNSCOPE_BENCH_BASELINE_BUILD")  # set by render_bench.sh
use_callgrind = os.environ.get("RUNSCOPE_BENCH_CALLGRIND") == "1"
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tempfile.gettempdir())
sides = [("after", build)] + ([("before", baseline)] if baseline else [])


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def timed(cmd, repeat, **kw):
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        subprocess.run(cmd, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
        times.append(time.perf_counter() - t0)
    return statistics.median(times) * 1000


def gnuplot_ms(run, out):
    # One channel: Pump A pressure is the third column of "Pump A.txt" (time in the first).
    script = f"""
set terminal pngcairo size 1920,1080
set output '{out}'
set datafile separator "\\t"
set xdata time
set timefmt "%Y-%m-%d %H:%M:%S"
plot '{os.path.join(run, "Pump A.txt")}' every ::1 using 1:3 with lines notitle
"""
    path = out + ".gp"
    with open(path, "w") as f:
        f.write(script)
    return timed(["gnuplot", path], 3)


def wc_ms(run):
    logs = [os.path.join(run, f) for f in sorted(os.listdir(run)) if f.endswith(".txt")]
    return timed(["wc", "-l", *logs], 5)


def instructions(bench, run, tmp):
    # Instructions of the drawing passes of one fit redraw (every channel's thread, the
    # summary built on the first pass included): repeatable where times are not.
    out = os.path.join(tmp, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                    "--toggle-collect=*RunPass*", bench, run, "--size", "1920x1080", "--repeat", "1",
                    "--only", "fit"], check=True, env=env, capture_output=True)
    with open(out) as f:
        for line in f:
            m = re.match(r"summary: (\d+)", line) or re.match(r"totals: (\d+)", line)
            if m:
                return int(m.group(1))
    return 0


def measure(side_build, run, tmp):
    bench = os.path.join(side_build, "bench", "runscope-bench-render")
    cli = os.path.join(side_build, "bin", "runscope-cli")
    out = subprocess.run([bench, run, "--size", "1920x1080", "--repeat", "7"], check=True, env=env,
                         capture_output=True, text=True).stdout
    r = json.loads(out)
    all_channels = ",".join(str(c) for c in range(16))
    r["cliRenderMs"] = timed([cli, "render", run, "--out", os.path.join(tmp, "cli.png"), "--fit", "--size",
                              "1920x1080", "--channels", all_channels], 5)
    if use_callgrind:
        r["fitInstructions"] = instructions(bench, run, tmp)
    return r


if use_callgrind and not shutil.which("valgrind"):
    sys.exit("RUNSCOPE_BENCH_CALLGRIND=1 needs valgrind")
load_before = loadavg()
rows = []
with tempfile.TemporaryDirectory() as tmp:
    for run in runs:
        for f in os.listdir(run):  # warm the page cache
            p = os.path.join(run, f)
            if os.path.isfile(p):
                with open(p, "rb") as fh:
                    while fh.read(1 << 20):
                        pass
        row = {"run": os.path.basename(run), "load": loadavg()}
        # Interleaved, so that a change of the machine's load touches both sides alike.
        for side, side_build in sides:
            row[side] = measure(side_build, run, tmp)
        row["gnuplotMs"] = gnuplot_ms(run, os.path.join(tmp, "gnuplot.png"))
        row["wcMs"] = wc_ms(run)
        rows.append(row)

print(f"load average: {load_before} at the start, {loadavg()} at the end (2 cores)")
head = f"{'run':<8} {'side':<7} {'fit redraw':>11} {'4px shift':>10} {'redraw 1:1':>11} " \
       f"{'UI step':>8} {'cli render':>11} {'gnuplot 1 ch':>13} {'cli/gnuplot':>12} {'wc -l':>7}"
if use_callgrind:
    head += f" {'fit instr.':>14}"
print(head)
missed = []
for row in rows:
    for side, _ in sides:
        r = row[side]
        ui_cpu = max(r["fitMaxUiStepCpuMs"], r["defaultMaxUiStepCpuMs"], r["shiftMaxUiStepCpuMs"])
        line = (f"{row['run']:<8} {side:<7} {r['fitMedianMs']:>9.1f}ms {r['shiftMedianMs']:>8.1f}ms "
                f"{r['defaultMedianMs']:>9.1f}ms {ui_cpu:>6.1f}ms "
                f"{r['cliRenderMs']:>9.0f}ms {row['gnuplotMs']:>11.0f}ms {r['cliRenderMs'] / row['gnuplotMs']:>12.2f} "
                f"{row['wcMs']:>5.0f}ms")
        if use_callgrind:
            line += f" {r['fitInstructions']:>14,}"
        print(line)
    r = row["after"]
    if row["run"] == "Run168h":
        if r["fitMedianMs"] > 8:
            missed.append(f"168 h fit redraw {r['fitMedianMs']:.1f} ms (target 8 ms)")
    if row["run"] == "Run24h" and r["cliRenderMs"] > row["gnuplotMs"] / 2:
        missed.append("24 h runscope-cli render above half of gnuplot's one channel")
    if max(r["fitMaxUiStepCpuMs"], r["defaultMaxUiStepCpuMs"], r["shiftMaxUiStepCpuMs"]) > 5:
        missed.append(f"{row['run']}: a redraw step ran above 5 ms on the user-interface thread")
print("\n".join(missed) if missed else "all targets met")
print(json.dumps(rows))
