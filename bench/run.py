#!/usr/bin/env python3
"""Runs the benchmarks side by side and writes docs/benchmarks.md and docs/load-scaling.svg.

Absolute times on shared machines are noise; what counts are the ratios measured in one run:
the window's start-up against a bare Qt window, and every load against `wc -l` on the same file.
"""

import argparse
import math
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(command, env=None, stdout=subprocess.DEVNULL):
    """Runs a command; gives (wall seconds, peak resident kilobytes, standard output)."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE if stdout is None else stdout,
                               stderr=subprocess.DEVNULL, env=env)
    out = process.stdout.read() if stdout is None else b""
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("failed: " + " ".join(command))
    return elapsed, usage.ru_maxrss, out


def median_of(repeats, measure):
    values = [measure() for _ in range(repeats)]
    return statistics.median(v[0] for v in values), max(v[1] for v in values)


def offscreen():
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "offscreen"
    return env


def startup(bin_dir, repeats):
    """Times to shown of the floor and of the window: (fastest, median) of each, in ms."""
    env = offscreen()

    def shown(program):
        command = [program, "startup"] if "window_bench" in program else [program]
        _, _, out = run(command + [str(time.monotonic_ns())], env=env, stdout=None)
        return int(out.strip()) / 1e6

    floor, window = [], []
    for _ in range(repeats):  # alternate so that both see the same machine
        floor.append(shown(os.path.join(bin_dir, "floor_window")))
        window.append(shown(os.path.join(bin_dir, "window_bench")))
    return (min(floor), statistics.median(floor)), (min(window), statistics.median(window))


def startup_instructions(bin_dir):
    """Instructions from process start to shown, counted by callgrind (repeatable however busy
    the machine is), or None without valgrind."""
    if not shutil.which("valgrind"):
        return None
    counts = []
    for command in ([os.path.join(bin_dir, "floor_window"), "0"],
                    [os.path.join(bin_dir, "window_bench"), "startup", "0"]):
        with tempfile.NamedTemporaryFile(suffix=".callgrind") as out:
            subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out.name] + command,
                           env=offscreen(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            summary = [line for line in open(out.name) if line.startswith("summary:")]
            counts.append(int(summary[0].split()[1]))
    return counts


def window_time(bin_dir, mode, path, repeats):
    env = offscreen()

    def measure():
        _, rss, out = run([os.path.join(bin_dir, "window_bench"), mode, path], env=env, stdout=None)
        return float(out.strip()), rss

    return median_of(repeats, measure)


def systems(folder, quick):
    """(label, path, races/skills/classes, flags) of every system file measured."""
    files = [("default.stm", os.path.join(ROOT, "systems", "default.stm"), "7/45/11", "as shipped")]
    counts = [1000, 4000] if quick else [1000, 4000, 16000, 32767]
    for flags in ("short", "long"):
        for n in counts:
            path = os.path.join(folder, "%s-%d.stm" % (flags, n))
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make-system.py"),
                            "--races", str(n), "--skills", str(n), "--classes", str(n),
                            "--flags", flags, path], check=True)
            files.append(("%d each, %s flags" % (n, flags), path, "%d/%d/%d" % (n, n, n), flags))
    return files


def svg_plot(points, path):
    """A log-log plot of load time against file size, one line per way of loading."""
    width, height, left, bottom, top, right = 720, 400, 70, 50, 20, 210
    xs = [p[0] for series in points.values() for p in series]
    ys = [p[1] for series in points.values() for p in series]
    lx0, lx1 = math.floor(math.log10(min(xs))), math.ceil(math.log10(max(xs)))
    ly0, ly1 = math.floor(math.log10(min(ys))), math.ceil(math.log10(max(ys)))

    def place(x, y):
        px = left + (math.log10(x) - lx0) / (lx1 - lx0) * (width - left - right)
        py = height - bottom - (math.log10(y) - ly0) / (ly1 - ly0) * (height - bottom - top)
        return px, py

    colours = {"wc -l": "#1f77b4", "kinsmith check": "#d62728", "window": "#2ca02c"}
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
           'font-size="12">' % (width, height), '<rect width="100%" height="100%" fill="white"/>']
    for e in range(lx0, lx1 + 1):
        x, _ = place(10 ** e, 10 ** ly0)
        out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#ddd"/>' % (x, top, x, height - bottom))
        out.append('<text x="%.1f" y="%d" text-anchor="middle">10^%d</text>' % (x, height - bottom + 16, e))
    for e in range(ly0, ly1 + 1):
        _, y = place(10 ** lx0, 10 ** e)
        out.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#ddd"/>' % (left, y, width - right, y))
        out.append('<text x="%d" y="%.1f" text-anchor="end">10^%d</text>' % (left - 6, y + 4, e))
    out.append('<text x="%d" y="%d" text-anchor="middle">file size (bytes)</text>'
               % ((left + width - right) / 2, height - 12))
    out.append('<text x="16" y="%d" transform="rotate(-90 16 %d)" text-anchor="middle">load time (ms)</text>'
               % ((top + height - bottom) / 2, (top + height - bottom) / 2))
    for i, (name, series) in enumerate(sorted(points.items())):
        colour = colours[name.split(",")[0]]
        dash = ' stroke-dasharray="6,3"' if "long" in name else ""
        series = sorted(series)
        coords = " ".join("%.1f,%.1f" % place(x, y) for x, y in series)
        out.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="2"%s/>'
                   % (coords, colour, dash))
        for x, y in series:
            px, py = place(x, y)
            out.append('<circle cx="%.1f" cy="%.1f" r="3" fill="%s"/>' % (px, py, colour))
        y = top + 20 + 18 * i
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="2"%s/>'
                   % (width - right + 10, y - 4, width - right + 34, y - 4, colour, dash))
        out.append('<text x="%d" y="%d">%s</text>' % (width - right + 40, y, name))
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="small files only, for a try run")
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "benchmarks.md"))
    args = parser.parse_args()
    bin_dir = os.path.join(args.build, "bin")
    kinsmith = os.path.join(bin_dir, "kinsmith")
    folder = tempfile.mkdtemp(prefix="kinsmith-bench-")
    try:
        print("start-up ...", flush=True)
        floor, window = startup(bin_dir, max(args.repeats * 8, 9))
        instructions = startup_instructions(bin_dir)

        rows, plot = [], {}
        for label, path, counts, flags in systems(folder, args.quick):
            print("load", label, "...", flush=True)
            size = os.path.getsize(path)
            wc, _ = median_of(args.repeats, lambda: run(["wc", "-l", path])[:2])
            check, check_rss = median_of(args.repeats, lambda: run([kinsmith, "check", path])[:2])
            load, window_rss = window_time(bin_dir, "load", path, args.repeats)
            rows.append((label, size, wc * 1000, check * 1000, check_rss, load, window_rss))
            # One line per way of loading and kind of file, so that each shows its own growth.
            for family in (["short", "long"] if flags == "as shipped" else [flags]):
                for way, ms in (("wc -l", wc * 1000), ("kinsmith check", check * 1000),
                                ("window", load)):
                    plot.setdefault("%s, %s flags" % (way, family), []).append((size, ms))

        print("generate ...", flush=True)
        generate = {}
        for name in ("short", "long"):
            paths = sorted((p for p in systems_paths(folder) if os.path.basename(p).startswith(name)),
                           key=os.path.getsize)
            if paths:
                generate[os.path.basename(paths[-1])] = window_time(bin_dir, "generate", paths[-1], args.repeats)[0]
        count = 100000
        npc_time, _ = median_of(3, lambda: run([kinsmith, "npc", "--json", "--count", str(count), "--seed", "1",
                                                os.path.join(ROOT, "systems", "default.stm")])[:2])
        svg_plot(plot, os.path.join(os.path.dirname(args.output), "load-scaling.svg"))
        write_report(args, floor, window, instructions, rows, generate, count, npc_time)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def systems_paths(folder):
    return [os.path.join(folder, name) for name in os.listdir(folder) if name.endswith(".stm")]


def write_report(args, floor, window, instructions, rows, generate, count, npc_time):
    lines = ["# Benchmarks", "",
             "Written by `make bench` (`python3 bench/run.py`); every figure below comes from one run on one "
             "machine, so compare the ratios, not the absolute times.", "",
             "Machine: %s, %d cores, Python %s, run %s." % (platform.platform(), os.cpu_count(),
                                                           platform.python_version(),
                                                           time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())),
             "", "## Start-up", "",
             "From process start to the main window shown with `default.stm` loaded, against a bare Qt "
             "Widgets window with one button built in the same tree (`bench/FloorWindow.cpp`), both on "
             "the offscreen platform, %d alternating runs each. The fastest run is the measure: "
             "on a shared machine every other run only adds waiting to it." % max(args.repeats * 8, 9), "",
             "| program | fastest (ms) | median (ms) |", "|---|---:|---:|",
             "| bare Qt window (floor) | %.1f | %.1f |" % floor,
             "| Simple Kinsmith | %.1f | %.1f |" % window, "",
             "**Ratio: %.2f × the floor** (fastest runs; %.2f for the medians; goal: at most 1.3)."
             % (window[0] / floor[0], window[1] / floor[1]), ""]
    if instructions:
        lines += ["Instructions from process start to shown, counted by callgrind: floor %.1f million, "
                  "Simple Kinsmith %.1f million, **%.2f ×**. Most of either is Qt starting up, reading "
                  "the font configuration and drawing; the window's own share is its 60-odd controls, "
                  "a second (fixed-pitch) font and the text it draws."
                  % (instructions[0] / 1e6, instructions[1] / 1e6, instructions[1] / instructions[0]), ""]
    lines += [
             "## Loading system files", "",
             "Generated files (`bench/make-system.py`, none committed): N races, N skills and N classes; "
             "short flag strings hold one flag per class line, long ones one flag per skill. Times are "
             "medians of %d runs; memory is the peak resident set of the process." % args.repeats, "",
             "| file | size (MB) | `wc -l` (ms) | `kinsmith check` (ms) | × wc | check peak (MB) | "
             "window load (ms) | × wc | window peak (MB) |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for label, size, wc, check, check_rss, load, window_rss in rows:
        lines.append("| %s | %.2f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |"
                     % (label, size / 1e6, wc, check, check / wc, check_rss / 1024, load, load / wc,
                        window_rss / 1024))
    lines += ["", "Peak memory includes the file itself, which the loader maps into memory and reads in place.",
              "", "![Load time against file size](load-scaling.svg)", "",
              "## Generate", "",
              "| system | one Generate in the window (ms) |", "|---|---:|"]
    for name, ms in generate.items():
        lines.append("| %s | %.2f |" % (name, ms))
    lines += ["", "`kinsmith npc --json --count %d --seed 1 systems/default.stm`: %.2f s, **%.0f NPCs per second**."
              % (count, npc_time, count / npc_time), "",
              "## Reproducing", "", "    make bench                      # builds build-bench (Release) and runs everything",
              "    python3 bench/run.py --quick    # small files only", ""]
    with open(args.output, "w") as f:
        f.write("\n".join(lines))
    print("wrote", args.output)


if __name__ == "__main__":
    sys.exit(main())
