"""The prefix of scripts/run: one it cannot install into (or that a desktop entry cannot name the launcher
by) is refused before anything changes, saying why; any other, shell characters and UTF-8 included, is
installed into, and its desktop entry names the launcher as a desktop reads it back."""
import os
import stat
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RUN = os.path.join(ROOT, "scripts", "run")
BASICS = ("env", "dirname", "basename", "sed", "grep", "mkdir", "mktemp", "chmod", "readlink", "mv", "ln", "rm",
          "iconv", "nproc", "cat")


def tool(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, stat.S_IRWXU)


def desktop_exec(value):
    """The arguments of an Exec value as a desktop reads them: the key file's escapes, then the doubled
    percent signs, then the quoting rule (one quoted argument here)."""
    unescaped, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            i += 1
            unescaped += {"n": "\n", "t": "\t", "r": "\r"}.get(value[i], value[i])
        else:
            unescaped += value[i]
        i += 1
    unescaped = unescaped.replace("%%", "%")
    assert unescaped.startswith('"') and unescaped.endswith('"'), unescaped
    inner, out, i = unescaped[1:-1], "", 0
    while i < len(inner):
        if inner[i] == "\\":
            i += 1
        out += inner[i]
        i += 1
    return out


def run(prefix, folder):
    """scripts/run --no-start with `prefix` (bytes), stand-ins for the packages, cmake and root, and the
    system's own tools for the rest; returns the result and what the stand-ins were asked."""
    stands = os.path.join(folder, "stands")
    basics = os.path.join(folder, "basics")
    os.mkdir(stands)
    os.mkdir(basics)
    log = os.path.join(folder, "calls")
    logged = 'echo "$(basename "$0") $*" >> \'%s\'' % log
    tool(stands, "id", "echo 1000")
    tool(stands, "cmp", "exit 1")
    tool(stands, "dpkg-query", logged + '\necho "install ok installed"')
    # cmake --install BUILD --prefix STAGE lays out what the build installs.
    tool(stands, "cmake", logged + """
[ "$1" = --install ] || exit 0
stage=$4
mkdir -p "$stage/bin" "$stage/share/applications" "$stage/share/tavirel/udev" "$stage/share/icons/hicolor/scalable/apps"
echo '#!/bin/sh' > "$stage/bin/tavirel"
printf '[Desktop Entry]\\nType=Application\\nName=Tavirel\\nExec=tavirel\\n' > "$stage/share/applications/com.kestrune.tavirel.desktop"
: > "$stage/share/tavirel/udev/60-tavirel-touchpad.rules"
""")
    for name in BASICS:
        found = next(os.path.join(where, name) for where in ("/usr/bin", "/bin") if os.path.exists(os.path.join(where, name)))
        os.symlink(found, os.path.join(basics, name))
    build = os.path.join(folder, "build")
    os.mkdir(build)
    with open(os.path.join(build, "CMakeCache.txt"), "w") as f:
        f.write("CMAKE_PROJECT_VERSION:STATIC=1.2.3\n")
    environment = {b"PATH": (stands + ":" + basics).encode(), b"HOME": os.path.join(folder, "home").encode(),
                   b"TAVIREL_BUILD_DIR": build.encode(), b"TAVIREL_PREFIX": prefix}
    result = subprocess.run(["/bin/bash", RUN, "--no-start"], env=environment, stdin=subprocess.DEVNULL,
                            capture_output=True, cwd=folder)
    calls = []
    if os.path.exists(log):
        with open(log) as f:
            calls = f.read().splitlines()
    return result, calls


class RunPrefixTest(unittest.TestCase):
    def test_a_prefix_it_cannot_install_into_is_refused_before_anything_changes(self):
        cases = {
            "a relative path": (b"relative/prefix", "is not an absolute path"),
            "one that begins with a dash": (b"-h", "is not an absolute path"),
            "a backslash": (b"{}/back\\slash", "holds a backslash, which cmake --install cannot install into"),
            "a newline": (b"{}/new\nline", "holds a control character"),
            "a tab": (b"{}/a\tb", "holds a control character"),
            "a byte that is not UTF-8": (b"{}/caf\xe9", "holds bytes that are not UTF-8"),
        }
        for name, (prefix, why) in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                prefix = prefix.replace(b"{}", folder.encode())
                result, calls = run(prefix, folder)
                said = result.stderr.decode("utf-8", "replace")
                self.assertEqual(result.returncode, 2, said)
                self.assertIn("nothing was changed", said)
                self.assertIn(why, said)
                self.assertIn("TAVIREL_PREFIX", said)
                self.assertEqual(calls, [], "no package looked up, nothing built or installed")
                self.assertEqual(sorted(os.listdir(folder)), ["basics", "build", "stands"])
                self.assertFalse(os.path.lexists(os.path.join(ROOT.encode(), prefix)), "nothing made where it leads")

    def test_any_other_prefix_is_installed_into_and_named_by_its_desktop_entry(self):
        with tempfile.TemporaryDirectory() as folder:
            prefix = os.path.join(folder, "it's $HOME %d caf\u00e9; `x` (1)").encode()
            result, calls = run(prefix, folder)
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            self.assertTrue(any(call.startswith("cmake --install") for call in calls), calls)
            launcher = os.path.join(prefix, b"bin", b"tavirel")
            self.assertTrue(os.path.exists(launcher))
            entry = os.path.join(prefix, b"share", b"applications", b"com.kestrune.tavirel.desktop")
            with open(entry, encoding="utf-8") as f:
                lines = f.read().splitlines()
            self.assertFalse(os.path.exists(entry + b".new"))
            execs = [line[len("Exec="):] for line in lines if line.startswith("Exec=")]
            self.assertEqual([desktop_exec(value) for value in execs], [launcher.decode()])


if __name__ == "__main__":
    unittest.main()
