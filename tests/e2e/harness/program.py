"""Starting the program under test and looking at its windows.

Each start gets the display, the private home and a private session bus, and
runs in a process group of its own, so the web engine's helper processes and
anything the program starts can be ended with it.
"""

import os
import signal
import subprocess

from . import x_windows
from .waiting import wait_until

STOP_TIMEOUT_S = 10

# Settings of the surrounding session that must not reach the program: it
# gets the test's display, home and bus instead, and talks to loopback hosts
# only, so proxies from the outer environment are dropped.
OUTER_SESSION_VARIABLES = {
    "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
    "http_proxy", "https_proxy", "all_proxy", "no_proxy",
    "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY",
}


class SessionBus:
    """A private D-Bus session bus, as a desktop session would provide.

    GTK and GIO look for one; without it D-Bus would try to autolaunch a
    daemon bound to the display, which then outlives the test.
    """

    def __init__(self, runtime_dir):
        self._process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile",
             f"--address=unix:path={runtime_dir}/bus", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.address = self._process.stdout.readline().strip()
        if not self.address:
            raise RuntimeError(f"dbus-daemon did not start (code {self._process.wait()})")

    def stop(self):
        _end_process_group(self._process)


class RunningProgram:
    """One started copy of the program, with helpers for its windows."""

    def __init__(self, process, display, stdout_path, stderr_path):
        self._process = process
        self.pid = process.pid
        self.display = display
        self._stdout_path = stdout_path
        self._stderr_path = stderr_path

    def wait(self, timeout=30):
        """The exit code (negative signal number if a signal ended it, -6 for abort)."""
        try:
            return self._process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"program {self.pid} still runs after {timeout} s") from None

    def running(self):
        return self._process.poll() is None

    def stdout_text(self):
        return self._stdout_path.read_text(encoding="utf-8", errors="replace")

    def stderr_text(self):
        return self._stderr_path.read_text(encoding="utf-8", errors="replace")

    def terminate(self, timeout=STOP_TIMEOUT_S):
        """Asks the program to end (SIGTERM), forces it after `timeout`; returns the exit code."""
        _end_process_group(self._process, timeout)
        return self._process.returncode

    def window_ids(self):
        """Visible top-level windows of this process (web engine helpers own none)."""
        return x_windows.visible_windows_of(self.display, self.pid)

    def wait_window(self, timeout=30):
        """The id of the program's first visible window, once there is one."""
        def window():
            if not self.running():
                raise RuntimeError(f"program ended with code {self._process.returncode} before showing a window;"
                                   f" stderr: {self.stderr_text()}")
            ids = self.window_ids()
            return ids[0] if ids else None
        return wait_until(window, timeout, f"a window of program {self.pid}")

    def geometry(self, window_id):
        """A `x_windows.WindowGeometry`: inner size, outer and inner position."""
        return x_windows.window_geometry(self.display, window_id)

    def title(self, window_id):
        return x_windows.window_title(self.display, window_id)

    def states(self, window_id):
        """The _NET_WM_STATE atoms (maximised, full-screen, hidden...)."""
        return x_windows.window_states(self.display, window_id)

    def key(self, window_id, *keys):
        """Focuses the window and presses each combination, e.g. key(wid, "ctrl+n")."""
        x_windows.press_keys(self.display, window_id, *keys)

    def close(self, window_id):
        """Closes the window the way a user does (the window manager's close request)."""
        x_windows.request_close(self.display, window_id)

    def type_text(self, window_id, text):
        x_windows.type_text(self.display, window_id, text)

    def click(self, window_id, x, y):
        """Clicks at (x, y) inside the window's inner area."""
        x_windows.click(self.display, window_id, x, y)

    def screenshot(self, path):
        """Saves the whole screen of the program's display."""
        x_windows.screenshot(self.display, path)


class ProgramLauncher:
    """Starts copies of one program under one home; ends them all in `stop_all`."""

    def __init__(self, program, display, home, desktop_env=None):
        """`desktop_env` puts every copy on another desktop (harness.desktops: `program_env()`)."""
        self.program = str(program)
        self.display = display
        self.home = home
        self._desktop_env = desktop_env or {}
        self._bus = None
        self._runs = []

    def start(self, *args, env_extra=None, display=None, program=None):
        """Starts the program with `args`; returns a RunningProgram.

        `display` overrides the default screen (for another screen size);
        `env_extra` adds or replaces environment variables; `program` starts
        another copy of the executable (e.g. one moved elsewhere) instead.
        `args` may hold bytes for arguments that are not valid text.
        """
        if self._bus is None:
            self._bus = SessionBus(self.home.runtime_dir)
        display = display or self.display
        number = len(self._runs) + 1
        stdout_path = self.home.root / f"program-{number}.stdout"
        stderr_path = self.home.root / f"program-{number}.stderr"
        env = self._env(display, env_extra)
        with open(stdout_path, "wb") as stdout, open(stderr_path, "wb") as stderr:
            process = subprocess.Popen([str(program or self.program), *args], env=env, cwd=self.home.root,
                                       stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                                       start_new_session=True)
        run = RunningProgram(process, display, stdout_path, stderr_path)
        self._runs.append(run)
        return run

    def env(self, env_extra=None, display=None):
        """The environment a copy started now would get (display, home, bus), for other tools
        that must act in the program's session, such as `gio open`."""
        if self._bus is None:
            self._bus = SessionBus(self.home.runtime_dir)
        return self._env(display or self.display, env_extra)

    def stop_all(self):
        """Ends every copy started here, what they started, and the bus."""
        for run in self._runs:
            run.terminate()
        if self._bus is not None:
            self._bus.stop()
            self._bus = None

    def _env(self, display, env_extra):
        env = {name: value for name, value in os.environ.items()
               if name not in OUTER_SESSION_VARIABLES and not name.startswith("XDG_")}
        env.update(self.home.env)
        env.update({
            "DISPLAY": display,
            "DBUS_SESSION_BUS_ADDRESS": self._bus.address,
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",  # no accessibility bus in the test session
            # Nor for the web engine, which finds the bus on its own: starting the accessibility
            # registry on the private session bus can stall its page process for 25 s.
            "WEBKIT_A11Y_BUS_ADDRESS": "unix:path=/nonexistent",
        })
        env.update(self._desktop_env)
        env.update(env_extra or {})
        # None removes a variable, e.g. DISPLAY for a program that must use Wayland only.
        return {name: value for name, value in env.items() if value is not None}


def _end_process_group(process, timeout=STOP_TIMEOUT_S):
    """SIGTERM to the leader, SIGKILL to its whole group if it lingers or left children."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    process.wait()
