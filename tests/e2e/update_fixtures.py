"""Fixtures of the update tests; test modules load them with
`pytest_plugins = ["update_fixtures"]`."""

import pytest

from harness.busy_port import start_listening
from update_host import UpdateHost
from update_releases import Releases, build_platform_key


@pytest.fixture
def update_host(settings):
    """An UpdateHost on the test build's update port."""
    host = start_listening(UpdateHost(settings.update_port, settings.cert, settings.cert_key), "the update host")
    try:
        yield host
    finally:
        host.stop()


@pytest.fixture
def releases(settings, update_host, tmp_path):
    """A Releases that signs test packages and publishes them on the update host."""
    return Releases(tmp_path / "releases", settings.keys, update_host, build_platform_key(settings.build_dir),
                    settings.version)
