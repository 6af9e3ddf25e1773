#!/usr/bin/env python3
"""Mutation testing for the C++ sources: does a one-line fault break a test?

Each mutant is one small change to one line (a statement deleted, a comparison or condition
flipped, a constant moved by one, two arguments or two array indices swapped). Every worker owns a
private copy of the source tree with its own build folder; a mutant is written into a copy, built
incrementally, tested with ctest under a timeout, and the copy's file is put back. The work tree
is only read, so an interrupted run leaves nothing changed behind; the copies live in one
temporary folder that is removed on exit.

    tools/mutate/mutate.py src/form src/music/music.cpp -j 4
"""

import argparse
import concurrent.futures
import dataclasses
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SOURCE_SUFFIXES = {".cpp", ".h"}
MOST_WORKERS = 6
# Real windows under Xvfb and the DOSBox comparison are slow and do not build from the copy's
# sources; the web site needs the fetched parts its build keeps outside the tree; the package is
# a minute of its own and runs what the other tests run: not mutation material.
DEFAULT_EXCLUDE = "^window_|^dosbox[.]|^web[.]|^package[.]"


@dataclasses.dataclass
class Mutant:
    path: str  # relative to the tree
    line: int  # 1-based
    original: str
    mutated: str
    change: str
    before: str = ""  # the code of the line before, which tells two same lines apart

    def where(self):
        return f"{self.path}:{self.line}"


# ---- finding mutants -------------------------------------------------------------------------

COMPARISON_FLIPS = {"==": "!=", "!=": "==", "<": ">=", ">=": "<", ">": "<=", "<=": ">"}
# Binary operators stand between blanks in formatted code; template brackets and shifts do not.
COMPARISON = re.compile(r"(?<= )(==|!=|<=|>=|<|>)(?= )")
LOGICAL = re.compile(r"(?<= )(&&|\|\|)(?= )")
NUMBER = re.compile(r"(?<![\w.'])(0[xX][0-9A-Fa-f]+|\d+)([uUlL]*)(?![\w.'])")
CONDITION = re.compile(r"\b(if|while) \(")
INDEX_PAIR = re.compile(r"\[([^\[\]]+)\]\[([^\[\]]+)\]")
CALL = re.compile(r"\b([A-Za-z_]\w*)\(")
# "std::uint16_t x": a parameter being declared, whose swap changes nothing.
PARAMETER = re.compile(r"^(const\s+)?[\w:]+[\s*&]+\w+$")
NOT_CALLS = {"if", "while", "for", "switch", "return", "sizeof", "static_assert", "alignof",
             "decltype", "static_cast", "reinterpret_cast", "const_cast", "catch"}


def strip_comment_and_strings(line):
    """The line with its literals blanked and any // comment cut off; columns stay in place."""
    out = []
    i = 0
    quote = None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\" and i + 1 < len(line):
                out.append("  ")
                i += 2
                continue
            out.append(c if c == quote else " ")
            if c == quote:
                quote = None
        elif c in "\"'" and not (c == "'" and i > 0 and line[i - 1].isalnum()):
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def matching_paren(code, open_at):
    depth = 0
    for i in range(open_at, len(code)):
        if code[i] in "([{":
            depth += 1
        elif code[i] in ")]}":
            depth -= 1
            if depth == 0:
                return i
    return -1


def top_level_commas(code, start, end):
    commas = []
    depth = 0
    for i in range(start, end):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            commas.append(i)
    return commas


def is_deletable_statement(code):
    """A whole statement on one line inside a body, not a declaration the rest of the code needs."""
    if not code.startswith(" "):
        return False
    s = code.strip()
    if not s.endswith(";") or s.startswith(("return", "static_assert", "using", "namespace",
                                            "constexpr", "const ", "static ", "extern",
                                            "typedef", "struct", "class", "enum", "}")):
        return False
    if s.count("(") != s.count(")"):
        return False
    first = s.split("(")[0].split("=")[0].strip()
    # "type name = value;" or "type name;" declares; a call, assignment or increment acts.
    if "=" in s and len(first.split()) >= 2 and not first.endswith(("]", ")")):
        return False
    if "=" not in s and "(" in s and len(first.split()) >= 2:
        return False  # a declaration of a function or an object built from arguments
    if "(" not in s and "=" not in s and "++" not in s and "--" not in s:
        return False
    return True


