#!/usr/bin/env python3
"""Runs every benchmark side by side with its floor or peer and prints the
figures and a summary table of ratios (medians of several runs). Prints
figures only: it asserts nothing about time.

Usage: run_benchmarks.py --build build-bench --win build-win [--runs 5] [--only Wine,...]
                         [--sizes 25M,300M,1.5G,largest,70k] [--sizes-on Linux,Wine]
                         [--vendor-dir build-bench-vendor]

Needs a display (DISPLAY) for the installer's windows, a Linux build with the
bench targets (preset bench), and for the Wine comparison the i686 Windows
build (preset windows-i686) with kestrune_bench_autopilot, Wine and
makensis. tools/bench.sh does all that. The vendor's command (section 1)
builds its program once in --vendor-dir and reuses it.
"""
import argparse
import os
import platform
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from make_bench_archive import ARCHIVE_SIZE, parse_files, parse_size  # noqa: E402

# largest: the largest archive an installer carries (archive_limit()); 70k:
# a product of 70,000 small files (make_bench_archive.py).
SIZES = "25M,300M,1.5G,largest,70k"
# NSIS writes no installer of 2 GB or more: its peer runs stop below.
NSIS_LIMIT = 2_000_000_000
# The stub that makensis puts before an x86-unicode installer's data.
NSIS_STUB = "/usr/share/nsis/Stubs/zlib-x86-unicode"

rows = []  # (figure, measured, floor or peer, ratio)
notes = []


def median(values):
    return statistics.median(values)


def spread(values, unit="s", scale=1.0):
    return f"median {median(values) * scale:.3f} {unit} (min {min(values) * scale:.3f}, max {max(values) * scale:.3f})"


def timed(cmd, **kw):
    start = time.perf_counter()
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    return time.perf_counter() - start, result


def check(result, what):
    if result.returncode != 0:
        raise RuntimeError(f"{what} failed ({result.returncode}): {result.stderr.decode(errors='replace')[-400:]}")


def cache_value(build, key):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith(key + ":"):
                return line.split("=", 1)[1].strip()
    return None


def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    return f"{model}, {os.cpu_count()} cores, Linux {platform.release()}, load average {load}"


# ---- 1. the vendor's command against copying ----------------------------------

def archive_of(tree, size):
    return os.path.join(tree, "bench", "bench-product.zip" if size == "25M" else f"bench-product-{size}.zip")


def size_label(size):
    if size == "largest":
        return f"largest ({parse_size(size):,} bytes)"
    files = parse_files(size)
    return f"{size} ({files:,} small files)" if files else size


