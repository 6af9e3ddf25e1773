#!/usr/bin/env python3
"""The speed table: every headless run of the table side by side, in shuffled rounds, each figure
the best of its rounds (the least disturbed by whatever else the machine does).

usage: speed_table.py BIN_DIR [BIN_DIR ...] [--rounds 5] [--window] [--window-seconds 8]
                      [--dos-com DIR]

Each BIN_DIR (a build's bin folder: joinform, idledrift) gets a column, all measured in the same
shuffled rounds, so that a build before a change and one after it compare fairly on a busy
machine. opl_core_time comes from the first folder that has it.
Rows:
  the given key scripts headless        simulated seconds per wall second (x real time)
  a trivial run (--time-limit 0.001)    milliseconds from exec to exit
  the same key scripts with --wav       x real time, and the run's time over what the OPL core
                                        alone takes to make the same samples from the same
                                        register writes (the run's VGM): 1.00 = the core alone
  --window: idledrift in a window under Xvfb at scale 1 and 2, % of one core (the least of the
            rounds); with --dos-com (a folder holding IDLEDRIF.COM) also DOSBox running it on
            the same Xvfb.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_bench import cpu_seconds, start_xvfb  # noqa: E402  one way to measure a window

SAMPLE_RATE = 49716

FIELD_LIMITS = [31, 22, 31, 21, 26, 37, 28] + [35] * 8


def typed_to_the_limit():
    """Every field of the form typed full, each with its own letters; the redo field says no."""
    keys = []
    for n, limit in enumerate(FIELD_LIMITS):
        letters = "nopqrstuvw" if n == 6 else "abcdefghijklmABCDEFGHIJKLM0123456789"
        keys.append((letters * 4)[:limit] + "{Enter}")
    return "".join(keys)


RUNS = [
    ("idledrift --keys '{wait 60}x'", "idledrift", ["--keys", "{wait 60}x"]),
    ("joinform --keys '{Enter*15}'", "joinform", ["--keys", "{Enter*15}"]),
    ("joinform, every field typed full (%d keys)" % (sum(FIELD_LIMITS) + len(FIELD_LIMITS)),
     "joinform", ["--keys", typed_to_the_limit()]),
]


def wall_time(command, folder):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    taken = time.perf_counter() - start
    return taken, result.returncode, result.stderr.decode(errors="replace")


def wav_seconds(path):
    with open(path, "rb") as wav:
        data = wav.read()
    at = 12
    while at + 8 <= len(data):
        tag, size = struct.unpack_from("<4sI", data, at)
        if tag == b"data":
            return size / 2 / SAMPLE_RATE
        at += 8 + size + (size & 1)
    raise ValueError("no data chunk in " + path)


def measure_headless(bin_dirs, rounds, folder):
    """The best wall time of every run of every build, and each run's simulated seconds."""
    core = next((os.path.join(b, "opl_core_time") for b in bin_dirs
                 if os.path.exists(os.path.join(b, "opl_core_time"))), None)
    if core is None:
        sys.exit("no opl_core_time in " + " or ".join(bin_dirs))
    jobs = []
    for column, bin_dir in enumerate(bin_dirs):
        for name, program, args in RUNS:
            command = [os.path.join(bin_dir, program), "--headless"] + args
            jobs.append((column, "run", name, command))
            jobs.append((column, "wav", name,
                         command + ["--wav", os.path.join(folder, "out.wav")]))
        jobs.append((column, "trivial", "idledrift",
                     [os.path.join(bin_dir, "idledrift"), "--headless", "--time-limit", "0.001"]))
    # Each run's simulated length, from its recording: the samples stand for simulated time.
    seconds = {}
    for name, program, args in RUNS:
        wav = os.path.join(folder, "out.wav")
        vgm = os.path.join(folder, "%s-%d.vgm" % (program, len(seconds)))
        _, code, err = wall_time([os.path.join(bin_dirs[0], program), "--headless"] + args +
                                 ["--wav", wav, "--vgm", vgm], folder)
        if code != 0:
            sys.exit("%s: exit code %d: %s" % (name, code, err))
        seconds[name] = wav_seconds(wav)
        samples = round(seconds[name] * SAMPLE_RATE)
        jobs.append((None, "core", name, [core, str(samples), vgm]))
    best = {}
    for _ in range(rounds):
        random.shuffle(jobs)
        for column, kind, name, command in jobs:
            if kind == "core":
                out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
                taken = float(out.split()[0])
            else:
                taken, code, err = wall_time(command, folder)
                if code not in (0, 124):
                    sys.exit("%s: exit code %d: %s" % (" ".join(command[:2]), code, err))
            key = (column, kind, name)
            best[key] = min(best.get(key, taken), taken)
    return best, seconds


