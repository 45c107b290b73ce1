"""Under a window manager that prevents focus stealing (mutter), a deep link from a second
start brings ZUVO forward after the user clicked another window, because the second copy
passes on the startup id its launcher gave it."""

import os
import subprocess

import pytest

from harness.mutter_display import MutterDisplay, x_server_time
from harness.program import ProgramLauncher, _end_process_group
from harness.single_copy import SCHEME, active_window
from harness import x_windows
from harness.waiting import wait_until


@pytest.fixture
def mutter_screen():
    with MutterDisplay(1280, 800) as screen:
        yield screen.name


@pytest.fixture
def start_xterm(mutter_screen):
    """Factory: starts an xterm over the other windows; returns its window id."""
    processes = []

    def start():
        env = {**os.environ, "DISPLAY": mutter_screen}
        env.pop("DESKTOP_STARTUP_ID", None)
        process = subprocess.Popen(["xterm", "-geometry", "60x20+600+300"], env=env, start_new_session=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(process)
        return wait_until(lambda: (x_windows.visible_windows_of(mutter_screen, process.pid) or [None])[0], 20,
                          "the xterm's window")
    yield start
    for process in processes:
        _end_process_group(process)


def test_a_deep_link_with_the_launchers_startup_id_makes_zuvo_the_active_window(settings, stub, home, mutter_screen,
                                                                              start_xterm):
    launcher = ProgramLauncher(settings.program, mutter_screen, home)
    try:
        first = launcher.start()
        window = first.wait_window()
        stub.wait_for_report("/dashboard")
        xterm = start_xterm()
        # A real pointer click, not an activation request: the user's own action.
        x_windows.run_tool(mutter_screen, "xdotool", "mousemove", "--window", str(xterm), "100", "100", "click", "1")
        try:
            wait_until(lambda: active_window(mutter_screen) == xterm, 10, "the clicked xterm to be focused")
        except TimeoutError:
            raise TimeoutError(f"active {active_window(mutter_screen)} xterm {xterm} zuvo {window} "
                               + x_windows.run_tool(mutter_screen, "xprop", "-root", "_NET_CLIENT_LIST_STACKING")
                               + x_windows.run_tool(mutter_screen, "xwininfo", "-id", str(xterm))) from None

        since = len(stub.reports)
        startup_id = f"zuvo-e2e-{os.getpid()}-1-host-zuvo-desktop_TIME{x_server_time(mutter_screen)}"
        second = launcher.start(f"{SCHEME}://open?path=/trips", env_extra={"DESKTOP_STARTUP_ID": startup_id})
        assert second.wait(30) == 0, second.stderr_text()
        stub.wait_for_report("/trips", since=since)
        wait_until(lambda: active_window(mutter_screen) == window, 10, "ZUVO to become the active window")
    finally:
        launcher.stop_all()
