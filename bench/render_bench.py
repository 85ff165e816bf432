"""Drives the render benchmark: runscope-bench-render, gnuplot and runscope-cli render."""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

build, runs = sys.argv[1], sys.argv[2:]
bench = os.path.join(build, "bench", "runscope-bench-render")
cli = os.path.join(build, "bin", "runscope-cli")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=tempfile.gettempdir())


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


rows = []
with tempfile.TemporaryDirectory() as tmp:
    for run in runs:
        for f in os.listdir(run):  # warm the page cache
            p = os.path.join(run, f)
            if os.path.isfile(p):
                with open(p, "rb") as fh:
                    while fh.read(1 << 20):
                        pass
        out = subprocess.run([bench, run, "--size", "1920x1080", "--repeat", "7"], check=True, env=env,
                             capture_output=True, text=True).stdout
        r = json.loads(out)
        r["gnuplotMs"] = gnuplot_ms(run, os.path.join(tmp, "gnuplot.png"))
        all_channels = ",".join(str(c) for c in range(16))
        r["cliRenderMs"] = timed([cli, "render", run, "--out", os.path.join(tmp, "cli.png"), "--fit", "--size",
                                  "1920x1080", "--channels", all_channels], 3)
        rows.append(r)

print(f"{'run':<10} {'samples':>9} {'redraw fit':>11} {'redraw 1:1':>11} {'UI step':>8} {'(running)':>10} "
      f"{'gnuplot 1 ch':>13} {'x faster':>9} {'cli render':>11} {'repaint':>9}")
missed = []
for r in rows:
    name = os.path.basename(r["run"])
    speedup = r["gnuplotMs"] / r["fitMedianMs"]
    ui = max(r["fitMaxUiStepMs"], r["defaultMaxUiStepMs"])
    ui_cpu = max(r["fitMaxUiStepCpuMs"], r["defaultMaxUiStepCpuMs"])
    print(f"{name:<10} {r['samples']:>9} {r['fitMedianMs']:>9.1f}ms {r['defaultMedianMs']:>9.1f}ms "
          f"{ui:>6.1f}ms {ui_cpu:>8.1f}ms {r['gnuplotMs']:>11.0f}ms {speedup:>8.1f}x {r['cliRenderMs']:>9.0f}ms "
          f"{r['paintMs']:>7.1f}ms")
    if name == "Run24h":
        if speedup < 20:
            missed.append(f"24 h fit redraw only {speedup:.1f}x faster than gnuplot (target 20x)")
        if r["cliRenderMs"] >= r["gnuplotMs"]:
            missed.append("24 h runscope-cli render not faster than gnuplot's one channel")
    # The program's own work on the user-interface thread; the wall time beside it also
    # counts the system running other threads meanwhile.
    if ui_cpu > 5:
        missed.append(f"{name}: a redraw step ran {ui_cpu:.1f} ms on the user-interface thread")
print("\n".join(missed) if missed else "all targets met")
print(json.dumps(rows))
