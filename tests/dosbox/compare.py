#!/usr/bin/env python3
"""Runs one case on the simulated PC and in DOSBox, and compares what the program left behind:
its files byte for byte, its exit code, its DOS standard output and its final text screen; or,
for a picture case, our capture of a moment with DOSBox's own screenshot of it.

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

import pictures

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
    # A script's Ctrl-Break comes once every key before it was taken: the file is written first.
    "joinform_break_after_keys": dict(program="joinform", keys="{Enter*15}{Ctrl-Break}",
                                      exit_code=255, written=["zuzad!.app"]),
    # The snow runs until a key is waiting.
    "idledrift_key": dict(program="idledrift", keys="{wait 2}x"),
}


# Picture cases: DOSBox on machine=vgaonly, which draws by scan line as a VGA does, and saves its
# screenshots at the VGA's own size as ours. "at" is the moment in seconds after the program
# starts (or "end", the final screen), chosen while the program holds still: waiting for a key,
# with nothing moving but the shimmer. DOSBox runs in real time and never ahead of it, so each
# moment stands well after the program reaches it on the simulated PC (in about half of "at"),
# and the long last wait holds it there however slowly DOSBox runs.
PICTURE_CASES = {
    "joinform_picture_form_page": dict(program="joinform", keys="{wait 600}x", at=9),
    "joinform_picture_typed": dict(program="joinform", keys="{wait 6}Doza{wait 600}x", at=10),
    "joinform_picture_essay_page": dict(program="joinform",
                                        keys="{wait 6}{Enter*7}Zu{wait 600}x", at=15),
    "joinform_picture_final_screen": dict(program="joinform", keys="{wait 6}Doza{Enter*15}",
                                          at="end"),
    # After a few seconds; which frame DOSBox shows is read from its band (see compare_idledrift_picture).
    "idledrift_picture": dict(program="idledrift", keys="{wait 600}x", at=[5, 6.5]),
}
FRAME_SECONDS = 449 * 800 / 25.175e6  # mode 13h: 449 lines of 800 dots at 25.175 MHz
# The flakes are drawn right after the band ends, while the beam runs on down the screen.
# DOSBox's CPU takes its time over the 120 of them, as a real PC's does; the simulated PC's
# memory writes take none, and each side scans a line at its own moment within the line. So a
# flake just under the band's lower edge can show in this frame on one side and only in the
# next on the other (seen: on the edge's first three lines, mostly on the simulated PC). From a
# line above the edge to so many under it, a flake pixel against black on the other side is no
# difference.
FLAKE_DRAWING_LINES = 4
DOZA_RAMP = {pictures.dac_to_565(4 * i, 4 * i, 4 * i) for i in range(1, 16)}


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
    for name in case.get("written", []):
        if name not in sim_files:
            problems.append(f"the simulated PC wrote no {name}")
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


def sim_picture(executable, keys, folder, captures, end_file=None):
    """Runs the simulated PC headless, saving our frames: captures maps seconds to files."""
    command = [str(executable), "--headless", "--keys", keys, "--dir", str(folder),
               "--no-sound-card"]
    for second, file in captures.items():
        command += ["--capture", f"{second:.6f}={file}"]
    if end_file:
        command += ["--screenshot", str(end_file)]
    else:
        command += ["--time-limit", f"{max(captures) + 0.5:.6f}"]
    subprocess.run(command, capture_output=True, timeout=SIM_TIMEOUT)
    for file in [*captures.values(), *([end_file] if end_file else [])]:
        if not Path(file).is_file():
            raise Mismatch(f"the simulated PC saved no {Path(file).name}")


def dosbox_screenshots(com, case, folder, shots, info):
    """DOSBox's own screenshots, shots mapping moments to files; Mismatch, saying why, when one
    could not be taken."""
    command = [sys.executable, str(RUNNER), str(com), "--keys", case["keys"], "--dir",
               str(folder), "--machine", "vgaonly", "--info", str(info),
               "--timeout", str(DOSBOX_TIMEOUT)]
    for moment, file in shots.items():
        command += ["--screenshot", f"{moment}={file}"]
    if "end" not in shots:
        command += ["--stop-after-screenshots"]
    result = subprocess.run(command, capture_output=True, timeout=DOSBOX_TIMEOUT + 60)
    if not all(Path(file).is_file() for file in shots.values()):
        raise Mismatch("DOSBox's screenshot could not be taken (exit code "
                       f"{result.returncode}): {result.stderr.decode(errors='replace')}")


def keep_pictures(name, files):
    """Leaves the pictures of a failed case in the test's folder, for a look."""
    kept = Path.cwd() / "failed-pictures"
    kept.mkdir(exist_ok=True)
    for label, file in files.items():
        shutil.copy(file, kept / f"{name}-{label}.png")
    return kept


