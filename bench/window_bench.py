#!/usr/bin/env python3
"""Windowed idledrift at real time under Xvfb: its processor use as a share of one core, how
closely its frames kept to the wall clock and reached the display, and the audio latency the
window measured (all from its timing log). Figures only: a busy host shows worse ones.

usage: window_bench.py BIN_DIR [--seconds 10] [--scale N] [--audio-driver dummy]
"""
import argparse
import os
import shutil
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


def cpu_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("--program", default="idledrift")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--scale", type=int)
    parser.add_argument("--audio-driver", default="dummy")
    args = parser.parse_args()
    if shutil.which("Xvfb") is None:
        print("skipped: Xvfb is not installed")
        return 0
    xvfb, display = start_xvfb()
    folder = tempfile.mkdtemp()
    log = os.path.join(folder, "timing.log")
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11",
               SDL_AUDIODRIVER=args.audio_driver, ZUZAD_WINDOW_TIMING_LOG=log)
    command = [os.path.join(os.path.abspath(args.bin), args.program)]
    if args.scale:
        command += ["--scale", str(args.scale)]
    program = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL)
    try:
        time.sleep(2)  # start-up
        ticks, start = cpu_ticks(program.pid), time.monotonic()
        time.sleep(args.seconds)
        used = (cpu_ticks(program.pid) - ticks) / os.sysconf("SC_CLK_TCK")
        share = used / (time.monotonic() - start)
        program.send_signal(2)  # SIGINT: the window closes, the log is completed
        program.wait(timeout=10)
    finally:
        if program.poll() is None:
            program.kill()
        xvfb.terminate()
    report_pacing(log)
    audio = [line.split() for line in open(log) if line.startswith("audio")]
    print("%s%s: %.1f%% of one core over %.0f s" %
          (args.program, " --scale %d" % args.scale if args.scale else "", 100 * share, args.seconds))
    if audio:
        print("audio latency %.1f ms (queue after a push plus the device's buffer), %s refills" %
              (int(audio[-1][1]) / 1e6, audio[-1][2]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
