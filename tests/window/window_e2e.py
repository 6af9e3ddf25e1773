#!/usr/bin/env python3
"""The programs in real windows under Xvfb: keys typed through X (xdotool), the results checked.

usage: window_e2e.py CASE --bin DIR --close WINDOW_CLOSE
Exit code 0 passed, 1 failed, 77 skipped (printed why).
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
TIMING_LOG = "ZUZAD_WINDOW_TIMING_LOG"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Xvfb:
    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        check(number, "Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)


class Run:
    """One program in a window, in a folder of its own."""

    def __init__(self, args, xvfb, program, folder, options=(), env=None):
        self.args, self.xvfb, self.folder = args, xvfb, folder
        # The system's graphics and sound libraries keep memory to the end: no leak reports.
        self.env = dict(os.environ, DISPLAY=xvfb.display, SDL_VIDEODRIVER="x11",
                        SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")
        self.env.update(env or {})
        self.env.pop(TIMING_LOG, None)  # no timing log: that is the benchmark's
        self.process = subprocess.Popen([os.path.join(args.bin, program), *options], cwd=folder,
                                        env=self.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        found = self.xdotool("search", "--sync", "--name", "^%s$" % program, timeout=20)
        self.window = found.split()[0]
        self.xdotool("windowfocus", "--sync", self.window)

    def xdotool(self, *words, timeout=30):
        result = subprocess.run(["xdotool", *words], env=self.env, capture_output=True,
                                text=True, timeout=timeout)
        check(result.returncode == 0, "xdotool %s: %s" % (" ".join(words), result.stderr))
        return result.stdout

    def keys(self, *names):
        self.xdotool("key", "--delay", "40", *names)

    def type(self, text):
        # Characters outside the keymap are typed by remapping a key, which X undoes after the
        # delay: slowly enough that a busy host still reads the key under its mapping.
        for character in text:
            self.xdotool("type", "--delay", "40" if ord(character) < 128 else "1000", character)

    def close(self, how=()):
        subprocess.run([self.args.close, *how, self.window], env=self.env, check=True, timeout=10)

    def title(self):
        return self.xdotool("getwindowname", self.window).strip()

    def alive(self):
        return self.process.poll() is None

    def wait(self, seconds):
        try:
            self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %s s" % seconds)
        return self.process.returncode

    def finish(self):
        if self.alive():
            self.process.kill()
            self.process.wait()


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.1)
    raise Failure("waited %s s in vain for %s" % (seconds, what))


def read_png(path):
    """Width, height and RGB rows of an 8-bit RGB PNG without interlacing."""
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    check(depth == 8 and colour == 2, "%s is not 8-bit RGB" % path)
    raw, stride, rows, previous = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, corner = previous[i], previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def headless_screenshot(args, folder, keys):
    """The final screen of the same run, headless."""
    path = os.path.join(folder, "headless.png")
    subprocess.run([os.path.join(args.bin, "joinform"), "--headless", "--keys", keys,
                    "--screenshot", path], cwd=folder, check=True, timeout=60,
                   stdout=subprocess.DEVNULL)
    os.remove(os.path.join(folder, "zuzad!.app"))
    return path


def same_screen(window_png, headless_png):
    """Both show the same final text screen; only the blinking cursor's cell may differ."""
    w1, h1, rows1 = read_png(window_png)
    w2, h2, rows2 = read_png(headless_png)
    check((w1, h1) == (720, 400), "the window's screenshot is %dx%d, not 720x400" % (w1, h1))
    check((w1, h1) == (w2, h2), "the screenshots differ in size")
    differing = sum(1 for a, b in zip(rows1, rows2) for x in range(0, len(a), 3) if a[x:x + 3] != b[x:x + 3])
    check(differing <= 9 * 16, "%d pixels differ from the headless run's final screen" % differing)
    lit = sum(1 for row in rows1 for value in row if value)
    check(lit > 1000, "the final screen is blank")


def finish_joinform(run, folder):
    """The application file appears, the final screen stays until a key, then exit 0."""
    application = os.path.join(folder, "zuzad!.app")
    wait_for(lambda: os.path.exists(application), 60, "zuzad!.app")
    time.sleep(2)  # text mode and the credit line
    check(run.alive(), "the final screen did not stay on show")
    run.keys("ctrl+F12")
    shot = os.path.join(folder, "joinform-001.png")
    wait_for(lambda: os.path.exists(shot), 10, "the screenshot joinform-001.png")
    time.sleep(0.5)
    check(run.alive(), "the screenshot key ended the final screen")
    run.keys("space")
    code = run.wait(10)
    check(code == 0, "exit code %s, not 0" % code)
    return open(application, "rb").read(), shot