def compare_joinform_picture(case, temp, sim_exe, com):
    sim_file, box_file = temp / "sim.png", temp / "dosbox.png"
    if case["at"] == "end":
        sim_picture(sim_exe, case["keys"], temp / "sim", {}, end_file=sim_file)
    else:
        sim_picture(sim_exe, case["keys"], temp / "sim", {case["at"]: sim_file})
    dosbox_screenshots(com, case, temp / "dosbox", {case["at"]: box_file}, temp / "info.json")
    sim, box = pictures.read_png(sim_file), pictures.read_png(box_file)
    files = {"sim": sim_file, "dosbox": box_file}
    if len({pixel for row in sim.rows for pixel in row}) < 2:
        return ["the simulated PC's picture is blank: nothing to compare"], files
    ignore = lambda x, y: False
    if case["at"] == "end":
        # The cursor blinks: its cell may show it on one side and not on the other.
        info = json.loads((temp / "info.json").read_text())
        row, column = info["cursor_row"], info["cursor_column"]
        ignore = lambda x, y: y // 16 == row and x // 9 == column
    found = pictures.differences(sim, box, ignore)
    if found is None:
        return [f"sizes differ: simulated PC {sim.width} x {sim.height}, DOSBox {box.width} x "
                f"{box.height}"], files
    return ([pictures.describe(found)] if found else []), files


def compare_idledrift_picture(case, temp, sim_exe, com):
    """Two screenshots of one run: the case fails unless one matches (an interrupt that lands
    between the retrace and the sweep can delay DOSBox's band of that frame by a scan line), and
    shows what the other differs in."""
    shots = {moment: temp / f"dosbox-{moment}.png" for moment in case["at"]}
    dosbox_screenshots(com, case, temp / "dosbox", shots, temp / "info.json")
    results = [match_idledrift_screenshot(case, temp / f"at-{moment}", sim_exe, moment, file)
               for moment, file in shots.items()]
    if any(not problems for problems, _ in results):
        for problems, _ in results:
            if problems:
                print("note: the other screenshot differs: " + problems[0])
        return [], {}
    return [problem for problems, _ in results for problem in problems], results[0][1]


