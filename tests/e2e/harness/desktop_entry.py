"""Reading the program's desktop integration the way desktops do.

Desktop entries are read as key files; what a desktop would make of them
(the default handler of the scheme, its name and icon, the icon file the
theme lookup finds) is asked of GIO and GTK themselves, in a child Python
with the program's environment.
"""

import json
import struct
import subprocess
import sys

from gi.repository import GLib

# Prints what GIO and GTK see for a scheme's default handler, as JSON.
_ASK_DESKTOP = r"""
import json, sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gio, Gtk
scheme, size = sys.argv[1], int(sys.argv[2])
info = Gio.AppInfo.get_default_for_uri_scheme(scheme)
seen = {"id": None}
if info is not None:
    icon = info.get_icon()
    names = list(icon.get_names()) if isinstance(icon, Gio.ThemedIcon) else []
    found = Gtk.IconTheme.get_default().lookup_icon(names[0], size, 0) if names else None
    seen = {"id": info.get_id(), "name": info.get_name(), "filename": info.get_filename(),
            "executable": info.get_executable(), "icon_names": names,
            "icon_file": found.get_filename() if found else None}
print(json.dumps(seen))
"""


def read_entry(path):
    """The [Desktop Entry] group of a desktop entry file as a dict of its values, read by GLib's
    key-file reader (which undoes the file's string escapes)."""
    entry = GLib.KeyFile()
    entry.load_from_file(str(path), GLib.KeyFileFlags.NONE)
    group = "Desktop Entry"
    return {key: entry.get_string(group, key) for key in entry.get_keys(group)[0]}


def default_handler(app, scheme, env_extra=None, icon_size=128):
    """GIO's default handler of the scheme in the program's session: id, name, filename,
    executable, icon names and the icon file GTK's theme lookup finds ({"id": None} if none)."""
    finished = subprocess.run([sys.executable, "-c", _ASK_DESKTOP, scheme, str(icon_size)], env=app.env(env_extra),
                              capture_output=True, text=True, timeout=60, check=True)
    return json.loads(finished.stdout.splitlines()[-1])


def validate_entry(path):
    """(exit code, output) of desktop-file-validate."""
    finished = subprocess.run(["desktop-file-validate", str(path)], capture_output=True, text=True, timeout=30)
    return finished.returncode, finished.stdout + finished.stderr


def png_size(path):
    """(width, height) from a PNG file's header."""
    header = path.read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG file"
    return struct.unpack(">II", header[16:24])
