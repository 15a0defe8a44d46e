"""The package step of the README's commands, for a user who is not root: what it runs through sudo, and
what it says where sudo cannot be used."""
import os
import pty
import stat
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PACKAGES = os.path.join(ROOT, "scripts", "lib", "packages.sh")


def tool(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, stat.S_IRWXU)


def install(sudo_body, installed=("a",), wanted=("a", "b", "c"), terminal=False, environment=None):
    """Runs install_packages for `wanted` as uid 1000 with stand-ins for id, dpkg-query, apt-get and (where
    `sudo_body` is not None) sudo, on a terminal where `terminal` is set; returns the result and the calls
    the stand-ins logged."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "calls")
        tool(folder, "id", 'echo 1000')
        tool(folder, "dpkg-query",
             'for p in %s; do [ "$p" = "$3" ] && { echo "install ok installed"; exit 0; }; done; exit 1'
             % " ".join(installed))
        tool(folder, "apt-get", 'echo "apt-get $*" >> %s' % log)
        if sudo_body is not None:
            tool(folder, "sudo", 'echo "sudo $*" >> %s\n%s' % (log, sudo_body))
        # Only the stand-ins and the shell's own basics: no real sudo can be found.
        basics = os.path.join(folder, "basics")
        os.mkdir(basics)
        for name in ("env", "grep", "cat", "true"):
            for where in ("/usr/bin", "/bin"):
                if os.path.exists(os.path.join(where, name)):
                    os.symlink(os.path.join(where, name), os.path.join(basics, name))
                    break
        master, slave = pty.openpty() if terminal else (None, None)
        try:
            result = subprocess.run(
                ["/bin/bash", "-c", 'source "$1"; shift; install_packages "$@"', "-", PACKAGES, *wanted],
                env={"PATH": folder + ":" + basics, **(environment or {})},
                stdin=slave if terminal else subprocess.DEVNULL, capture_output=True, text=True)
        finally:
            if terminal:
                os.close(master)
                os.close(slave)
        calls = []
        if os.path.exists(log):
            with open(log) as f:
                calls = f.read().splitlines()
        return result, calls


class InstallPackagesTest(unittest.TestCase):
    def test_sudo_that_needs_no_password_installs_only_what_is_missing(self):
        result, calls = install('[ "$1" = -n ] && shift; [ "$1" = true ] && exit 0; exec "$@"')
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("apt-get install -y -qq b c", calls)

    def test_where_sudo_cannot_be_used_the_packages_to_install_are_named_and_nothing_runs(self):
        cases = {
            "a password and no terminal": ('echo "sudo: a password is required" >&2; exit 1',
                                           "sudo asks for a password and there is no terminal to type it"),
            "no sudo": (None, "sudo is not installed"),
            "a refusing apt-get": ('[ "$1" = -n ] && shift; [ "$1" = true ] && exit 0; exit 100',
                                   "installing them failed"),
        }
        for name, (sudo, why) in cases.items():
            with self.subTest(name):
                result, calls = install(sudo)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(why, result.stderr)
                self.assertIn("  apt-get install b c\n", result.stderr)
                self.assertIn("\n  su - -c 'apt-get install b c'\n", result.stderr)
                self.assertFalse([c for c in calls if c.startswith("apt-get")])

    def test_a_user_sudo_refuses_is_given_the_su_line_and_never_asked_for_a_password(self):
        # Debian's sudo answers -v without a password for a user it has no rule for, in the words of the
        # locale: only the C locale's are read.
        refusing = ('[ "$1 $2" = "-n -v" ] || { echo "sudo: a password is required" >&2; exit 1; }\n'
                    '[ "$LC_ALL" = C ] && echo "Sorry, user bob may not run sudo on host." >&2 '
                    '|| echo "Leider darf der Benutzer bob sudo auf host nicht ausfuehren." >&2\n'
                    'exit 1')
        for terminal in (False, True):
            with self.subTest(terminal=terminal):
                result, calls = install(refusing, terminal=terminal, environment={"LC_ALL": "de_DE.UTF-8"})
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("sudo does not let this user run commands as root", result.stderr)
                self.assertIn("  apt-get install b c\n", result.stderr)
                self.assertIn("\n  su - -c 'apt-get install b c'\n", result.stderr)
                self.assertNotIn("sudo apt-get", result.stderr)
                self.assertEqual([c for c in calls if not c.startswith("sudo -n ")], [])

    def test_a_user_sudo_serves_with_a_password_is_asked_on_a_terminal(self):
        asking = ('[ "$1" = -n ] && { echo "sudo: a password is required" >&2; exit 1; }\n'
                  'exec "$@"')
        result, calls = install(asking, terminal=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq b c", calls)
        self.assertIn("apt-get install -y -qq b c", calls)

        # Without a terminal it says how, with sudo and through su.
        result, calls = install(asking)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("\n  sudo apt-get install b c\n", result.stderr)
        self.assertIn("\n  su - -c 'apt-get install b c'\n", result.stderr)
        self.assertFalse([c for c in calls if c.startswith("apt-get")])

    def test_nothing_missing_asks_nothing(self):
        result, calls = install('exit 1', installed=("a", "b", "c"))
        self.assertEqual((result.returncode, calls), (0, []))


if __name__ == "__main__":
    unittest.main()
