#!/usr/bin/env python3
"""Runs one case on the simulated PC and in DOSBox, and compares what the program left behind:
its files byte for byte, its exit code, its DOS standard output and its final text screen.

    compare.py build --source DIR --binary DIR       builds the .COM programs (a test fixture)
    compare.py run CASE --sim-bin DIR --com-bin DIR   runs one case of CASES
    compare.py list                                    names the cases
    compare.py layer --com-bin DIR                     PCTEST.COM: every PC interface call

Exit code 77 (a skip for CTest) when DOSBox or a program is missing, with the reason.
"""

import argparse
import json
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77
RUNNER = Path(__file__).resolve().parents[2] / "tools" / "dosbox" / "run_dosbox.py"
# DOSBox runs in real time: generous, so that a slow or busy machine never fails a case.
DOSBOX_TIMEOUT = 240
SIM_TIMEOUT = 120

# DOSBox 0.74 reports every failed create in a mounted folder as error 2 (file not found),
# where DOS (and the simulated PC) report 5 (access denied) for a read-only file.
DOSBOX_CREATE_DENIED = 2

CASES = {
    # All seven fields and the eight essay lines left empty.
    "joinform_empty_answers": dict(program="joinform", keys="{Enter*15}"),
    # Typed answers with Backspace, an extended key (two codes) and a code above 127.
    "joinform_typed_answers": dict(
        program="joinform",
        keys="ab{Up}c{Enter}42{Backspace}3{Enter}x{#130}y{Enter}{Enter*4}"
             "first line{Enter}{{second}}{Enter}{Enter*6}"),
    # A redo: the file holds the second pass's answers.
    "joinform_redo": dict(program="joinform",
                          keys="one{Enter}{Enter*5}Yes{Enter}two{Enter}{Enter*5}n{Enter}"
                               "{Enter*8}"),
    # An existing read-only application file: the run ends with error 5 and leaves it alone.
    "joinform_read_only_file": dict(program="joinform", keys="{Enter*15}",
                                    read_only={"zuzad!.app": b"keep me\r\n"},
                                    exit_code=5),
    # Ctrl-Break while a field waits for a key: exit code 255, no file.
    "joinform_ctrl_break": dict(program="joinform", keys="ab{wait 0.5}{Ctrl-Break}",
                                exit_code=255),
    # The snow runs until a key is waiting.
    "idledrift_key": dict(program="idledrift", keys="{wait 2}x"),
}


class Mismatch(Exception):
    pass


def build(args):
    source, binary = Path(args.source), Path(args.binary)
    configure = ["cmake", "-S", str(source), "-B", str(binary), "-G", "Ninja",
                 "--toolchain", str(source / "cmake" / "dos-toolchain.cmake"),
                 "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DWARNINGS_AS_ERRORS=ON"]
    for command in (configure, ["cmake", "--build", str(binary)]):
        if subprocess.run(command).returncode != 0:
            return 1
    return 0


def run_sim(executable, case, folder, dump):
    command = [str(executable), "--headless", "--keys", case["keys"], "--text-dump", str(dump),
               "--dir", str(folder), "--no-sound-card"]
    result = subprocess.run(command, capture_output=True, timeout=SIM_TIMEOUT)
    return result.returncode, result.stdout


def run_dosbox(com, case, folder, dump, info):
    command = [sys.executable, str(RUNNER), str(com), "--keys", case["keys"], "--dir",
               str(folder), "--text-dump", str(dump), "--info", str(info),
               "--timeout", str(DOSBOX_TIMEOUT)]
    for name in case.get("read_only", {}):
        command += ["--read-only", name]
    result = subprocess.run(command, capture_output=True, timeout=DOSBOX_TIMEOUT + 60)
    if result.returncode in (124, 125):
        raise Mismatch(f"DOSBox run failed: {result.stderr.decode(errors='replace')}")
    return result.returncode, result.stdout


def files_of(folder):
    """The folder's files by lower-case name (DOSBox writes DOS's upper-case names)."""
    return {p.name.lower(): p.read_bytes() for p in folder.iterdir() if p.is_file()}


def prepare(folder, case):
    folder.mkdir()
    for name, content in case.get("read_only", {}).items():
        path = folder / name
        path.write_bytes(content)
        path.chmod(0o444)


