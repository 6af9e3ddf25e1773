"""DOSBox's own screenshots, taken while a run goes on, for run_dosbox.py.

DOSBox 0.74 saves a screenshot only when its screenshot key is pressed in its window, so a run
with screenshots gets a window on a private Xvfb display, and xdotool presses the key. A mapper
file binds the screenshot to F12 alone and gives the emulated keyboard no keys but Space (for
the PAUSE below), so that no key of ours reaches the program: the default Ctrl+F5 would press
Ctrl on the emulated PC too, and its keyboard interrupt, just before the frame that the
screenshot saves, could delay what the program draws.
The moments are counted from the start of the program (the batch file writes DRIVE.TXT just
before it), or "end": after the program has ended and its final screen is saved, while the batch
file holds in PAUSE until the key that this module presses last.

A screenshot is only ever asked for while the program holds still in a mode it has set: one
taken during a mode switch can crash DOSBox 0.74.
"""

import argparse
import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

SCREENSHOT_KEY = "F12"
CONTINUE_KEY = "space"
# DOSBox 0.74's mapper: events and the SDL 1.2 key numbers bound to them.
MAPPER = 'hand_scrshot "key 293"\nkey_space "key 32"\n'
# After the final screen is saved, before its screenshot: DOSBox shows the mode the program
# left at its next frame.
END_SETTLE = 0.5
SAVE_TIMEOUT = 10


class ScreenshotError(RuntimeError):
    pass


def parse_request(text):
    """T=FILE (an argparse type): (seconds, or None for "end", and the Path)."""
    moment, equals, file = text.partition("=")
    if not equals or not file:
        raise argparse.ArgumentTypeError(f"takes T=FILE, T in seconds or 'end', not {text!r}")
    if moment == "end":
        return None, Path(file)
    try:
        seconds = float(moment)
    except ValueError:
        seconds = -1
    if not 0 <= seconds <= 1e5:
        raise argparse.ArgumentTypeError(f"{moment!r} is no time in seconds")
    return seconds, Path(file)


def missing_tools():
    return [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]


class Screenshots:
    """Takes the requested screenshots of one DOSBox run; `wait` stands in for Popen.wait."""

    def __init__(self, requests, d_dir, stop_after=False):
        self.timed = sorted((r for r in requests if r[0] is not None), key=lambda r: r[0])
        self.at_end = [r for r in requests if r[0] is None]
        self.d_dir = d_dir
        self.stop_after = stop_after and not self.at_end
        self.captures = d_dir / "capture"
        self.xvfb = None
        self.display = None

    def holds_at_end(self):
        return bool(self.at_end)

    def __enter__(self):
        # -noreset: SDL opens the display twice, and a server that resets when its last client
        # leaves refuses the second for a moment
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                      "1024x768x24", "-nolisten", "tcp", "-noreset"],
                                     pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise ScreenshotError("Xvfb did not start")
        self.display = f":{number}"
        return self

    def __exit__(self, *exc):
        if self.xvfb is not None:
            self.xvfb.kill()
            self.xvfb.wait()

    def mapper_file(self):
        """The mapper file for DOSBox's configuration."""
        path = self.d_dir.parent / "mapper.txt"
        path.write_text(MAPPER)
        return path

    def environment(self, env):
        self.captures.mkdir(exist_ok=True)
        return dict(env, DISPLAY=self.display, SDL_VIDEODRIVER="x11")

    def wait(self, process, timeout):
        """Waits for the run to end, taking the screenshots on the way; None when it stopped
        the run after the last screenshot."""
        deadline = time.monotonic() + timeout
        started = None
        pending = list(self.timed)
        end_pending = list(self.at_end)
        while process.poll() is None:
            now = time.monotonic()
            if now > deadline:
                raise subprocess.TimeoutExpired(process.args, timeout)
            if started is None and (self.d_dir / "DRIVE.TXT").exists():
                started = now
            if pending and started is not None and now - started >= pending[0][0]:
                self.take(pending.pop(0)[1])
                if not pending and self.stop_after:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
                    return None
            elif end_pending and (self.d_dir / "SCREEN.BIN").exists():
                if pending:  # the batch file holds for good: say so now
                    raise ScreenshotError(f"the program ended before the screenshot "
                                          f"{pending[0][1]}")
                time.sleep(END_SETTLE)
                for _, file in end_pending:
                    self.take(file)
                end_pending = []
                self.press(CONTINUE_KEY)
            time.sleep(0.02)
        if pending or end_pending:
            names = ", ".join(str(file) for _, file in pending + end_pending)
            raise ScreenshotError(f"the run ended before the screenshots {names}")
        return process.returncode

    def window(self):
        result = subprocess.run(["xdotool", "search", "--name", "DOSBox"], capture_output=True,
                                text=True, env=dict(os.environ, DISPLAY=self.display))
        windows = result.stdout.split()
        if not windows:
            raise ScreenshotError("DOSBox has no window on the Xvfb display")
        return windows[0]

    def press(self, key):
        result = subprocess.run(["xdotool", "windowfocus", "--sync", self.window(), "key", key],
                                capture_output=True, text=True,
                                env=dict(os.environ, DISPLAY=self.display))
        if result.returncode != 0:
            raise ScreenshotError(f"xdotool could not press {key}: {result.stderr.strip()}")

    def take(self, file):
        before = set(self.captures.glob("*.png")) if self.captures.is_dir() else set()
        self.press(SCREENSHOT_KEY)
        give_up = time.monotonic() + SAVE_TIMEOUT
        while time.monotonic() < give_up:
            new = set(self.captures.glob("*.png")) - before if self.captures.is_dir() else set()
            if new:
                shot = new.pop()
                size = -1
                while size != shot.stat().st_size:  # DOSBox writes it in one go; let it finish
                    size = shot.stat().st_size
                    time.sleep(0.1)
                shutil.move(shot, file)
                return
            time.sleep(0.05)
        raise ScreenshotError(f"DOSBox saved no screenshot for {file} within {SAVE_TIMEOUT} s")
