"""A private user home for one test, with a recording default handler.

The program opens outside addresses with the system's default handler (GIO's
g_app_info_launch_default_for_uri). GIO picks that handler from mimeapps.list
in XDG_CONFIG_HOME and finds its desktop entry in XDG_DATA_HOME/applications,
so a private home can name a handler of its own: a script that appends every
address it is given to a file, one per line. Tests read that file instead of
watching for a browser.
"""

import os
import shutil
import tempfile
from pathlib import Path

from .waiting import wait_until

RECORDER_ID = "zuvo-e2e-recorder.desktop"

# Every kind of address the program may hand to the system in the tests.
RECORDED_TYPES = (
    "x-scheme-handler/http",
    "x-scheme-handler/https",
    "x-scheme-handler/mailto",
    "x-scheme-handler/tel",
    "x-scheme-handler/about",
    # Schemes web content must not reach the system with; recorded so a test sees it if it does.
    "x-scheme-handler/smb",
    "x-scheme-handler/view-source",
    "x-scheme-handler/search-ms",
    "x-scheme-handler/ms-settings",
    "text/html",
)


class PrivateHome:
    """HOME and the XDG folders of one test; see `env` and `opened`."""

    def __init__(self, root):
        self.root = Path(root)
        self.config_home = self.root / "config"
        self.data_home = self.root / "data"
        self.cache_home = self.root / "cache"
        # Sockets in the runtime folder must fit in 108 bytes of sun_path, so it
        # lives under a short temporary name rather than inside a long test path.
        self.runtime_dir = Path(tempfile.mkdtemp(prefix="zuvo-run-"))
        self.opened_log = self.root / "opened.txt"
        for folder in (self.config_home, self.data_home / "applications", self.cache_home, self.root / "bin"):
            folder.mkdir(parents=True, exist_ok=True)
        self.runtime_dir.chmod(0o700)
        self._install_recorder()

    @property
    def env(self):
        """The variables that point a program at this home."""
        return {
            "HOME": str(self.root),
            "XDG_CONFIG_HOME": str(self.config_home),
            "XDG_DATA_HOME": str(self.data_home),
            "XDG_CACHE_HOME": str(self.cache_home),
            "XDG_RUNTIME_DIR": str(self.runtime_dir),
        }

    def opened(self):
        """Every address handed to the default handler so far, in order."""
        try:
            return self.opened_log.read_text(encoding="utf-8").splitlines()
        except FileNotFoundError:
            return []

    def wait_opened(self, count, timeout=10):
        """Waits until at least `count` addresses were opened; returns them all."""
        try:
            return wait_until(lambda: len(self.opened()) >= count and self.opened(), timeout,
                              f"{count} address(es) handed to the default handler")
        except TimeoutError as timeout_error:
            raise TimeoutError(f"{timeout_error}; got {self.opened()}") from None

    def drop_handlers(self, *kinds):
        """Leaves `kinds` (such as "x-scheme-handler/https") with no handler in this home."""
        kept = tuple(kind for kind in RECORDED_TYPES if kind not in kinds)
        self._install_recorder(kept)

    def cleanup(self):
        shutil.rmtree(self.runtime_dir, ignore_errors=True)

    def _install_recorder(self, kinds=RECORDED_TYPES):
        recorder = self.root / "bin" / "record-open"
        recorder.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.opened_log}'\n", encoding="utf-8")
        recorder.chmod(0o755)
        entry = self.data_home / "applications" / RECORDER_ID
        entry.write_text(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Recording default handler\n"
            f"Exec=\"{recorder}\" %u\n"
            f"MimeType={';'.join(kinds)};\n"
            "NoDisplay=true\n",
            encoding="utf-8")
        defaults = "".join(f"{kind}={RECORDER_ID}\n" for kind in kinds)
        (self.config_home / "mimeapps.list").write_text(f"[Default Applications]\n{defaults}", encoding="utf-8")