def compare(case, sim, dosbox):
    """sim and dosbox: (exit code, stdout, files, text dump, final video mode or None)."""
    problems = []
    (sim_code, sim_out, sim_files, sim_dump, _), (box_code, box_out, box_files, box_dump,
                                                   box_mode) = sim, dosbox
    expected = case.get("exit_code", 0)
    if sim_code != expected:
        problems.append(f"simulated PC: exit code {sim_code}, expected {expected}")
    deviation = expected == 5 and box_code == DOSBOX_CREATE_DENIED
    if box_code != sim_code and not deviation:
        problems.append(f"exit codes differ: simulated PC {sim_code}, DOSBox {box_code}")
    if deviation:
        # The same failing check, under DOSBox's own error number.
        box_out = box_out.replace(b"Runtime error 2 at", b"Runtime error 5 at")
    if sim_out != box_out:
        problems.append(f"standard output differs:\n  simulated PC {sim_out!r}\n"
                        f"  DOSBox       {box_out!r}")
    for name in sorted(set(sim_files) | set(box_files)):
        a, b = sim_files.get(name), box_files.get(name)
        if a != b:
            problems.append(f"file {name} differs:\n  simulated PC {a!r}\n  DOSBox       {b!r}")
    if box_mode in (2, 3, 7):
        if sim_dump != box_dump:
            problems.append("text screens differ:\n--- simulated PC\n" + sim_dump +
                            "--- DOSBox\n" + box_dump)
    elif expected == 0:
        problems.append(f"DOSBox ended in video mode {box_mode:02X}h, not in text mode")
    return problems


def run_layer_test(args):
    """PCTEST.COM checks each call of the PC interface on DOSBox's BIOS and DOS; its exit code
    is the number of failed checks, its report pctest.txt."""
    if shutil.which("dosbox") is None:
        print("skipped: dosbox is not installed (Debian package dosbox)")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="dosbox-layer-") as temp:
        result = subprocess.run(
            [sys.executable, str(RUNNER), str(Path(args.com_bin) / "PCTEST.COM"),
             "--keys", "ab{Up}{Ctrl-Break}", "--dir", temp, "--timeout", str(DOSBOX_TIMEOUT)],
            capture_output=True, text=True, timeout=DOSBOX_TIMEOUT + 60)
        report = Path(temp) / "PCTEST.TXT"
        print(report.read_text() if report.is_file() else "no report", result.stderr)
    return 0 if result.returncode == 0 else 1


def run_case(args):
    if shutil.which("dosbox") is None:
        print("skipped: dosbox is not installed (Debian package dosbox)")
        return SKIP
    case = CASES[args.case]
    sim_exe = Path(args.sim_bin) / case["program"]
    com = Path(args.com_bin) / (case["program"].upper()[:8] + ".COM")
    for needed in (sim_exe, com, com.parent / "KEYFEED.COM"):
        if not needed.is_file():
            print(f"skipped: {needed} is not built")
            return SKIP
    with tempfile.TemporaryDirectory(prefix="dosbox-compare-") as temp:
        temp = Path(temp)
        prepare(temp / "sim", case)
        prepare(temp / "dosbox", case)
        sim_code, sim_out = run_sim(sim_exe, case, temp / "sim", temp / "sim.txt")
        try:
            box_code, box_out = run_dosbox(com, case, temp / "dosbox", temp / "dosbox.txt",
                                           temp / "info.json")
        except Mismatch as error:
            print(error)
            return 1
        box_mode = json.loads((temp / "info.json").read_text())["video_mode"]
        problems = compare(
            case,
            (sim_code, sim_out, files_of(temp / "sim"), (temp / "sim.txt").read_text(), None),
            (box_code, box_out, files_of(temp / "dosbox"), (temp / "dosbox.txt").read_text(),
             box_mode))
    if problems:
        print(f"{args.case}: the simulated PC and DOSBox disagree")
        for problem in problems:
            print("- " + problem)
        return 1
    print(f"{args.case}: the simulated PC and DOSBox agree (exit code {sim_code})")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    b = commands.add_parser("build")
    b.add_argument("--source", required=True)
    b.add_argument("--binary", required=True)
    r = commands.add_parser("run")
    r.add_argument("case", choices=sorted(CASES))
    r.add_argument("--sim-bin", required=True, help="folder of the simulated PC's programs")
    r.add_argument("--com-bin", required=True, help="folder of the .COM programs")
    commands.add_parser("list")
    layer = commands.add_parser("layer")
    layer.add_argument("--com-bin", required=True)
    args = parser.parse_args()
    if args.command == "list":
        print(";".join(CASES))
        return 0
    if args.command == "layer":
        return run_layer_test(args)
    return build(args) if args.command == "build" else run_case(args)


if __name__ == "__main__":
    sys.exit(main())
