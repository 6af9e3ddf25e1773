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
DOSBox could not run it (the reason goes to standard error); 2 for a bad command line or script;
1 when an output (--text-dump, --info) could not be written and the program ended with 0.
"""

import argparse
import json
import math
import os
import shutil
import re
import signal
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))  # also when loaded from elsewhere
import screenshots  # noqa: E402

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
MOST_SCRIPT_BYTES = 1 << 20  # of a --keys-file

KEY, PAUSE, CTRL_BREAK = 0, 1, 2

# Exit codes of this script besides the program's own.
OUTPUT_FAILED, USAGE, TIMED_OUT, CANNOT_RUN = 1, 2, 124, 125

# Characters of code page 437 that type with Alt and the keypad: the glyphs the PC shows for
# control codes, and the upper half.
ALT_CODES = {c: n for n, c in enumerate("\0☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼") if n}
ALT_CODES["⌂"] = 0x7F
ALT_CODES.update({c: 0x80 + n for n, c in enumerate(bytes(range(0x80, 0x100)).decode("cp437"))})

# The numbers the simulated PC reads: ASCII digits only (str.isdigit takes ² and ٣ too).
WHOLE_NUMBER = re.compile(r"[0-9]+")
SECONDS = re.compile(r"[0-9]+(\.[0-9]*)?([eE][+-]?[0-9]+)?")


class UsageError(ValueError):
    """A bad command line or key script: exit code 2."""


class ScriptError(UsageError):
    def __init__(self, index, message):
        super().__init__(message)
        self.index = index  # in the parsed text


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


def ascii_lower(text):
    """Key names are case-blind in ASCII only (str.lower makes the Kelvin sign a k)."""
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text)


class Events(list):
    def add(self, kind, value, times=1):
        if len(self) + times > MOST_EVENTS:
            raise UsageError(f"the key script has more than {MOST_EVENTS} keys and pauses; "
                             f"KEYFEED.COM takes {MOST_EVENTS}")
        self.extend([(kind, value)] * times)


def parse_keys(script, events):
    """Adds a key script's (kind, value) events for KEYFEED.COM to events."""
    i = 0
    while i < len(script):
        c = script[i]
        if script.startswith("{{", i) or script.startswith("}}", i):
            events.add(KEY, key_word(ord(c)))
            i += 2
        elif c == "}":
            raise ScriptError(i, "a lone '}' (type }} for a brace)")
        elif c == "{":
            end = script.find("}", i)
            if end < 0:
                raise ScriptError(i, "'{' without its '}'")
            parse_braced(script[i + 1:end], i, events)
            i = end + 1
        else:
            events.add(KEY, key_word(character_code(c, i)))
            i += 1


def character_code(c, index):
    if 0x20 <= ord(c) <= 0x7E:
        return ord(c)
    if ord(c) < 0x80:
        raise ScriptError(index, "a control character (name the key, as {Enter})")
    if c not in ALT_CODES:  # undecodable bytes arrive as lone surrogates: not in it either
        raise ScriptError(index, "a character that code page 437 does not have")
    return ALT_CODES[c]


def whole_number(text, least, most):
    return WHOLE_NUMBER.fullmatch(text) is not None and least <= int(text) <= most


def parse_braced(body, index, events):
    if len(body) > 5 and ascii_lower(body[:5]) == "wait ":
        seconds = body[5:].strip(" ")
        value = float(seconds) if SECONDS.fullmatch(seconds) else -1
        # a number too small for a double is refused, as one too large
        underflow = value == 0 and re.search("[1-9]", re.split("[eE]", seconds)[0]) is not None
        if not 0 <= value <= 1e6 or underflow:
            raise ScriptError(index, "{wait S} takes a number of seconds, such as 3 or 0.5")
        ticks = math.ceil(value * TIMER_HZ)
        whole, rest = divmod(ticks, 0xFFFF)
        events.add(PAUSE, 0xFFFF, whole)
        if rest or not whole:
            events.add(PAUSE, rest)
        return
    name, star, count = body.partition("*")
    repeat = 1
    if star:
        if not whole_number(count, 1, MOST_REPEATS):
            raise ScriptError(index, f"a repeat count must be a whole number from 1 to "
                                     f"{MOST_REPEATS}")
        repeat = int(count)
    if name.startswith("#") and len(name) > 1:
        if not whole_number(name[1:], 0, 255):
            raise ScriptError(index, "{#N} takes a character code from 0 to 255")
        return events.add(KEY, key_word(int(name[1:])), repeat)
    if ascii_lower(name) == "ctrl-break":
        return events.add(CTRL_BREAK, 0, repeat)
    if ascii_lower(name) in NAMED_KEYS:
        return events.add(KEY, NAMED_KEYS[ascii_lower(name)], repeat)
    raise ScriptError(index, f"no key is called {{{name}}}")


