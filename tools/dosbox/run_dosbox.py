#!/usr/bin/env python3
"""Runs a DOS .COM program in DOSBox, unattended, the way the simulated PC's headless run does.

The program's current directory is DIR (mounted as C:), keys come from a key script in the
simulated PC's syntax, and the run yields the program's exit code (as this script's own), its DOS
standard output (on this script's standard output) and, on request, its final text screen
(--text-dump) and video mode and cursor (--info, as JSON).

The keys are typed by KEYFEED.COM, a resident helper that feeds the BIOS keyboard buffer from the
timer interrupt as it empties; SCRDUMP.COM saves the text screen after the program ends. Both are
built by the DOS build next to the programs (build/dos/bin).

Exit codes of this script: the program's own; 124 when the run did not end in time; 125 when
DOSBox could not run it (the reason goes to standard error); 2 for a bad command line or script.
"""

import argparse
import json
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

import screenshots

TIMER_HZ = 1193182 / 65536

# BIOS key words (scan code << 8 | character) of a US keyboard, as the simulated PC types them.
NAMED_KEYS = {
    "enter": 0x1C0D, "backspace": 0x0E08, "esc": 0x011B, "tab": 0x0F09,
    "up": 0x4800, "down": 0x5000, "left": 0x4B00, "right": 0x4D00,
    "home": 0x4700, "end": 0x4F00, "pgup": 0x4900, "pgdn": 0x5100,
    "ins": 0x5200, "del": 0x5300,
    **{f"f{n}": (0x3A + n) << 8 for n in range(1, 11)},
    "f11": 0x8500, "f12": 0x8600,
}
# Scan codes for 20h to 7Eh.
US_SCAN_CODES = bytes([
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
])
CONTROL_KEYS = {0x00: 0x0300, 0x08: 0x0E08, 0x09: 0x0F09, 0x0D: 0x1C0D, 0x1B: 0x011B,
                0x1C: 0x2B1C, 0x1D: 0x1B1D, 0x1E: 0x071E, 0x1F: 0x0C1F, 0x7F: 0x0E7F}
MOST_REPEATS = 100000
MOST_EVENTS = 2047  # KEYFEED.COM's table

KEY, PAUSE, CTRL_BREAK = 0, 1, 2


class ScriptError(ValueError):
    pass


def key_word(code):
    """The key that gives character code `code`: its own key for ASCII, Ctrl with a key for the
    control codes, Alt and the keypad (scan code 0) for the rest."""
    if 0x20 <= code <= 0x7E:
        return US_SCAN_CODES[code - 0x20] << 8 | code
    if code in CONTROL_KEYS:
        return CONTROL_KEYS[code]
    if code < 0x1B:  # Ctrl and a letter
        return US_SCAN_CODES[ord("a") + code - 1 - 0x20] << 8 | code
    return code


def parse_keys(script):
    """A key script as (kind, value) events for KEYFEED.COM."""
    events = []
    i = 0
    while i < len(script):
        c = script[i]
        if script.startswith("{{", i) or script.startswith("}}", i):
            events.append((KEY, key_word(ord(c))))
            i += 2
        elif c == "}":
            raise ScriptError(f"position {i + 1}: a lone '}}' (type }}}} for a brace)")
        elif c == "{":
            end = script.find("}", i)
            if end < 0:
                raise ScriptError(f"position {i + 1}: '{{' without its '}}'")
            events += parse_braced(script[i + 1:end], i + 1)
            i = end + 1
        else:
            events.append((KEY, key_word(character_code(c, i + 1))))
            i += 1
    return events


def character_code(c, position):
    if 0x20 <= ord(c) <= 0x7E:
        return ord(c)
    if ord(c) < 0x80:
        raise ScriptError(f"position {position}: a control character (name the key, as {{Enter}})")
    try:
        return c.encode("cp437")[0]
    except UnicodeEncodeError:
        raise ScriptError(f"position {position}: a character that code page 437 does not "
                          "have") from None


