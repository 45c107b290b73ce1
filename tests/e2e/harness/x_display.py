"""A private X screen (Xvfb) with a window manager (openbox) on it.

The window manager is needed because maximising, full-screen, moves and
focus changes are requests that only a window manager carries out.
"""

import os
import select
import subprocess
import tempfile

from .waiting import wait_until

STOP_TIMEOUT_S = 5


class VirtualDisplay:
    """Xvfb on a free display number plus openbox; `name` is the DISPLAY text."""

    def __init__(self, width=1920, height=1080, depth=24):
        self.width = width
        self.height = height
        self.depth = depth
        self.name = None
        self._xvfb = None
        self._openbox = None
        self._openbox_home = None

    def start(self, timeout=20):
        """Starts both servers and returns once openbox manages the screen."""
        self._start_xvfb(timeout)
        self._start_openbox(timeout)
        return self

    def stop(self):
        """Ends openbox, then Xvfb; safe to call more than once."""
        for process in (self._openbox, self._xvfb):
            _end(process)
        self._openbox = self._xvfb = None
        if self._openbox_home is not None:
            self._openbox_home.cleanup()
            self._openbox_home = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc_info):
        self.stop()

    def env(self):
        """The environment for an X client of this display."""
        return {**os.environ, "DISPLAY": self.name}

    def _start_xvfb(self, timeout):
        # -displayfd lets Xvfb pick a free display number itself and write it
        # once it accepts connections: no guessing, no race with other servers.
        read_fd, write_fd = os.pipe()
        try:
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                 f"{self.width}x{self.height}x{self.depth}", "-nolisten", "tcp"],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
            os.close(write_fd)
            write_fd = None
            number = _read_line(read_fd, self._xvfb, timeout)
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        self.name = f":{number}"

    def _start_openbox(self, timeout):
        # openbox writes session and cache files under HOME; keep them out of the user's.
        self._openbox_home = tempfile.TemporaryDirectory(prefix="zuvo-openbox-")
        home = self._openbox_home.name
        env = {**self.env(), "HOME": home, "XDG_CONFIG_HOME": f"{home}/config", "XDG_CACHE_HOME": f"{home}/cache"}
        self._openbox = subprocess.Popen(
            ["openbox", "--sm-disable"], env=env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_until(self._window_manager_ready, timeout, f"openbox on {self.name}")
        # The first key typed through XTEST makes the server give the core keyboard the XTEST
        # device's key map; openbox then reloads its key bindings and drops the key being pressed
        # (a first Alt+F4 would be lost). A harmless key now gets that over with before any test.
        subprocess.run(["xdotool", "key", "shift"], env=self.env(), capture_output=True, timeout=timeout)

    def _window_manager_ready(self):
        if self._openbox.poll() is not None:
            raise RuntimeError(f"openbox on {self.name} ended with code {self._openbox.returncode}")
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(),
                               capture_output=True, text=True)
        return "window id" in probe.stdout


def _read_line(fd, process, timeout):
    """Reads the display number Xvfb writes, failing if it exits or stays silent."""
    text = b""

    def line_complete():
        nonlocal text
        if process.poll() is not None:
            raise RuntimeError(f"Xvfb ended with code {process.returncode} before it was ready")
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            chunk = os.read(fd, 64)
            text += chunk
            if not chunk:
                raise RuntimeError("Xvfb closed its display pipe without a display number")
        return text.endswith(b"\n")

    wait_until(line_complete, timeout, "Xvfb to report its display number", interval=0)
    return int(text.decode().strip())


def _end(process):
    """Terminates one server politely, then by force."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(STOP_TIMEOUT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()

