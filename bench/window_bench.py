#!/usr/bin/env python3
"""Windowed idledrift at real time under Xvfb: its processor use as a share of one core, how
closely its frames kept to the wall clock and reached the display, and the audio latency the
window measured (all from its timing log). Figures only: a busy host shows worse ones.

usage: window_bench.py BIN_DIR [BIN_DIR ...] [--seconds 10] [--scale N] [--rounds 1]
                       [--audio-driver dummy]

With several builds (or rounds) they take turns on one X server, in a shuffled order each round,
and each gets its lowest and median share over the rounds: builds compared under the same load.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], pass_fds=[write],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        return xvfb, ":" + pipe.readline().strip()


def cpu_seconds(pid):
    """The processor time of pid's live threads, to the nanosecond where the kernel keeps
    scheduler statistics (the clock ticks of /proc/PID/stat are 10 ms apart)."""
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
        return sum(int(open("/proc/%d/task/%s/schedstat" % (pid, task)).read().split()[0])
                   for task in tasks) / 1e9
    except (OSError, ValueError):
        fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime


def report_pacing(log):
    frames, resyncs = [], 0
    for line in open(log):
        words = line.split()
        if words[0] == "frame":
            frames.append(tuple(int(w) for w in words[1:4]))
        elif words[0] == "resync":
            resyncs += 1
    if not frames:
        print("no frames in the timing log")
        return
    sim0, wall0, _ = frames[0]
    offsets = sorted(abs((wall - wall0) - (sim - sim0)) for sim, wall, _ in frames)
    within = sum(1 for offset in offsets if offset <= 2_000_000)
    shown = [at - wall for _, wall, at in frames if at >= 0]
    late = sum(1 for lag in shown if lag > 2_000_000)
    print("pacing: %d frames over %.1f s, %.1f%% within 2 ms of the wall clock, worst %.3f ms, "
          "%d resyncs" % (len(frames), (frames[-1][0] - sim0) / 1e9, 100 * within / len(frames),
                          offsets[-1] / 1e6, resyncs))
    if shown:
        print("display: %d of %d frames shown, %.1f%% of them over 2 ms late" %
              (len(shown), len(frames), 100 * late / len(shown)))


def run_window(bin_dir, args, display, folder):
    """One windowed run: its share of a core, and the timing log it wrote."""
    log = os.path.join(folder, "timing.log")
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11",
               SDL_AUDIODRIVER=args.audio_driver, ZUZAD_WINDOW_TIMING_LOG=log)
    command = [os.path.join(os.path.abspath(bin_dir), args.program)]
    if args.scale:
        command += ["--scale", str(args.scale)]
    program = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL)
    try:
        time.sleep(2)  # start-up
        used, start = cpu_seconds(program.pid), time.monotonic()
        time.sleep(args.seconds)
        share = (cpu_seconds(program.pid) - used) / (time.monotonic() - start)
        program.send_signal(2)  # SIGINT: the window closes, the log is completed
        program.wait(timeout=10)
    finally:
        if program.poll() is None:
            program.kill()
    return share, log


def report_audio(log):
    audio = [line.split() for line in open(log) if line.startswith("audio")]
    if audio:
        print("audio latency %.1f ms (queue after a push plus the device's buffer), %s refills" %
              (int(audio[-1][1]) / 1e6, audio[-1][2]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin", nargs="+")
    parser.add_argument("--program", default="idledrift")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--scale", type=int)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--audio-driver", default="dummy")
    args = parser.parse_args()
    if shutil.which("Xvfb") is None:
        print("skipped: Xvfb is not installed")
        return 0
    xvfb, display = start_xvfb()
    folder = tempfile.mkdtemp()
    shares = {bin_dir: [] for bin_dir in args.bin}
    logs = {}
    try:
        for _ in range(args.rounds):
            order = list(args.bin)
            random.shuffle(order)
            for bin_dir in order:
                run_folder = os.path.join(folder, str(args.bin.index(bin_dir)))
                os.makedirs(run_folder, exist_ok=True)
                share, logs[bin_dir] = run_window(bin_dir, args, display, run_folder)
                shares[bin_dir].append(share)
    finally:
        xvfb.terminate()
    name = args.program + (" --scale %d" % args.scale if args.scale else "")
    for bin_dir in args.bin:
        if len(args.bin) > 1:
            print("%s:" % bin_dir)
        report_pacing(logs[bin_dir])
        figures = shares[bin_dir]
        if len(figures) == 1:
            print("%s: %.1f%% of one core over %.0f s" % (name, 100 * figures[0], args.seconds))
        else:
            print("%s: %.2f%% of one core at the lowest, %.2f%% the median, of %d rounds of %.0f s"
                  % (name, 100 * min(figures), 100 * statistics.median(figures), len(figures),
                     args.seconds))
        report_audio(logs[bin_dir])
    return 0


if __name__ == "__main__":
    sys.exit(main())
