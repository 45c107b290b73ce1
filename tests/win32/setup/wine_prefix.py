"""A Wine prefix of its own for tests of the setup program: made fresh, without a display (Wine's
null graphics driver) and without the Gecko and Mono installers' prompts, and removed again."""

import os
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

REGISTRY_VALUE = re.compile(r"^    (.+?)    (REG_\w+)    ?(.*)$")


class WinePrefix:
    def __init__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="zuvo-setup-"))
        self.env = dict(os.environ, WINEPREFIX=str(self.folder / "prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        try:
            self._make()
        except BaseException:
            self.remove()
            raise

    def _make(self):
        self._call(["wineboot", "--init"], timeout=300)
        self.wine("reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "null", "/f")
        # One server, with Wine's services, for all the programs of the tests, in place of a new
        # one for each; remove() ends it. The server and the services that the first program
        # starts must not hold a test's output pipes open: they get /dev/null.
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True, timeout=120)
        quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        subprocess.run(["wineserver", "-p"], env=self.env, timeout=60, **quiet)
        subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env, timeout=120, **quiet)

    def remove(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=60)
        shutil.rmtree(self.folder, ignore_errors=True)

    def _call(self, command, timeout=120, env=None):
        return subprocess.run(command, env=env or self.env, capture_output=True, timeout=timeout,
                              stdin=subprocess.DEVNULL)

    def wine(self, *arguments, timeout=120, env=None):
        """Runs a Windows program to its end: (exit code, standard output, standard error)."""
        finished = self._call(["wine", *map(str, arguments)], timeout=timeout, env=env)
        return finished.returncode, finished.stdout.decode(errors="replace"), finished.stderr.decode(errors="replace")

    def start(self, *arguments, env=None):
        return subprocess.Popen(["wine", *map(str, arguments)], env=env or self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def variable(self, name):
        """A Windows environment variable as the prefix's programs see it."""
        code, out, _ = self.wine("cmd", "/c", f"echo %{name}%")
        assert code == 0
        return out.strip()

    def unix_path(self, windows_path):
        return Path(self._call(["winepath", "-u", windows_path]).stdout.decode().strip())

    def windows_path(self, unix_path):
        return self._call(["winepath", "-w", str(unix_path)]).stdout.decode().strip()

    def registry_values(self, key):
        """{value name: data} of a registry key, or None when there is no such key."""
        code, out, _ = self.wine("reg", "query", key)
        if code != 0:
            return None
        values = {}
        for line in out.splitlines():
            found = REGISTRY_VALUE.match(line.rstrip("\r"))
            if found:
                values[found.group(1)] = found.group(3)
        return values

    def registry_key_exists(self, key):
        return self.registry_values(key) is not None


def wait_for(condition, timeout=60):
    """Waits until condition() holds; its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


@pytest.fixture(scope="module")
def wine():
    """A Wine prefix of its own for one test file, removed after it."""
    prefix = WinePrefix()
    try:
        yield prefix
    finally:
        prefix.remove()
