#!/usr/bin/env python3
"""Runs the benchmarks and writes docs/benchmarks.md and docs/load-scaling.svg.

Absolute times on a shared machine are noise; every figure here is a paired ratio: two whole
processes run in turn (A B A B ...), one ratio B/A per pair, reported as the median and the range
of the ratios with their number. Memory is the peak resident set of the measured process itself,
as the kernel accounts it (its rusage, launched by /usr/bin/time, whose own image before the exec
is about 1 MB), never that of this script.
"""

import argparse
import filecmp
import math
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT = os.path.join(ROOT, "systems", "default.stm")
DEVNULL = os.open(os.devnull, os.O_RDWR)


# --- running -----------------------------------------------------------------------------------

def spawn(command, env, stdout=DEVNULL):
    """Runs a command to its end; gives its wall time in seconds. The process is started with
    posix_spawn, so the time holds no copy of this script."""
    start = time.monotonic()
    pid = os.posix_spawn(command[0], command, env, file_actions=[
        (os.POSIX_SPAWN_DUP2, DEVNULL, 0), (os.POSIX_SPAWN_DUP2, stdout, 1),
        (os.POSIX_SPAWN_DUP2, DEVNULL, 2)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("failed: " + " ".join(command))
    return elapsed


def output_of(command, env):
    return subprocess.run(command, env=env, check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout.decode()


def peak_memory(command, env):
    """The peak resident set of the command's process, in MB."""
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command, env=env,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1]) / 1024


def paired(measure_a, measure_b, pairs):
    """Runs A and B in turn; gives the ratios B/A and the values of each."""
    measure_a(), measure_b()  # warm the caches of both
    a, b = [], []
    for _ in range(pairs):
        a.append(measure_a())
        b.append(measure_b())
    return Pairs(a, b)


class Pairs:
    def __init__(self, a, b):
        self.a, self.b = a, b
        self.ratios = [y / x for x, y in zip(a, b)]

    def ratio(self):
        return statistics.median(self.ratios)

    def text(self, digits=2):
        return "%.*f × (%.*f–%.*f, %d pairs)" % (digits, self.ratio(), digits, min(self.ratios),
                                                  digits, max(self.ratios), len(self.ratios))

    def median_a(self):
        return statistics.median(self.a)

    def median_b(self):
        return statistics.median(self.b)


def verdict(value, limit, smaller_is_better=True, unit="×"):
    met = value <= limit if smaller_is_better else value >= limit
    if met:
        return "**met** (target %s %g%s)" % ("≤" if smaller_is_better else "≥", limit, unit)
    miss = value / limit if smaller_is_better else limit / value
    return "**missed** by %.2f × (target %s %g%s)" % (miss, "≤" if smaller_is_better else "≥",
                                                      limit, unit)


# --- platforms ---------------------------------------------------------------------------------

def platform_env(name, display=None):
    env = dict(os.environ)
    runtime = os.path.join(tempfile.gettempdir(), "kinsmith-bench-runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env["XDG_RUNTIME_DIR"] = runtime
    env["QT_QPA_PLATFORM"] = name
    if display:
        env["DISPLAY"] = display
    return env


class VirtualDisplay:
    """An Xvfb server for the runs on a real X server, or None without Xvfb."""

    def __enter__(self):
        self.process = None
        if not shutil.which("Xvfb"):
            return None
        for number in range(90, 120):
            if not os.path.exists("/tmp/.X11-unix/X%d" % number):
                break
        self.process = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1280x1024x24",
                                         "-nolisten", "tcp", "-noreset"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                return ":%d" % number
            time.sleep(0.05)
        return None

    def __exit__(self, *args):
        if self.process:
            self.process.terminate()
            self.process.wait()


# --- the benchmarks ----------------------------------------------------------------------------

def startup(bench_dir, env, pairs):
    """Floor against the window, to the window mapped and to its first frame painted, and the
    peak memory of each process (the median of three runs)."""
    def command(program):
        return [os.path.join(bench_dir, program)] + (["startup"] if program == "window_bench" else [])

    def measure(program):
        def run():
            mapped, painted = output_of(command(program) + [str(time.monotonic_ns())], env).split()
            return int(mapped) / 1e6, int(painted) / 1e6
        return run

    floor, window = measure("floor_window"), measure("window_bench")
    floor(), window()
    runs_a, runs_b = [], []
    for _ in range(pairs):
        runs_a.append(floor())
        runs_b.append(window())
    memory = [statistics.median(peak_memory(command(program) + ["0"], env) for _ in range(3))
              for program in ("floor_window", "window_bench")]
    return {"mapped": Pairs([r[0] for r in runs_a], [r[0] for r in runs_b]),
            "painted": Pairs([r[1] for r in runs_a], [r[1] for r in runs_b]),
            "memory": memory}


def callgrind(command, env, out):
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command,
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    for line in open(out):
        if line.startswith("summary:") or line.startswith("totals:"):
            return int(line.split()[1])
    return 0


def annotate(out, inclusive):
    """(cost, function, object) of each function of a callgrind run, costliest first."""
    report = subprocess.run(["callgrind_annotate", "--inclusive=" + ("yes" if inclusive else "no"), out],
                            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
    entries = []
    for line in report.splitlines():
        match = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+(?:[^:\s]*:)?(.*?)(?:\s+\[([^\]]*)\])?$", line)
        if match and "PROGRAM TOTALS" not in line:
            entries.append((int(match.group(1).replace(",", "")), match.group(2), match.group(3) or ""))
    return entries


def profile(out, total, build_dir, rows=10):
    """Two lists: the program's own functions with all they call, and the functions that take
    the most by themselves, wherever they are."""
    def row(cost, name):
        return "| %.1f %% | `%s` |" % (100.0 * cost / total, name[:110].replace("|", "\\|"))

    own, seen = [], set()
    for cost, name, where in annotate(out, True):
        if (where.startswith(build_dir) and cost <= total and name not in seen
                and not re.match(r"(main|\(below main\)|0x)", name)):
            seen.add(name)
            own.append(row(cost, name))
    itself = [row(cost, "%s` in `%s" % (name, os.path.basename(where)) if where else name)
              for cost, name, where in annotate(out, False) if not name.startswith("0x")]
    return own[:rows], itself[:rows]


def make_systems(folder, quick):
    """(label, path, flags) of the generated files: short flags are one a class line, long ones
    one a skill, a number that many. The 1 GB file (32767 each, long flags) is left out when quick."""
    counts = {"short": [1000, 32767], "1000": [32767],
              "long": [1000, 5745] if quick else [1000, 5745, 16000, 32767]}
    files = [("default.stm", DEFAULT, "as shipped")]
    for flags, numbers in counts.items():
        for n in numbers:
            path = os.path.join(folder, "%s-%d.stm" % (flags, n))
            if not os.path.exists(path):
                subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make-system.py"),
                                "--races", str(n), "--skills", str(n), "--classes", str(n),
                                "--flags", flags, path], check=True)
            files.append(("%d each, %s flags" % (n, flags), path, flags))
    return files


