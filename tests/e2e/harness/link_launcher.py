"""A small GTK window with one link button, as a GTK application opens links.

A click on the button opens the link with gtk_show_uri_on_window and the click's time, so GIO
starts the scheme's default handler through GDK's launch context: with StartupNotify=true in
the handler's entry it gets a DESKTOP_STARTUP_ID whose _TIME is that click, exactly as from a
browser or a file manager. The window is also the "other window" the user clicked last.
"""

import select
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
window.show_all()
Gtk.main()
"""


class LinkLauncher:
    """The launcher window for `link`, started in `env` (the program's session); `window` is its id."""

    def __init__(self, display, env, link):
        self.display = display
        self._process = subprocess.Popen([sys.executable, "-c", _LAUNCHER, TITLE, link], env=env,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                         text=True, start_new_session=True)
        try:
            self.window = wait_until(self._visible_window, 20, "the link launcher's window")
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
        ready, _, _ = select.select([self._process.stdout], [], [], CLICK_TIMEOUT_S)
        if not ready:
            raise TimeoutError(f"the link launcher did not open the link within {CLICK_TIMEOUT_S} s of the click")
        return self._process.stdout.readline().strip()

    def _click(self, x, y):
        x_windows.run_tool(self.display, "xdotool", "mousemove", "--window", str(self.window), str(x), str(y),
                           "click", "1")

    def stop(self):
        end_process_group(self._process)
        self._process.stderr.close()

    def _visible_window(self):
        if self._process.poll() is not None:
            raise RuntimeError(f"the link launcher ended with code {self._process.returncode}: "
                               f"{self._process.stderr.read()}")
        return (x_windows.visible_windows_of(self.display, self._process.pid) or [None])[0]

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.stop()