def bench_vendor(build, sizes, runs, vendor_dir):
    """tools/make-installer.sh <archive> -o <file> --build-dir <warm folder>,
    run after run with cp of the same archive beside it: the program is built
    once, so each product's installer costs its check (in the background)
    and the program's copy with the archive appended."""
    print("\n== 1. The vendor's command (tools/make-installer.sh) against cp of the same archive")
    checker = os.environ.get("KESTRUNE_ARCHIVE_CHECKER") or os.path.join(build, "kestrune-check-archive")
    env = dict(os.environ, KESTRUNE_ARCHIVE_CHECKER=checker)
    script = os.path.join(ROOT, "tools", "make-installer.sh")
    work = tempfile.mkdtemp(prefix="kestrune-vendor-bench.", dir=os.path.dirname(vendor_dir))
    try:
        output, copy = os.path.join(work, "Setup.exe"), os.path.join(work, "copy.zip")

        def vendor(archive):
            t, r = timed([script, archive, "-o", output, "--build-dir", vendor_dir], env=env)
            check(r, "tools/make-installer.sh")
            os.remove(output)
            return t

        def cp(archive):
            t, r = timed(["cp", archive, copy])
            check(r, "cp")
            os.remove(copy)
            return t

        def sha(archive):
            t, r = timed(["sha256sum", archive])
            check(r, "sha256sum")
            return t

        # Warm: configures the folder and builds the program once, as a
        # vendor's first product does.
        warm = vendor(os.path.join(build, "demo", "Lumetra.zip"))
        print(f"warm-up (configure {vendor_dir} and build the program if needed, demo archive): {warm:.1f} s; "
              f"checker {checker}")
        # The demo's archive first: what the command costs whatever the size.
        for size in ["demo"] + sizes:
            archive = os.path.join(build, "demo", "Lumetra.zip") if size == "demo" else archive_of(build, size)
            v, c, h = [], [], []
            for run in range(runs + 1):
                tv, tc, th = vendor(archive), cp(archive), sha(archive)
                if run:  # the first run warms the caches
                    v.append(tv)
                    c.append(tc)
                    h.append(th)
            print(f"{'demo archive' if size == 'demo' else size_label(size)}, {os.path.getsize(archive):,} bytes:")
            print(f"  tools/make-installer.sh: {spread(v)}")
            print(f"  cp:                      {spread(c)}: {median(v) / median(c):.2f} x (goal at most 2 x)")
            print(f"  sha256sum of the archive (the command hashes the installer once, with OpenSSL, as it copies): {spread(h)}")
            rows.append((f"vendor's command, {size}", f"{median(v):.2f} s", f"cp {median(c):.2f} s",
                         median(v) / median(c)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- 0. the shipped exe without its archive ------------------------------------

def bench_overhead(win):
    print("\n== 0. Overhead: the program that every installer is, against NSIS's stub")
    # An installer is this program followed by its archive: the program is
    # the whole overhead.
    exe = os.path.join(win, "program", "Kestrune.exe")
    overhead = os.path.getsize(exe)
    stub = os.path.getsize(NSIS_STUB)
    print(f"{exe}: {overhead:,} bytes (goal at most 3 MB)")
    print(f"NSIS's stub ({NSIS_STUB}): {stub:,} bytes")
    rows.append(("overhead: the program (Kestrune.exe)", f"{overhead / 1e6:.2f} MB",
                 f"NSIS stub {stub / 1e3:.0f} KB", overhead / stub))


# ---- 2. start-up ------------------------------------------------------------

def startup_once(exe):
    env = dict(os.environ, KESTRUNE_BENCH_LAUNCHED_NS=str(time.time_ns()))
    proc = subprocess.Popen([exe], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    out = proc.stdout.read().decode()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    window = re.search(r"^WINDOW ([\d.]+)", out, re.M)
    rss = re.search(r"^RSS (-?\d+) (-?\d+)", out, re.M)
    if proc.returncode != 0 or not window:
        raise RuntimeError(f"{exe} ended with {proc.returncode}: {out[-300:]}")
    return float(window.group(1)), usage.ru_maxrss, (int(rss.group(1)), int(rss.group(2))) if rss else (-1, -1)


def bench_startup(build, runs):
    print("\n== 2. Start-up: the 25 MB archive against the demo archive, same program")
    large = os.path.join(build, "bench", "startup-bench-large")
    demo = os.path.join(build, "bench", "startup-bench-demo")
    figures = {large: [], demo: []}
    for run in range(runs + 1):
        for exe in (large, demo):
            result = startup_once(exe)
            if run:
                figures[exe].append(result)
    for exe, label in ((large, "25 MB archive"), (demo, "demo archive")):
        f = figures[exe]
        print(f"{label}: window shown after {spread([x[0] for x in f], 'ms')}, "
              f"peak RSS median {median([x[1] for x in f]) / 1024:.1f} MiB, "
              f"at the window {median([x[2][0] for x in f]) / 1024:.1f} MiB anonymous + "
              f"{median([x[2][1] for x in f]) / 1024:.1f} MiB file-backed")
    lw, dw = median([x[0] for x in figures[large]]), median([x[0] for x in figures[demo]])
    lm, dm = median([x[1] for x in figures[large]]), median([x[1] for x in figures[demo]])
    anon = median([x[2][0] for x in figures[large]]) - median([x[2][0] for x in figures[demo]])
    filed = median([x[2][1] for x in figures[large]]) - median([x[2][1] for x in figures[demo]])
    # Both programs read their appended archive in place: the anonymous part
    # should not grow with it, the file-backed part as far as it was read.
    grown_kb = (ARCHIVE_SIZE - os.path.getsize(os.path.join(build, "demo", "Lumetra.zip"))) / 1024
    print(f"archives: {ARCHIVE_SIZE / 1048576:.2f} MiB against the demo's "
          f"{os.path.getsize(os.path.join(build, 'demo', 'Lumetra.zip')) / 1048576:.2f} MiB, "
          f"{grown_kb / 1024:.2f} MiB more")
    print(f"growth: peak RSS +{(lm - dm) / 1024:.1f} MiB = {(lm - dm) / grown_kb:.2f} x that; anonymous "
          f"+{anon / 1024:.2f} MiB ({anon / grown_kb:.2f} x), file-backed +{filed / 1024:.2f} MiB "
          f"({filed / grown_kb:.2f} x, the archive's pages as read)")
    rows.append(("start-up to window shown", f"{lw:.0f} ms", f"demo {dw:.0f} ms", lw / dw))
    rows.append(("start-up peak memory (max RSS)", f"{lm / 1024:.1f} MiB", f"demo {dm / 1024:.1f} MiB", lm / dm))
    rows.append(("  anonymous growth / archive growth", f"{anon / 1024:.1f} MiB", f"archives {grown_kb / 1024:.1f} MiB",
                 anon / grown_kb))
    rows.append(("  file-backed growth / archive growth", f"{filed / 1024:.1f} MiB", f"archives {grown_kb / 1024:.1f} MiB",
                 filed / grown_kb))


# ---- 3, 4. the engine, 5. the search ----------------------------------------

def bench_engine(build, archive):
    print("\n== 3. and 4. The plan's sizes against zlib's inflate, writing every row against unzip")
    r = subprocess.run([os.path.join(build, "bench", "kestrune_engine_bench"), archive], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    print(r.stdout.rstrip())
    check(r, "kestrune_engine_bench")
    plan = re.search(r"plan sizes, from the archive's directory: ([\d.]+) s .*zlib inflate: ([\d.]+) s", r.stdout)
    write = re.search(r"writing every row: ([\d.]+) s of work \(\+ ([\d.]+) s .*unzip: ([\d.]+) s", r.stdout)
    peak = re.search(r"peak memory: (\d+) kB; archive: (\d+) kB, largest entry: (\d+) kB", r.stdout)
    if not (plan and write and peak):
        raise RuntimeError("kestrune_engine_bench printed none of its figures")
    rows.append(("plan sizes (from the directory)", f"{float(plan.group(1)):.3f} s", f"zlib {float(plan.group(2)):.3f} s",
                 float(plan.group(1)) / float(plan.group(2))))
    rows.append(("writing every row, work", f"{float(write.group(1)):.3f} s", f"unzip {float(write.group(3)):.3f} s",
                 float(write.group(1)) / float(write.group(3))))
    rows.append(("  + 50 ms message-loop runs", f"{float(write.group(2)):.3f} s", "", None))
    floor = int(peak.group(2)) + int(peak.group(3))
    rows.append(("engine peak memory", f"{int(peak.group(1)) / 1024:.1f} MiB",
                 f"archive + largest {floor / 1024:.1f} MiB", int(peak.group(1)) / floor))


def bench_search(build):
    print("\n== 5. The disk search against find")
    r = subprocess.run([os.path.join(build, "bench", "kestrune_search_bench")], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    print(r.stdout.rstrip())
    check(r, "kestrune_search_bench")
    find = re.search(r"find -name:\s+median\s+([\d.]+) ms", r.stdout)
    search = re.search(r"searchFiles:\s+median\s+([\d.]+) ms", r.stdout)
    rows.append(("searchFiles, 100,000 entries", f"{float(search.group(1)):.1f} ms", f"find {float(find.group(1)):.1f} ms",
                 float(search.group(1)) / float(find.group(1))))


# ---- the autopilot's events, peak anonymous memory, Wine prefixes -------------

KESTRUNE_INSTALL = ("box:Please confirm the installation settings:=Install Now!;box:Installation has finished!=OK;"
                    "click:I Agree;ready;click:Install Now!")
# The sizes section's plan runs open the confirmation three times, answer
# "Cancel" each time and quit: nothing is written, so a run is about a second
# under Wine and many of them fit in, each size's in turn with the demo's.
# A plan is 25 to 35 ms there, nine tenths of it the box's window, which
# spreads by +-5 ms from one opening to the next and with the machine's load
# from one process to the next: a comparison within 10 % needs many samples
# from many processes, more than the install runs could give.
PLANS_PER_RUN = 3
PLAN_ROUNDS_PER_RUN = 4
KESTRUNE_PLANS = ("box:Please confirm the installation settings:=Cancel;" * PLANS_PER_RUN
                  + "click:I Agree;ready;click:Install Now!;"
                  + "".join(f"answered:{n};click:Install Now!;" for n in range(1, PLANS_PER_RUN))
                  + f"answered:{PLANS_PER_RUN};quit")
# Run after an install: every row it wrote ticked, so every row goes.
KESTRUNE_UNINSTALL = ("box:Uninstalling: =Uninstall Now!;box:Uninstallation has finished!=OK;"
                      "click:I Agree;ready;click:Uninstall")
EVENTS = (("window", "STARTED"), ("ready", "STEP ready"), ("click", "STEP click:Install Now!"),
          ("confirm", "BOX Please confirm"), ("finished", "BOX Installation has finished!"),
          ("uclick", "STEP click:Uninstall"), ("uconfirm", "BOX Uninstalling: "),
          ("ufinished", "BOX Uninstallation has finished!"), ("end", "SHUTDOWN "))
EXPECTED = {KESTRUNE_INSTALL: {"window", "ready", "click", "confirm", "finished", "end"},
            KESTRUNE_PLANS: {"window", "ready", "click", "confirm", "end"},
            KESTRUNE_UNINSTALL: {"window", "ready", "uclick", "uconfirm", "ufinished", "end"}}


class AnonPeak(threading.Thread):
    """The largest RssAnon of the processes pids() names, sampled every few
    ms: the peak of the whole run without the file-backed image (VmHWM counts
    the archive's pages as they are read, where they are mapped)."""

    def __init__(self, pids):
        super().__init__(daemon=True)
        self.pids, self.peak, self.done = pids, 0, threading.Event()

    def run(self):
        while not self.done.is_set():
            for pid in self.pids():
                try:
                    with open(f"/proc/{pid}/status") as f:
                        for line in f:
                            if line.startswith("RssAnon:"):
                                self.peak = max(self.peak, int(line.split()[1]))
                except OSError:
                    pass
            time.sleep(0.004)

    def stop(self):
        self.done.set()
        self.join()
        return self.peak


def processes_running(name):
    """The pids whose command line holds name (Wine's process for an exe is
    the qemu-i386 or wine process that runs it, not the one we started)."""
    found, last = [], [0.0]

    def pids():
        if time.perf_counter() - last[0] > 0.1:
            last[0] = time.perf_counter()
            found.clear()
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        if name.encode() in f.read() and int(pid) != os.getpid():
                            found.append(int(pid))
                except OSError:
                    pass
        return found

    return pids


def run_autopilot(cmd, env, script, match=None):
    """One run of the autopilot: each event's (wall time since launch, time
    in 50 ms message-loop runs so far), the wall time and the peak anonymous
    memory (kB) of the program's process, or of the processes whose command
    line holds match. An install run (KESTRUNE_INSTALL) must reach every
    event of its kind; a plan run (KESTRUNE_PLANS) every one but the
    finished box, an uninstall run (KESTRUNE_UNINSTALL) those of the
    removal."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=dict(env, KESTRUNE_AUTOPILOT=script))
    sampler = AnonPeak(processes_running(match) if match else lambda: [proc.pid])
    sampler.start()
    events, every, loop = {}, {"click": [], "confirm": []}, 0.0
    for raw in proc.stdout:
        line = raw.decode(errors="replace").rstrip("\r\n")
        if line.startswith("MESSAGE LOOP "):
            loop = float(line[13:]) / 1000.0
            continue
        for key, prefix in EVENTS:
            if line.startswith(prefix):
                events[key] = (time.perf_counter() - start, loop)
                if key in every:
                    every[key].append(events[key])
    proc.wait(timeout=1800)
    wall = time.perf_counter() - start
    peak = sampler.stop()
    plan_run = script == KESTRUNE_PLANS
    if set(events) != EXPECTED[script] or (plan_run and len(every["confirm"]) != PLANS_PER_RUN):
        raise RuntimeError(f"{cmd[-1]}: the run did not finish: saw {sorted(events)}")

    def work(a, b):  # wall time between two events, message-loop runs apart
        return (b[0] - a[0]) - (b[1] - a[1])

    result = {"wall": wall, "loop": events["end"][1], "window": events["window"][0], "ready": events["ready"][0],
              "anon": peak}
    if "click" in events:
        # Each click on "Install Now!" up to its confirmation box.
        result["plans"] = [work(a, b) for a, b in zip(every["click"], every["confirm"])]
        result["plan"] = result["plans"][-1]
    if "finished" in events:
        result["write"] = work(events["confirm"], events["finished"])
    if "ufinished" in events:
        result["uplan"] = work(events["uclick"], events["uconfirm"])
        result["remove"] = work(events["uconfirm"], events["ufinished"])
    return result


class WinePrefix:
    """A 64-bit prefix of the benchmark's own and the folders an install
    writes there; one wineserver for every run."""

    def __init__(self):
        # A prefix of its own, so that other runs of the Wine tests are not disturbed.
        os.environ.setdefault("KESTRUNE_WINE_ROOT", os.path.expanduser("~/.cache/kestrune-wine-bench"))
        exports = subprocess.run([os.path.join(ROOT, "tools", "wine-env.sh"), "win64"], stdout=subprocess.PIPE,
                                 text=True, check=True).stdout
        self.env = dict(os.environ)
        for word in shlex.split(exports.replace("export ", "", 1)):
            key, value = word.split("=", 1)
            self.env[key] = value
        drive = os.path.join(self.env["WINEPREFIX"], "drive_c")
        subprocess.run([self.env["WINESERVER"], "-p"], env=self.env, stderr=subprocess.DEVNULL)
        appdata = subprocess.run([self.env["WINE"], "cmd", "/c", "echo %APPDATA%"], env=self.env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.strip()
        self.settings = os.path.join(drive, *appdata.split("\\")[1:], "Orvane", "Kestrune", "Kestrune.settings")
        self.pf64, pf86 = os.path.join(drive, "Program Files"), os.path.join(drive, "Program Files (x86)")
        self.written = [os.path.join(pf86, "VSTPlugins"), os.path.join(self.pf64, "VSTPlugins"),
                        os.path.join(pf86, "Common Files", "VST3"), os.path.join(self.pf64, "Common Files", "VST3"),
                        os.path.join(self.pf64, "Common Files", "Avid"), os.path.join(drive, "ProgramData", "Orvane")]
        self.nsis_dir = os.path.join(drive, "kestrune-bench-nsis")

    def fresh(self):
        for d in self.written + [self.nsis_dir]:
            shutil.rmtree(d, ignore_errors=True)
        if os.path.exists(self.settings):
            os.remove(self.settings)
        # Avid's folder turns the AAX row on: every row is written.
        os.makedirs(os.path.join(self.pf64, "Common Files", "Avid", "Audio", "Plug-Ins"))
        subprocess.run(["sync"])

    def installed(self):
        return os.path.exists(os.path.join(self.pf64, "Common Files", "VST3", "Orvane", "Lumetra.vst3"))

    def close(self):
        self.fresh()
        for d in self.written:
            shutil.rmtree(d, ignore_errors=True)
        subprocess.run([self.env["WINESERVER"], "-k"], env=self.env, stderr=subprocess.DEVNULL)


# ---- 6. under Wine: Kestrune's install against an NSIS silent install -------

def window_once(exe, env):
    """Launch to the program's STARTED, printed once its window is shown: the
    bare window program's (bench/BareWindow.cpp), or the autopilot's told to
    quit at once. Nothing else runs meanwhile: the whole run's memory sampler
    takes the CPU from the launch it watches (about 15 ms of it on two cores),
    so both programs' launches are timed here alike, without it."""
    start = time.perf_counter()
    proc = subprocess.Popen([env["WINE"], exe], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=dict(env, KESTRUNE_AUTOPILOT="quit"))
    shown = None
    for raw in proc.stdout:
        if raw.startswith(b"STARTED") and shown is None:
            shown = time.perf_counter() - start
    proc.wait(timeout=300)
    if shown is None or proc.returncode != 0:
        raise RuntimeError(f"{exe} showed no window (exit {proc.returncode})")
    return shown


def bench_wine(build, win, archive, runs):
    print("\n== 6. Under Wine: Kestrune's install through its window against an NSIS silent install")
    autopilot = os.path.join(win, "bench", "bench-autopilot.exe")
    bare = os.path.join(win, "bench", "kestrune_bench_bare_window.exe")
    for exe in (autopilot, bare):
        if not os.path.exists(exe):
            raise RuntimeError(f"{exe} not built")
    work = tempfile.mkdtemp(prefix="kestrune-wine-bench.")
    prefix = None
    try:
        nsis_exe = os.path.join(work, "LumetraNSIS.exe")
        r = subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_nsis_installer.py"), archive, nsis_exe,
                            "--target", "x86-unicode"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        check(r, "make_nsis_installer.py")
        print(r.stdout.rstrip())
        print(f"Kestrune (i686 autopilot build, archive appended): {os.path.getsize(autopilot)} bytes")
        emulation = wine_emulation()
        print(f"32-bit Linux processes (Wine's) run {emulation}")
        notes.append(f"Wine: its 32-bit Linux processes ran {emulation}")
        prefix = WinePrefix()
        env = prefix.env

        def nsis():
            t, r = timed([env["WINE"], nsis_exe, "/S", "/D=C:\\kestrune-bench-nsis"], env=env, timeout=300)
            if not os.path.exists(os.path.join(prefix.nsis_dir, "VST3 64bit", "Lumetra.vst3")):
                raise RuntimeError(f"the NSIS install wrote nothing (exit {r.returncode})")
            return t

        k, n_wall, bare_window, kestrune_window = [], [], [], []
        for run in range(runs + 1):
            prefix.fresh()
            kestrune_run = run_autopilot([env["WINE"], autopilot], env, KESTRUNE_INSTALL)
            if not prefix.installed():
                raise RuntimeError("Kestrune's install wrote nothing")
            prefix.fresh()
            nt = nsis()
            prefix.fresh()
            # Three launches of each a round: a launch is short, and the
            # wineserver's saving of the registry every 30 s lands on one
            # now and then.
            launches = [(window_once(autopilot, env), window_once(bare, env)) for _ in range(3)]
            if run:  # the first round warms Wine and the caches
                k.append(kestrune_run)
                n_wall.append(nt)
                kestrune_window.extend(kt for kt, _ in launches)
                bare_window.extend(bt for _, bt in launches)

        def figure(key):
            return [x[key] for x in k]

        k_work = [x["wall"] - x["loop"] for x in k]
        print(f"Kestrune, whole run (start, search, install, boxes, quit): {spread(figure('wall'))}")
        print(f"  of which in 50 ms message-loop runs:                    {spread(figure('loop'))}")
        print(f"  without them:                                           {spread(k_work)}")
        print(f"  launch to the window made (memory sampled meanwhile):   {spread(figure('window'))}")
        print(f"  launch to the rows ready (start-up search ended):       {spread(figure('ready'))}")
        print(f"  plan: Install Now! to the confirmation, loop runs apart: {spread(figure('plan'))}")
        print(f"  writing: confirmation to the finished box, loop apart:  {spread(figure('write'))}")
        print(f"NSIS silent install (/S /D=...), launch to exit:          {spread(n_wall)}")
        print(f"Kestrune alone, launch to its window shown (then quit):  {spread(kestrune_window)}")
        print(f"bare window program, launch to its window shown:         {spread(bare_window)}")
        rows.append(("Wine: launch to window (goal 1.2 × bare)", f"{median(kestrune_window):.3f} s",
                     f"bare window {median(bare_window):.3f} s", median(kestrune_window) / median(bare_window)))
        nm = median(n_wall)
        for label, values in (("Wine: Kestrune whole run", figure("wall")),
                              ("Wine: the same without 50 ms loop runs", k_work),
                              ("Wine: Kestrune launch to rows ready", figure("ready")),
                              ("Wine: plan + writing, loop runs apart", [x["plan"] + x["write"] for x in k]),
                              ("Wine: writing alone, loop runs apart", figure("write"))):
            rows.append((label, f"{median(values):.2f} s", f"NSIS /S {nm:.2f} s", median(values) / nm))
        rows.append(("Wine: installer size", f"{os.path.getsize(autopilot) / 1e6:.1f} MB",
                     f"NSIS {os.path.getsize(nsis_exe) / 1e6:.1f} MB", os.path.getsize(autopilot) / os.path.getsize(nsis_exe)))
    finally:
        if prefix:
            prefix.close()
        shutil.rmtree(work, ignore_errors=True)


def wine_emulation():
    # Both sides run under the same Wine, emulated alike where QEMU runs the
    # 32-bit Linux processes (tools/lib/qemu-i386.sh).
    if os.path.exists("/proc/sys/fs/binfmt_misc/qemu-i386"):
        with open("/proc/sys/fs/binfmt_misc/qemu-i386") as f:
            if f.readline().strip() == "enabled":
                return "through QEMU's user mode"
    return "natively"


# ---- 7. product sizes: start-up, the plan, writing, uninstalling, memory ----

def entry_count(archive):
    # The directory only: the entries are not read.
    with zipfile.ZipFile(archive) as z:
        return len(z.infolist())


def unzip_and_rm(archive, folder):
    """unzip -o -q of the archive into a fresh folder, then rm -rf of what it
    wrote: the floors of writing and of uninstalling the same rows."""
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run(["sync"])
    t, r = timed(["unzip", "-o", "-q", archive, "-d", folder])
    check(r, "unzip")
    t2, r = timed(["rm", "-rf", folder])
    check(r, "rm -rf")
    return t, t2


class LinuxSide:
    """The Linux build, as under 64-bit Windows so that every row is
    offered, with both program-files folders (and the library's) below a
    home of its own."""

    def __init__(self, build, work):
        self.name, self.build = "Linux", build
        self.home = os.path.join(work, "home")
        self.env = dict(os.environ, HOME=self.home, KESTRUNE_TEST_64BIT="1",
                        KESTRUNE_TEST_PROGRAM_FILES=os.path.join(self.home, "Program Files (x86)"))

    def fresh(self):
        shutil.rmtree(self.home, ignore_errors=True)
        os.makedirs(os.path.join(self.home, "Program Files (x86)"))
        # Avid's folder turns the AAX row on: every row is written.
        os.makedirs(os.path.join(self.home, "Program Files", "Common Files", "Avid", "Audio", "Plug-Ins"))

    def installed(self):
        return os.path.exists(os.path.join(self.home, "Program Files", "Common Files", "VST3", "Orvane",
                                           "Lumetra.vst3"))

    def run(self, product, script):
        return run_autopilot([os.path.join(self.build, "bench", f"bench-autopilot-{product}")], self.env, script)

    def nsis(self, size):  # NSIS writes Windows installers only
        return None

    def close(self):
        shutil.rmtree(self.home, ignore_errors=True)


class WineSide:
    """The i686 build under Wine in the benchmark's 64-bit prefix, with
    NSIS's silent install of the same files for the archives it can carry."""

    def __init__(self, win):
        self.emulation = wine_emulation()
        self.name, self.win = f"Wine ({self.emulation})", win
        notes.append(f"Wine: its 32-bit Linux processes ran {self.emulation}")
        self.prefix = WinePrefix()
        self.nsis_exes = {}

    def fresh(self):
        self.prefix.fresh()

    def installed(self):
        return self.prefix.installed()

    def run(self, product, script):
        exe = os.path.join(self.win, "bench", f"bench-autopilot-{product}.exe")
        return run_autopilot([self.prefix.env["WINE"], exe], self.prefix.env, script, match=os.path.basename(exe))

    def make_nsis(self, size, archive):
        """NSIS's installer of the archive's files, kept beside the archive
        and made again only when the archive or the script is newer."""
        if os.path.getsize(archive) >= NSIS_LIMIT:
            return
        exe = os.path.join(self.win, "bench", "nsis", f"Lumetra-{size}.exe")
        script = os.path.join(ROOT, "bench", "make_nsis_installer.py")
        if not os.path.exists(exe) or os.path.getmtime(exe) < max(os.path.getmtime(archive), os.path.getmtime(script)):
            os.makedirs(os.path.dirname(exe), exist_ok=True)
            t, r = timed([sys.executable, script, archive, exe, "--target", "x86-unicode"])
            check(r, f"make_nsis_installer.py {size}")
            print(f"NSIS's installer of {size} made in {t:.0f} s: {os.path.getsize(exe):,} bytes")
        self.nsis_exes[size] = exe

    def nsis(self, size):
        """NSIS's silent install, launch to exit, in a fresh prefix; None
        where NSIS has no installer of that size."""
        if size not in self.nsis_exes:
            return None
        env = self.prefix.env
        self.prefix.fresh()
        t, r = timed([env["WINE"], self.nsis_exes[size], "/S", "/D=C:\\kestrune-bench-nsis"], env=env, timeout=1800)
        if not os.path.exists(os.path.join(self.prefix.nsis_dir, "VST3 64bit", "Lumetra.vst3")):
            raise RuntimeError(f"the NSIS install of {size} wrote nothing (exit {r.returncode})")
        self.prefix.fresh()
        return t

    def close(self):
        self.prefix.close()


def bench_sizes(build, win, sizes, runs, platforms):
    print("\n== 7. Product sizes: start-up, the plan and peak anonymous memory against the demo product, "
          "writing against unzip, uninstalling against rm -rf, NSIS's silent install beside them")
    work = tempfile.mkdtemp(prefix="kestrune-size-bench.")
    side = None
    try:
        if "Linux" in platforms:
            side = LinuxSide(build, work)
            sizes_on(side, build, sizes, runs, work)
            side.close()
            side = None
        if "Wine" in platforms:
            side = WineSide(win)
            for size in sizes:
                try:
                    side.make_nsis(size, archive_of(win, size))
                except Exception as e:  # noqa: BLE001 - the sizes run without that peer
                    print(f"NSIS's installer of {size}: not made: {e}")
                    notes.append(f"sizes: NSIS's installer of {size} not made: {e}")
            sizes_on(side, win, sizes, runs, work)
    finally:
        if side:
            side.close()
        shutil.rmtree(work, ignore_errors=True)


def install_and_uninstall(side, product):
    """An install of every row, then the same program's uninstall of them."""
    side.fresh()
    installed = side.run(product, KESTRUNE_INSTALL)
    if not side.installed():
        raise RuntimeError(f"{product}: the install wrote nothing")
    removed = side.run(product, KESTRUNE_UNINSTALL)
    if side.installed():
        raise RuntimeError(f"{product}: the uninstall left the plug-ins")
    side.fresh()
    return installed, removed


def sizes_on(side, tree, sizes, runs, work):
    """Each round runs the demo product, then every size with unzip and
    rm -rf of its archive after it (and NSIS's silent install of it), so
    that the machine's load falls on all of them alike and every size is
    compared with the same runs of the demo. The plan runs follow,
    PLAN_ROUNDS_PER_RUN rounds for each install round, each round's order
    turned by one so that no product always follows the same one."""
    archives = {size: archive_of(tree, size) for size in sizes}
    entries = {size: entry_count(archive) for size, archive in archives.items()}
    entries["demo"] = entry_count(os.path.join(tree, "demo", "Lumetra.zip"))
    products = ["demo"] + sizes
    k = {product: [] for product in products}  # (install run, uninstall run)
    floors = {size: [] for size in sizes}  # (unzip, rm -rf, NSIS /S or None)
    for r in range(runs + 1):
        for product in products:
            runs_of = install_and_uninstall(side, product)
            floor = None
            if product != "demo":
                floor = unzip_and_rm(archives[product], os.path.join(work, "unzip")) + (side.nsis(product),)
            if r:  # the first round warms the caches
                k[product].append(runs_of)
                if floor:
                    floors[product].append(floor)
    plans = {product: [] for product in products}
    for r in range(PLAN_ROUNDS_PER_RUN * runs + 1):
        order = products[r % len(products):] + products[:r % len(products)]
        results = {product: run_and_fresh(side, product) for product in order}
        if r:
            for product, openings in results.items():
                plans[product].extend(openings)

    def of(product, key, which=0):
        return [x[which][key] for x in k[product]]

    def peak(product):  # the larger of each round's two runs
        return [max(i["anon"], u["anon"]) for i, u in k[product]]

    d_window, d_anon, d_plan = median(of("demo", "window")), median(peak("demo")), median(plans["demo"])
    print(f"{side.name}, demo product, {entries['demo']} entries:")
    print(f"  window made after:   {spread(of('demo', 'window'))}")
    print(f"  peak anonymous:      {d_anon:.0f} kB, runs " + ", ".join(f"{x:.0f}" for x in peak("demo")))
    print(f"  plan, loop apart:    {spread(plans['demo'], 'ms', 1000)}")
    print(f"  uninstalling, loop apart: {spread(of('demo', 'remove', 1))}")
    for size in sizes:
        window, anon, plan = median(of(size, "window")), median(peak(size)), median(plans[size])
        write, remove = median(of(size, "write")), median(of(size, "remove", 1))
        unzip, rm = median([f[0] for f in floors[size]]), median([f[1] for f in floors[size]])
        nsis = [f[2] for f in floors[size] if f[2] is not None]
        whole = [x[0]["wall"] - x[0]["loop"] for x in k[size]]
        more = entries[size] - entries["demo"]
        per_entry = (anon - d_anon) * 1024 / more if more > 0 else None
        print(f"{side.name}, {size_label(size)}, {os.path.getsize(archives[size]):,} bytes, {entries[size]:,} entries:")
        print(f"  window made after:   {spread(of(size, 'window'))}; demo {spread(of('demo', 'window'))}")
        print(f"  rows ready after:    {spread(of(size, 'ready'))}; demo {spread(of('demo', 'ready'))}")
        print(f"  plan, loop apart:    {spread(plans[size], 'ms', 1000)}; demo {spread(plans['demo'], 'ms', 1000)}: "
              f"{plan / d_plan:.2f} x the demo's ({len(plans[size])} confirmations from "
              f"{len(plans[size]) // PLANS_PER_RUN} plan runs)")
        print(f"  plan in the install runs: {spread(of(size, 'plan'), 'ms', 1000)}; "
              f"demo {spread(of('demo', 'plan'), 'ms', 1000)}")
        print(f"  writing, loop apart: {spread(of(size, 'write'))}; unzip -o -q: "
              f"{spread([f[0] for f in floors[size]])}: {write / unzip:.2f} x")
        print(f"  uninstall: Uninstall to its confirmation {spread(of(size, 'uplan', 1))}; removal, loop apart: "
              f"{spread(of(size, 'remove', 1))}; rm -rf of the unzipped tree: {spread([f[1] for f in floors[size]])}: "
              f"{remove / rm:.2f} x")
        print(f"  peak anonymous (install or uninstall run): {anon:.0f} kB, runs "
              + ", ".join(f"{x:.0f}" for x in peak(size)) + f" (install runs {median(of(size, 'anon')):.0f}, "
              f"uninstall runs {median(of(size, 'anon', 1)):.0f}); demo {d_anon:.0f} kB: "
              + (f"{per_entry:+.0f} bytes for each of the {more:,} entries more than the demo's (goal at most 300)"
                 if per_entry is not None else "no more entries than the demo's"))
        print(f"  whole install run:   {spread([x[0]['wall'] for x in k[size]])}; without the 50 ms loop runs "
              f"{spread(whole)}" + (f"; NSIS /S, launch to exit: {spread(nsis)}" if nsis else ""))
        size_rows.append(dict(platform=side.name.split(" ")[0], size=size, entries=entries[size], window=window,
                              d_window=d_window, plan=plan, d_plan=d_plan, write=write, unzip=unzip, remove=remove,
                              rm=rm, anon=anon, d_anon=d_anon, per_entry=per_entry, whole=median(whole),
                              nsis=median(nsis) if nsis else None))


def run_and_fresh(side, product):
    side.fresh()
    plans = side.run(product, KESTRUNE_PLANS)["plans"]
    if side.installed():
        raise RuntimeError(f"{product}: a plan run wrote the rows")
    return plans


size_rows = []


def print_size_table():
    if not size_rows:
        return
    print("\n| platform | size | entries | launch to window (demo) | × | Install Now! to confirmation (demo) | × | "
          "writing (unzip) | × | uninstalling (rm -rf) | × | peak anonymous MiB (demo) | bytes per entry more | "
          "whole install, loops apart (NSIS /S) | × |")
    print("| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
    for r in size_rows:
        per = "" if r["per_entry"] is None else f"{r['per_entry']:.0f}"
        nsis = (f"{r['whole']:.2f} s ({r['nsis']:.2f} s) | {r['whole'] / r['nsis']:.2f}" if r["nsis"]
                else f"{r['whole']:.2f} s | ")
        print(f"| {r['platform']} | {r['size']} | {r['entries']:,} | {r['window']:.3f} s ({r['d_window']:.3f} s) | "
              f"{r['window'] / r['d_window']:.2f} | {r['plan'] * 1000:.1f} ms ({r['d_plan'] * 1000:.1f} ms) | "
              f"{r['plan'] / r['d_plan']:.2f} | {r['write']:.2f} s ({r['unzip']:.2f} s) | {r['write'] / r['unzip']:.2f} | "
              f"{r['remove']:.2f} s ({r['rm']:.2f} s) | {r['remove'] / r['rm']:.2f} | "
              f"{r['anon'] / 1024:.1f} ({r['d_anon'] / 1024:.1f}) | {per} | {nsis} |")
    print("Goals: peak anonymous memory at most the demo product's and 300 bytes for each further entry, the plan "
          "(Install Now! to the confirmation, message-loop runs apart) at most 1.1 × the demo's, writing at most "
          "1.1 × unzip.")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the bench preset's build folder")
    parser.add_argument("--win", required=True, help="the windows-i686 preset's build folder")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only",
                        help="comma-separated sections: overhead,vendor,start-up,engine,search,Wine,sizes")
    parser.add_argument("--sizes", default=SIZES, help=f"archive sizes of the sizes section (default {SIZES})")
    parser.add_argument("--sizes-on", default="Linux,Wine", help="where the sizes section runs: Linux,Wine")
    parser.add_argument("--vendor-dir", default=os.path.join(ROOT, "build-bench-vendor"),
                        help="the vendor's command's build folder, kept warm between runs")
    args = parser.parse_args()
    sizes = args.sizes.split(",")
    for size in sizes:
        try:
            parse_files(size) or parse_size(size)
        except ValueError as e:  # above the installer's limit, or not a size
            sys.exit(f"--sizes: {e}")
    build, win = os.path.abspath(args.build), os.path.abspath(args.win)
    archive = os.path.join(build, "bench", "bench-product.zip")
    if os.path.getsize(archive) != ARCHIVE_SIZE:
        sys.exit(f"{archive} is not {ARCHIVE_SIZE} bytes")

    before = machine()
    print(f"machine: {before}")
    print(f"archive: {archive}, {ARCHIVE_SIZE} bytes; medians of {args.runs} runs after one warm-up")
    sections = [("overhead", lambda: bench_overhead(win)),
                ("vendor", lambda: bench_vendor(build, sizes, args.runs, os.path.abspath(args.vendor_dir))),
                ("start-up", lambda: bench_startup(build, args.runs)),
                ("engine", lambda: bench_engine(build, archive)),
                ("search", lambda: bench_search(build)),
                ("Wine", lambda: bench_wine(build, win, archive, args.runs)),
                ("sizes", lambda: bench_sizes(build, win, sizes, args.runs, args.sizes_on.split(",")))]
    failed = 0
    for name, section in sections:
        if args.only and name not in args.only.split(","):
            continue
        try:
            section()
        except Exception as e:  # noqa: BLE001 - one section's failure must not hide the others
            failed += 1
            notes.append(f"{name}: not measured: {e}")
            print(f"{name}: not measured: {e}")

    print(f"\n== Summary (the machine is shared: expect a wide spread)\nbefore: {before}\nafter:  {machine()}\n")
    print(f"| {'figure':<44} | {'measured':>10} | {'floor or peer':>26} | {'ratio':>6} |")
    print(f"| {'-' * 44} | {'-' * 9}: | {'-' * 25}: | {'-' * 5}: |")
    for figure, measured, peer, ratio in rows:
        print(f"| {figure:<44} | {measured:>10} | {peer:>26} | {'' if ratio is None else f'{ratio:.2f}':>6} |")
    print_size_table()
    for note in dict.fromkeys(notes):
        print(note)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
