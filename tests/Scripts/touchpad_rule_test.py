"""The touchpad rule step of scripts/run: installed where this user may without a password, otherwise the
lines to type, with sudo and through su, which run exactly as printed when pasted into a terminal, for a
rule file whose path holds a quote, a space and shell characters."""
import os
import stat
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ROOT_SH = os.path.join(ROOT, "scripts", "lib", "root.sh")
INSTALLED = "/etc/udev/rules.d/60-tavirel-touchpad.rules"


def tool(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, stat.S_IRWXU)


class Stand:
    """Stand-ins for id, cmp, install, udevadm, su and (where `sudo_body` is not None) sudo, each logging
    what it was given; su runs the one command of `su - -c '…'` with /bin/sh, as root's shell would."""

    def __init__(self, folder, uid, sudo_body):
        self.folder = folder
        self.log = os.path.join(folder, "calls")
        tool(folder, "id", "echo %d" % uid)
        tool(folder, "cmp", "exit 1")
        logged = '{ printf "%%s" "$(basename "$0")"; printf " [%%s]" "$@"; echo; } >> \'%s\'' % self.log
        tool(folder, "install", logged)
        tool(folder, "udevadm", logged)
        tool(folder, "su", '[ "$1" = - ] && [ "$2" = -c ] && [ $# -eq 3 ] || exit 9\nexec /bin/sh -c "$3"')
        for name in ("true", "basename"):
            os.symlink(next(os.path.join(where, name) for where in ("/usr/bin", "/bin")
                            if os.path.exists(os.path.join(where, name))), os.path.join(folder, name))
        if sudo_body is not None:
            tool(folder, "sudo", sudo_body)

    def calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            calls = f.read().splitlines()
        os.remove(self.log)
        return calls

    def run_step(self, rule):
        return subprocess.run(
            ["/bin/bash", "-c", 'set -euo pipefail; source "$1"; install_touchpad_rule "$2"', "-", ROOT_SH, rule],
            env={"PATH": self.folder}, stdin=subprocess.DEVNULL, capture_output=True, text=True)

    def paste(self, line):
        """Pastes `line` into an interactive bash, as a person does in a terminal."""
        subprocess.run(["/bin/bash", "--norc", "--noprofile", "-i"], input=line + "\nexit\n",
                       env={"PATH": self.folder, "HISTFILE": "/dev/null"}, capture_output=True, text=True)
        return self.calls()


class TouchpadRuleTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.rule = os.path.join(self.temp.name, "o'brien \"home\" $HOME `x` \\ !", "60-tavirel-touchpad.rules")
        self.applied = ["install [-D] [-m] [644] [%s] [%s]" % (self.rule, INSTALLED),
                        "udevadm [control] [--reload]", "udevadm [trigger] [--subsystem-match=input]"]

    def stand(self, uid, sudo_body):
        folder = tempfile.mkdtemp(dir=self.temp.name)
        return Stand(folder, uid, sudo_body)

    def test_where_no_password_is_needed_the_rule_is_installed(self):
        cases = {
            "root": (0, None),
            "sudo without a password": (1000, '[ "$1" = -n ] || exit 1\nshift\nexec "$@"'),
        }
        for name, (uid, sudo) in cases.items():
            with self.subTest(name):
                stand = self.stand(uid, sudo)
                result = stand.run_step(self.rule)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("Installed the touchpad rule " + INSTALLED, result.stdout)
                self.assertEqual(stand.calls(), self.applied)

    def test_otherwise_the_lines_printed_run_the_same_steps_when_pasted(self):
        password = '[ "$1" = -n ] && { echo "sudo: a password is required" >&2; exit 1; }\nexec "$@"'
        refusing = ('[ "$1 $2" = "-n -v" ] && echo "Sorry, user bob may not run sudo on host." >&2 '
                    '|| echo "sudo: a password is required" >&2\nexit 1')
        cases = {
            "sudo asks for a password": (password, ["sudo ", "su - -c "]),
            "sudo refuses this user": (refusing, ["su - -c "]),
            "no sudo": (None, ["su - -c "]),
        }
        for name, (sudo, forms) in cases.items():
            with self.subTest(name):
                stand = self.stand(1000, sudo)
                result = stand.run_step(self.rule)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(stand.calls(), [], "nothing is installed")
                lines = [line[2:] for line in result.stdout.splitlines() if line.startswith("  ")]
                self.assertEqual([line[:len(form)] for line, form in zip(lines, forms)], forms, result.stdout)
                self.assertEqual(len(lines), len(forms), result.stdout)
                for line in lines:
                    self.assertEqual(stand.paste(line), self.applied, line)


if __name__ == "__main__":
    unittest.main()
