#!/usr/bin/env python3
"""Runs the README's headless examples, so what it shows keeps working.

Every command line of the README's ```sh blocks is either run or skipped for a stated reason:
  - it builds, installs or packages (tools/install-packages, cmake, cpack, dpkg): .ci/run and
    the package test do that;
  - it needs the real-DOS build or DOSBox (build/dos, tools/dosbox): the dosbox tests do that;
  - it opens a window (a program run without --headless): the window tests do that;
  - it rewrites committed files (tools/make_pictures).
A run of build/default/bin/PROGRAM --headless goes in an empty temporary folder with the built
programs and must end with exit code 0 (or the one its comment names: "# exit code N"), leaving
every file it promises: its --capture, --screenshot, --wav, --vgm and --text-dump files and the
names after "# writes". A command of any other kind fails the test until it is classified here.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile

PROGRAM_PREFIX = "build/default/bin/"
SKIPS = [
    (re.compile(r"build/dos\b|--preset dos\b|tools/dosbox/"), "needs the DOS build or DOSBox"),
    (re.compile(r"tools/install-packages|^cmake\b|^cpack\b|^dpkg|^sudo\b"),
     "builds, installs or packages"),
    (re.compile(r"tools/make_pictures"), "rewrites committed files"),
]
OUTPUT_OPTIONS = ("--screenshot", "--wav", "--vgm", "--text-dump")


def shell_commands(readme):
    """(line number, command, comment) for each command of the README's sh blocks."""
    commands = []
    in_block = False
    pending = None
    for number, line in enumerate(readme.splitlines(), 1):
        if line.startswith("```"):
            in_block = not in_block and line.strip() == "```sh"
            continue
        if not in_block:
            continue
        if pending is not None:
            line = pending[1] + " " + line.strip()
            number = pending[0]
            pending = None
        if line.rstrip().endswith("\\"):
            pending = (number, line.rstrip()[:-1].rstrip())
            continue
        code, comment = split_comment(line)
        if code:
            commands.append((number, code, comment))
    return commands


def split_comment(line):
    """The command and its trailing comment; a # inside quotes is part of the command."""
    quote = None
    for i, c in enumerate(line):
        if quote:
            if c == quote:
                quote = None
        elif c in "'\"":
            quote = c
        elif c == "#" and (i == 0 or line[i - 1].isspace()):
            return line[:i].strip(), line[i + 1:].strip()
    return line.strip(), ""


def skip_reason(command):
    """Why the command is not run; "" when it is run, None when it is of no known kind."""
    for pattern, reason in SKIPS:
        if pattern.search(command):
            return reason
    words = shlex.split(command)
    if not words or not words[0].startswith(PROGRAM_PREFIX):
        return None
    return "" if "--headless" in words else "opens a window"


def promised_files(command, comment):
    words = shlex.split(command)
    files = []
    for i, word in enumerate(words[:-1]):
        value = words[i + 1]
        if word == "--capture":
            files.append(value.split("=", 1)[1])
        elif word in OUTPUT_OPTIONS and value != "-":
            files.append(value)
    match = re.search(r"writes (\S+)", comment)
    if match:
        files.append(match.group(1))
    return files


def expected_code(comment):
    match = re.search(r"exit code (\d+)", comment)
    return int(match.group(1)) if match else 0


def run(number, command, comment, bin_dir):
    # Through the shell, as a reader would type it, with the programs of this build.
    script = command.replace(PROGRAM_PREFIX, os.path.abspath(bin_dir) + "/")
    with tempfile.TemporaryDirectory() as folder:
        try:
            result = subprocess.run(["sh", "-c", script], cwd=folder, stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=120)
        except subprocess.TimeoutExpired:
            return [f"README line {number}: `{command}` did not end"]
        problems = []
        want = expected_code(comment)
        if result.returncode != want:
            problems.append(f"README line {number}: `{command}` ended with {result.returncode},"
                            f" not {want}: {result.stderr.strip()}")
        for name in promised_files(command, comment):
            path = os.path.join(folder, name)
            if not os.path.isfile(path) or os.path.getsize(path) == 0:
                problems.append(f"README line {number}: `{command}` left no {name}")
        return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("readme")
    parser.add_argument("bin_dir")
    args = parser.parse_args()
    with open(args.readme, encoding="utf-8") as f:
        commands = shell_commands(f.read())
    problems = []
    ran = 0
    for number, command, comment in commands:
        reason = skip_reason(command)
        if reason is None:
            problems.append(f"README line {number}: `{command}` is of no kind this test knows")
        elif reason:
            print(f"skipped, {reason}: line {number}: {command}")
        else:
            print(f"run: line {number}: {command}")
            problems += run(number, command, comment, args.bin_dir)
            ran += 1
    if ran == 0:
        problems.append("the README shows no headless example")
    for problem in problems:
        print("FAIL:", problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