def check_json(kinsmith, cat, files, folder, env, pairs):
    """`kinsmith check --json` on each file to /dev/null, paired with `cat` of its own output
    saved to a file; the peak memory of the JSON and of the plain check."""
    rows = []
    for label, path in files:
        print("  ", label, flush=True)
        saved = os.path.join(folder, "check.json")
        command = [kinsmith, "check", "--json", path]
        with open(saved, "wb") as out:
            spawn(command, env, stdout=out.fileno())
        size = os.path.getsize(saved)
        try:
            times = paired(lambda: spawn([cat, saved], env), lambda: spawn(command, env),
                           pairs if os.path.getsize(path) < 5e8 else max(3, pairs // 2))
        finally:
            os.remove(saved)
        rows.append((label, size, times, peak_memory(command, env),
                     peak_memory([kinsmith, "check", path], env)))
    return rows


def make_hostile(folder):
    files = []
    for kind in ("race-ability", "skill-key", "backslashes"):
        path = os.path.join(folder, "hostile-%s.stm" % kind)
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make-hostile.py"), kind, path],
                       check=True)
        files.append((kind, path))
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
    out.append('<text x="16" y="%d" transform="rotate(-90 16 %d)" text-anchor="middle">load time, median (ms)</text>'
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
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--quick", action="store_true", help="small files and few pairs, for a try run")
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "benchmarks.md"))
    parser.add_argument("--only", choices=["check", "against", "startup"],
                        help="check: only the loading and `kinsmith check` figures and the profiles, "
                             "their sections replaced in the output, the others kept; against: "
                             "only the pairing with --against's build; startup: only the start-up")
    parser.add_argument("--against", metavar="BUILD",
                        help="an earlier build tree (Release, its programs in BUILD/bin): its "
                             "`kinsmith` paired with this build's on the same commands")
    args = parser.parse_args()
    if args.quick:
        args.pairs = 3
    build_dir = os.path.abspath(args.build)
    # kinsmith in bin/, as a user runs it; the programs made for the benchmarks in bench/bin/.
    bin_dir, bench_dir = os.path.join(build_dir, "bin"), os.path.join(build_dir, "bench", "bin")
    kinsmith = os.path.join(bin_dir, "kinsmith")
    bench = os.path.join(bench_dir, "window_bench")
    wc, cat = shutil.which("wc"), shutil.which("cat")
    offscreen = platform_env("offscreen")
    report = Report(args)
    folder = tempfile.mkdtemp(prefix="kinsmith-bench-")
    try:
        if args.only == "against":
            if not args.against:
                parser.error("--only against needs --against BUILD")
            report.against(against(args, kinsmith, folder, offscreen))
            report.write_sections()
            return
        if args.only == "startup":
            startups = {"offscreen": startup(bench_dir, offscreen, 4 * args.pairs)}
            with VirtualDisplay() as display:
                if display:
                    startups["Xvfb"] = startup(bench_dir, platform_env("xcb", display),
                                               4 * args.pairs)
            report.startup(startups)
            report.write_sections()
            return
        if args.only == "check":
            loading(report, args, kinsmith, bench, wc, cat, folder, offscreen)
            report.notes()
            report.profiles(profiles(build_dir, folder, offscreen))
            report.write_sections()
            return
        print("start-up ...", flush=True)
        startups = {"offscreen": startup(bench_dir, offscreen, 4 * args.pairs)}
        with VirtualDisplay() as display:
            if display:
                startups["Xvfb"] = startup(bench_dir, platform_env("xcb", display), 4 * args.pairs)
                xvfb = platform_env("xcb", display)
                hostile_xvfb = True
            else:
                xvfb, hostile_xvfb = None, False
            report.startup(startups)

            loading(report, args, kinsmith, bench, wc, cat, folder, offscreen)

            print("generate ...", flush=True)
            generate = []
            for label, path, _ in [r for r in make_systems(folder, True) if "32767" in r[0]]:
                generate.append((label, paired(
                    lambda: float(output_of([bench, "generate", DEFAULT], offscreen)),
                    lambda: float(output_of([bench, "generate", path], offscreen)), args.pairs)))
            report.generate(generate)

            print("kinsmith npc ...", flush=True)
            report.npc(npc(kinsmith, cat, folder, offscreen, args.pairs))

            print("hostile files ...", flush=True)
            hostile = []
            for kind, path in make_hostile(folder):
                print("  ", kind, flush=True)
                platforms = [("offscreen", offscreen)] + ([("Xvfb", xvfb)] if hostile_xvfb else [])
                for name, env in platforms:
                    times = paired(lambda: float(output_of([bench, "hostile", DEFAULT], env)),
                                   lambda: float(output_of([bench, "hostile", path], env)),
                                   max(3, args.pairs // 2))
                    hostile.append((kind, name, os.path.getsize(path), times,
                                    peak_memory([bench, "hostile", path], env)))
            report.hostile(hostile)

        if args.against:
            report.against(against(args, kinsmith, folder, offscreen))

        print("kinsmith lsp ...", flush=True)
        report.language_server(language_servers(kinsmith, folder, offscreen, args.quick))

        report.notes()
        if shutil.which("valgrind") and shutil.which("callgrind_annotate"):
            print("profiles ...", flush=True)
            report.profiles(profiles(build_dir, folder, offscreen))
        report.write()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def loading(report, args, kinsmith, bench, wc, cat, folder, offscreen):
    """The loading table, its plot and `kinsmith check --json`."""
    print("loading ...", flush=True)
    rows, plot = [], {}
    systems = make_systems(folder, args.quick)
    for label, path, flags in systems:
        print("  ", label, flush=True)
        # Runs of a few milliseconds are the noisiest: their medians are taken of more pairs,
        # as the start-up's are.
        size = os.path.getsize(path)
        pairs = max(3, args.pairs // 2) if size > 5e8 else args.pairs if size > 1e8 else 4 * args.pairs
        check = paired(lambda: spawn([wc, "-l", path], offscreen),
                       lambda: spawn([kinsmith, "check", path], offscreen), pairs)
        window = paired(lambda: spawn([kinsmith, "check", path], offscreen),
                        lambda: float(output_of([bench, "load", path], offscreen)) / 1000, pairs)
        rows.append((label, path, check, window, peak_memory([kinsmith, "check", path], offscreen),
                     peak_memory([bench, "load", path], offscreen)))
        for family in (["short", "long"] if flags == "as shipped" else [flags]):
            for way, ms in (("wc -l", check.median_a()), ("kinsmith check", check.median_b()),
                            ("window", window.median_b())):
                plot.setdefault("%s, %s flags" % (way, family), []).append(
                    (os.path.getsize(path), ms * 1000))
    svg_plot(plot, os.path.join(os.path.dirname(args.output), "load-scaling.svg"))
    report.loading(rows)
    print("kinsmith check --json ...", flush=True)
    report.check_json(check_json(kinsmith, cat, [(label, path) for label, path, _ in systems
                                                 if label.startswith("32767 each")],
                                 folder, offscreen, args.pairs))


def against(args, kinsmith, folder, env):
    """The same commands of an earlier build's `kinsmith` (A) and of this build's (B), each to
    /dev/null, with the peak memory of each."""
    earlier = os.path.join(os.path.abspath(args.against), "bin", "kinsmith")
    print("against", earlier, "...", flush=True)
    systems = {label: path for label, path, _ in make_systems(folder, args.quick)}
    commands = [("`check`", "default.stm", ["check", DEFAULT]),
                ("`check`", "32767 each, short flags", ["check", systems["32767 each, short flags"]]),
                ("`check`", "32767 each, 1000 flags", ["check", systems["32767 each, 1000 flags"]]),
                ("`check --json`", "32767 each, short flags",
                 ["check", "--json", systems["32767 each, short flags"]]),
                ("`npc --count 100000`", "default.stm",
                 ["npc", "--count", "100000", "--seed", "1", DEFAULT]),
                ("`npc --json --count 100000`", "default.stm",
                 ["npc", "--json", "--count", "100000", "--seed", "1", DEFAULT])]
    if not args.quick:
        commands.insert(3, ("`check`", "32767 each, long flags",
                            ["check", systems["32767 each, long flags"]]))
    rows = []
    for command, label, arguments in commands:
        print("  ", command, label, flush=True)
        big = os.path.getsize(arguments[-1]) > 5e8
        pairs = max(3, args.pairs // 2) if big else 4 * args.pairs
        times = paired(lambda: spawn([earlier] + arguments, env),
                       lambda: spawn([kinsmith] + arguments, env), pairs)
        rows.append((command, label, times, peak_memory([earlier] + arguments, env),
                     peak_memory([kinsmith] + arguments, env)))
    return rows


def npc(kinsmith, cat, folder, env, pairs):
    count = 1000000
    results = {}
    for form, extra in (("JSON", ["--json"]), ("text", [])):
        command = [kinsmith, "npc"] + extra + ["--count", str(count), "--seed", "1", DEFAULT]
        saved, again = (os.path.join(folder, "npc-%s.%s" % (form, n)) for n in ("out", "again"))
        for path in (saved, again):
            with open(path, "wb") as out:
                spawn(command, env, stdout=out.fileno())
        same = filecmp.cmp(saved, again, shallow=False)
        os.remove(again)
        results[form] = (paired(lambda: spawn([cat, saved], env), lambda: spawn(command, env), pairs),
                         count, same, peak_memory(command, env))
        # Without --seed every roll reseeds from the clock, as the window's Generate does.
        unseeded = [c for c in command if c not in ("--seed", "1")]
        results[form + ", unseeded"] = (
            paired(lambda: spawn([cat, saved], env), lambda: spawn(unseeded, env), pairs), count,
            None, peak_memory(unseeded, env))
        os.remove(saved)
    return results


def profiles(build_dir, folder, env):
    """(what, instructions, table) of the runs whose time is worth seeing by function."""
    runs = []
    bin_dir, bench_dir = os.path.join(build_dir, "bin"), os.path.join(build_dir, "bench", "bin")
    short = os.path.join(folder, "short-32767.stm")
    for what, command in (
            ("bare Qt window to its first frame", [os.path.join(bench_dir, "floor_window"), "0"]),
            ("Simple Kinsmith to its first frame", [os.path.join(bench_dir, "window_bench"), "startup", "0"]),
            ("`kinsmith check` on 32767 each, short flags", [os.path.join(bin_dir, "kinsmith"), "check", short]),
            ("`kinsmith npc --count 20000` (text)",
             [os.path.join(bin_dir, "kinsmith"), "npc", "--count", "20000", "--seed", "1", DEFAULT]),
            ("`kinsmith npc --json --count 20000`",
             [os.path.join(bin_dir, "kinsmith"), "npc", "--json", "--count", "20000", "--seed", "1", DEFAULT])):
        out = os.path.join(folder, "profile.callgrind")
        total = callgrind(command, env, out)
        runs.append((what, total) + profile(out, total, build_dir))
    return runs



# --- the language server -----------------------------------------------------------------------

def language_server(kinsmith, path, env, changes):
    """Times `kinsmith lsp` as an editor drives it: the file is opened, then changed `changes`
    times (the system's name edited, the whole text sent, as the server asks), each time from
    the change's first byte written to the diagnostics read. Gives the times in seconds and the
    server's peak resident set in MB (through /usr/bin/time)."""
    import json
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    uri = "file://" + os.path.abspath(path)

    def framed(message):
        body = json.dumps(message).encode()
        return b"Content-Length: %d\r\n\r\n" % len(body) + body

    def receive(stream):
        length = None
        while True:
            line = stream.readline()
            if not line:
                raise RuntimeError("kinsmith lsp ended")
            if line == b"\r\n" and length is not None:
                return json.loads(stream.read(length))
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])

    def until_diagnostics(stream):
        while True:
            message = receive(stream)
            if message.get("method") == "textDocument/publishDiagnostics":
                return message

    with tempfile.NamedTemporaryFile("r", suffix=".rss") as report:
        server = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report.name, kinsmith, "lsp"],
                                  env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        server.stdin.write(framed({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                                   "params": {"capabilities": {}}}))
        server.stdin.flush()
        receive(server.stdout)
        server.stdin.write(framed({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {
            "textDocument": {"uri": uri, "languageId": "kinsmith", "version": 1, "text": text}}}))
        server.stdin.flush()
        until_diagnostics(server.stdout)
        times = []
        for version in range(2, changes + 2):
            name_end = text.index("\n", text.index("\n") + 1)
            edited = text[:name_end] + " %d" % version + text[name_end:]
            message = framed({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
                "textDocument": {"uri": uri, "version": version},
                "contentChanges": [{"text": edited}]}})
            start = time.monotonic()
            server.stdin.write(message)
            server.stdin.flush()
            diagnostics = until_diagnostics(server.stdout)
            times.append(time.monotonic() - start)
        server.stdin.write(framed({"jsonrpc": "2.0", "id": 2, "method": "shutdown"}))
        server.stdin.write(framed({"jsonrpc": "2.0", "method": "exit"}))
        server.stdin.close()
        if server.wait() != 0:
            raise RuntimeError("kinsmith lsp failed")
        return times, int(report.read().split()[-1]) / 1024, len(diagnostics["params"]["diagnostics"])


