"""The desktops the program is tried on: X11 window managers under Xvfb and a headless Wayland
compositor, each with what a test needs to drive it as a user would.

Window managers differ where it matters to the program: openbox's frame window is exactly the
visible frame, mutter's and metacity's include invisible resize borders; weston and mutter on
Wayland accept or refuse requests by the protocol's rules rather than by habit. Every desktop
runs in process groups of its own, with its own home, runtime folder and (where it needs one)
session bus, and is ended with everything it started.
"""

import os
import select
import subprocess
import tempfile
from pathlib import Path

from .waiting import wait_until

START_TIMEOUT_S = 30
STOP_TIMEOUT_S = 5

# Command lines of the X11 window managers; each manages the screen named by DISPLAY.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
    "metacity": ["metacity", "--replace", "--sm-disable"],
}

# Window managers that talk to a session bus (settings, colour management): they get their own.
NEEDS_BUS = {"mutter", "metacity"}

WAYLAND_COMPOSITORS = ("weston", "mutter")

# X keysyms used with the compositor's keyboard.
KEYSYMS = {"alt": 0xFFE9, "shift": 0xFFE1, "super": 0xFFEB, "F4": 0xFFC1, "F10": 0xFFC7, "Up": 0xFF52, "Return": 0xFF0D, "Down": 0xFF54}


class Desktop:
    """A started desktop: `kind` is "x11" or "wayland", `name` the window manager or compositor.

    `program_env()` is what a program started on it gets on top of its usual environment;
    a value of None removes that variable.
    """

    kind = None

    def __init__(self, name, width, height):
        self.name = name
        self.width = width
        self.height = height
        self._processes = []
        self._folder = None

    def start(self):
        self._folder = tempfile.TemporaryDirectory(prefix=f"zuvo-{self.name}-")
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def stop(self):
        """Ends what was started, newest first; safe to call more than once."""
        for process in reversed(self._processes):
            end_process_group(process)
        self._processes = []
        if self._folder is not None:
            self._folder.cleanup()
            self._folder = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc_info):
        self.stop()

    @property
    def folder(self):
        return Path(self._folder.name)

    def _own_env(self):
        """Environment of the desktop's own processes: a private home and runtime folder."""
        home = self.folder / "home"
        runtime = self.folder / "runtime"
        for path in (home, runtime):
            path.mkdir(mode=0o700, exist_ok=True)
        env = {name: value for name, value in os.environ.items()
               if not name.startswith("XDG_") and name not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        env.update({"HOME": str(home), "XDG_CONFIG_HOME": str(home / "config"), "XDG_CACHE_HOME": str(home / "cache"),
                    "XDG_DATA_HOME": str(home / "data"), "XDG_RUNTIME_DIR": str(runtime), "NO_AT_BRIDGE": "1",
                    "GSETTINGS_BACKEND": "memory"})
        return env

    def _spawn(self, command, env, **options):
        # What each process says goes to a log of its own, quoted when it fails to start.
        log_path = self.folder / f"{Path(command[0]).name}-{len(self._processes)}.log"
        with open(log_path, "wb") as log:
            process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                       stdout=options.pop("stdout", subprocess.DEVNULL), stderr=log,
                                       start_new_session=True, **options)
        process.log_path = log_path
        self._processes.append(process)
        return process

    def _start_bus(self, env):
        """A session bus of the desktop's own; returns its address."""
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                           f"--address=unix:path={env['XDG_RUNTIME_DIR']}/bus", "--print-address=1"],
                          env, stdout=subprocess.PIPE, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise RuntimeError(f"the session bus of {self.name} did not start")
        return address

    def _require_running(self, process, what):
        if process.poll() is not None:
            said = process.log_path.read_text(encoding="utf-8", errors="replace")[-2000:]
            raise RuntimeError(f"{what} ended with code {process.returncode} while starting: {said}")


class XDesktop(Desktop):
    """Xvfb with one of WINDOW_MANAGERS; `display` is the DISPLAY text."""

    kind = "x11"

    def __init__(self, window_manager, width=1920, height=1080):
        if window_manager not in WINDOW_MANAGERS:
            raise ValueError(f"unknown window manager {window_manager!r}")
        super().__init__(window_manager, width, height)
        self.display = None

    def program_env(self):
        return {"DISPLAY": self.display, "GDK_BACKEND": "x11", "WAYLAND_DISPLAY": None}

    def _start(self):
        self._start_xvfb()
        env = {**self._own_env(), "DISPLAY": self.display}
        if self.name in NEEDS_BUS:
            env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus(env)
        manager = self._spawn(WINDOW_MANAGERS[self.name], env)

        def managed():
            self._require_running(manager, self.name)
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED"],
                                   env={**os.environ, "DISPLAY": self.display}, capture_output=True, text=True)
            return "window id" in probe.stdout and "_NET_FRAME_EXTENTS" in probe.stdout

        wait_until(managed, START_TIMEOUT_S, f"{self.name} to manage {self.display}")
        # The first key typed through XTEST gives the core keyboard the XTEST device's key map,
        # after which the window manager reloads its key bindings and drops the key being
        # pressed (a first Alt+F4 would be lost). A harmless key now gets that over with.
        subprocess.run(["xdotool", "key", "shift"], env={**os.environ, "DISPLAY": self.display},
                       capture_output=True, timeout=START_TIMEOUT_S)

    def _start_xvfb(self):
        # -displayfd: Xvfb picks a free display number and writes it once it accepts connections.
        read_fd, write_fd = os.pipe()
        try:
            xvfb = self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{self.width}x{self.height}x24",
                                "-nolisten", "tcp"], os.environ.copy(), pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            self.display = f":{_read_number(read_fd, xvfb)}"
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)


