#!/usr/bin/env python3
"""Runs a DOS .COM program in DOSBox, unattended, the way the simulated PC's headless run does.

The program's current directory is DIR (mounted as C:), keys come from a key script in the
simulated PC's syntax, and the run yields the program's exit code (as this script's own), its DOS
standard output (on this script's standard output) and, on request, its final text screen.

The keys are typed by KEYFEED.COM, a resident helper that feeds the BIOS keyboard buffer from the
timer interrupt as it empties; SCRDUMP.COM saves the text screen after the program ends. Both are
built by the DOS build next to the programs (build/dos/bin).

Exit codes of this script: the program's own; 124 when the run did not end in time; 125 when
DOSBox could not run it (the reason goes to standard error); 2 for a bad command line or script.
"""

import argparse
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

TIMER_HZ = 1193182 / 65536

# BIOS key words (scan code << 8 | character) of a US keyboard.
NAMED_KEYS = {
    "Enter": 0x1C0D, "Backspace": 0x0E08, "Esc": 0x011B, "Tab": 0x0F09,
    "Up": 0x4800, "Down": 0x5000, "Left": 0x4B00, "Right": 0x4D00,
    "Home": 0x4700, "End": 0x4F00, "PgUp": 0x4900, "PgDn": 0x5100,
    "Ins": 0x5200, "Del": 0x5300,
    **{f"F{n}": (0x3A + n) << 8 for n in range(1, 11)},
    "F11": 0x8500, "F12": 0x8600,
}
_ROWS = [
    (0x02, "1234567890-=", "!@#$%^&*()_+"),
    (0x10, "qwertyuiop[]", "QWERTYUIOP{}"),
    (0x1E, "asdfghjkl;'`", 'ASDFGHJKL:"~'),
    (0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"),
]
SCAN_OF_CHAR = {" ": 0x39, "\r": 0x1C, "\b": 0x0E, "\x1b": 0x01, "\t": 0x0F}
for first, plain, shifted in _ROWS:
    for i, (a, b) in enumerate(zip(plain, shifted)):
        SCAN_OF_CHAR[a] = SCAN_OF_CHAR[b] = first + i
for letter in "abcdefghijklmnopqrstuvwxyz":  # Ctrl-letter codes 1 to 26
    SCAN_OF_CHAR[chr(ord(letter) - 96)] = SCAN_OF_CHAR[letter]

KEY, PAUSE, CTRL_BREAK = 0, 1, 2


class ScriptError(ValueError):
    pass


def key_word(code):
    """The BIOS key word of the key that has character code `code`."""
    return SCAN_OF_CHAR.get(chr(code), 0) << 8 | code


def parse_keys(script):
    """A key script as (kind, value) events for KEYFEED.COM."""
    events = []
    i = 0
    while i < len(script):
        c = script[i]
        if script.startswith("{{", i) or script.startswith("}}", i):
            events.append((KEY, key_word(ord(c))))
            i += 2
            continue
        if c == "}":
            raise ScriptError(f"position {i + 1}: a lone '}}' (write '}}}}')")
        if c != "{":
            code = c.encode("cp437", errors="strict")[0] if ord(c) > 127 else ord(c)
            events.append((KEY, key_word(code)))
            i += 1
            continue
        end = script.find("}", i)
        if end < 0:
            raise ScriptError(f"position {i + 1}: '{{' without '}}'")
        events += parse_braced(script[i + 1:end], i + 1)
        i = end + 1
    return events


def parse_braced(body, position):
    if body.startswith("wait "):
        try:
            seconds = float(body[5:])
        except ValueError:
            raise ScriptError(f"position {position}: bad wait time '{body[5:]}'") from None
        if not 0 <= seconds < 3600:
            raise ScriptError(f"position {position}: wait time out of range")
        return [(PAUSE, math.ceil(seconds * TIMER_HZ))]
    name, star, count = body.partition("*")
    repeat = 1
    if star:
        if not count.isdigit() or int(count) < 1:
            raise ScriptError(f"position {position}: bad repeat count '{count}'")
        repeat = int(count)
    if name == "Ctrl-Break":
        return [(CTRL_BREAK, 0)] * repeat
    if name.startswith("#") and name[1:].isdigit() and int(name[1:]) <= 255:
        return [(KEY, key_word(int(name[1:])))] * repeat
    if name in NAMED_KEYS:
        return [(KEY, NAMED_KEYS[name])] * repeat
    raise ScriptError(f"position {position}: unknown key '{{{body}}}'")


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


def write_config(path, c_dir, d_dir, cycles):
    path.write_text(f"""[sdl]
fullscreen=false
output=surface
autolock=false
waitonerror=false
[dosbox]
machine=svga_s3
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


def write_batch(path, program):
    lines = ["@echo off", "c:", "d:\\keyfeed.com d:\\keys.bin",
             f"d:\\{program} > d:\\stdout.txt"]
    lines += [f"if errorlevel {n} set EL={n}" for n in range(256)]
    lines += ["d:\\scrdump.com d:\\screen.bin", "echo %EL%> d:\\exit.txt", "exit"]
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
    script = args.keys or ""
    if args.keys_file:
        script = Path(args.keys_file).read_text(encoding="utf-8")
    try:
        events = parse_keys(script)
    except ScriptError as error:
        print(f"run_dosbox: malformed key script: {error}", file=sys.stderr)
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
    dos_name = program.name.upper()
    shutil.copy(program, d_dir / dos_name)
    for helper in ("KEYFEED.COM", "SCRDUMP.COM"):
        shutil.copy(helpers / helper, d_dir / helper)
    (d_dir / "KEYS.BIN").write_bytes(events_bytes(events))
    write_batch(d_dir / "RUN.BAT", dos_name)
    config = temp / "dosbox.conf"
    write_config(config, c_dir, d_dir, args.cycles)
    unprivileged = bool(args.read_only) and os.geteuid() == 0
    if unprivileged:
        open_up([temp, c_dir])
    make_read_only(c_dir, args.read_only)
    env = dict(os.environ, HOME=str(temp), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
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
            process.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            print(f"run_dosbox: the run did not end within {args.timeout:g} s",
                  file=sys.stderr)
            return 124
    exit_file = d_dir / "EXIT.TXT"
    if not exit_file.is_file():
        log = log_path.read_text(errors="replace").strip()
        print(f"run_dosbox: DOSBox ended (status {process.returncode}) before the program "
              f"had run to its end; its log:\n{log}", file=sys.stderr)
        return 125
    sys.stdout.buffer.write((d_dir / "STDOUT.TXT").read_bytes())
    sys.stdout.flush()
    if args.text_dump:
        dump = text_dump((d_dir / "SCREEN.BIN").read_bytes())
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
    parser.add_argument("--timeout", type=float, default=120, help="seconds (default 120)")
    parser.add_argument("--cycles", type=int, default=30000, help="fixed CPU cycles per ms")
    parser.add_argument("--helpers", help="folder of KEYFEED.COM and SCRDUMP.COM")
    parser.add_argument("--keep", metavar="DIR", help="copy DOSBox's work folder here")
    return run(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