def utf8_length(text):
    return len(text.encode("utf-8", "surrogateescape"))


def parse_script_option(script, events):
    """--keys: positions in bytes, as the simulated PC counts them."""
    try:
        parse_keys(script, events)
    except ScriptError as error:
        raise UsageError(f"key script --keys: position {utf8_length(script[:error.index]) + 1}: "
                         f"{error}") from None


def parse_script_file(name, events):
    """--keys-file: a readable regular file or a pipe; line ends are no keys."""
    try:
        with open(name, "rb") as file:
            mode = os.fstat(file.fileno()).st_mode
            if not (stat.S_ISREG(mode) or stat.S_ISFIFO(mode)):
                raise UsageError(f"the key script {name} is neither a file nor a pipe")
            contents = file.read(MOST_SCRIPT_BYTES + 1)
    except OSError as error:
        raise UsageError(f"cannot read the key script {name}: {error.strerror}") from None
    if len(contents) > MOST_SCRIPT_BYTES:
        raise UsageError(f"the key script {name} is longer than {MOST_SCRIPT_BYTES} bytes")
    text = contents.decode("utf-8", "surrogateescape")
    kept = [i for i, c in enumerate(text) if c not in "\r\n"]
    try:
        parse_keys("".join(text[i] for i in kept), events)
    except ScriptError as error:
        at = kept[error.index] if error.index < len(kept) else len(text)
        raise UsageError(f"key script {name}: position {utf8_length(text[:at]) + 1}: "
                         f"{error}") from None


def parse_scripts(scripts):
    """The --keys and --keys-file scripts, typed in command-line order."""
    events = Events()
    for option, value in scripts:
        parse = parse_script_option if option == "keys" else parse_script_file
        parse(value, events)
    return events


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
            raise UsageError(f"--read-only {name}: no such file in {c_dir}")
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


def checked_folder(name):
    """--dir: made if missing, in a parent that must exist."""
    folder = Path(name).resolve()
    try:
        folder.mkdir(exist_ok=True)
    except OSError as error:
        raise UsageError(f"--dir {name} is no folder and cannot be made one: "
                         f"{error.strerror}") from None
    if not folder.is_dir():
        raise UsageError(f"--dir {name} is no folder")
    return folder


def run(args):
    events = parse_scripts(args.scripts)
    c_dir = checked_folder(args.dir) if args.dir else None
    dosbox = shutil.which("dosbox")
    if dosbox is None:
        print("run_dosbox: dosbox is not installed (Debian package dosbox)", file=sys.stderr)
        return CANNOT_RUN
    program = Path(args.program)
    helpers = Path(args.helpers) if args.helpers else program.parent
    for needed in (program, helpers / "KEYFEED.COM", helpers / "SCRDUMP.COM"):
        if not needed.is_file():
            print(f"run_dosbox: {needed} is missing (build the dos preset)", file=sys.stderr)
            return CANNOT_RUN
    if args.screenshot and screenshots.missing_tools():
        print(f"run_dosbox: screenshots need {' and '.join(screenshots.missing_tools())}",
              file=sys.stderr)
        return CANNOT_RUN
    with tempfile.TemporaryDirectory(prefix="dosbox-run-") as temp:
        temp = Path(temp)
        try:
            return run_in(temp, dosbox, args, program, helpers, events, c_dir)
        finally:
            if args.keep:
                shutil.copytree(temp, args.keep, dirs_exist_ok=True)