def line_mutants(path, number, line):
    code = strip_comment_and_strings(line)
    stripped = code.strip()
    if not stripped or stripped.startswith(("#", "static_assert", "//", "*", "/*")):
        return
    indent = line[: len(line) - len(line.lstrip())]

    def at(start, end, text, change):
        mutated = line[:start] + text + line[end:]
        if mutated != line:
            yield Mutant(path, number, line, mutated, change)

    if is_deletable_statement(code):
        yield Mutant(path, number, line, indent + ";  // deleted\n" if line.endswith("\n")
                     else indent + ";", f"delete `{line.strip()}`")
    for m in COMPARISON.finditer(code):
        new = COMPARISON_FLIPS[m.group(1)]
        yield from at(m.start(), m.end(), new, f"`{m.group(1)}` -> `{new}`")
    for m in LOGICAL.finditer(code):
        new = "||" if m.group(1) == "&&" else "&&"
        yield from at(m.start(), m.end(), new, f"`{m.group(1)}` -> `{new}`")
    for m in CONDITION.finditer(code):
        open_at = m.end() - 1
        close = matching_paren(code, open_at)
        if close > 0:
            inner = line[open_at + 1 : close]
            yield from at(open_at + 1, close, f"!({inner})", f"{m.group(1)} condition negated")
    for m in NUMBER.finditer(code):
        text, suffix = m.group(1), m.group(2)
        base = 16 if text[:2].lower() == "0x" else 10
        value = int(text, base)
        for delta in (1, -1):
            if value + delta < 0:
                continue
            new = (f"0x{value + delta:0{len(text) - 2}X}" if base == 16 else str(value + delta))
            yield from at(m.start(1), m.end(1), new, f"{text}{suffix} -> {new}{suffix}")
    for m in INDEX_PAIR.finditer(code):
        a, b = line[m.start(1) : m.end(1)], line[m.start(2) : m.end(2)]
        if a.strip() != b.strip():
            yield from at(m.start(), m.end(), f"[{b}][{a}]", f"indices [{a}][{b}] swapped")
    for m in CALL.finditer(code):
        if m.group(1) in NOT_CALLS:
            continue
        open_at = m.end() - 1
        close = matching_paren(code, open_at)
        if close < 0:
            continue
        commas = top_level_commas(code, open_at + 1, close)
        bounds = [open_at] + commas + [close]
        args = [(bounds[i] + 1, bounds[i + 1]) for i in range(len(bounds) - 1)]
        for (s1, e1), (s2, e2) in zip(args, args[1:]):
            a, b = line[s1:e1].strip(), line[s2:e2].strip()
            if a == b or not a or not b or PARAMETER.match(a) or PARAMETER.match(b):
                continue
            lead1 = line[s1:e1][: len(line[s1:e1]) - len(line[s1:e1].lstrip())]
            lead2 = line[s2:e2][: len(line[s2:e2]) - len(line[s2:e2].lstrip())]
            mutated = line[:s1] + lead1 + b + line[e1:s2] + lead2 + a + line[e2:]
            yield Mutant(path, number, line, mutated,
                         f"{m.group(1)}(): arguments `{a}` and `{b}` swapped")


def file_mutants(tree, path):
    text = (tree / path).read_text()
    in_block_comment = False
    before = ""
    for number, line in enumerate(text.splitlines(keepends=True), start=1):
        if in_block_comment:
            in_block_comment = "*/" not in line
            continue
        if line.lstrip().startswith("/*"):
            in_block_comment = "*/" not in line
            continue
        seen = {}
        for mutant in line_mutants(path, number, line):
            mutant.before = before
            seen[mutant.change] = seen.get(mutant.change, 0) + 1
            if seen[mutant.change] > 1:  # the same change again further along the line
                mutant.change += f" (number {seen[mutant.change]} on the line)"
            yield mutant
        if line.strip():
            before = line.strip()


def source_files(paths):
    files = []
    for p in paths:
        full = (ROOT / p).resolve() if not Path(p).is_absolute() else Path(p)
        if full.is_dir():
            files += sorted(f for f in full.rglob("*") if f.suffix in SOURCE_SUFFIXES)
        elif full.is_file():
            files.append(full)
        else:
            sys.exit(f"mutate: no such file or folder: {p}")
    return [str(f.relative_to(ROOT)) for f in files]


def load_equivalents(path):
    """Noted equivalent changes, one a line: file, the code of the line before, the line's code,
    the change and why, separated by tabs (code rather than a line number, which drifts);
    # begins a comment line."""
    known = set()
    if path and Path(path).exists():
        for raw in Path(path).read_text().splitlines():
            fields = raw.split("\t")
            if raw.startswith("#") or len(fields) < 5:
                continue
            known.add(tuple(field.strip() for field in fields[:4]))
    return known


