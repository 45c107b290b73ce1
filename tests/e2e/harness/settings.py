"""Settings of the test build: its origins, ports, version and paths.

A test build bakes its origins, update endpoint, trusted certificate and
update key into the program, and writes the same values once into
<build>/e2e-settings.json, so the stub, the update host and the test data
match what the program expects. The harness reads that file named by
ZUVO_E2E_SETTINGS (CTest sets it), else the one of build-test/ in the
source tree; a ZUVO_E2E_* variable that is set wins over the file.
"""

import json
import os
import urllib.parse
from pathlib import Path


class MissingSetting(RuntimeError):
    """A test needs a build setting that the environment does not carry."""


SETTINGS_VARIABLE = "ZUVO_E2E_SETTINGS"
DEFAULT_SETTINGS_FILE = Path(__file__).resolve().parents[3] / "build-test" / "e2e-settings.json"


class E2ESettings:
    """Typed access to the ZUVO_E2E_* settings; a missing one fails the test that needs it."""

    def __init__(self, environ=None):
        self._environ = os.environ if environ is None else environ
        self._file = None

    def _settings_file(self):
        named = self._environ.get(SETTINGS_VARIABLE)
        return Path(named) if named else DEFAULT_SETTINGS_FILE

    def _from_file(self):
        if self._file is None:
            path = self._settings_file()
            try:
                read = json.loads(path.read_text(encoding="utf-8"))
            except (OSError, ValueError) as failure:
                raise MissingSetting(f"cannot read the build's settings {path} ({failure}); configure a test build "
                                     f"(tools/configure-loopback-build.sh) and set {SETTINGS_VARIABLE} to its "
                                     "e2e-settings.json, or run the tests through CTest") from None
            if not isinstance(read, dict):
                raise MissingSetting(f"{path} holds no settings object")
            self._file = read
        return self._file

    def _value(self, name):
        value = self._environ.get(name) or self._from_file().get(name)
        if not value or not isinstance(value, str):
            raise MissingSetting(f"{name} is not set, neither in the environment nor in {self._settings_file()}")
        return value

    @property
    def program(self):
        """Path of the test build's zuvo-desktop."""
        return Path(self._value("ZUVO_E2E_PROGRAM"))

    @property
    def origin(self):
        """The planner origin baked into the test build, e.g. https://localhost:47813."""
        return self._value("ZUVO_E2E_ORIGIN")

    @property
    def origin_port(self):
        return _port_of(self.origin)

    @property
    def qa_origin(self):
        """The QA origin: the same server under another host name."""
        return self._value("ZUVO_E2E_QA_ORIGIN")

    @property
    def update_endpoint(self):
        """URL of the release manifest the test build checks at start-up."""
        return self._value("ZUVO_E2E_UPDATE_ENDPOINT")

    @property
    def update_port(self):
        return _port_of(self.update_endpoint)

    @property
    def cert(self):
        """PEM certificate of the loopback host names, trusted by the test build."""
        return Path(self._value("ZUVO_E2E_CERT"))

    @property
    def cert_key(self):
        return Path(self._value("ZUVO_E2E_CERT_KEY"))

    @property
    def build_dir(self):
        """The test build's tree, which also holds its tools (e.g. tools/hand-over-sender)."""
        return Path(self._value("ZUVO_E2E_BUILD_DIR"))

    @property
    def version(self):
        """The program's version text, e.g. 2.9.0."""
        return self._value("ZUVO_E2E_VERSION")

    @property
    def keys(self):
        """Folder of the minisign test pair release.pub / release.key (no password)."""
        return Path(self._value("ZUVO_E2E_KEYS"))


def _port_of(url):
    parts = urllib.parse.urlsplit(url)
    return parts.port or {"https": 443, "http": 80}[parts.scheme]