def case_joinform_enter_only(args, xvfb, folder):
    run = Run(args, xvfb, "joinform", folder)
    try:
        time.sleep(1)
        run.keys(*["Return"] * 15)  # 7 fields, then 8 essay lines
        contents, shot = finish_joinform(run, folder)
    finally:
        run.finish()
    expected = b"Zuzad - Application ! \r\n" + b"\r\n" * 7 + b"Zuzad - Essay !\r\n" + b"\r\n" * 8
    check(contents == expected, "zuzad!.app holds %r" % contents)
    check(len(contents) == 71, "zuzad!.app is %d bytes" % len(contents))
    same_screen(shot, headless_screenshot(args, folder, "{Enter*15}"))


def case_joinform_typed(args, xvfb, folder):
    run = Run(args, xvfb, "joinform", folder)
    try:
        # The form reads its first key some 5 s in (the tune starts, the screen fades, the
        # form is drawn and fades in); a PC holds only 15 keys typed ahead, the window 64 more.
        time.sleep(6)
        run.type("Zuzu")
        run.keys("BackSpace")
        run.type("é½")  # code page 437's 82h and ABh
        run.keys("Return")
        run.type("42")
        run.keys("Up", "Return")  # an extended key: 0 and its scan code 48h
        run.keys("ctrl+a", "Return")  # Ctrl+A is code 1
        run.type("3 years")
        run.keys("Return")
        run.type("Coder")
        run.keys("Return")
        run.type("Code & music!")
        run.keys("Return")
        run.type("n")
        run.keys("Return")
        for line in range(1, 9):
            run.type("Essay line %d" % line)
            run.keys("Return")
        contents, _ = finish_joinform(run, folder)
    finally:
        run.finish()
    answers = [b"Zuz\x82\xab", b"42\x00H", b"\x01", b"3 years", b"Coder", b"Code & music!"]
    essay = [b"Essay line %d" % n for n in range(1, 9)]
    expected = (b"Zuzad - Application ! \r\n" + b"".join(a + b"\r\n" for a in answers) + b"\r\n"
                + b"Zuzad - Essay !\r\n" + b"".join(e + b"\r\n" for e in essay))
    check(contents == expected, "zuzad!.app holds %r,\nnot %r" % (contents, expected))


def case_joinform_closed(args, xvfb, folder):
    run = Run(args, xvfb, "joinform", folder)
    try:
        time.sleep(2)
        run.type("abc")
        run.close()
        code = run.wait(10)
    finally:
        run.finish()
    check(code == 255, "exit code %s after a close, not 255" % code)
    check(not os.path.exists(os.path.join(folder, "zuzad!.app")), "a closed run wrote zuzad!.app")


def case_joinform_ended_from_outside(args, xvfb, folder):
    """A window destroyed by another X client, or whose connection is killed, ends the run as
    a close does: exit 255, no application file, one line of our own and none of Xlib's."""
    for how, said in (("--destroy", "the window was destroyed by another program"),
                      ("--kill", "the connection to the display was lost")):
        run = Run(args, xvfb, "joinform", folder)
        try:
            time.sleep(2)
            run.type("abc")
            run.close([how])
            code = run.wait(10)
            _, stderr = run.process.communicate()
        finally:
            run.finish()
        lines = stderr.decode(errors="replace").splitlines()
        check(code == 255, "%s: exit code %s, not 255 (said %r)" % (how, code, lines))
        check(not os.path.exists(os.path.join(folder, "zuzad!.app")), "%s: zuzad!.app was written" % how)
        check(lines == ["joinform: %s: the run ends as closed" % said], "%s: said %r" % (how, lines))