def parse_braced(body, position):
    if len(body) > 5 and body[:5].lower() == "wait ":
        seconds = body[5:].strip(" ")
        try:
            value = float(seconds)
        except ValueError:
            value = -1
        if not seconds[:1].isdigit() or not 0 <= value <= 1e6:
            raise ScriptError(f"position {position}: {{wait S}} takes a number of seconds")
        ticks = math.ceil(value * TIMER_HZ)
        return [(PAUSE, min(ticks - n, 0xFFFF)) for n in range(0, ticks, 0xFFFF)] or [(PAUSE, 0)]
    name, star, count = body.partition("*")
    repeat = 1
    if star:
        if not count.isdigit() or not 1 <= int(count) <= MOST_REPEATS:
            raise ScriptError(f"position {position}: a repeat count must be a whole number "
                              f"from 1 to {MOST_REPEATS}")
        repeat = int(count)
    if name.startswith("#") and len(name) > 1:
        if not name[1:].isdigit() or int(name[1:]) > 255:
            raise ScriptError(f"position {position}: {{#N}} takes a character code from 0 to 255")
        return [(KEY, key_word(int(name[1:])))] * repeat
    if name.lower() == "ctrl-break":
        return [(CTRL_BREAK, 0)] * repeat
    if name.lower() in NAMED_KEYS:
        return [(KEY, NAMED_KEYS[name.lower()])] * repeat
    raise ScriptError(f"position {position}: no key is called {{{name}}}")


def events_bytes(events):
    return b"".join(kind.to_bytes(2, "little") + value.to_bytes(2, "little")
                    for kind, value in events)


def text_dump(screen):
    """The text screen as 25 lines, trailing blanks removed, code page 437 as UTF-8."""
    columns = screen[4001] or 80
    lines = []
    for row in range(25):
        cells = screen[row * columns * 2:(row + 1) * columns * 2:2]
        text = "".join(" " if b == 0 else bytes([b]).decode("cp437") for b in cells)
        lines.append(text.rstrip(" ") + "\n")
    return "".join(lines)


def write_config(path, c_dir, d_dir, cycles, machine="svga_s3", mapper=None):
    mapper_line = f"mapperfile={mapper}\n" if mapper else ""
    path.write_text(f"""[sdl]
{mapper_line}fullscreen=false
output=surface
autolock=false
waitonerror=false
[dosbox]
machine={machine}
memsize=16
captures={d_dir / 'capture'}
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cputype=386
cycles=fixed {cycles}
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=sb16
oplmode=opl2
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
[dos]
xms=true
ems=true
umb=true
keyboardlayout=none
[ipx]
ipx=false
[autoexec]
mount c "{c_dir}"
mount d "{d_dir}"
d:\\run.bat
""")


def write_batch(path, program, hold_at_end=False):
    lines = ["@echo off", "c:", "cd> d:\\drive.txt",
             "d:\\keyfeed.com d:\\keys.bin", f"d:\\{program} > d:\\stdout.txt"]
    lines += [f"if errorlevel {n} set EL={n}" for n in range(256)]
    lines += ["d:\\scrdump.com d:\\screen.bin"]
    if hold_at_end:  # the final screen stays until its screenshot is taken
        lines += ["pause > nul"]
    lines += ["echo %EL%> d:\\exit.txt", "exit"]
    path.write_bytes("".join(line + "\r\n" for line in lines).encode("ascii"))


def make_read_only(c_dir, names):
    """DOSBox 0.74 keeps no DOS attributes of its own (its ATTRIB does nothing): a file is
    read-only in DOS when the host file has no write permission for DOSBox's user."""
    for name in names:
        matches = [p for p in c_dir.iterdir() if p.name.lower() == name.lower()]
        if not matches:
            raise FileNotFoundError(f"{name} is not in {c_dir}")
        for p in matches:
            p.chmod(p.stat().st_mode & ~0o222)


