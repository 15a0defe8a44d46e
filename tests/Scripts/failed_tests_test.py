"""The end of the test command's log names every test that failed, with the phase it failed in, after
whatever the later phases print; a list left by an earlier run names nothing."""
import os
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FAILED_TESTS_SH = os.path.join(ROOT, "scripts", "lib", "failed-tests.sh")

# Two ctest runs as scripts/test makes them, each in a folder of its own, then more output, as the
# fuzzing prints it; the script's own exit prints the names.
SCRIPT = r"""
set -euo pipefail
source "$1"
trap print_failed_tests EXIT
status=0
forget_failed_tests "$2"
(cd "$2" && ctest --output-on-failure) || status=$?
note_failed_tests tests "$2"
forget_failed_tests "$3"
(cd "$3" && ctest --output-on-failure) || status=$?
note_failed_tests "sanitizer tests" "$3"
echo "later output"
exit $status
"""


def ctest_folder(parent, name, tests):
    """A folder ctest runs `tests` in: each (name, passes) a test that passes or fails."""
    folder = os.path.join(parent, name)
    os.makedirs(folder)
    with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as f:
        for test, passes in tests:
            f.write('add_test(%s "%s")\n' % (test, "true" if passes else "false"))
    return folder


class FailedTests(unittest.TestCase):
    def run_script(self, first, second):
        return subprocess.run(["/bin/bash", "-c", SCRIPT, "-", FAILED_TESTS_SH, first, second],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)

    def test_the_log_ends_with_each_failed_test_and_its_phase(self):
        with tempfile.TemporaryDirectory() as parent:
            tests = ctest_folder(parent, "build", [("Dial.Passes", True), ("Beam.Fails", False), ("Keycap.Fails", False)])
            sanitized = ctest_folder(parent, "build-sanitize", [("Parser.Passes", True), ("Parser.Fails", False)])
            run = self.run_script(tests, sanitized)
            self.assertEqual(run.returncode, 8, run.stderr)
            self.assertEqual(run.stdout.splitlines()[-5:], [
                "later output",
                "Failed tests (3):",
                "  tests: Beam.Fails",
                "  tests: Keycap.Fails",
                "  sanitizer tests: Parser.Fails",
            ])

    def test_a_list_from_an_earlier_run_names_nothing(self):
        with tempfile.TemporaryDirectory() as parent:
            tests = ctest_folder(parent, "build", [("Beam.Fails", False)])
            sanitized = ctest_folder(parent, "build-sanitize", [("Parser.Passes", True)])
            self.assertEqual(self.run_script(tests, sanitized).returncode, 8)
            # The failing test mended: its folder still holds the list of the run before.
            with open(os.path.join(tests, "CTestTestfile.cmake"), "w") as f:
                f.write('add_test(Beam.Fails "true")\n')
            run = self.run_script(tests, sanitized)
            self.assertEqual(run.returncode, 0, run.stdout)
            self.assertEqual(run.stdout.splitlines()[-1], "later output")
            self.assertNotIn("Failed tests", run.stdout)


if __name__ == "__main__":
    unittest.main()
