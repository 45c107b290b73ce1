"""A small GTK window with one link button, as a GTK application opens links.

A click on the button opens the link with gtk_show_uri_on_window and the click's time, so GIO
starts the scheme's default handler through GDK's launch context: with StartupNotify=true in
the handler's entry it gets a DESKTOP_STARTUP_ID whose _TIME is that click, exactly as from a
browser or a file manager. The window is also the "other window" the user clicked last.
"""

import threading
import subprocess
import sys

from . import x_windows
from .desktops import end_process_group
from .waiting import wait_until

TITLE = "zuvo-e2e-link-launcher"
CLICK_TIMEOUT_S = 20

_LAUNCHER = r"""
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
title, link = sys.argv[1], sys.argv[2]
window = Gtk.Window(title=title)
window.set_default_size(300, 200)
button = Gtk.Button(label="Open the link")
button.set_size_request(300, 100)

def clicked(_button):
    try:
        Gtk.show_uri_on_window(window, link, Gtk.get_current_event_time())
        print("opened", flush=True)
    except Exception as error:  # the test reads why
        print(f"failed {error}", flush=True)

button.connect("clicked", clicked)
column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
text = Gtk.Label(label="Another window")
text.set_size_request(300, 100)
column.pack_start(text, True, True, 0)
column.pack_start(button, False, False, 0)
window.add(column)
window.connect("destroy", Gtk.main_quit)
# Where nothing outside can see the window (Wayland), it says when it has the focus.
window.connect("notify::is-active", lambda w, _: print(f"active {w.is_active()}", flush=True))
window.show_all()
Gtk.main()
"""


class LinkLauncher:
    """The launcher window for `link`, started in `env` (the program's session); `window` is its id."""

    def __init__(self, display, env, link):
        """`display` None: a Wayland session, where no X tool finds the window (`window` None)."""
        self.display = display
        self._said = []
        self._process = subprocess.Popen([sys.executable, "-c", _LAUNCHER, TITLE, link], env=env,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                         text=True, start_new_session=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        try:
            self.window = wait_until(self._visible_window, 20, "the link launcher's window") if display else None
        except BaseException:
            self.stop()
            raise

    def click_text(self):
        """A real pointer click on the window's text, away from the button."""
        self._click(150, 50)

    def click_link(self):
        """A real pointer click on the button; returns what the launcher said ("opened", or
        "failed" and why)."""
        self._click(150, 150)
        return self.wait_said(("opened", "failed"))

    def wait_said(self, starts):
        """The first line the launcher said since the last such wait that starts with one of `starts`."""
        def said():
            while self._said:
                line = self._said.pop(0)
                if line.startswith(starts):
                    return line
            return None
        return wait_until(said, CLICK_TIMEOUT_S, f"the link launcher to say {starts}")

    def _click(self, x, y):
        x_windows.run_tool(self.display, "xdotool", "mousemove", "--window", str(self.window), str(x), str(y),
                           "click", "1")

    def stop(self):
        end_process_group(self._process)
        self._reader.join(5)
        self._process.stderr.close()

    def _read(self):
        try:
            for line in self._process.stdout:
                self._said.append(line.strip())
        except (OSError, ValueError):  # the pipe closed as the launcher was ended
            pass

    def _visible_window(self):
        if self._process.poll() is not None:
            raise RuntimeError(f"the link launcher ended with code {self._process.returncode}: "
                               f"{self._process.stderr.read()}")
        return (x_windows.visible_windows_of(self.display, self._process.pid) or [None])[0]

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.stop()
