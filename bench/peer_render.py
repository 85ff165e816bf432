#!/usr/bin/env python3
"""Driver of bench/peer_render.sh: writes the run's sample columns as ASCII files Kst reads
(seconds since the run's first line, then the values, one file per log), then renders the
run with runscope-cli and with kst2, interleaved, and prints a table of medians."""

import argparse
import datetime
import json
import os
import statistics
import struct
import subprocess
import sys
import tempfile

# The logs holding sample columns; every column after the time is plotted.
LOGS = ["Pump A.txt", "Pump B.txt", "Pump S.txt", "Autosampler.txt"]


def write_ascii(run, work):
    """One ASCII file per log: seconds from the run's first line, then its values."""
    files = []
    start = None
    for name in LOGS:
        path = os.path.join(run, name)
        if not os.path.exists(path):
            continue
        out = os.path.join(work, name.replace(" ", "_").replace(".txt", ".dat"))
        columns = 0
        if not os.path.exists(out):
            with open(path, encoding="latin-1") as src, open(out + ".part", "w") as dst:
                header = src.readline().rstrip("\n").split("\t")
                dst.write("# seconds " + " ".join(h.replace(" ", "_") for h in header[1:]) + "\n")
                for line in src:
                    parts = line.rstrip("\n").split("\t")
                    t = datetime.datetime.strptime(parts[0], "%Y-%m-%d %H:%M:%S.%f")
                    if start is None:
                        start = t
                    dst.write("%.3f %s\n" % ((t - start).total_seconds(), " ".join(parts[1:])))
            os.replace(out + ".part", out)
        with open(out) as f:
            columns = len(f.readline().split()) - 2  # "#" and "seconds"
        files.append((out, columns))
    return files


def timed(argv, env=None):
    """Runs argv under /usr/bin/time; returns (peak MB, CPU s, wall s)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        subprocess.run(["/usr/bin/time", "-f", "%M %U %S %e", "-o", t.name] + argv, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        kb, user, system, wall = t.read().split()[-4:]
    return int(kb) / 1024.0, float(user) + float(system), float(wall)


def png_size(path):
    with open(path, "rb") as f:
        return struct.unpack(">II", f.read(24)[16:24])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--run", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--cli", required=True)
    ap.add_argument("--repeat", type=int, default=5)
    a = ap.parse_args()

    files = write_ascii(a.run, a.work)
    kst = ["kst2"]
    for path, columns in files:
        kst += [path, "-P", "all", "-x", "1"]
        for c in range(columns):
            kst += ["-y", str(c + 2)]
    kst_png = os.path.join(a.work, "kst.png")
    kst += ["--png", kst_png]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=os.path.join(a.work, "home"),
               XDG_CONFIG_HOME=os.path.join(a.work, "home", ".config"))
    rs_png = os.path.join(a.work, "runscope.png")
    rs = [a.cli, "render", a.run, "--fit", "--size", "1920x1080", "--channels",
          ",".join(str(c) for c in range(16)), "--out", rs_png]

    # Warm the page cache and any first-run set-up of both.
    subprocess.run(rs, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(kst, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    load0 = os.getloadavg()[0]
    results = {"runscope": [], "kst": []}
    for _ in range(a.repeat):
        results["runscope"].append(timed(rs))
        results["kst"].append(timed(kst, env))
    load1 = os.getloadavg()[0]

    def med(name, k):
        return statistics.median(r[k] for r in results[name])

    columns = sum(c for _, c in files)
    print("run %s, %d sample columns, medians of %d, load average %.2f -> %.2f"
          % (os.path.basename(a.run), columns, a.repeat, load0, load1))
    print("| program | PNG | peak memory | CPU (user + system) | wall |")
    print("|---|---|---|---|---|")
    for name, png in (("runscope-cli render", rs_png), ("Kst 2 (kst2 --png)", kst_png)):
        key = "runscope" if name.startswith("runscope") else "kst"
        w, h = png_size(png)
        print("| %s | %dx%d | %.1f MB | %.2f s | %.2f s |"
              % (name, w, h, med(key, 0), med(key, 1), med(key, 2)))
    ratio_mem = med("runscope", 0) / med("kst", 0)
    ratio_cpu = med("runscope", 1) / med("kst", 1)
    print("runscope / kst: memory %.2fx (target <= 1), CPU %.2fx (target <= 0.6)" % (ratio_mem, ratio_cpu))
    print(json.dumps({k: [list(r) for r in v] for k, v in results.items()}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
