#!/usr/bin/python3
"""Load benchmark driver: for each generated run, times `wc -l` over its log files, pandas
read_csv of its pump logs and the real loader (runscope-bench-load, one fresh process per
run), all on a warm page cache, and prints one table; then the memory per sample: held by
the loaded run and the process's peak above that of the first (short) run, per sample more
than it has. With --baseline EXE, the same loader of an older build runs beside it, each
run in turn, and both are printed side by side. Called by load_bench.sh."""

import statistics
import subprocess
import sys
import time
from pathlib import Path


def warm(files):
    for f in files:
        with open(f, "rb") as h:
            while h.read(1 << 20):
                pass


def median_time(fn, repeat):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return statistics.median(times)


def pandas_time(pump_files, repeat):
    import pandas as pd

    def load():
        for f in pump_files:
            df = pd.read_csv(f, sep="\t")
            pd.to_datetime(df.iloc[:, 0], format="%Y-%m-%d %H:%M:%S.%f")

    return median_time(load, repeat)


def loader(bench_exe, folder, repeat):
    out = subprocess.run([bench_exe, str(folder), "--repeat", str(repeat)],
                         check=True, capture_output=True, text=True).stdout
    return dict(line.split(" ", 1) for line in out.strip().splitlines())


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def peak_per_sample(r, ref):
    extra = int(r["samples"]) - int(ref["samples"])
    return (int(r["hwm_kb"]) - int(ref["hwm_kb"])) * 1024 / extra if extra > 0 else 0.0


def memory_table(folders, after, before):
    """Held and peak bytes per sample; the first folder is the reference for the peak."""
    print()
    sides = [("after", after)] + ([("before", before)] if before else [])
    head = f"{'run':>10} {'samples':>10}"
    for name, _ in sides:
        head += f" {'held B/s ' + name:>17} {'peak B/s ' + name:>17} {'load_s ' + name:>14}"
    print(head)
    for i, folder in enumerate(folders):
        if i == 0:
            continue
        line = f"{folder.name:>10} {int(after[i]['samples']):>10}"
        for _, side in sides:
            line += (f" {float(side[i]['bytes_per_sample_held']):>17.2f}"
                     f" {peak_per_sample(side[i], side[0]):>17.2f} {float(side[i]['median_s']):>14.3f}")
        print(line)
    print(f"held B/s: bytes the loaded run holds per sample (values, time stamps, activities);")
    print(f"peak B/s: the process's peak (VmHWM) above that of {folders[0].name}, per sample more.")
    return [(folder.name, float(after[i]["bytes_per_sample_held"]), peak_per_sample(after[i], after[0]))
            for i, folder in enumerate(folders) if i > 0]


def main():
    args = sys.argv[1:]
    baseline_exe = None
    memory_only = False
    while args[:1] in (["--baseline"], ["--memory-only"]):
        if args[0] == "--memory-only":
            memory_only, args = True, args[1:]
        else:
            baseline_exe, args = args[1], args[2:]
    bench_exe, *folders = args
    folders = list(map(Path, folders))
    print(f"load average at the start: {loadavg()} (2 cores)")
    after, before = [], []
    for folder in folders:
        warm(sorted(folder.glob("*.txt")))
        # Memory from one fresh process each, the two builds in turn.
        after.append(loader(bench_exe, folder, 3))
        if baseline_exe:
            before.append(loader(baseline_exe, folder, 3))
    if memory_only:
        memory_table(folders, after, before)
        print(f"load average at the end: {loadavg()}")
        return
    rows = []
    for folder in folders[1:]:
        logs = sorted(folder.glob("*.txt"))
        pumps = [p for p in logs if p.name.startswith("Pump ")]
        warm(logs)
        wc = median_time(lambda: subprocess.run(["wc", "-l", *map(str, logs)], check=True,
                                                capture_output=True), 9)
        pd_s = pandas_time(pumps, 5)
        r = loader(bench_exe, folder, 9)
        pump_s = float(r["pump_logs_median_s"])
        load_s = float(r["median_s"])
        rows.append({
            "run": folder.name,
            "MB": int(r["log_bytes"]) / 1e6,
            "samples": int(r["samples"]),
            "load_s": load_s,
            "MB/s": float(r["mb_per_s"]),
            "wc_s": wc,
            "x_wc": load_s / wc,
            "pandas_s": pd_s,
            "pandas/load": pd_s / load_s,
            "pumps_s": pump_s,
            "pandas/pumps": pd_s / pump_s,
            "peak_MB": int(r["peak_delta_kb"]) / 1024,
            "held_MB": int(r["held_anon_delta_kb"]) / 1024,
            "B/sample": float(r["bytes_per_sample_held"]),
            "B/sample_rss": float(r["bytes_per_sample_rss"]),
            "clean": r["loaded_cleanly"] == "1",
        })

    cols = [("run", "{:>10}"), ("MB", "{:>7.1f}"), ("samples", "{:>10}"), ("load_s", "{:>7.3f}"),
            ("MB/s", "{:>7.1f}"), ("wc_s", "{:>6.3f}"), ("x_wc", "{:>5.1f}"), ("pandas_s", "{:>8.2f}"),
            ("pandas/load", "{:>11.1f}"), ("pumps_s", "{:>7.3f}"), ("pandas/pumps", "{:>12.1f}"), ("peak_MB", "{:>7.1f}"), ("held_MB", "{:>7.1f}"),
            ("B/sample", "{:>8.2f}"), ("B/sample_rss", "{:>12.2f}")]
    print(" ".join(f"{name:>{len(fmt.format(rows[0][name]))}}" for name, fmt in cols))
    for row in rows:
        print(" ".join(fmt.format(row[name]) for name, fmt in cols))
    print()
    print("load_s: median of 9 whole loads (Pump A, B, S, command log, autosampler, sampling check);")
    print("pumps_s: median of 9 runs of the three pump-log readers alone (the files pandas reads);")
    print("wc_s: median of 9 `wc -l` over all the logs; pandas_s: median of 5 read_csv + to_datetime of the pump logs;")
    print("peak_MB: VmHWM after the first load minus VmRSS before it (mapped log pages included);")
    print("held_MB / B/sample_rss: anonymous memory held by the loaded run; B/sample: what the run holds per sample.")
    memory = memory_table(folders, after, before)
    failed = []
    first = rows[0]
    if first["x_wc"] > 10:
        failed.append(f"{first['run']}: load takes {first['x_wc']:.1f}x wc -l (target <= 10x)")
    if first["pandas/load"] < 10:
        failed.append(f"{first['run']}: only {first['pandas/load']:.1f}x faster than pandas (target >= 10x)")
    for run, held, peak in memory:
        if held > 10:
            failed.append(f"{run}: {held:.2f} bytes held per sample (target <= 10)")
        if peak > 16:
            failed.append(f"{run}: peak {peak:.2f} bytes per sample (target <= 16)")
    if not all(r["clean"] for r in rows):
        failed.append("a run did not load cleanly (prompts or no data)")
    print(f"load average at the end: {loadavg()}")
    print("targets (first run; memory: every run): " + ("all met" if not failed else "MISSED: " + "; ".join(failed)))


if __name__ == "__main__":
    main()
