"""The program on headless Wayland compositors: weston and mutter.

Nothing outside the compositor can see a Wayland window, so what the window is comes from the
page inside it (its inner size in CSS pixels, one per screen pixel here) and from the state file.
mutter takes keys on its own keyboard: Alt+F10 maximises and restores, Alt+F4 closes, as a user
would press them. weston takes no input here. The session ending (the compositor gone, or SIGTERM)
ends the program as a close would.
"""

import os
import signal
import time

import pytest

from harness.desktops import make_desktop
from harness.program import ProgramLauncher
from harness.single_copy import SCHEME, second_start
from harness.waiting import wait_until
from test_window_state import BUILT_IN_SIZE, record, saved_record, state_text, write_state

NORMAL = (1000, 700)
SETTLE_TIMEOUT_S = 15


def page_size(stub):
    return tuple(stub.run_js("[window.innerWidth, window.innerHeight]"))


def wait_page_size(stub, wanted, what):
    """The page's inner size once `wanted(size)` holds."""
    try:
        return wait_until(lambda: (lambda size: size if wanted(size) else None)(page_size(stub)), SETTLE_TIMEOUT_S, what)
    except TimeoutError as timeout:
        raise AssertionError(f"{timeout}; the page is {page_size(stub)}") from None


def wait_maximised(stub, desktop):
    # The full width of the output: a maximised window has no frame or shadow at its sides.
    return wait_page_size(stub, lambda size: size[0] == desktop.width, "a maximised window")


def wait_normal(stub, size):
    return wait_page_size(stub, lambda seen: seen == size, f"the normal size {size}")


def start_on(launcher, stub, *args):
    since = len(stub.reports)
    run = launcher.start(*args)
    stub.wait_for_report("/dashboard", since=since, timeout=30)
    return run


def end_session(run):
    os.kill(run.pid, signal.SIGTERM)
    assert run.wait() == 0, run.stderr_text()


@pytest.mark.parametrize("desktop_name", ["weston", "mutter-wayland"])
def test_saved_maximised_window_starts_maximised_and_keeps_its_normal_size(app_on, stub, home, desktop_name):
    saved = record(*NORMAL, 0, 0, 300, 200, maximized=True)
    write_state(home, state_text(saved))
    desktop, launcher = app_on(desktop_name)
    for _ in range(2):
        run = start_on(launcher, stub)
        wait_maximised(stub, desktop)
        assert run.running()
        end_session(run)
        after = saved_record(home)
        # Where a Wayland window is, nobody is told: the place stays as it was saved.
        assert after == saved, after


def test_compositor_maximise_leaves_the_normal_size_to_return_to(app_on, stub, home):
    """Start, hand-over, maximise, close, restore, on mutter's Wayland session."""
    desktop, launcher = app_on("mutter-wayland")
    write_state(home, state_text(record(*NORMAL, 0, 0)))
    run = start_on(launcher, stub)
    wait_normal(stub, NORMAL)

    since = len(stub.reports)
    code, _ = second_start(launcher, f"{SCHEME}://open?path=/settings")
    assert code == 0
    stub.wait_for_report("/settings", since=since)
    assert run.running()

    # The compositor maximises and restores: the window is resized before GTK says it is
    # maximised, and that size is not the one to come back to.
    desktop.press("alt", "F10")
    wait_maximised(stub, desktop)
    desktop.press("alt", "F10")
    wait_normal(stub, NORMAL)
    desktop.press("alt", "F10")
    wait_maximised(stub, desktop)
    desktop.press("alt", "F4")
    assert run.wait() == 0, run.stderr_text()
    closed = saved_record(home)
    assert closed == record(*NORMAL, 0, 0, maximized=True), closed

    run = start_on(launcher, stub)
    wait_maximised(stub, desktop)
    end_session(run)
    assert saved_record(home) == closed



def compositor_gone(run, desktop):
    # Logging out: the compositor ends and every client's connection with it.
    desktop.stop()


def termination_request(run, desktop):
    os.kill(run.pid, signal.SIGTERM)


@pytest.mark.parametrize("desktop_name", ["weston", "mutter-wayland"])
@pytest.mark.parametrize("end", [compositor_gone, termination_request])
def test_session_ending_saves_the_sessions_last_geometry(settings, stub, home, desktop_name, end):
    # A compositor of the test's own, as this test ends it.
    with make_desktop(desktop_name) as desktop:
        launcher = ProgramLauncher(settings.program, None, home, desktop.program_env())
        try:
            if desktop.name == "mutter":
                # A change of this session: the compositor maximises the window.
                write_state(home, state_text(record(*NORMAL, 0, 0)))
                run = start_on(launcher, stub)
                wait_normal(stub, NORMAL)
                desktop.press("alt", "F10")
                wait_maximised(stub, desktop)
                expected = record(*NORMAL, 0, 0, maximized=True)
            else:
                # weston takes no input: the first run's built-in size is what the session leaves.
                run = start_on(launcher, stub)
                wait_normal(stub, BUILT_IN_SIZE)
                expected = None
            end(run, desktop)
            assert run.wait() == 0, run.stderr_text()
        finally:
            launcher.stop_all()
    saved = saved_record(home)
    if expected is None:
        assert (saved["width"], saved["height"], saved["maximized"]) == (*BUILT_IN_SIZE, False), saved
    else:
        assert saved == expected, saved


@pytest.mark.parametrize("delay_s", [0.2, 0.4, 0.8])
def test_a_compositor_gone_early_never_replaces_the_saved_size(settings, home, delay_s):
    # The compositor ends while the start may still wait for the restore's answer: whatever the
    # moment, the size the user left is what stays saved.
    saved = record(*NORMAL, 0, 0)
    write_state(home, state_text(saved))
    with make_desktop("weston") as desktop:
        launcher = ProgramLauncher(settings.program, None, home, desktop.program_env())
        try:
            run = launcher.start()
            time.sleep(delay_s)
            desktop.stop()
            run.wait()
        finally:
            launcher.stop_all()
    after = saved_record(home)
    assert (after["width"], after["height"]) == NORMAL, after