def match_idledrift_screenshot(case, temp, sim_exe, moment, box_file):
    """DOSBox runs in real time, so which frame its screenshot shows is read from the band it
    shows (its level and tint follow the frame count), and compared with our frames of that
    count; the band and the snow repeat in no shorter cycle, so one frame must match."""
    temp.mkdir()
    (temp / "sim").mkdir()
    box = pictures.read_png(box_file)
    try:
        sweeps = pictures.band_sweeps(box)
    except ValueError as error:
        return [f"DOSBox's screenshot: {error}"], {"dosbox": box_file}
    # Our frame count at a known time, from two frames in a row: level and its direction.
    probe = moment
    first, second = temp / "probe1.png", temp / "probe2.png"
    sim_picture(sim_exe, case["keys"], temp / "sim", {probe: first, probe + FRAME_SECONDS: second})
    now, then = (pictures.band_sweeps(pictures.read_png(f)) for f in (first, second))
    near = round(probe / FRAME_SECONDS)
    probe_frame = min((f for f in pictures.frames_showing(now, near - 126, near + 126)
                       if pictures.sweep_of_frame(f + 1) in then),
                      key=lambda f: abs(f - near))
    # DOSBox is surely past half of real time, and at most a moment beyond it (the
    # screenshot waits for the key press and the frame after it).
    frames = pictures.frames_showing(sweeps, near // 2, near + 70)
    shown = " or ".join(f"level {level}, tint {tint}" for level, tint in sweeps)
    if not frames:
        return [f"no frame shows DOSBox's band ({shown})"], {"dosbox": box_file}
    captures_of = {f: temp / f"sim{f}.png" for f in frames}
    captures = {probe + (f - probe_frame) * FRAME_SECONDS: captures_of[f] for f in frames}
    sim_picture(sim_exe, case["keys"], temp / "sim", captures)
    best = None
    for frame in frames:
        file = captures_of[frame]
        sim = pictures.read_png(file)
        band_end = pictures.band_end(sim, *pictures.sweep_of_frame(frame))
        found = pictures.differences(sim, box, flake_drawing(sim, box, band_end))
        if not found:
            late = allowed_pixels(sim, box, band_end)
            ours = sum(1 for d in late if d[3] == pictures.BLACK)
            print(f"DOSBox shows frame {frame} ({shown}); under the band's lower edge, "
                  f"{ours} flake pixels only on the simulated PC, {len(late) - ours} only in "
                  "DOSBox, on scan lines "
                  f"{', '.join(str(y - band_end) for y in sorted({d[1] for d in late}))} "
                  "from the edge")
            return [], {}
        if best is None or len(found) < len(best[1]):
            best = (file, found)
    return ([f"no frame of ours matches DOSBox's ({shown}; frames "
             f"{', '.join(map(str, frames))}); the nearest, {best[0].stem}: "
             + pictures.describe(best[1])], {"sim": best[0], "dosbox": box_file})


def allowed_pixels(sim, box, band_end):
    return [d for d in pictures.differences(sim, box)
            if flake_drawing(sim, box, band_end)(d[0], d[1])]


def flake_drawing(sim, box, band_end):
    def allowed(x, y):
        pair = {sim.rgb565(x, y), box.rgb565(x, y)}
        return (band_end - 1 <= y < band_end + FLAKE_DRAWING_LINES and pictures.BLACK in pair
                and len(pair & DOZA_RAMP) == 1)
    return allowed


def run_picture_case(args):
    if shutil.which("dosbox") is None:
        return skip("dosbox is not installed (Debian package dosbox)")
    case = PICTURE_CASES[args.case]
    sim_exe = Path(args.sim_bin) / case["program"]
    com = Path(args.com_bin) / (case["program"].upper()[:8] + ".COM")
    for needed in (sim_exe, com, com.parent / "KEYFEED.COM"):
        if not needed.is_file():
            return skip(f"{needed} is not built")
    compare_picture = (compare_idledrift_picture if case["program"] == "idledrift"
                       else compare_joinform_picture)
    with tempfile.TemporaryDirectory(prefix="dosbox-picture-") as temp:
        temp = Path(temp)
        prepare(temp / "sim", case)
        prepare(temp / "dosbox", case)
        try:
            problems, files = compare_picture(case, temp, sim_exe, com)
        except Mismatch as error:
            problems, files = [str(error)], {}
        if problems and files:
            problems.append(f"the pictures are in {keep_pictures(args.case, files)}")
    return report(args.case, problems, "the simulated PC's picture and DOSBox's differ",
                  "the simulated PC's picture and DOSBox's agree")


def report(case, problems, differ, agree):
    """Prints the case's verdict, each problem on a line of its own; the exit code."""
    if problems:
        print(f"{case}: {differ}")
        for problem in problems:
            print("- " + problem)
        return 1
    print(f"{case}: {agree}")
    return 0


def skip(reason):
    print(f"skipped: {reason}")
    return SKIP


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
    return report(args.case, problems, "the simulated PC and DOSBox disagree",
                  f"the simulated PC and DOSBox agree (exit code {sim_code})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    b = commands.add_parser("build")
    b.add_argument("--source", required=True)
    b.add_argument("--binary", required=True)
    r = commands.add_parser("run")
    r.add_argument("case", choices=sorted(CASES) + sorted(PICTURE_CASES))
    r.add_argument("--sim-bin", required=True, help="folder of the simulated PC's programs")
    r.add_argument("--com-bin", required=True, help="folder of the .COM programs")
    commands.add_parser("list")
    layer = commands.add_parser("layer")
    layer.add_argument("--com-bin", required=True)
    args = parser.parse_args()
    if args.command == "list":
        print(";".join([*CASES, *PICTURE_CASES]))
        return 0
    if args.command == "layer":
        return run_layer_test(args)
    if args.command == "build":
        return build(args)
    return run_picture_case(args) if args.case in PICTURE_CASES else run_case(args)


if __name__ == "__main__":
    sys.exit(main())
