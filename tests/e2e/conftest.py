"""Fixtures of the end-to-end tests: screen, planner stub, private home, program launcher.

The build writes its test settings into <build>/e2e-settings.json (see
harness/settings.py); the planner stub lives in tools/planner-stub. pytest's
base folder (test homes with their caches, releases) lies in the build tree,
in test-scratch/, unless --basetemp names another.
"""

import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "planner-stub"))

from harness.desktops import XDesktop, make_desktop  # noqa: E402
from harness.private_home import PrivateHome  # noqa: E402
from harness.program import ProgramLauncher  # noqa: E402
from harness.busy_port import start_listening  # noqa: E402
from harness.settings import E2ESettings, MissingSetting  # noqa: E402
from embed_host import EmbedHost  # noqa: E402
from planner_stub import PlannerStub  # noqa: E402


@pytest.hookimpl(tryfirst=True)
def pytest_configure(config):
    """A run by hand keeps its base folder in the build tree too, not in the system's temporary folder."""
    if not config.option.basetemp:
        try:
            config.option.basetemp = str(E2ESettings().build_dir / "test-scratch" / "by-hand")
        except MissingSetting:
            return
    # pytest makes the base folder afresh at each run, but not the folder it lies in.
    Path(config.option.basetemp).parent.mkdir(parents=True, exist_ok=True)


@pytest.fixture(scope="session")
def settings():
    """The test build's settings (E2ESettings); a missing variable fails only the tests that need it."""
    return E2ESettings()


@pytest.fixture(scope="session")
def display():
    """DISPLAY text of a 1920x1080x24 Xvfb screen managed by openbox, shared by the session."""
    with XDesktop("openbox", 1920, 1080) as screen:
        yield screen.display


@pytest.fixture
def start_display():
    """Factory start_display(width, height) -> DISPLAY text of an extra screen, ended after the test."""
    screens = []

    def start(width, height):
        screen = XDesktop("openbox", width, height).start()
        screens.append(screen)
        return screen.display

    yield start
    for screen in screens:
        screen.stop()


@pytest.fixture
def stub(settings):
    """A started PlannerStub on the planner origin's port."""
    planner = start_listening(PlannerStub(settings.origin_port, settings.cert, settings.cert_key), "the planner stub")
    try:
        yield planner
    finally:
        planner.stop()


@pytest.fixture
def embed(settings):
    """A started foreign site (embed_host.EmbedHost) that planner pages frame or link to."""
    with EmbedHost(settings.cert, settings.cert_key) as site:
        yield site


@pytest.fixture
def home(tmp_path):
    """A PrivateHome with the recording default handler installed."""
    private_home = PrivateHome(tmp_path / "home")
    yield private_home
    private_home.cleanup()


@pytest.fixture
def app(settings, display, home):
    """A ProgramLauncher for the test build; every copy it started is ended after the test."""
    launcher = ProgramLauncher(settings.program, display, home)
    yield launcher
    launcher.stop_all()


@pytest.fixture(scope="session")
def desktops():
    """Factory desktops(name) -> a started harness.desktops desktop ("mutter-x11", "weston"...),
    started on first use and shared by the session."""
    started = {}

    def get(name):
        if name not in started:
            started[name] = make_desktop(name).start()
        return started[name]

    yield get
    for desktop in started.values():
        desktop.stop()


@pytest.fixture
def app_on(settings, home, desktops):
    """Factory app_on(name) -> (desktop, ProgramLauncher starting the test build on that desktop);
    every copy started is ended after the test."""
    launchers = []

    def on(name):
        desktop = desktops(name)
        launcher = ProgramLauncher(settings.program, getattr(desktop, "display", None), home, desktop.program_env())
        launchers.append(launcher)
        return desktop, launcher

    yield on
    for launcher in launchers:
        launcher.stop_all()
