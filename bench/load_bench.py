#!/usr/bin/python3
"""Load benchmark driver: for each generated run, times `wc -l` over its log files, pandas
read_csv of its pump logs and the real loader (runscope-bench-load, one fresh process per
run), all on a warm page cache, and prints one table. Called by load_bench.sh."""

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


def main():
    bench_exe, *folders = sys.argv[1:]
    print(f"load average at the start: {loadavg()} (2 cores)")
    rows = []
    for folder in map(Path, folders):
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
            "B/sample": float(r["bytes_per_sample_capacity"]),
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
    print("held_MB / B/sample_rss: anonymous memory held by the loaded run; B/sample: vector capacity per sample.")
    failed = []
    first = rows[0]
    if first["x_wc"] > 10:
        failed.append(f"{first['run']}: load takes {first['x_wc']:.1f}x wc -l (target <= 10x)")
    if first["pandas/load"] < 10:
        failed.append(f"{first['run']}: only {first['pandas/load']:.1f}x faster than pandas (target >= 10x)")
    if first["B/sample"] > 16:
        failed.append(f"{first['run']}: {first['B/sample']:.2f} bytes per sample (target <= 16)")
    if not all(r["clean"] for r in rows):
        failed.append("a run did not load cleanly (prompts or no data)")
    print(f"load average at the end: {loadavg()}")
    print("targets (first run): " + ("all met" if not failed else "MISSED: " + "; ".join(failed)))


if __name__ == "__main__":
    main()