def equivalence_key(m):
    return (m.path, m.before, m.original.strip(), m.change)


# ---- running them ----------------------------------------------------------------------------

class Worker:
    """A private copy of the tree and its build folder."""

    def __init__(self, base, index, args):
        self.tree = Path(base) / f"tree{index}"
        self.args = args
        self.build = self.tree / "build" / "mutate"

    def prepare(self):
        listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT,
                                check=True, capture_output=True).stdout.decode().split("\0")
        for name in filter(None, listed):
            source = ROOT / name
            if source.is_file():
                target = self.tree / name
                target.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(source, target)
        configure = ["cmake", "-S", str(self.tree), "-B", str(self.build), "-G", "Ninja",
                     "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DWARNINGS_AS_ERRORS=ON",
                     "-DBUILD_BENCHMARKS=OFF"]
        self.run(configure, check=True)
        result = self.run(["cmake", "--build", str(self.build), "-j", str(self.args.build_jobs)])
        if result.returncode != 0:
            sys.exit(f"mutate: the unchanged tree does not build:\n{result.stdout[-3000:]}")
        if self.test(self.args.timeout * 4) != "passed":
            sys.exit("mutate: the unchanged tree fails its tests; fix them first")

    def run(self, command, check=False, timeout=None):
        """The command in a process group of its own, killed whole on a timeout or a stop."""
        with subprocess.Popen(command, cwd=self.tree, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True,
                              start_new_session=True) as process:
            with RUNNING_LOCK:
                RUNNING.add(process)
            try:
                out, _ = process.communicate(timeout=timeout)
            except subprocess.TimeoutExpired:
                kill_group(process)
                process.communicate()
                raise
            finally:
                with RUNNING_LOCK:
                    RUNNING.discard(process)
        if check and process.returncode != 0:
            raise subprocess.CalledProcessError(process.returncode, command, out)
        return subprocess.CompletedProcess(command, process.returncode, out)

    def test(self, timeout):
        command = ["ctest", "--test-dir", str(self.build), "-j", str(self.args.test_jobs),
                   "--stop-on-failure", "--timeout", str(self.args.timeout), "-E",
                   self.args.exclude]
        if self.args.tests:
            command += ["-R", self.args.tests]
        try:
            result = self.run(command, timeout=timeout)
        except subprocess.TimeoutExpired:
            return "timeout"
        if "No tests were found" in result.stdout:
            sys.exit("mutate: no test matches --tests")
        return "passed" if result.returncode == 0 else "killed"

    def try_mutant(self, mutant):
        file = self.tree / mutant.path
        original = file.read_text()
        lines = original.splitlines(keepends=True)
        assert lines[mutant.line - 1] == mutant.original
        lines[mutant.line - 1] = mutant.mutated
        try:
            write_fresh(file, "".join(lines))
            try:
                built = self.run(["cmake", "--build", str(self.build), "-j",
                                  str(self.args.build_jobs)], timeout=self.args.timeout * 4)
            except subprocess.TimeoutExpired:
                return "not built"
            if built.returncode != 0:
                return "not built"
            outcome = self.test(self.args.timeout * 3)
            return "survived" if outcome == "passed" else outcome
        finally:
            write_fresh(file, original)


RUNNING = set()
RUNNING_LOCK = threading.Lock()


def kill_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def kill_running():
    with RUNNING_LOCK:
        for process in list(RUNNING):
            kill_group(process)


