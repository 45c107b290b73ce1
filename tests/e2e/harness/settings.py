"""Settings of the test build, handed to pytest as environment variables.

A test build bakes its origins, update endpoint, trusted certificate and
update key into the program; the build passes the same values here so the
stub, the update host and the test data match what the program expects.
"""

import os
import urllib.parse
from pathlib import Path


class MissingSetting(RuntimeError):
    """A test needs a build setting that the environment does not carry."""


class E2ESettings:
    """Typed access to the ZUVO_E2E_* variables; a missing one fails the test that needs it."""

    def __init__(self, environ=None):
        self._environ = os.environ if environ is None else environ

    def _value(self, name):
        value = self._environ.get(name)
        if not value:
            raise MissingSetting(f"{name} is not set; run the end-to-end tests through CTest or set it by hand")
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
    def keys(self):
        """Folder of the minisign test pair release.pub / release.key (no password)."""
        return Path(self._value("ZUVO_E2E_KEYS"))


def _port_of(url):
    parts = urllib.parse.urlsplit(url)
    return parts.port or {"https": 443, "http": 80}[parts.scheme]