def case_idledrift_key(args, xvfb, folder):
    run = Run(args, xvfb, "idledrift", folder)
    try:
        time.sleep(2)
        check(run.alive(), "idledrift ended by itself")
        check(run.title() == "idledrift", "the title is %r while it runs" % run.title())
        run.keys("Pause")
        wait_for(lambda: run.title() == "idledrift - paused", 5, "\"paused\" in the title")
        run.keys("a")  # ends the hold, and only that
        wait_for(lambda: run.title() == "idledrift", 5, "the title without \"paused\"")
        check(run.alive(), "the key after Pause ended the run")
        run.keys("x")
        time.sleep(1.5)
        check(run.alive(), "the final screen did not stay on show")
        finished = "idledrift - finished - press a key"
        check(run.title() == finished, "the title is %r on the final screen" % run.title())
        run.keys("ctrl+F12")
        shot = os.path.join(folder, "idledrift-001.png")
        wait_for(lambda: os.path.exists(shot), 10, "the screenshot idledrift-001.png")
        wait_for(lambda: run.title() == finished + " - saved idledrift-001.png", 5,
                 "the screenshot's name in the title")
        width, height, rows = read_png(shot)
        check((width, height) == (720, 400), "the final screen is %dx%d, not text mode" % (width, height))
        run.keys("Return")
        code = run.wait(10)
    finally:
        run.finish()
    check(code == 0, "exit code %s, not 0" % code)
    _, stderr = run.process.communicate()
    check(stderr == b"idledrift: saved the screenshot idledrift-001.png\n", "said %r" % stderr)


def case_idledrift_saved_frames(args, xvfb, folder):
    """--capture, --screenshot and --time-limit work in a window as they do headless."""
    capture, shot = os.path.join(folder, "capture.png"), os.path.join(folder, "shot.png")
    run = Run(args, xvfb, "idledrift", folder,
              options=["--capture", "1=" + capture, "--screenshot", shot])
    try:
        time.sleep(2)
        check(os.path.exists(capture), "no capture at 1 s")
        check(not os.path.exists(shot), "the screenshot was saved before the run ended")
        run.keys("x")
        # The final screen is saved when the run ends, while it stays on show.
        wait_for(lambda: os.path.exists(shot), 10, "the screenshot at the end")
        check(run.alive(), "the final screen did not stay on show")
        run.keys("Return")
        code = run.wait(10)
    finally:
        run.finish()
    check(code == 0, "exit code %s, not 0" % code)
    width, height, rows = read_png(capture)
    check((width, height) == (640, 400), "the capture is %dx%d, not 640x400" % (width, height))
    check(any(any(row) for row in rows), "the capture is blank")
    width, height, _ = read_png(shot)
    check((width, height) == (720, 400), "the final screen is %dx%d, not text mode" % (width, height))
    # At the time limit the run ends by itself, with 124 and its last frame saved.
    limited = os.path.join(folder, "limited.png")
    run = Run(args, xvfb, "idledrift", folder, options=["--time-limit", "2", "--screenshot", limited])
    try:
        code = run.wait(20)
        _, stderr = run.process.communicate()
    finally:
        run.finish()
    check(code == 124, "exit code %s at the time limit, not 124" % code)
    check(b"time limit" in stderr, "no word of the time limit: %r" % stderr)
    width, height, _ = read_png(limited)
    check((width, height) == (640, 400), "the last frame is %dx%d, not 640x400" % (width, height))


def case_no_display(args, xvfb, folder):
    """Without a display (nor a Wayland runtime folder) our message comes first and alone."""
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    result = subprocess.run([os.path.join(args.bin, "joinform")], cwd=folder, env=env,
                            capture_output=True, text=True, timeout=30)
    check(result.returncode == 2, "exit code %s without a display, not 2" % result.returncode)
    check(result.stderr.startswith("joinform: no display to open a window on"),
          "not our message first: %r" % result.stderr)
    check("--headless" in result.stderr, "no hint at --headless: %r" % result.stderr)
    check(not os.path.exists(os.path.join(folder, "zuzad!.app")), "zuzad!.app was written")


def case_no_sound_device(args, xvfb, folder):
    """No sound device: one line of ours, none of the sound library's, and the run goes on."""
    config = os.path.join(folder, "no-cards.conf")
    open(config, "w").close()  # a sound library configuration that knows no device
    run = Run(args, xvfb, "idledrift", folder, env={"SDL_AUDIODRIVER": "alsa",
                                                    "ALSA_CONFIG_PATH": config})
    try:
        time.sleep(1)
        check(run.alive(), "the run did not go on")
        run.keys("x")
        time.sleep(1)
        run.keys("Return")
        code = run.wait(10)
        _, stderr = run.process.communicate()
    finally:
        run.finish()
    check(code == 0, "exit code %s, not 0" % code)
    check(stderr == b"idledrift: no sound device: the run goes on silent\n", "said %r" % stderr)


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--bin", required=True)
    parser.add_argument("--close", required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            return SKIP
    with tempfile.TemporaryDirectory() as folder:
        try:
            with Xvfb() as xvfb:
                CASES[args.case](args, xvfb, folder)
        except (Failure, subprocess.SubprocessError) as failure:
            print("FAILED: %s" % failure)
            return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