def write_fresh(file, text):
    """Write and move the modification time forward, so an incremental build always sees it."""
    file.write_text(text)
    now = time.time_ns()
    os.utime(file, ns=(now, max(now, file.stat().st_mtime_ns + 1_000_000)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("paths", nargs="+", help="source files or folders, from the tree's top")
    parser.add_argument("-j", "--jobs", type=int, default=4,
                        help=f"workers, each with its own tree (at most {MOST_WORKERS})")
    parser.add_argument("--tests", help="ctest -R regular expression of the relevant tests")
    parser.add_argument("--exclude", default=DEFAULT_EXCLUDE, help="ctest -E expression")
    parser.add_argument("--timeout", type=int, default=60, help="seconds for one test")
    parser.add_argument("--build-jobs", type=int, default=2)
    parser.add_argument("--test-jobs", type=int, default=2)
    parser.add_argument("--equivalent", default=str(Path(__file__).with_name("equivalent.txt")),
                        help="noted equivalent changes, left out of the survivors")
    parser.add_argument("--list", action="store_true", help="only list the mutants")
    parser.add_argument("--lines", help="only lines FIRST-LAST (with one file)")
    parser.add_argument("--survivors-out", help="write the survivors there as lines for the "
                        "equivalent list, each waiting for its reason")
    parser.add_argument("--equivalent-lines", action="store_true",
                        help="with --list: also print each as a line for the equivalent list")
    args = parser.parse_args()
    args.jobs = max(1, min(args.jobs, MOST_WORKERS))

    files = source_files(args.paths)
    mutants = [m for f in files for m in file_mutants(ROOT, f)]
    if args.lines:
        first, last = (int(n) for n in args.lines.split("-"))
        mutants = [m for m in mutants if first <= m.line <= last]
    known = load_equivalents(args.equivalent)
    equivalent = [m for m in mutants if equivalence_key(m) in known]
    mutants = [m for m in mutants if equivalence_key(m) not in known]
    if args.list:
        for m in mutants:
            print(f"{m.where()}: {m.change}")
        if args.equivalent_lines:
            for m in mutants:
                print("\t".join(equivalence_key(m)) + "\t")
        print(f"{len(mutants)} mutants, {len(equivalent)} noted as equivalent")
        return 0

    base = tempfile.mkdtemp(prefix="mutate-")
    stopping = threading.Event()

    def stop(signum, _frame):
        stopping.set()
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, stop)
    results = {}
    started = time.monotonic()
    try:
        workers = [Worker(base, i, args) for i in range(args.jobs)]
        print(f"mutate: {len(mutants)} mutants in {len(files)} files, {args.jobs} workers, "
              f"preparing trees under {base}", flush=True)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            try:
                list(pool.map(Worker.prepare, workers))
            except BaseException:
                stopping.set()
                kill_running()
                raise
        free = list(workers)
        lock = threading.Lock()

        def run_one(mutant):
            if stopping.is_set():
                return mutant, "skipped"
            with lock:
                worker = free.pop()
            try:
                return mutant, worker.try_mutant(mutant)
            finally:
                with lock:
                    free.append(worker)

        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = [pool.submit(run_one, m) for m in mutants]
            try:
                for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
                    mutant, outcome = future.result()
                    results[id(mutant)] = outcome
                    if outcome == "survived":
                        print(f"SURVIVED {mutant.where()}: {mutant.change}", flush=True)
                    if done % 25 == 0:
                        print(f"mutate: {done}/{len(mutants)} "
                              f"({time.monotonic() - started:.0f} s)", flush=True)
            except BaseException:
                stopping.set()
                pool.shutdown(wait=False, cancel_futures=True)
                kill_running()
                raise
    except KeyboardInterrupt:
        stopping.set()
        shutil.rmtree(base, ignore_errors=True)
        print("mutate: interrupted; the copies are removed, the work tree was never changed",
              file=sys.stderr)
        done = [m for m in mutants if results.get(id(m)) not in (None, "skipped")]
        if done:
            print(f"\nso far, {len(done)} of {len(mutants)} changes:")
            report(files, done, equivalent, results, time.monotonic() - started)
        return 130
    finally:
        shutil.rmtree(base, ignore_errors=True)
    report(files, mutants, equivalent, results, time.monotonic() - started)
    if args.survivors_out:
        with open(args.survivors_out, "w") as out:
            for m in mutants:
                if results.get(id(m)) == "survived":
                    out.write("\t".join(equivalence_key(m)) + "\t\n")
    return 1 if any(o == "survived" for o in results.values()) else 0


def report(files, mutants, equivalent, results, seconds):
    print(f"\n{'folder':24} {'changes':>8} {'built':>6} {'killed':>7} {'survived':>9} "
          f"{'noted':>6}")
    folders = sorted({str(Path(f).parent) for f in files})
    for folder in folders:
        mine = [m for m in mutants if str(Path(m.path).parent) == folder]
        outcomes = [results.get(id(m)) for m in mine]
        built = [o for o in outcomes if o in ("killed", "timeout", "survived")]
        noted = sum(1 for m in equivalent if str(Path(m.path).parent) == folder)
        print(f"{folder:24} {len(mine) + noted:8} {len(built):6} "
              f"{sum(o in ('killed', 'timeout') for o in built):7} "
              f"{sum(o == 'survived' for o in built):9} {noted:6}")
    survivors = [m for m in mutants if results.get(id(m)) == "survived"]
    if survivors:
        print("\nsurvivors:")
        for m in survivors:
            print(f"  {m.where()}: {m.change}")
    print(f"\n{len(survivors)} survivors; {seconds:.0f} s")


if __name__ == "__main__":
    sys.exit(main())