def run_in(temp, dosbox, args, program, helpers, events, c_dir):
    d_dir = temp / "d"
    d_dir.mkdir()
    if c_dir is None:
        c_dir = temp / "c"
        c_dir.mkdir()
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
        return CANNOT_RUN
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
            return CANNOT_RUN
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
            return TIMED_OUT
    exit_file = d_dir / "EXIT.TXT"
    drive = d_dir / "DRIVE.TXT"
    if not drive.is_file() or not drive.read_text(errors="replace").upper().startswith("C:"):
        print(f"run_dosbox: DOSBox could not mount {c_dir} as C:", file=sys.stderr)
        return CANNOT_RUN
    if not exit_file.is_file():
        log = log_path.read_text(errors="replace").strip()
        print(f"run_dosbox: DOSBox ended (status {process.returncode}) before the program "
              f"had run to its end; its log:\n{log}", file=sys.stderr)
        return CANNOT_RUN
    sys.stdout.buffer.write((d_dir / "STDOUT.TXT").read_bytes())
    sys.stdout.flush()
    screen = (d_dir / "SCREEN.BIN").read_bytes()
    code = int(exit_file.read_text().strip() or 255)
    outputs = []
    if args.info:
        outputs.append((args.info, json.dumps({
            "video_mode": screen[4000], "columns": screen[4001],
            "cursor_row": screen[4002], "cursor_column": screen[4003],
            "files": sorted(p.name for p in c_dir.iterdir())}) + "\n"))
    if args.text_dump:
        outputs.append((args.text_dump, text_dump(screen)))
    return save_outputs(outputs, code)


def save_outputs(outputs, code):
    """Writes (file, text) pairs ("-": standard output); a failure is reported as the simulated
    PC reports it: exit code 1 unless the program's own code says more."""
    failed = False
    for name, text in outputs:
        try:
            if name == "-":
                sys.stdout.write(text)
                sys.stdout.flush()
            else:
                Path(name).write_text(text, encoding="utf-8")
        except OSError as error:
            print(f"run_dosbox: cannot write {name}: {error.strerror}", file=sys.stderr)
            failed = True
    return OUTPUT_FAILED if failed and code == 0 else code


def positive(kind):
    def value(text):
        try:
            number = kind(text)
        except ValueError:
            number = 0
        if not 0 < number < math.inf:
            raise argparse.ArgumentTypeError(f"{text!r} is not a positive number")
        return number
    return value


class ScriptOption(argparse.Action):
    """--keys and --keys-file, in the order given."""

    def __call__(self, parser, namespace, value, option_string=None):
        namespace.scripts = [*namespace.scripts, (self.dest, value)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", help="the .COM program")
    parser.set_defaults(scripts=[])
    parser.add_argument("--keys", action=ScriptOption, metavar="SCRIPT",
                        help="key script, as for the simulated PC")
    parser.add_argument("--keys-file", action=ScriptOption, metavar="FILE",
                        help=f"key script from a file or pipe (at most {MOST_SCRIPT_BYTES} bytes; "
                             f"line ends are no keys); the scripts make at most {MOST_EVENTS} "
                             "keys and pauses in all")
    parser.add_argument("--dir", help="the program's current directory, mounted as C:")
    parser.add_argument("--read-only", action="append", default=[], metavar="NAME",
                        help="make the file NAME in DIR read-only for the program")
    parser.add_argument("--text-dump", metavar="FILE", help="write the final text screen")
    parser.add_argument("--info", metavar="FILE",
                        help="write the final video mode and cursor as JSON")
    parser.add_argument("--timeout", type=positive(float), default=120,
                        help="seconds (default 120)")
    parser.add_argument("--cycles", type=positive(int), default=30000,
                        help="fixed CPU cycles per ms")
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
    args = parser.parse_args()
    try:
        return run(args)
    except UsageError as error:
        print(f"run_dosbox: {error}", file=sys.stderr)
        return USAGE
    except OSError as error:  # of the host, around DOSBox: it could not run the program
        print(f"run_dosbox: {error}", file=sys.stderr)
        return CANNOT_RUN


if __name__ == "__main__":
    sys.exit(main())
