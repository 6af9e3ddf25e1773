#!/usr/bin/env python3
"""The DOSBox runner's bad inputs: the same key scripts refused as by the simulated PC, and every
bad command line an exit code of 2 with one line of reason, never a traceback. Needs no DOSBox:
a script that passes the checks reaches the missing program (exit 125).

    run_dosbox_inputs.py SIM_BIN_DIR
"""

import contextlib
import importlib.util
import io
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

RUNNER = Path(__file__).resolve().parents[2] / "tools" / "dosbox" / "run_dosbox.py"
SIM_BIN = Path(sys.argv.pop(1)) if len(sys.argv) > 1 else None
NO_PROGRAM = "/nonexistent/JOINFORM.COM"


def run_dosbox(*args, cwd=None):
    result = subprocess.run([sys.executable, str(RUNNER), NO_PROGRAM, *args], cwd=cwd,
                            capture_output=True, text=True, timeout=60)
    return result.returncode, result.stderr


def simulated_pc_accepts(script):
    result = subprocess.run([str(SIM_BIN / "joinform"), "--headless", "--no-sound-card",
                             "--time-limit", "0.01", "--keys", script, "--dir", tempfile.gettempdir()],
                            capture_output=True, timeout=60)
    return result.returncode != 2


class SameScriptRules(unittest.TestCase):
    # Script, and whether both runners take it.
    CASES = [
        ("{Enter*²}", False), ("{#¹}", False), ("{#٣}", False),  # digits that are not 0-9
        ("{wait ٣}", False), ("{wait 1_0}", False), ("{wait 1e-400}", False),
        ("{wait 1000001}", False), ("{wait 1.}", True), ("{wait 2.5e1}", True),
        ("{BAC\u212ASPACE}", False),  # the Kelvin sign is no k
        ("{enter*3}{CTRL-break}", True), ("{#0065}{#255}", True),
        ("☺⌂é▓\u00a0", True), ("€", False), ("a\x7f", False), ("{{}}", True), ("}", False),
        ("{Enter*100001}", False), ("{Enter", False),
    ]

    @unittest.skipIf(SIM_BIN is None, "no simulated PC given")
    def test_both_runners_take_and_refuse_the_same_scripts(self):
        for script, taken in self.CASES:
            with self.subTest(script=script):
                code, err = run_dosbox("--keys", script)
                self.assertEqual(code != 2, taken, err)
                self.assertEqual(simulated_pc_accepts(script), taken)


class BadInputs(unittest.TestCase):
    def test_each_is_exit_2_with_a_reason(self):
        with tempfile.TemporaryDirectory() as temp:
            temp = Path(temp)
            (temp / "latin1.txt").write_bytes(b"caf\xe9")
            (temp / "huge.txt").write_bytes(b"a" * ((1 << 20) + 1))
            (temp / "repeats.txt").write_text("{#65*100000}" * 1000)
            (temp / "plain-file").write_text("")
            cases = [
                ("a folder as key file", ["--keys-file", str(temp)]),
                ("a missing key file", ["--keys-file", str(temp / "missing.txt")]),
                ("a device as key file", ["--keys-file", "/dev/zero"]),
                ("a key file not in UTF-8", ["--keys-file", str(temp / "latin1.txt")]),
                ("a key file too long", ["--keys-file", str(temp / "huge.txt")]),
                ("too many keys", ["--keys-file", str(temp / "repeats.txt")]),
                ("a --dir without its parent", ["--dir", str(temp / "no" / "dir")]),
                ("a file as --dir", ["--dir", str(temp / "plain-file")]),
                ("a zero timeout", ["--timeout", "0"]),
                ("a screenshot without its file", ["--screenshot", "5"]),
                ("a screenshot at no time", ["--screenshot", "soon=a.png"]),
            ]
            for name, args in cases:
                with self.subTest(name):
                    code, err = run_dosbox(*args)
                    self.assertEqual(code, 2, err)
                    self.assertNotIn("Traceback", err)
                    self.assertTrue(err.strip().splitlines()[-1].startswith("run_dosbox"), err)

    def test_a_script_file_may_span_lines_and_counts_positions_in_its_bytes(self):
        with tempfile.TemporaryDirectory() as temp:
            script = Path(temp) / "keys.txt"
            script.write_bytes(b"ab\r\n{Enter*7}\n\xc3\xa9{Entr}\n")
            code, err = run_dosbox("--keys-file", str(script))
            self.assertEqual(code, 2)
            self.assertIn("position 17: no key is called {Entr}", err)
            script.write_bytes(b"ab\r\n{Enter*7}\n\xc3\xa9\n")
            self.assertEqual(run_dosbox("--keys-file", str(script))[0], 125)

    def test_an_output_that_cannot_be_written_is_exit_1(self):
        spec = importlib.util.spec_from_file_location("run_dosbox", RUNNER)
        runner = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(runner)
        for program_code, code in [(0, 1), (5, 5)]:
            said = io.StringIO()
            with contextlib.redirect_stderr(said):
                self.assertEqual(runner.save_outputs([("/no/screen.txt", "t")], program_code), code)
            self.assertEqual(said.getvalue(),
                             "run_dosbox: cannot write /no/screen.txt: No such file or directory\n")


if __name__ == "__main__":
    unittest.main()
