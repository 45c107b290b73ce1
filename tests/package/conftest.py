"""Fixtures of the package tests: a release made by tools/make-release.sh against the test
build's loopback settings, and that release's package installed with apt for the tests that
need it, removed again after them.

They share the end-to-end tests' harness (screen, planner stub, private home, launcher).
"""

import importlib.util
import os
import subprocess
import sys
from pathlib import Path

import pytest

E2E = Path(__file__).resolve().parents[1] / "e2e"
sys.path.insert(1, str(E2E))


def _load_e2e_fixtures():
    spec = importlib.util.spec_from_file_location("e2e_conftest", E2E / "conftest.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


_e2e = _load_e2e_fixtures()
settings, display, stub, home, app = _e2e.settings, _e2e.display, _e2e.stub, _e2e.home, _e2e.app
pytest_configure = _e2e.pytest_configure

from package_tools import PACKAGE, Install, package_status  # noqa: E402
from update_fixtures import update_host  # noqa: E402,F401

SOURCE = Path(__file__).resolve().parents[2]


class Release:
    """The files a release run made: the package, its signature, the manifest, and the checker."""

    def __init__(self, build, out):
        self.build = build
        self.package = next(out.glob(f"{PACKAGE}_*.deb"))
        self.signature = self.package.with_name(self.package.name + ".minisig")
        self.manifest = out / "latest.json"
        self.checker = build / "zuvo-release-check"
        self.output = ""


@pytest.fixture(scope="session")
def release(settings):
    """A release of a package build against the test build's origins, certificate and key."""
    build = settings.build_dir / "package"
    out = build / "release"
    base_url = settings.update_endpoint.rsplit("/", 1)[0]
    made = subprocess.run(
        ["bash", str(SOURCE / "tools" / "make-release.sh"), "--key", str(settings.keys / "release.key"),
         "--base-url", base_url, "--build", str(build), "--out", str(out), "--previous", "2.8.0", "--",
         f"-DZUVO_DESKTOP_ORIGIN={settings.origin}", f"-DZUVO_QA_ORIGIN={settings.qa_origin}",
         f"-DZUVO_UPDATE_ENDPOINT={settings.update_endpoint}",
         f"-DZUVO_UPDATE_PUBKEY_FILE={settings.keys / 'release.pub'}", f"-DZUVO_TEST_TRUST_CERT_FILE={settings.cert}"],
        cwd=SOURCE, capture_output=True, text=True, timeout=3000, stdin=subprocess.DEVNULL)
    assert made.returncode == 0, made.stdout + made.stderr
    made_release = Release(build, out)
    made_release.output = made.stdout
    return made_release


@pytest.fixture(scope="session")
def installed(release):
    """An Install of the release's package by apt-get; whatever the tests did, apt-get removes it
    again at the end of the session."""
    if package_status() != "not-installed":
        pytest.skip(f"{PACKAGE} is installed on this machine already; the tests leave that install alone")
    install = Install(release.package)
    try:
        yield install
    finally:
        if package_status() != "not-installed":
            install.remove()