def dosbox_command(dosbox, config, unprivileged):
    command = [dosbox, "-conf", str(config)]
    if unprivileged:
        # root writes any file: drop to nobody so that a read-only file stays read-only
        command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
    return command


def sync_back(work, folder):
    """Makes folder hold what the program left in work, permissions included."""
    for p in folder.iterdir():
        if p.is_file() and not (work / p.name).exists():
            p.unlink()
    for p in work.iterdir():
        if p.is_file():
            target = folder / p.name
            if target.exists():
                target.chmod(0o644)
            shutil.copy2(p, target)


def open_up(folders):
    for folder in folders:
        for p in [folder, *folder.rglob("*")]:
            p.chmod(p.stat().st_mode | (0o777 if p.is_dir() else 0o666))


def run(args):
    dosbox = shutil.which("dosbox")
    if dosbox is None:
        print("run_dosbox: dosbox is not installed (Debian package dosbox)", file=sys.stderr)
        return 125
    program = Path(args.program)
    helpers = Path(args.helpers) if args.helpers else program.parent
    for needed in (program, helpers / "KEYFEED.COM", helpers / "SCRDUMP.COM"):
        if not needed.is_file():
            print(f"run_dosbox: {needed} is missing (build the dos preset)", file=sys.stderr)
            return 125
    if args.screenshot and screenshots.missing_tools():
        print(f"run_dosbox: screenshots need {' and '.join(screenshots.missing_tools())}",
              file=sys.stderr)
        return 125
    script = args.keys or ""
    if args.keys_file:
        script = Path(args.keys_file).read_text(encoding="utf-8")
    try:
        events = parse_keys(script)
    except ScriptError as error:
        print(f"run_dosbox: malformed key script: {error}", file=sys.stderr)
        return 2
    if len(events) > MOST_EVENTS:
        print(f"run_dosbox: the key script has {len(events)} keys and pauses; KEYFEED.COM "
              f"takes {MOST_EVENTS}", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="dosbox-run-") as temp:
        temp = Path(temp)
        try:
            return run_in(temp, dosbox, args, program, helpers, events)
        finally:
            if args.keep:
                shutil.copytree(temp, args.keep, dirs_exist_ok=True)


def run_in(temp, dosbox, args, program, helpers, events):
    d_dir = temp / "d"
    d_dir.mkdir()
    c_dir = Path(args.dir).resolve() if args.dir else temp / "c"
    c_dir.mkdir(exist_ok=True)
    unprivileged = bool(args.read_only) and os.geteuid() == 0
    program_dir = c_dir
    if unprivileged:
        # nobody may not reach DIR itself: the program runs on a copy in our own folder
        program_dir = temp / "c-copy"
        shutil.copytree(c_dir, program_dir)
    dos_name = program.name.upper()
    shutil.copy(program, d_dir / dos_name)
    for helper in ("KEYFEED.COM", "SCRDUMP.COM"):
        shutil.copy(helpers / helper, d_dir / helper)
    (d_dir / "KEYS.BIN").write_bytes(events_bytes(events))
    shots = screenshots.Screenshots(args.screenshot, d_dir, args.stop_after_screenshots)
    write_batch(d_dir / "RUN.BAT", dos_name, shots.holds_at_end())
    config = temp / "dosbox.conf"
    write_config(config, program_dir, d_dir, args.cycles, args.machine,
                 shots.mapper_file() if args.screenshot else None)
    if unprivileged:
        open_up([temp])
    make_read_only(program_dir, args.read_only)
    try:
        if not args.screenshot:
            return run_dosbox(temp, dosbox, config, unprivileged, args, d_dir, program_dir)
        with shots:
            return run_dosbox(temp, dosbox, config, unprivileged, args, d_dir, program_dir,
                              shots)
    except screenshots.ScreenshotError as error:
        print(f"run_dosbox: no screenshot: {error}", file=sys.stderr)
        return 125
    finally:
        if program_dir != c_dir:
            sync_back(program_dir, c_dir)


