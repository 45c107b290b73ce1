"""A private X screen (Xvfb) managed by mutter, which prevents focus stealing.

Unlike openbox, mutter grants a window the focus only for a user action newer
than the user's last one elsewhere, so a window comes forward after the user
clicked another only when the launch's startup id says so.
"""

import os
import signal
import subprocess
import tempfile

from .x_display import VirtualDisplay
from .waiting import wait_until


class MutterDisplay(VirtualDisplay):
    """Xvfb plus `mutter --x11` on its own session bus; `name` is the DISPLAY text."""

    def _start_openbox(self, timeout):
        self._openbox_home = tempfile.TemporaryDirectory(prefix="zuvo-mutter-", ignore_cleanup_errors=True)
        home = self._openbox_home.name
        env = {**self.env(), "HOME": home, "XDG_CONFIG_HOME": f"{home}/config", "XDG_CACHE_HOME": f"{home}/cache",
               "XDG_RUNTIME_DIR": home}
        self._openbox = subprocess.Popen(
            ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"], env=env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_until(self._mutter_ready, timeout, f"mutter on {self.name}")

    def stop(self):
        # mutter runs under dbus-run-session: end the whole group before its home goes.
        if self._openbox is not None:
            try:
                os.killpg(self._openbox.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self._openbox.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self._openbox.pid, signal.SIGKILL)
                self._openbox.wait()
        super().stop()

    def _mutter_ready(self):
        if self._openbox.poll() is not None:
            raise RuntimeError(f"mutter on {self.name} ended with code {self._openbox.returncode}")
        check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(),
                               capture_output=True, text=True).stdout
        if "window id" not in check:
            return False
        name = subprocess.run(["xprop", "-id", check.split()[-1], "_NET_WM_NAME"], env=self.env(),
                              capture_output=True, text=True).stdout
        return '"Mutter"' in name


def x_server_time(display):
    """The X server's current time, as a launcher puts it in a startup id's _TIME part."""
    # GDK reads it from a property change on a window of its own, which it must first realize.
    script = ("import gi; gi.require_version('Gtk', '3.0'); gi.require_version('GdkX11', '3.0');"
              "from gi.repository import Gtk, GdkX11; Gtk.init([]); w = Gtk.Window(); w.realize();"
              "print(GdkX11.x11_get_server_time(w.get_window()))")
    out = subprocess.run(["/usr/bin/python3", "-c", script], env={"DISPLAY": display, "PATH": "/usr/bin:/bin"},
                         capture_output=True, text=True, check=True, timeout=20).stdout
    return int(out.strip())

