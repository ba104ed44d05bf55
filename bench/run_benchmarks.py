#!/usr/bin/env python3
"""Runs every benchmark side by side with its floor or peer and prints the
figures and a summary table of ratios (medians of several runs). Prints
figures only: it asserts nothing about time.

Usage: run_benchmarks.py --build build-bench --win build-win [--runs 5] [--only Wine,...]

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
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ARCHIVE_SIZE = 24_925_137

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
    large = os.path.join(build, "bench", "kestrune_startup_bench_large")
    demo = os.path.join(build, "bench", "kestrune_startup_bench_demo")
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
    print("\n== 3. and 4. The plan against zlib, writing every row against unzip")
    r = subprocess.run([os.path.join(build, "bench", "kestrune_engine_bench"), archive], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    print(r.stdout.rstrip())
    check(r, "kestrune_engine_bench")
    plan = re.search(r"plan decompression: ([\d.]+) s .*zlib inflate: ([\d.]+) s", r.stdout)
    write = re.search(r"writing every row: ([\d.]+) s of work \(\+ ([\d.]+) s .*unzip: ([\d.]+) s", r.stdout)
    peak = re.search(r"peak memory: (\d+) kB; archive \+ largest entry: (\d+) kB", r.stdout)
    rows.append(("plan decompression", f"{float(plan.group(1)):.3f} s", f"zlib {float(plan.group(2)):.3f} s",
                 float(plan.group(1)) / float(plan.group(2))))
    rows.append(("writing every row, work", f"{float(write.group(1)):.3f} s", f"unzip {float(write.group(3)):.3f} s",
                 float(write.group(1)) / float(write.group(3))))
    rows.append(("  + 50 ms message-loop runs", f"{float(write.group(2)):.3f} s", "", None))
    rows.append(("engine peak memory", f"{int(peak.group(1)) / 1024:.1f} MiB",
                 f"archive + largest {int(peak.group(2)) / 1024:.1f} MiB", int(peak.group(1)) / int(peak.group(2))))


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


# ---- 6. under Wine: Kestrune's install against an NSIS silent install -------

KESTRUNE_INSTALL = ("box:Please confirm the installation settings:=Install Now!;box:Installation has finished!=OK;"
                    "click:I Agree;ready;click:Install Now!")


def bench_wine(build, win, archive, runs):
    print("\n== 6. Under Wine: Kestrune's install through its window against an NSIS silent install")
    autopilot = os.path.join(win, "bench", "kestrune_bench_autopilot.exe")
    if not os.path.exists(autopilot):
        raise RuntimeError(f"{autopilot} not built")
    work = tempfile.mkdtemp(prefix="kestrune-wine-bench.")
    try:
        nsis_exe = os.path.join(work, "LumetraNSIS.exe")
        r = subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_nsis_installer.py"), archive, nsis_exe,
                            "--target", "x86-unicode"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        check(r, "make_nsis_installer.py")
        print(r.stdout.rstrip())
        print(f"Kestrune (i686 autopilot build, archive embedded): {os.path.getsize(autopilot)} bytes")
        # Both 32-bit programs run under the same Wine, emulated alike where
        # QEMU runs the 32-bit Linux processes (tools/lib/qemu-i386.sh).
        emulation = "natively"
        if os.path.exists("/proc/sys/fs/binfmt_misc/qemu-i386"):
            with open("/proc/sys/fs/binfmt_misc/qemu-i386") as f:
                if f.readline().strip() == "enabled":
                    emulation = "through QEMU's user mode"
        print(f"32-bit Linux processes (Wine's) run {emulation}")
        notes.append(f"Wine: its 32-bit Linux processes ran {emulation}")

        # A prefix of its own, so that other runs of the Wine tests are not disturbed.
        os.environ.setdefault("KESTRUNE_WINE_ROOT", os.path.expanduser("~/.cache/kestrune-wine-bench"))
        exports = subprocess.run([os.path.join(ROOT, "tools", "wine-env.sh"), "win64"], stdout=subprocess.PIPE,
                                 text=True, check=True).stdout
        env = dict(os.environ)
        for word in shlex.split(exports.replace("export ", "", 1)):
            key, value = word.split("=", 1)
            env[key] = value
        drive = os.path.join(env["WINEPREFIX"], "drive_c")
        subprocess.run([env["WINESERVER"], "-p"], env=env, stderr=subprocess.DEVNULL)  # one server for every run (or the one running)
        appdata = subprocess.run([env["WINE"], "cmd", "/c", "echo %APPDATA%"], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True).stdout.strip()
        settings = os.path.join(drive, *appdata.split("\\")[1:], "Orvane", "Kestrune", "Kestrune.settings")
        pf64, pf86 = os.path.join(drive, "Program Files"), os.path.join(drive, "Program Files (x86)")
        kestrune_dirs = [os.path.join(pf86, "VSTPlugins"), os.path.join(pf64, "VSTPlugins"),
                         os.path.join(pf86, "Common Files", "VST3"), os.path.join(pf64, "Common Files", "VST3"),
                         os.path.join(pf64, "Common Files", "Avid")]
        nsis_dir = os.path.join(drive, "kestrune-bench-nsis")

        def fresh():
            for d in kestrune_dirs + [nsis_dir]:
                shutil.rmtree(d, ignore_errors=True)
            if os.path.exists(settings):
                os.remove(settings)
            # Avid's folder turns the AAX row on: all five rows are written.
            os.makedirs(os.path.join(pf64, "Common Files", "Avid", "Audio", "Plug-Ins"))
            subprocess.run(["sync"])

        def kestrune():
            # Each output line with the time it arrived; the autopilot prints
            # the message-loop time before each step and box.
            start = time.perf_counter()
            proc = subprocess.Popen([env["WINE"], autopilot], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    env=dict(env, KESTRUNE_AUTOPILOT=KESTRUNE_INSTALL))
            events, loop = {}, 0.0
            for raw in proc.stdout:
                line = raw.decode(errors="replace").rstrip("\r\n")
                if line.startswith("MESSAGE LOOP "):
                    loop = float(line[13:]) / 1000.0
                    continue
                for key, prefix in (("ready", "STEP ready"), ("click", "STEP click:Install Now!"),
                                    ("confirm", "BOX Please confirm"), ("finished", "BOX Installation has finished!"),
                                    ("end", "SHUTDOWN ")):
                    if line.startswith(prefix):
                        events[key] = (time.perf_counter() - start, loop)
            proc.wait(timeout=300)
            wall = time.perf_counter() - start
            installed = os.path.exists(os.path.join(pf64, "Common Files", "VST3", "Orvane", "Lumetra.vst3"))
            if len(events) != 5 or not installed:
                raise RuntimeError(f"Kestrune's install did not finish: saw {sorted(events)}")

            def work(a, b):  # wall time between two events, message-loop runs apart
                return (events[b][0] - events[a][0]) - (events[b][1] - events[a][1])

            return {"wall": wall, "loop": events["end"][1], "ready": events["ready"][0],
                    "plan": work("click", "confirm"), "write": work("confirm", "finished")}

        def nsis():
            t, r = timed([env["WINE"], nsis_exe, "/S", "/D=C:\\kestrune-bench-nsis"], env=env, timeout=300)
            if not os.path.exists(os.path.join(nsis_dir, "VST3 64bit", "Lumetra.vst3")):
                raise RuntimeError(f"the NSIS install wrote nothing (exit {r.returncode})")
            return t

        k, n_wall = [], []
        for run in range(runs + 1):
            fresh()
            kestrune_run = kestrune()
            fresh()
            nt = nsis()
            if run:  # the first round warms Wine and the caches
                k.append(kestrune_run)
                n_wall.append(nt)
        fresh()
        for d in kestrune_dirs + [nsis_dir]:
            shutil.rmtree(d, ignore_errors=True)

        def figure(key):
            return [x[key] for x in k]

        k_work = [x["wall"] - x["loop"] for x in k]
        print(f"Kestrune, whole run (start, search, install, boxes, quit): {spread(figure('wall'))}")
        print(f"  of which in 50 ms message-loop runs:                    {spread(figure('loop'))}")
        print(f"  without them:                                           {spread(k_work)}")
        print(f"  launch to the rows ready (start-up search ended):       {spread(figure('ready'))}")
        print(f"  plan: Install Now! to the confirmation, loop runs apart: {spread(figure('plan'))}")
        print(f"  writing: confirmation to the finished box, loop apart:  {spread(figure('write'))}")
        print(f"NSIS silent install (/S /D=...), launch to exit:          {spread(n_wall)}")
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
        if "env" in locals():
            subprocess.run([env["WINESERVER"], "-k"], env=env, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the bench preset's build folder")
    parser.add_argument("--win", required=True, help="the windows-i686 preset's build folder")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", help="comma-separated sections: embedding,start-up,engine,search,Wine")
    args = parser.parse_args()
    build, win = os.path.abspath(args.build), os.path.abspath(args.win)
    archive = os.path.join(build, "bench", "bench-product.zip")
    if os.path.getsize(archive) != ARCHIVE_SIZE:
        sys.exit(f"{archive} is not {ARCHIVE_SIZE} bytes")

    before = machine()
    print(f"machine: {before}")
    print(f"archive: {archive}, {ARCHIVE_SIZE} bytes; medians of {args.runs} runs after one warm-up")
    sections = [("embedding", lambda: bench_embed(build, archive, args.runs)),
                ("start-up", lambda: bench_startup(build, args.runs)),
                ("engine", lambda: bench_engine(build, archive)),
                ("search", lambda: bench_search(build)),
                ("Wine", lambda: bench_wine(build, win, archive, args.runs))]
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
    for note in notes:
        print(note)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
