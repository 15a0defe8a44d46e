"""The end of the test command's log names every test that failed, with the phase it failed in, after
whatever the later phases print; a list left by an earlier run names nothing.

The test command itself runs here, with the sanitizer phase, on two tiny build trees of its own
(TAVIREL_BUILD_DIR, TAVIREL_SANITIZE_BUILD_DIR) that the real ctest runs; stand-ins for cmake (nothing to
configure or build) and dpkg-query (every package there, so nothing is installed) come first on PATH, and
fuzzing is off. So each phase's list is checked where the command makes it."""
import os
import stat
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TEST_COMMAND = os.path.join(ROOT, "scripts", "test")


def tool(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, stat.S_IRWXU)


def build_tree(parent, name, tests, stale=None):
    """A configured build tree as far as ctest and the file-scope name check read it: each of `tests`
    (name, passes) a unit test that passes or fails; `stale` a failed-tests list an earlier run left."""
    folder = os.path.join(parent, name)
    os.makedirs(os.path.join(folder, "Testing", "Temporary"))
    with open(os.path.join(folder, "compile_commands.json"), "w") as f:
        f.write("[]\n")
    with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as f:
        for test, passes in tests:
            f.write('add_test(%s "%s")\n' % (test, "true" if passes else "false"))
            f.write("set_tests_properties(%s PROPERTIES LABELS unit)\n" % test)
    if stale is not None:
        with open(os.path.join(folder, "Testing", "Temporary", "LastTestsFailed.log"), "w") as f:
            f.write(stale)
    return folder


class FailedTests(unittest.TestCase):
    def run_test_command(self, tests, sanitized):
        """scripts/test --sanitize on the two trees; returns its result and what the stand-ins were asked."""
        with tempfile.TemporaryDirectory() as tools:
            calls = os.path.join(tools, "calls")
            tool(tools, "cmake", 'echo "cmake $*" >> %s' % calls)
            tool(tools, "dpkg-query", 'echo "install ok installed"')
            tool(tools, "apt-get", 'echo "apt-get $*" >> %s; exit 1' % calls)
            # The sound server of the test command this test runs under: the one run here leaves it alone.
            tool(tools, "pulseaudio", 'echo "pulseaudio $*" >> %s' % calls)
            environment = dict(os.environ)
            environment.update({
                "TAVIREL_PULSE_HOME": os.path.join(tools, "outer-pulse-home"),
                "PATH": tools + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                "TAVIREL_BUILD_DIR": tests,
                "TAVIREL_SANITIZE_BUILD_DIR": sanitized,
                "TAVIREL_FUZZ_SECONDS": "0",
            })
            run = subprocess.run([TEST_COMMAND, "--sanitize"], env=environment, stdin=subprocess.DEVNULL,
                                 capture_output=True, text=True, timeout=120)
            asked = []
            if os.path.exists(calls):
                with open(calls) as f:
                    asked = f.read().splitlines()
            return run, asked

    def test_the_log_ends_with_each_failed_test_and_its_phase(self):
        with tempfile.TemporaryDirectory() as parent:
            tests = build_tree(parent, "build", [("Dial.Passes", True), ("Beam.Fails", False), ("Keycap.Fails", False)])
            sanitized = build_tree(parent, "build-sanitize", [("Parser.Passes", True), ("Parser.Fails", False)])
            run, asked = self.run_test_command(tests, sanitized)
            self.assertEqual(run.returncode, 8, run.stdout + run.stderr)
            lines = run.stdout.splitlines()
            self.assertEqual(lines[-4:], [
                "Failed tests (3):",
                "  tests: Beam.Fails",
                "  tests: Keycap.Fails",
                "  sanitizer tests: Parser.Fails",
            ], run.stdout)
            # After everything the later phases print: the fuzzing's line and the phases' times.
            self.assertLess(lines.index("Fuzzing skipped (TAVIREL_FUZZ_SECONDS=0)"), lines.index("Failed tests (3):"))
            self.assertLess(max(i for i, line in enumerate(lines) if line.startswith("  sanitizer tests ")),
                            lines.index("Failed tests (3):"))
            # Both trees were configured and built through the stand-in, nothing was installed, and no
            # sound server was stopped.
            self.assertEqual([call.split()[:2] for call in asked],
                             [["cmake", "-S"], ["cmake", "--build"], ["cmake", "-S"], ["cmake", "--build"]], asked)

    def test_a_list_from_an_earlier_run_names_nothing(self):
        with tempfile.TemporaryDirectory() as parent:
            # Both lists name a test that failed in an earlier run and has since been mended.
            tests = build_tree(parent, "build", [("Beam.Fails", True)], stale="2:Beam.Fails\n")
            sanitized = build_tree(parent, "build-sanitize", [("Parser.Fails", True)], stale="1:Parser.Fails\n")
            run, _ = self.run_test_command(tests, sanitized)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertNotIn("Failed tests", run.stdout)


if __name__ == "__main__":
    unittest.main()