def cpu_share(command, env, folder, seconds):
    """The share of one core a process uses over seconds, after a start-up."""
    program = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        time.sleep(2)
        used, start = cpu_seconds(program.pid), time.monotonic()
        time.sleep(seconds)
        return (cpu_seconds(program.pid) - used) / (time.monotonic() - start)
    finally:
        os.killpg(program.pid, 9)
        program.wait()


def measure_window(bin_dirs, dos_com, seconds, rounds, folder):
    if shutil.which("Xvfb") is None:
        return [("window rows", ["skipped: Xvfb is not installed"] * len(bin_dirs))]
    rows = []
    xvfb, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
        for scale in (1, 2):
            best = {}
            for _ in range(rounds):
                for column in random.sample(range(len(bin_dirs)), len(bin_dirs)):
                    command = [os.path.join(bin_dirs[column], "idledrift"), "--scale", str(scale)]
                    share = cpu_share(command, env, folder, seconds)
                    best[column] = min(best.get(column, share), share)
            rows.append(("windowed idledrift, scale %d, %% of a core" % scale,
                         ["%.1f %%" % (100 * best[c]) for c in range(len(bin_dirs))]))
        if dos_com:
            dosbox = shutil.which("dosbox")
            if dosbox is None:
                rows.append(("DOSBox running IDLEDRIF.COM", ["skipped: no dosbox"]))
            else:
                com = os.path.join(os.path.abspath(dos_com), "IDLEDRIF.COM")
                share = cpu_share([dosbox, "-exit", com], env, folder, seconds)
                # None at all: DOSBox did not get to run the program; say so rather than 0 %.
                rows.append(("DOSBox running IDLEDRIF.COM, % of a core",
                             ["%.1f %%" % (100 * share) if share > 0 else "no reading"]))
    finally:
        xvfb.terminate()
        xvfb.wait()
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin", nargs="+")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--window", action="store_true")
    parser.add_argument("--window-seconds", type=float, default=8)
    parser.add_argument("--dos-com")
    args = parser.parse_args()
    bin_dirs = [os.path.abspath(b) for b in args.bin]
    columns = range(len(bin_dirs))
    load = os.getloadavg()[0]
    with tempfile.TemporaryDirectory() as folder:
        best, seconds = measure_headless(bin_dirs, args.rounds, folder)
        rows = []
        for name, _, _ in RUNS:
            rows.append((name, ["%.0f x real time" % (seconds[name] / best[(c, "run", name)])
                                for c in columns]))
        rows.append(("a trivial run (--time-limit 0.001)",
                     ["%.1f ms" % (1000 * best[(c, "trivial", "idledrift")]) for c in columns]))
        for name, _, _ in RUNS:
            core = best[(None, "core", name)]
            rows.append((name + " --wav", ["%.0f x, %.2f x the OPL core alone" %
                                           (seconds[name] / best[(c, "wav", name)],
                                            best[(c, "wav", name)] / core) for c in columns]))
        if args.window:
            rows += measure_window(bin_dirs, args.dos_com, args.window_seconds,
                                   args.rounds, folder)
    print("best of %d shuffled rounds; load average %.1f before, %.1f after, %d processors" %
          (args.rounds, load, os.getloadavg()[0], os.cpu_count()))
    for c, bin_dir in enumerate(bin_dirs):
        print("column %d: %s" % (c + 1, bin_dir))
    width = max(len(name) for name, _ in rows)
    print("| %-*s | %s |" % (width, "run", " | ".join("%d" % (c + 1) for c in columns)))
    print("|-%s-|%s" % ("-" * width, "---|" * len(bin_dirs)))
    for name, figures in rows:
        print("| %-*s | %s |" % (width, name, " | ".join(figures)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