def run_dosbox(temp, dosbox, config, unprivileged, args, d_dir, c_dir, shots=None):
    env = dict(os.environ, HOME=str(temp), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    if shots:
        env = shots.environment(env)
    log_path = temp / "dosbox.log"
    with open(log_path, "wb") as log:
        try:
            process = subprocess.Popen(dosbox_command(dosbox, config, unprivileged),
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                       env=env, start_new_session=True)
        except OSError as error:
            print(f"run_dosbox: cannot start DOSBox: {error}", file=sys.stderr)
            return 125
        try:
            if shots:
                if shots.wait(process, args.timeout) is None:
                    return 0
            else:
                process.wait(timeout=args.timeout)
        except screenshots.ScreenshotError:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            raise
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            print(f"run_dosbox: the run did not end within {args.timeout:g} s",
                  file=sys.stderr)
            return 124
    exit_file = d_dir / "EXIT.TXT"
    drive = d_dir / "DRIVE.TXT"
    if not drive.is_file() or not drive.read_text(errors="replace").upper().startswith("C:"):
        print(f"run_dosbox: DOSBox could not mount {c_dir} as C:", file=sys.stderr)
        return 125
    if not exit_file.is_file():
        log = log_path.read_text(errors="replace").strip()
        print(f"run_dosbox: DOSBox ended (status {process.returncode}) before the program "
              f"had run to its end; its log:\n{log}", file=sys.stderr)
        return 125
    sys.stdout.buffer.write((d_dir / "STDOUT.TXT").read_bytes())
    sys.stdout.flush()
    screen = (d_dir / "SCREEN.BIN").read_bytes()
    if args.info:
        Path(args.info).write_text(json.dumps({
            "video_mode": screen[4000], "columns": screen[4001],
            "cursor_row": screen[4002], "cursor_column": screen[4003],
            "files": sorted(p.name for p in c_dir.iterdir())}) + "\n")
    if args.text_dump:
        dump = text_dump(screen)
        if args.text_dump == "-":
            sys.stdout.write(dump)
        else:
            Path(args.text_dump).write_text(dump, encoding="utf-8")
    return int(exit_file.read_text().strip() or 255)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", help="the .COM program")
    parser.add_argument("--keys", help="key script, as for the simulated PC")
    parser.add_argument("--keys-file", help="key script from a file")
    parser.add_argument("--dir", help="the program's current directory, mounted as C:")
    parser.add_argument("--read-only", action="append", default=[], metavar="NAME",
                        help="make the file NAME in DIR read-only for the program")
    parser.add_argument("--text-dump", metavar="FILE", help="write the final text screen")
    parser.add_argument("--info", metavar="FILE",
                        help="write the final video mode and cursor as JSON")
    parser.add_argument("--timeout", type=float, default=120, help="seconds (default 120)")
    parser.add_argument("--cycles", type=int, default=30000, help="fixed CPU cycles per ms")
    parser.add_argument("--helpers", help="folder of KEYFEED.COM and SCRDUMP.COM")
    parser.add_argument("--keep", metavar="DIR", help="copy DOSBox's work folder here")
    parser.add_argument("--machine", default="svga_s3",
                        help="DOSBox machine type (vgaonly draws by scan line)")
    parser.add_argument("--screenshot", action="append", default=[], metavar="T=FILE",
                        type=screenshots.parse_request,
                        help="save DOSBox's screenshot (PNG) T seconds after the program "
                        "started, or at its end (T 'end'); needs Xvfb and xdotool")
    parser.add_argument("--stop-after-screenshots", action="store_true",
                        help="stop DOSBox once the last screenshot is saved (exit code 0)")
    return run(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
