"""Under window managers that prevent focus stealing (mutter, metacity), a deep link brings ZUVO
forward after the user clicked another window.

Both grant an activation only when its time is not older than the user's last action anywhere.
A copy's own last event is older than the click on the other window, so the running copy can
come forward only with the time of the launch: the startup id that the launcher gives the second
copy, which passes it on. The user has clicked in ZUVO before; a window that never had a user
event asks with no time at all, which these window managers still grant.

mutter on Wayland grants the focus only for an activation token: a GTK launcher gets one for
its user's key press and hands it over as XDG_ACTIVATION_TOKEN. Nothing outside sees a Wayland
window there, so the page says whether it has the focus.
"""

import pytest

from harness import x_windows
from harness.link_launcher import LinkLauncher
from harness.single_copy import SCHEME, active_window
from harness.waiting import wait_until

WINDOW_MANAGERS = ["mutter-x11", "metacity"]


def click_in(display, window, x, y):
    x_windows.run_tool(display, "xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1")


def describe_focus(display, **windows):
    return (f"active {active_window(display)}, " + ", ".join(f"{name} {id_}" for name, id_ in windows.items())
            + f"; ZUVO's states {sorted(x_windows.window_states(display, windows['zuvo']))}")


@pytest.mark.parametrize("desktop_name", WINDOW_MANAGERS)
def test_a_link_opened_from_another_window_makes_zuvo_the_active_window(app_on, stub, desktop_name):
    desktop, launcher = app_on(desktop_name)
    first = launcher.start()
    window = first.wait_window()
    stub.wait_for_report("/dashboard")
    # The user worked in ZUVO: its last user time is that click.
    click_in(desktop.display, window, 600, 400)
    wait_until(lambda: active_window(desktop.display) == window, 10, "ZUVO to have the focus after the click")

    since = len(stub.reports)
    with LinkLauncher(desktop.display, launcher.env(), f"{SCHEME}://open?path=/trips") as other:
        # The user's own action, not an activation request: a click gives the other window the focus.
        other.click_text()
        wait_until(lambda: active_window(desktop.display) == other.window, 10, "the clicked window to be focused")
        assert other.click_link() == "opened"
        stub.wait_for_report("/trips", since=since)
        try:
            wait_until(lambda: active_window(desktop.display) == window, 10, "ZUVO to become the active window")
        except TimeoutError:
            raise TimeoutError(describe_focus(desktop.display, zuvo=window, launcher=other.window)) from None


def test_a_link_opened_from_another_wayland_window_gives_the_zuvo_page_the_focus(app_on, stub):
    desktop, launcher = app_on("mutter-wayland")
    launcher.start()
    stub.wait_for_report("/dashboard", timeout=30)
    # The user is at the keyboard: without any input yet, mutter left the new launcher unfocused.
    desktop.press("shift")

    since = len(stub.reports)
    with LinkLauncher(None, launcher.env(), f"{SCHEME}://open?path=/trips") as other:
        other.wait_said(("active True",))
        # A key typed on the compositor's keyboard presses the launcher's focused button.
        desktop.press("Return")
        assert other.wait_said(("opened", "failed")) == "opened"
        stub.wait_for_report("/trips", since=since)
        wait_until(lambda: stub.run_js("document.hasFocus()") is True, 10, "the ZUVO page to have the focus")