class WaylandDesktop(Desktop):
    """A headless Wayland compositor with one output of width x height.

    `socket` is the absolute path of its Wayland socket. mutter also takes keys typed on its
    keyboard (`press`), through its remote-desktop service, as a user at the machine would.
    """

    kind = "wayland"

    def __init__(self, compositor, width=1600, height=1000):
        if compositor not in WAYLAND_COMPOSITORS:
            raise ValueError(f"unknown Wayland compositor {compositor!r}")
        super().__init__(compositor, width, height)
        self.socket = None
        self._bus_address = None
        self._keyboard = None

    def program_env(self):
        # No X server at all: GTK and the web engine can only use the compositor.
        return {"WAYLAND_DISPLAY": str(self.socket), "GDK_BACKEND": "wayland", "DISPLAY": None}

    def _start(self):
        env = self._own_env()
        self.socket = Path(env["XDG_RUNTIME_DIR"]) / "wayland-zuvo"
        if self.name == "weston":
            command = ["weston", "--backend=headless-backend.so", f"--socket={self.socket.name}",
                       f"--width={self.width}", f"--height={self.height}", "--idle-time=0", "--no-config"]
        else:
            self._bus_address = env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus(env)
            command = ["mutter", "--headless", "--wayland", "--no-x11", f"--wayland-display={self.socket.name}",
                       "--virtual-monitor", f"{self.width}x{self.height}"]
        compositor = self._spawn(command, env)

        def listening():
            self._require_running(compositor, self.name)
            return self.socket.exists() and (self.name != "mutter" or self._remote_desktop_ready())

        wait_until(listening, START_TIMEOUT_S, f"{self.name} to listen on {self.socket}")

    def _remote_desktop_ready(self):
        probe = subprocess.run(["gdbus", "introspect", "--session", "--dest", "org.gnome.Mutter.RemoteDesktop",
                                "--object-path", "/org/gnome/Mutter/RemoteDesktop"],
                               env={**os.environ, "DBUS_SESSION_BUS_ADDRESS": self._bus_address},
                               capture_output=True, text=True)
        return probe.returncode == 0 and "CreateSession" in probe.stdout

    def press(self, *keys):
        """Holds the keys down in order and lets them go in reverse, e.g. press("alt", "F10")."""
        if self.name != "mutter":
            raise NotImplementedError(f"{self.name} takes no keys from the tests")
        if self._keyboard is None:
            self._keyboard = _RemoteKeyboard(self._bus_address)
        for key in keys:
            self._keyboard.key(KEYSYMS[key], True)
        for key in reversed(keys):
            self._keyboard.key(KEYSYMS[key], False)

    def stop(self):
        if self._keyboard is not None:
            self._keyboard.close()
            self._keyboard = None
        super().stop()


class _RemoteKeyboard:
    """A remote-desktop session of mutter; it lasts as long as this bus connection."""

    SERVICE = "org.gnome.Mutter.RemoteDesktop"

    def __init__(self, bus_address):
        from gi.repository import Gio, GLib  # only the Wayland keyboard needs GObject
        self._glib = GLib
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        self._bus = Gio.DBusConnection.new_for_address_sync(bus_address, flags, None, None)
        answer = self._bus.call_sync(self.SERVICE, "/org/gnome/Mutter/RemoteDesktop", self.SERVICE, "CreateSession",
                                     None, GLib.VariantType("(o)"), 0, -1, None)
        self._session = answer.unpack()[0]
        self._call("Start", None)

    def key(self, keysym, pressed):
        self._call("NotifyKeyboardKeysym", self._glib.Variant("(ub)", (keysym, pressed)))

    def close(self):
        try:
            self._call("Stop", None)
        finally:
            self._bus.close_sync(None)

    def _call(self, method, arguments):
        self._bus.call_sync(self.SERVICE, self._session, f"{self.SERVICE}.Session", method, arguments, None, 0, -1, None)


def make_desktop(name, width=None, height=None):
    """A not yet started desktop: "openbox", "mutter-x11", "metacity", "weston" or "mutter-wayland"."""
    size = {k: v for k, v in (("width", width), ("height", height)) if v is not None}
    if name.endswith("-wayland") or name == "weston":
        return WaylandDesktop(name.removesuffix("-wayland"), **size)
    return XDesktop(name.removesuffix("-x11"), **size)


def end_process_group(process):
    """SIGTERM to the process, then SIGKILL to its whole group; reaps it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(STOP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(process.pid, 9)
    except (ProcessLookupError, PermissionError):
        pass
    process.wait()
    if process.stdout is not None:
        process.stdout.close()


def _read_number(fd, process):
    text = b""

    def line_complete():
        nonlocal text
        if process.poll() is not None:
            raise RuntimeError(f"Xvfb ended with code {process.returncode} before it was ready")
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            chunk = os.read(fd, 64)
            if not chunk:
                raise RuntimeError("Xvfb closed its display pipe without a display number")
            text += chunk
        return text.endswith(b"\n")

    wait_until(line_complete, START_TIMEOUT_S, "Xvfb to report its display number", interval=0)
    return int(text.decode().strip())
