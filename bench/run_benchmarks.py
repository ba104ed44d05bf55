#!/usr/bin/env python3
"""Runs every benchmark side by side with its floor or peer and prints the
figures and a summary table of ratios (medians of several runs). Prints
figures only: it asserts nothing about time.

Usage: run_benchmarks.py --build build-bench --win build-win [--runs 5] [--only Wine,...]
                         [--sizes 25M,300M,largest] [--sizes-on Linux,Wine]

Needs a display (DISPLAY) for the installer's windows, a Linux build with the
bench targets (preset bench), and for the Wine comparison the i686 Windows
build (preset windows-i686) with kestrune_bench_autopilot, Wine and
makensis. tools/bench.sh does all that.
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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from make_bench_archive import ARCHIVE_SIZE, parse_size  # noqa: E402

# largest: the largest archive an installer carries (1,000,000,000 bytes).
SIZES = "25M,300M,largest"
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


# ---- 1. embedding against copying -------------------------------------------

def bench_embed(build, archive, runs):
    print("\n== 1. Embedding the archive at build time against copying it")
    cmake = cache_value(build, "CMAKE_COMMAND") or "cmake"
    configs = [("Linux x86-64", cache_value(build, "CMAKE_ASM_COMPILER") or "cc", "", "8", "OFF")]
    if shutil.which("i686-w64-mingw32-gcc"):
        configs.append(("i686 Windows (shipped)", "i686-w64-mingw32-gcc", "_", "4", "ON"))
    work = tempfile.mkdtemp(prefix="kestrune-embed-bench.")
    try:
        for label, assembler, prefix, pointer, windows in configs:
            source, obj, copy = (os.path.join(work, n) for n in ("payload.S", "payload.o", "copy.zip"))
            embed_cmd = [cmake, "-DMODE=payload", f"-DINPUT={archive}", f"-DOUTPUT={source}", f"-DPREFIX={prefix}",
                         f"-DPOINTER_SIZE={pointer}", f"-DWINDOWS={windows}", "-P",
                         os.path.join(ROOT, "cmake", "scripts", "embed.cmake")]
            asm_cmd = [assembler, "-c", source, "-o", obj]
            copy_cmd = [cmake, "-E", "copy", archive, copy]
            embeds, assembles, copies = [], [], []
            for run in range(runs + 1):
                for f in (source, obj, copy):
                    if os.path.exists(f):
                        os.remove(f)
                t, r = timed(embed_cmd)
                check(r, "embed.cmake")
                t2, r = timed(asm_cmd)
                check(r, assembler)
                t3, r = timed(copy_cmd)
                check(r, "cmake -E copy")
                if run:  # the first run warms the caches
                    embeds.append(t)
                    assembles.append(t2)
                    copies.append(t3)
            parts = open(source).read().count(".incbin")
            total = [a + b for a, b in zip(embeds, assembles)]
            print(f"{label}: {parts} parts, object {os.path.getsize(obj)} bytes")
            print(f"  embed.cmake:    {spread(embeds)}")
            print(f"  assembler:      {spread(assembles)}")
            print(f"  together:       {spread(total)}")
            print(f"  cmake -E copy:  {spread(copies)}")
            rows.append((f"embed + assemble, {label}", f"{median(total):.3f} s",
                         f"copy {median(copies):.3f} s", median(total) / median(copies)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- 0. the shipped exe without its archive ------------------------------------

def bench_overhead(win):
    print("\n== 0. Overhead: the shipped Kestrune.exe without its archive, against NSIS's stub")
    exe, archive = os.path.join(win, "Kestrune.exe"), os.path.join(win, "demo", "Lumetra.zip")
    overhead = os.path.getsize(exe) - os.path.getsize(archive)
    stub = os.path.getsize(NSIS_STUB)
    print(f"Kestrune.exe {os.path.getsize(exe):,} bytes, its archive {os.path.getsize(archive):,}: "
          f"overhead {overhead:,} bytes (goal at most 3 MB)")
    print(f"NSIS's stub ({NSIS_STUB}): {stub:,} bytes")
    rows.append(("overhead: Kestrune.exe minus its archive", f"{overhead / 1e6:.2f} MB",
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
    # Both programs read their embedded archive in place: the anonymous part
    # should not grow with it, the file-backed part as far as it was read.
    grown_kb = (ARCHIVE_SIZE - os.path.getsize(os.path.join(build, "demo", "Lumetra.zip"))) / 1024
    print(f"archives: {ARCHIVE_SIZE / 1048576:.2f} MiB against the demo's "
          f"{os.path.getsize(os.path.join(build, 'demo', 'Lumetra.zip')) / 1048576:.2f} MiB, "
          f"{grown_kb / 1024:.2f} MiB more")
    print(f"growth: peak RSS +{(lm - dm) / 1024:.1f} MiB = {(lm - dm) / grown_kb:.2f} x that; anonymous "
          f"+{anon / 1024:.2f} MiB ({anon / grown_kb:.2f} x), file-backed +{filed / 1024:.2f} MiB "
          f"({filed / grown_kb:.2f} x, the embedded parts as read)")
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
EVENTS = (("window", "STARTED"), ("ready", "STEP ready"), ("click", "STEP click:Install Now!"),
          ("confirm", "BOX Please confirm"), ("finished", "BOX Installation has finished!"), ("end", "SHUTDOWN "))


class AnonPeak(threading.Thread):
    """The largest RssAnon of the processes pids() names, sampled every few
    ms: the peak of the whole run without the file-backed image (VmHWM counts
    the embedded archive's pages as they are read)."""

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
    event; a plan run (KESTRUNE_PLANS) every one but the finished box."""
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
    expected = {key for key, _ in EVENTS} - ({"finished"} if plan_run else set())
    if set(events) != expected or (plan_run and len(every["confirm"]) != PLANS_PER_RUN):
        raise RuntimeError(f"{cmd[-1]}: the run did not finish: saw {sorted(events)}")

    def work(a, b):  # wall time between two events, message-loop runs apart
        return (b[0] - a[0]) - (b[1] - a[1])

    # Each click on "Install Now!" up to its confirmation box.
    plans = [work(a, b) for a, b in zip(every["click"], every["confirm"])]
    result = {"wall": wall, "loop": events["end"][1], "window": events["window"][0], "ready": events["ready"][0],
              "plan": plans[-1], "plans": plans, "anon": peak}
    if "finished" in events:
        result["write"] = work(events["confirm"], events["finished"])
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
        print(f"Kestrune (i686 autopilot build, archive embedded): {os.path.getsize(autopilot)} bytes")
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


# ---- 7. three product sizes: start-up, anonymous memory, writing ------------

def unzip_time(archive, folder):
    shutil.rmtree(folder, ignore_errors=True)
    t, r = timed(["unzip", "-o", "-q", archive, "-d", folder])
    check(r, "unzip")
    shutil.rmtree(folder, ignore_errors=True)
    return t


def bench_sizes(build, win, sizes, runs, platforms):
    """Each size's autopilot installs every row, run after run with the demo
    product's autopilot; unzip of the same archive in between."""
    print("\n== 7. Product sizes: start-up, peak anonymous memory and the plan against the demo product, "
          "writing against unzip")
    work = tempfile.mkdtemp(prefix="kestrune-size-bench.")
    prefix = None
    try:
        if "Linux" in platforms:
            home = os.path.join(work, "home")
            # As under 64-bit Windows, so that every row is offered, with both
            # program-files folders (and the library's) below a home of its own.
            env = dict(os.environ, HOME=home, KESTRUNE_TEST_64BIT="1",
                       KESTRUNE_TEST_PROGRAM_FILES=os.path.join(home, "Program Files (x86)"))

            def linux_run(size, script):
                shutil.rmtree(home, ignore_errors=True)
                os.makedirs(os.path.join(home, "Program Files (x86)"))
                # Avid's folder turns the AAX row on: every row is written.
                os.makedirs(os.path.join(home, "Program Files", "Common Files", "Avid", "Audio", "Plug-Ins"))
                exe = os.path.join(build, "bench", f"bench-autopilot-{size}")
                result = run_autopilot([exe], env, script)
                written = os.path.exists(os.path.join(home, "Program Files", "Common Files", "VST3", "Orvane",
                                                      "Lumetra.vst3"))
                if written != (script == KESTRUNE_INSTALL):
                    raise RuntimeError(f"{exe} {'wrote' if written else 'did not write'} the 64-bit rows below {home}")
                shutil.rmtree(home, ignore_errors=True)
                return result

            sizes_on("Linux", build, sizes, runs, linux_run, work)
        if "Wine" in platforms:
            emulation = wine_emulation()
            notes.append(f"Wine: its 32-bit Linux processes ran {emulation}")
            prefix = WinePrefix()

            def wine_run(size, script):
                prefix.fresh()
                exe = os.path.join(win, "bench", f"bench-autopilot-{size}.exe")
                result = run_autopilot([prefix.env["WINE"], exe], prefix.env, script, match=os.path.basename(exe))
                if prefix.installed() != (script == KESTRUNE_INSTALL):
                    raise RuntimeError(f"{exe} {'installed' if prefix.installed() else 'installed nothing'}")
                prefix.fresh()
                return result

            sizes_on(f"Wine ({emulation})", win, sizes, runs, wine_run, work)
    finally:
        if prefix:
            prefix.close()
        shutil.rmtree(work, ignore_errors=True)


def sizes_on(platform_name, tree, sizes, runs, run, work):
    """Each round runs the demo product, then every size with unzip of its
    archive after it, so that the machine's load falls on all of them alike
    and every size is compared with the same runs of the demo. The plan runs
    follow, PLAN_ROUNDS_PER_RUN rounds for each install round, each round's
    order turned by one so that no product always follows the same one."""
    archives = {size: os.path.join(tree, "bench", "bench-product.zip" if size == "25M" else f"bench-product-{size}.zip")
                for size in sizes}
    demo, k, unzips = [], {size: [] for size in sizes}, {size: [] for size in sizes}
    for r in range(runs + 1):
        demo_result = run("demo", KESTRUNE_INSTALL)
        results = {size: (run(size, KESTRUNE_INSTALL), unzip_time(archives[size], os.path.join(work, "unzip")))
                   for size in sizes}
        if r:  # the first round warms the caches
            demo.append(demo_result)
            for size, (result, t) in results.items():
                k[size].append(result)
                unzips[size].append(t)
    products = ["demo"] + sizes
    plans = {product: [] for product in products}
    for r in range(PLAN_ROUNDS_PER_RUN * runs + 1):
        order = products[r % len(products):] + products[:r % len(products)]
        results = {product: run(product, KESTRUNE_PLANS)["plans"] for product in order}
        if r:
            for product, openings in results.items():
                plans[product].extend(openings)

    d_window, d_anon = (median([x[key] for x in demo]) for key in ("window", "anon"))
    d_plan = median(plans["demo"])
    for size in sizes:
        window, anon, write = (median([x[key] for x in k[size]]) for key in ("window", "anon", "write"))
        plan = median(plans[size])
        unzip = median(unzips[size])
        label = f"largest ({parse_size(size):,} bytes)" if size == "largest" else size
        print(f"{platform_name}, {label}, {os.path.getsize(archives[size])} bytes:")
        print(f"  window made after:   {spread([x['window'] for x in k[size]])}; demo {spread([x['window'] for x in demo])}")
        print(f"  rows ready after:    {spread([x['ready'] for x in k[size]])}; demo {spread([x['ready'] for x in demo])}")
        print(f"  peak anonymous:      {anon / 1024:.1f} MiB, runs " + ", ".join(f"{x['anon'] / 1024:.1f}" for x in k[size])
              + f"; demo {d_anon / 1024:.1f} MiB")
        print(f"  writing, loop apart: {spread([x['write'] for x in k[size]])}; unzip -o -q: {spread(unzips[size])}")
        print(f"  plan, loop apart:    {spread(plans[size], 'ms', 1000)}; demo {spread(plans['demo'], 'ms', 1000)}: "
              f"{plan / d_plan:.2f} x "
              f"the demo's ({len(plans[size])} confirmations from {len(plans[size]) // PLANS_PER_RUN} plan runs)")
        print(f"  plan in the install runs: {spread([x['plan'] for x in k[size]], 'ms', 1000)}; "
              f"demo {spread([x['plan'] for x in demo], 'ms', 1000)}")
        print(f"  whole run:           {spread([x['wall'] for x in k[size]])}")
        size_rows.append((platform_name.split(" ")[0], label, window, d_window, anon / 1024, d_anon / 1024,
                          plan, d_plan, write, unzip))


# (platform, size, window, demo window, anon MiB, demo anon MiB, plan, demo plan, writing, unzip)
size_rows = []


def print_size_table():
    if not size_rows:
        return
    print("\n| platform | size | start-up to window (demo) | peak anonymous MiB (demo) | × demo | "
          "Install Now! to confirmation (demo) | × demo | writing (unzip) | × unzip |")
    print("| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
    for p, size, w, dw, a, da, pl, dpl, wr, uz in size_rows:
        print(f"| {p} | {size} | {w:.2f} s ({dw:.2f} s) | {a:.1f} ({da:.1f}) | {a / da:.2f} | "
              f"{pl * 1000:.1f} ms ({dpl * 1000:.1f} ms) | {pl / dpl:.2f} | {wr:.2f} s ({uz:.2f} s) | {wr / uz:.2f} |")
    print("Goals: peak anonymous memory at most 1.2 × the demo product's, the plan (Install Now! to the "
          "confirmation, message-loop runs apart) at most 1.1 × the demo's, writing at most 1.1 × unzip.")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the bench preset's build folder")
    parser.add_argument("--win", required=True, help="the windows-i686 preset's build folder")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only",
                        help="comma-separated sections: overhead,embedding,start-up,engine,search,Wine,sizes")
    parser.add_argument("--sizes", default=SIZES, help=f"archive sizes of the sizes section (default {SIZES})")
    parser.add_argument("--sizes-on", default="Linux,Wine", help="where the sizes section runs: Linux,Wine")
    args = parser.parse_args()
    sizes = args.sizes.split(",")
    for size in sizes:
        try:
            parse_size(size)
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
                ("embedding", lambda: bench_embed(build, archive, args.runs)),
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