def language_servers(kinsmith, folder, env, quick):
    """(label, size, times, peak MB, diagnostics) of `kinsmith lsp` on the shipped system, the
    3.3 MB file (32767 each, short flags) and files of 33.6 MB and of nearly 64 MB (the largest
    it checks while typing), for the memory against the document's size."""
    files = [("default.stm", DEFAULT, 20), ("32767 each, short flags", os.path.join(folder, "short-32767.stm"), 10)]
    for n in ([] if quick else [5745, 8000]):
        path = os.path.join(folder, "lsp-long-%d.stm" % n)
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make-system.py"), "--races", str(n),
                        "--skills", str(n), "--classes", str(n), "--flags", "long", path], check=True)
        files.append(("%d each, long flags" % n, path, 5))
    rows = []
    for label, path, changes in files:
        times, peak, diagnostics = language_server(kinsmith, path, env, changes)
        rows.append((label, os.path.getsize(path), times, peak, diagnostics))
    return rows

class Report:
    def __init__(self, args):
        self.args = args
        self.lines = [
            "# Benchmarks", "",
            "Written by `make bench` (`python3 bench/run.py`). Every figure is a paired ratio: two whole "
            "processes run in turn, A B A B …, one ratio B/A per pair, given as the median with the range "
            "of the ratios and their number. Memory is the peak resident set of the measured process "
            "alone, as the kernel accounts it (its rusage under `/usr/bin/time`).", "",
            "Machine: %s, %d cores, Python %s, run %s." % (
                platform.platform(), os.cpu_count(), platform.python_version(),
                time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())), ""]

    def add(self, *lines):
        self.lines.extend(lines)

    def startup(self, startups):
        self.add("## Start-up", "",
                 "From process start to the main window with `default.stm` loaded, against the toolkit's "
                 "floor, a bare Qt Widgets window with one button built in the same tree "
                 "(`bench/FloorWindow.cpp`). *Mapped*: the platform's first Expose of the window, when "
                 "it is mapped and can be seen; *painted*: that first frame painted and handed to the "
                 "platform (`bench/FirstFrame.h`). The window reads its system file and takes its final "
                 "size before it is shown; it makes its widgets, shows the system and fits its captions "
                 "when that first Expose arrives, before the Expose is painted, so its first frame is "
                 "the one that shows the loaded system with its final captions. Memory: "
                 "the peak resident set of each process, the "
                 "median of three runs.", "",
                 "| platform | to the window mapped | to its first frame painted | floor, mapped / painted (ms) | peak memory, floor / window (MB) |",
                 "|---|---|---|---:|---:|")
        for name, result in startups.items():
            self.add("| %s | %s | %s | %.1f / %.1f | %.1f / %.1f |" % (
                name, result["mapped"].text(), result["painted"].text(),
                result["mapped"].median_a(), result["painted"].median_a(), *result["memory"]))
        self.add("")
        for name, result in startups.items():
            for moment in ("mapped", "painted"):
                self.add("- %s, %s: %s, aim 1.05 ×" % (name, moment, verdict(result[moment].ratio(), 1.15)))
        if "Xvfb" not in startups:
            self.add("- Xvfb is not installed: no figures on a real X server.")
        self.add("")

    def loading(self, rows):
        self.add("## Loading system files", "",
                 "Generated files (`bench/make-system.py`, none committed): N races, N skills and N "
                 "classes; short flag strings hold one flag per class line, long ones one flag per "
                 "skill, 1000 flags a thousand. "
                 "`kinsmith check` is paired with `wc -l` on the same file; the window's load (Change, "
                 "to the lists filled and painted, timed inside `window_bench load`) with the whole "
                 "`kinsmith check` process.", "",
                 "| file | size (MB) | `kinsmith check` / `wc -l` | check peak (MB) | window load / check | window peak (MB) |",
                 "|---|---:|---|---:|---|---:|")
        for label, path, check, window, check_rss, window_rss in rows:
            self.add("| %s | %.2f | %s | %.1f | %s | %.1f |" % (
                label, os.path.getsize(path) / 1e6, check.text(), check_rss, window.text(), window_rss))
        self.add("", "![Load time against file size](load-scaling.svg)", "")
        by_label = {r[0]: r for r in rows}
        for label, limit in (("32767 each, short flags", 10), ("32767 each, 1000 flags", 5),
                             ("5745 each, long flags", 5), ("32767 each, long flags", 5)):
            if label in by_label:
                self.add("- `kinsmith check`, %s (%.1f MB): %s" % (
                    label, os.path.getsize(by_label[label][1]) / 1e6,
                    verdict(by_label[label][2].ratio(), limit)))
        for label in ("32767 each, 1000 flags", "5745 each, long flags", "32767 each, long flags"):
            if label in by_label:
                self.add("- peak memory of `kinsmith check`, %s (%.1f MB): %.0f MB, %s" % (
                    label, os.path.getsize(by_label[label][1]) / 1e6, by_label[label][4],
                    verdict(by_label[label][4], 256, unit=" MB")))
        if "32767 each, long flags" not in by_label:
            self.add("- the 1 GB file (32767 each, long flags) is measured without `--quick`.")
        if "32767 each, short flags" in by_label:
            self.add("- the window's load of the 3.3 MB file against `kinsmith check`: %s" %
                     verdict(by_label["32767 each, short flags"][3].ratio(), 1.5))
        self.add("")

    def check_json(self, rows):
        self.add("## kinsmith check --json", "",
                 "`kinsmith check --json` on the files of 32767 classes to /dev/null, paired with "
                 "`cat` of the same output saved to a file; every class lists one flag per skill, so "
                 "the output is some 6 GB. The JSON is written a block at a time: its peak is set "
                 "against that of the plain `kinsmith check` on the same file, which keeps no record of the "
                 "tables (its report needs only their counts and the first names of the lists); the JSON "
                 "holds the records but the classes' flags, which it reads again from each class line as it "
                 "writes the class.", "",
                 "| file | output (GB) | check --json / cat | JSON peak (MB) | check peak (MB) |",
                 "|---|---:|---|---:|---:|")
        for label, size, times, json_rss, plain_rss in rows:
            self.add("| %s | %.2f | %s | %.1f | %.1f |" % (label, size / 1e9, times.text(), json_rss,
                                                          plain_rss))
        self.add("")
        for label, size, times, json_rss, plain_rss in rows:
            self.add("- %s: against `cat` %s; peak %s" % (
                label, verdict(times.ratio(), 3),
                verdict(json_rss - plain_rss, 64, unit=" MB above the plain check")))
        self.add("")

    def generate(self, generate):
        self.add("## Generate in the window", "",
                 "The mean of 20 Generates after loading a large file, paired with the same on "
                 "`default.stm`.", "", "| system | Generate / Generate on default.stm | ms, median |",
                 "|---|---|---:|")
        for label, pairs in generate:
            self.add("| %s | %s | %.2f |" % (label, pairs.text(), pairs.median_b()))
        self.add("")

    def npc(self, results):
        self.add("## kinsmith npc", "",
                 "`kinsmith npc [--json] --count 1000000 --seed 1 systems/default.stm` to /dev/null, paired "
                 "with `cat` of the same output saved to a file; the peak memory of the `kinsmith npc` "
                 "process. The unseeded rows leave out `--seed 1` and are paired with `cat` of the "
                 "seeded output.", "",
                 "| form | npc / cat | NPCs per second, median (range) | peak (MB) | same bytes on a second run |",
                 "|---|---|---|---:|---|")
        for form, (pairs, count, same, rss) in results.items():
            rates = [count / t for t in pairs.b]
            self.add("| %s | %s | %.0f (%.0f–%.0f) | %.1f | %s |" % (
                form, pairs.text(1), statistics.median(rates), min(rates), max(rates), rss,
                "—" if same is None else "yes" if same else "**no**"))
        self.add("")
        for form, (pairs, count, _, _) in results.items():
            self.add("- %s, NPCs per second: %s" % (form, verdict(count / pairs.median_b(), 250000,
                                                                  smaller_is_better=False, unit="")))
            self.add("- %s, against `cat`: %s" % (form, verdict(pairs.ratio(), 25)))
        self.add("", "The characters go out in blocks of 64 KB, each written straight as UTF-8 (the stat "
                 "block) or by one `JsonWriter` used again for each character; what follows from a "
                 "class or a race alone (the hit die to the class skills, the racial abilities) and "
                 "the line of scores are laid out once and copied in, so a character costs its own "
                 "name, race, class, scores and traits. The parts of a class, a race or the roll "
                 "settings are kept in a `WrittenParts` that `kinsmith npc` owns and passes to each "
                 "write, under the whole key compared by value; no part is kept in a function "
                 "static. Without any kept part the stat blocks of 100,000 characters took 0.57 s "
                 "against 0.07 s and the JSON 0.23 s against 0.08 s; with `WrittenParts`, paired "
                 "with the build before (Release, A B A B, 30 pairs, `--seed 1`): on `default.stm`, "
                 "300,000 characters, text 1.021 × (0.987–1.064), JSON 1.008 × (0.968–1.025), CSV "
                 "0.630 × (0.609–0.648, its class fields now kept whole), Markdown (100,000) 0.911 × "
                 "(0.888–0.977); on a system of 300 classes of 40 flags and 50 races (30,000 "
                 "characters, most parts made anew), text 1.024 × (0.987–1.063), JSON 1.041 × "
                 "(0.916–1.067), CSV 1.033 × (1.021–1.044). The batch generates into one character, "
                 "whose texts and lists are written over in their own room. What is left (perf, text) "
                 "is the writing of each character's own pieces, about a third of the run, and the "
                 "dice, about a quarter: the Mersenne Twister's draws and the sums of the best three. "
                 "Before these "
                 "changes, on the same machine in the same hour: text 235,600 NPCs a second (20.1 × "
                 "`cat`), JSON 335,083 (11.0 × `cat`); paired with that build, A B A B (8 pairs), this "
                 "one takes 0.28 × (0.24–0.37) of its time for the text and 0.50 × (0.47–0.75) for the "
                 "JSON, and the output is the same, byte for byte, in all four forms. Unseeded, every "
                 "roll reseeds: the generator reads the system's entropy once at the start and mixes "
                 "it with the clock and a count for each roll, where it read the entropy and ran a "
                 "seed sequence every time (one unseeded text run took about 14 s, some 72,000 a "
                 "second); what each reseed still costs is the Mersenne Twister's new state.", "")

    def hostile(self, rows):
        self.add("## Hostile files", "",
                 "`default.stm` with one field made huge (`bench/make-hostile.py`). `window_bench hostile` "
                 "loads the file and times every Generate, Reroll Scores and selection of a race or a "
                 "class (the first twelve of each list, five rounds), each to the window painted again; "
                 "its figure is the slowest of them, paired with the same on `default.stm`.", "",
                 "| file | platform | size (MB) | slowest command (ms), median (range) | against default.stm | peak (MB) | peak / size |",
                 "|---|---|---:|---|---|---:|---:|")
        for kind, name, size, times, rss in rows:
            self.add("| %s | %s | %.1f | %.1f (%.1f–%.1f) | %s | %.0f | %.1f |" % (
                kind, name, size / 1e6, times.median_b(), min(times.b), max(times.b), times.text(1),
                rss, rss * 1048576 / size))
        self.add("")
        for kind, name, size, times, rss in rows:
            self.add("- %s, %s: slowest command %s; memory %s" % (
                kind, name, verdict(times.median_b(), 50, unit=" ms"),
                verdict(rss * 1048576 / size, 3)))
        self.add("")

    def profiles(self, runs):
        self.add("## Where the time goes", "",
                 "Instructions counted by callgrind (the same on any machine, however busy): the "
                 "program's own functions with all they call, then the functions that take the most "
                 "by themselves, in the program or in the libraries. `FirstFrame::eventFilter` is the "
                 "first frame itself: the widgets paint while it hands on the Expose.", "")
        for what, total, own, itself in runs:
            self.add("### %s: %.1f million instructions" % (what, total / 1e6), "",
                     "| share, with callees | own function |", "|---:|---|", *own, "",
                     "| share, itself | function |", "|---:|---|", *itself, "")

    def notes(self):
        self.add("## Why a target is missed, and what is left", "",
                 "- **Start-up.** Fontconfig reads its configuration and caches the first time a font is "
                 "asked for (some 28 million instructions, most of the font database's fill); that read "
                 "runs on a thread of its own (`FontWarmUp`) from before the application is made. Qt's own"
                 " fill of its font database (about 9 million instructions), loading the window's two "
                 "faces (about 10 million) and making the widgets (the three `QPlainTextEdit`s first) come"
                 " after it, as the frames' titles, the boxes and the captions measure their text as they "
                 "are made. The window does that only once it is mapped: it reads `default.stm`, takes the"
                 " height of the band of names and traits from the layout's numbers (no font needed) and "
                 "is shown at that size with no widget; when its first Expose arrives it makes its "
                 "widgets, shows the load, fits the captions and handles the events they posted, and only "
                 "then is that Expose painted. The read's thread used to hold up the window before it was "
                 "mapped: Linux started it on the processor of the main thread, where the two took turns "
                 "while the application connected to the display, and on another processor it still held "
                 "up the display server, which wakes for each request of the connection and waited behind "
                 "the read where it ran (up to 5.7 milliseconds of the server's waits in one start, in the"
                 " scheduler's own trace). The read now starts on the other processors and runs at the "
                 "idle priority, which gives its processor at once to any thread of the ordinary priority;"
                 " as that priority cannot be raised again, nothing waits for the read: when the widgets "
                 "are first made, a read still under way is left to end by itself while Qt reads in the "
                 "main thread as without a warm-up (fontconfig keeps the configuration whose read ends "
                 "first), and a read not yet begun is not done. The same hour on Xvfb, four runs of each "
                 "build in turn (40 pairs each against the floor): to the window mapped 1.05–1.08 × the "
                 "floor instead of 1.20–1.26 ×, to its first frame 1.05–1.08 × instead of 1.15–1.22 × "
                 "(paired with each other directly, 0.85 × to the window mapped and 0.87 × to its first "
                 "frame, 40 pairs). Its first frame is pixel for pixel the one before (light and dark, at "
                 "the start and after Generate, under Xvfb), the same size, with Generate focused. Tried "
                 "and left out: filling Qt's font database on a second thread once the application is made"
                 " (the font database's functions may be called from any thread) put the window on the "
                 "screen 0.5 to 2 milliseconds later, as it ran beside the window's requests to the "
                 "display, for no first frame gained (1.10–1.14 × against 1.05–1.07 × to the window "
                 "mapped, interleaved runs of 50 to 60 starts); a shorter turn for the read (a 0.1 "
                 "millisecond slice) left the display server's waits as they were. What is left before the"
                 " window is mapped is about 2 milliseconds: the larger program's start before `main` (0.3"
                 " to 0.9 milliseconds more than the floor's; it binds some 300 of the libraries' symbols "
                 "as it loads, the floor a few), the window's own start between the application and its "
                 "show (the services, the read of `default.stm`, the window made with its title and icons:"
                 " about 0.7 milliseconds), and a longer wait for the Expose after the show. Between the "
                 "window mapped and its first frame the platform shows the window unpainted (on Xvfb, "
                 "black) for the time of the widgets, about 13 milliseconds, as long as the floor's; the "
                 "first frame the program paints is the whole window, and of its painting (some 12 million"
                 " instructions) about 7 million load and draw the glyphs (`QFontEngineFT::loadGlyph`). "
                 "The offscreen platform makes its application at once, so the read has little to overlap "
                 "there and the window's first frame mostly does the read itself (1.23–1.29 × against "
                 "1.28–1.34 ×).",
                 "- **`kinsmith check` on the files of 32,767 classes with short or 1,000 flags.** `check`"
                 " reads each file once: the warnings review follows the load's own read "
                 "(`loadAndReviewSystemFile`), where it used to read the file a second time before the "
                 "load (then about 60 % of the run). Its report needs the system's name, counts and the "
                 "first names of the lists, not the records, so that load keeps none (`RecordsKept::None`): each line is read into "
                 "one scratch record, in the memory the line before left it, and the last file's load is "
                 "left for the end of the process to give back rather than released block by block. The "
                 "`flags-short` warning that each of the 32,767 classes gets (one or 1,000 flags for "
                 "32,767 skills) is kept as its parts, the class's name and three numbers, its text of "
                 "some 150 characters is written in UTF-8 straight into the report's block (the class's "
                 "name through the writer of printable text, which takes sixteen units of printable ASCII "
                 "at a time). The duplicate-name table (`FirstNames`) keeps the short names' units in one "
                 "block and a byte of each name's hash in a table of its own (64 KB for 32,767 names), "
                 "which a look-up reads before any entry; names are hashed without their letter case four "
                 "units at a time. Against the build before these changes, by callgrind and the kernel's "
                 "counts: on the 3.3 MB file 312 million instructions to 199 million, 8,400 page faults to"
                 " 3,700, a peak of 37.8 MB to 22.1 MB; on the 36 MB file of 1,000 flags a class 394 "
                 "million to 261 million, 9,500 page faults to 3,700, 41.8 MB to 22.1 MB. Since then the "
                 "memory the check touches has halved again, as every page of it is a fault of some 3 to 5 "
                 "microseconds here (a process that writes 13 MB of fresh memory takes 10 to 14 ms): the "
                 "report's load keeps the first twenty names of each list and their lengths, not all "
                 "32,767, so the scratch record's name is held by no list and every line is read into its "
                 "memory; the review keeps no lists of its own; `FirstNames` keeps a short name of Latin-1 "
                 "units as its line, its length and a byte a unit in a block left unwritten until names "
                 "fill it, and hashes a short ASCII name as those bytes, eight at a time; the flag "
                 "warnings share one text of their classes' names instead of a text each. Fewer "
                 "instructions: a line of ASCII is widened sixteen bytes at a time and resized once (not at"
                 " all when as long as the one before), its end looked for sixteen bytes at a time in its "
                 "first 64; the review and the report skip a race's ability list, which no one of them "
                 "reads, and take a class's flags from the column the parser found; the report writes each "
                 "warning through a pointer into its block and keeps the text after a flag warning's "
                 "class name for the next of the same counts; a long line's blocks of 64 bytes are looked "
                 "at for a line end only when their least byte is CR or below. By callgrind and the "
                 "kernel's counts: on the 3.3 MB file 199 million instructions to 118 million, 3,700 page "
                 "faults to 1,830, a peak of 22.1 MB to 14.7 MB; on the 36 MB file 261 million to 173 "
                 "million, 3,700 to 1,840, 22.2 MB to 14.9 MB. Then the report's load and the review left "
                 "the classes' flags unread (the review checks them in the line's text, the report keeps "
                 "no record), and the search for a field's \";\" and the copy of a field as long as the "
                 "one before were written into their callers: on the 3.3 MB file 118 million "
                 "instructions to 105 million, on the 36 MB file 173 million to 139 million, the page "
                 "faults and peaks as they were. Then the review kept each flag warning as its parts in 32 "
                 "bytes (`SystemFileWarnings`, made into a `SystemFileWarning` as it is read) instead of "
                 "an 80-byte warning holding a share of the names' text: on the 3.3 MB file 1,854 page "
                 "faults to 1,516, a peak of 14.7 MB to 13.3 MB. Then the flag warnings of class lines "
                 "one after another with the same counts were kept as one run, each warning as its "
                 "column, last flag and class name in a few bytes (the name a byte a unit when Latin-1), "
                 "and the report writes each from those parts without making a `SystemFileWarning`; a "
                 "short ASCII name's hash is made from its units as they are narrowed (the bytes were "
                 "read back right after their stores, which the processor cannot forward, and each word "
                 "of the hash waited on the one before: the largest stall of the check, by perf), and "
                 "the names' table is looked through sixteen tags at a time and filled to seven eighths "
                 "of a number of slots that need not be a power of two: on the 3.3 MB file 1,516 page "
                 "faults to 1,018, a peak of 13.3 MB to 11.3 MB, the instructions about as many (104 "
                 "million to 114 million: fewer stalls, not less work). Then the memory the review writes "
                 "is mapped ahead of its writing (`madvise` with `MADV_POPULATE_WRITE`): the names' "
                 "block and the flag warnings' parts sixteen pages at a time, the names' table's tags and "
                 "places at once; a page first written is a trap into the kernel of some 3 microseconds "
                 "on this virtual machine, pages mapped together some 2 each. A whole line of ASCII in "
                 "the block is widened in place, its last units as its last eight; a race's six usual "
                 "adjustments and a class's saves and skill points are read at once; the flag warnings' "
                 "parts are written in place, into room that grows by doubling; a record read into in "
                 "turn writes its hit die and attack progression into its own memory instead of sharing "
                 "them (four atomic counts a class line fewer); a name of eight to sixteen ASCII units is "
                 "hashed from its first eight and its last eight, two products side by side; the report "
                 "writes a class name kept as Latin-1 bytes straight from them: on the 3.3 MB file 1,018 "
                 "page faults to 434 (the check of `default.stm` takes 415), 114 million instructions to "
                 "96 million, and 9.9 × `wc -l` to 8.8 × paired in the same minutes (50 pairs). Four "
                 "runs of this bench during these changes read 9.50 ×, 9.65 ×, 10.34 × and 9.19 × (the "
                 "third at a noisy time: its row of `default.stm` ranged 3.1 to 5.4 ×). "
                 "Then the review's speed work went into rooms of its own (`NameTable`, `WarningList`), "
                 "and two steps that did not show in wall time were taken out: the memory mapped ahead of "
                 "its writing (`madvise`), paired without it 1.023 × and 1.010 × (150 pairs each, 0.84 to "
                 "1.22; 1,019 page faults to 436 with it), and the hash of a name of eight to sixteen "
                 "units from its first and last eight (measured before without it: 1.010 ×, 150 pairs; "
                 "back since, with its figure in *What each speed step gives*). "
                 "The UTF-8 writer of the warnings keeps the ends of the last four flag messages it wrote "
                 "(`SystemFileWarnings::Utf8Writer`, owned by the report that writes them, no longer a "
                 "`thread_local`): without them 1.079 × (100 pairs, 0.83 to 1.44). The whole change paired"
                 " against the build before it: 1.022 × (150 pairs, 0.61 to 1.17) on the 3.3 MB file (7.3 "
                 "× `wc -l`), 0.972 × (30 pairs, 0.89 to 1.07) on the 36 MB file, a peak of 11.5 MB. "
                 "What is left: a "
                 "QtCore process "
                 "that does nothing (`kinsmith --version`, 4.5 million instructions, 350 page faults) "
                 "takes some twice `wc -l` on the 3.3 MB file, nearly all of it the dynamic loader binding "
                 "the symbols of QtCore, which Debian links to be bound at once, and its 17 libraries. Of "
                 "the rest, the names' table is a fifth: a build made for it, not shipped, that looks up "
                 "no name took 7.2 × `wc -l` against 9.5 × in the same minutes; of that, the hash and the "
                 "copy of 98,000 names and the pages they fill are about half, the look-ups the other "
                 "half, each waiting on its name's hash and then on the table's tags (37 KB a table, "
                 "more than the first-level cache). The rest is spread over the 98,000 lines, each widened "
                 "into a QString and parsed into its record's texts, and the 32,767 warnings' 5.9 MB of "
                 "text. Kept as the length of the start a name shares with the one before and the rest "
                 "(a name of sixteen whole), the names took 230 fewer page faults but 13 million more "
                 "instructions, and the check was no faster. Measured by a build made for it, not "
                 "shipped, before the last changes: without any flag warning the check of the 3.3 MB "
                 "file took 80 % of the time, of which the report's writing of the warnings (5.9 MB) is "
                 "10 million instructions. On the 36 MB file the reading of 33 MB of flags and their "
                 "widening into UTF-16 take a third of the instructions, and the ratio turns on how fast "
                 "`wc -l` reads: a file written just before (as these are) reads in some 6 milliseconds, "
                 "one written an hour before in 8 to 11. Tried and left out: link-time optimization (3 % "
                 "fewer instructions, no faster in paired runs).",
                 "- **`kinsmith check --json`.** The JSON is written a 64 KB block at a time straight to "
                 "standard output (it was built whole in one buffer and copied twice: gigabytes for these files), "
                 "and a class's flags go out 64 at a time from a table of the 256 runs of eight "
                 "values, so the time is that of `cat` and the peak that of the tables the JSON must hold, "
                 "whatever the output's size. The plain check holds no record of the tables (its "
                 "report needs only the counts and the first names of the lists), so on the files of 32,767 "
                 "classes its peak is some 11 to 15 MB. The JSON holds the records but the class-skill flags "
                 "(`RecordsKept::AllButClassSkills`): the load keeps where each class's line lies, and as "
                 "each class is written its line is read again, whole, from the file (`ClassLineReader`, "
                 "which first makes sure that the file is the one read and unchanged). On the long flags the "
                 "flags are 134 MB (32,767 × 32,767, one bit each), which the JSON held until then (a peak of "
                 "159 MB); now it holds one class's at a time. The rest of its peak is the records of the "
                 "races, skills and classes, some 20 to 35 MB.",
                 "- **Hostile skill key.** A class summary that holds a 50 MB key ability is a text of "
                 "100 MB; such a summary is not kept per class (six classes would hold 600 MB), so "
                 "selecting another such class makes it anew, one copy into fresh memory, and the page "
                 "faults of that memory are most of its time. The box itself lays out only the text's "
                 "head.",
                 "- **Memory against file size.** A text in the tables takes two bytes a character "
                 "(UTF-16), and what a box holds must read back exactly: a 50 MB key ability is 100 MB in "
                 "the skill table and 100 MB more in each summary shown, so no exact form stays below "
                 "three times the file. Ten million backslashes are ten million list lines \"\\r\\n· \", "
                 "eight bytes a byte of the file. The 50 MB ability line loads in place (the line's own "
                 "memory becomes the race's abilities) and stays below three times its file.",
                 "")

    def language_server(self, rows):
        self.add("## kinsmith lsp", "",
                 "A scripted client (`language_server` in `bench/run.py`) starts `kinsmith lsp`, opens the "
                 "file and changes its system name again and again, sending the whole text as the server "
                 "asks; each time is from the change's first byte written to the diagnostics read. Peak is "
                 "the server's resident set over the whole run (the JSON message, the text and the outline).",
                 "", "| file | size (MB) | change to diagnostics (ms), median (range) | diagnostics | peak (MB) | peak / size |",
                 "|---|---|---|---|---|---|")
        for label, size, times, peak, diagnostics in rows:
            self.add("| %s | %.1f | %.1f (%.1f–%.1f, %d changes) | %d | %.0f | %s |" % (
                label, size / 1e6, statistics.median(times) * 1000, min(times) * 1000, max(times) * 1000,
                len(times), diagnostics, peak, "%.1f" % (peak * 1048576 / size) if size > 1e7 else "—"))
        self.add("")
        targets = {"default.stm": 0.010, "32767 each, short flags": 1.0}
        for label, size, times, peak, _ in rows:
            if label in targets:
                self.add("- change to diagnostics, %s: %s" % (label, verdict(statistics.median(times) * 1000,
                                                                             targets[label] * 1000, unit=" ms")))
        for label, size, times, peak, _ in rows:
            if size > 5e7:
                self.add("- memory of the server on the %.0f MB file: %s" % (size / 1e6, verdict(
                    peak * 1048576 / size, 4)))
        self.add("")

    def against(self, rows):
        self.add("## Against an earlier build", "",
                 "This build's `kinsmith` (B) paired with an earlier build's (A, `--against`) on the "
                 "same command and file, both to /dev/null: a ratio above 1 is this build slower.", "",
                 "| command | file | this build / earlier | peak, earlier / this build (MB) |",
                 "|---|---|---|---:|")
        for command, label, times, earlier_rss, rss in rows:
            self.add("| %s | %s | %s | %.1f / %.1f |" % (command, label, times.text(), earlier_rss, rss))
        self.add("")

    def write_sections(self):
        """Replaces the sections written here ("## " headings) in the output, keeping the others
        (those written by hand, such as "What each speed step gives"); a new one goes after the
        section before it here."""
        self.reproducing()
        def split(lines):
            sections, title = {"": []}, ""
            order = [""]
            for line in lines:
                if line.startswith("## "):
                    title = line
                    order.append(title)
                    sections[title] = []
                sections[title].append(line)
            return order, sections
        with open(self.args.output) as f:
            order, sections = split(f.read().split("\n"))
        new_order, new = split(self.lines)
        previous = None
        for title in new_order[1:]:
            if title not in sections:
                order.insert(order.index(previous) + 1 if previous in order else len(order), title)
            sections[title] = new[title]
            previous = title
        head = sections[""]
        machine = next(line for line in new[""] if line.startswith("Machine: "))
        measured = [t[3:] for t in new_order[1:] if t != "## Reproducing"]
        for i, line in enumerate(head):
            if line.startswith("Machine: "):
                head[i] = machine[:-1] + " for " + ", ".join("*%s*" % t for t in measured) + \
                    "; the other sections are from an earlier run."
        with open(self.args.output, "w") as f:
            f.write("\n".join(line for title in order for line in sections[title]))
        print("wrote", self.args.output)

    def reproducing(self):
        self.add("## Reproducing", "",
                 "    make bench                     # builds build-bench (Release) and runs everything",
                 "    python3 bench/run.py --quick   # small files, three pairs, no 1 GB file",
                 "    python3 bench/run.py --only check   # loading, check and the profiles, some minutes",
                 "    python3 bench/run.py --only against --against OLD-BUILD   # this build against an earlier one",
                 "    python3 bench/run.py --only startup   # the start-up alone", "")

    def write(self):
        self.reproducing()
        with open(self.args.output, "w") as f:
            f.write("\n".join(self.lines))
        print("wrote", self.args.output)


if __name__ == "__main__":
    sys.exit(main())
