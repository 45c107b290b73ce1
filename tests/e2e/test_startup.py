"""Start-up: the one main window, what planner pages see of the desktop, the start-up page, the end.

The window opens on the built-in start-up page, which probes the planner's
manifest and replaces itself with the dashboard. With the planner down it
shows its offline notice and keeps trying; what it shows is read from
screenshots, since it is not a planner page and reports nothing itself.
"""

import socket
import threading
import time
import urllib.parse
from pathlib import Path

import pytest

from harness import accessibility, x_windows
from harness.screen_image import colour_box, pixel_colour
from harness.start_up_page import (
    BUTTON_GREEN,
    PAGE_CREAM,
    TEXT_GREEN,
    WORDMARK_FUZZ_PERCENT,
    WORDMARK_OUTLINE,
    inner_area,
    offline_notice_button,
    wait_offline_notice,
)
from harness.waiting import wait_until

BASE_USER_AGENT = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                   "Chrome/131.0.0.0 Safari/537.36 Edg/131.0.0.0")
MANIFEST_PATH = "/manifest.webmanifest"
START_PATH = "/dashboard"
RETRY_PERIOD_S = 5.0
SIGABRT_EXIT = -6

def desktop_user_agent(settings):
    return f"{BASE_USER_AGENT} ZUVODesktop/{settings.version}"


def resize(run, window, width, height):
    """Asks for a new inner size as a user dragging the border would; returns the size the window got."""
    before = run.geometry(window)
    x_windows.run_tool(run.display, "xdotool", "windowsize", str(window), str(width), str(height))
    wait_until(lambda: (run.geometry(window).width, run.geometry(window).height) != (before.width, before.height),
               10, f"window {window} to change its size")
    geometry = run.geometry(window)
    return geometry.width, geometry.height


def test_fresh_start_opens_one_window_that_probes_and_then_shows_the_dashboard(app, stub, settings):
    run = app.start()
    window = run.wait_window()
    report = stub.wait_for_report(START_PATH)

    assert run.window_ids() == [window]
    assert run.title(window) == "ZUVO"
    geometry = run.geometry(window)
    assert (geometry.width, geometry.height) == (1320, 860)
    # The start-up page probed the manifest before anything else, then replaced itself.
    assert stub.requests[0]["path"] == MANIFEST_PATH
    assert stub.requests[0]["headers"]["sec-fetch-mode"] == "no-cors"
    assert report["href"] == settings.origin + START_PATH
    assert report["historyLength"] == 1

    assert resize(run, window, 500, 400) == (880, 600)
    assert resize(run, window, 1700, 1000) == (1700, 1000)
    assert run.window_ids() == [window]


def test_every_request_and_page_carries_the_desktop_user_agent_and_bridge(app, stub, settings):
    run = app.start()
    window = run.wait_window()
    stub.wait_for_report(START_PATH)
    since = len(stub.reports)
    run.key(window, "ctrl+2")
    stub.wait_for_report("/trips", since=since)
    # A page that a page script navigates to, with a query.
    since = len(stub.reports)
    stub.run_js("location.assign('/plan?from=link')")
    stub.wait_for_report("/plan", since=since)
    assert stub.run_js("navigator.userAgent") == desktop_user_agent(settings)
    assert stub.run_js("Object.entries(window.__ZUVO_DESKTOP__)") == [
        ["origin", settings.origin], ["start", START_PATH], ["version", settings.version]]

    expected_bridge = {"origin": settings.origin, "start": START_PATH, "version": settings.version}
    assert [report["path"] for report in stub.reports] == [START_PATH, "/trips", "/plan"]
    for report in stub.reports:
        assert report["userAgent"] == desktop_user_agent(settings), report["path"]
        assert report["bridge"] == expected_bridge, report["path"]
    agents = {request["headers"].get("user-agent") for request in stub.requests}
    assert agents == {desktop_user_agent(settings)}
    assert {request["path"] for request in stub.requests} >= {MANIFEST_PATH, START_PATH, "/trips", "/plan",
                                                             "/__report", "/__next"}


@pytest.mark.parametrize("status", [404, 500])
def test_an_error_answer_to_the_probe_still_opens_the_planner(app, stub, status):
    stub.manifest_status = status
    app.start().wait_window()

    report = stub.wait_for_report(START_PATH)

    assert report["historyLength"] == 1
    assert stub.requests[0]["path"] == MANIFEST_PATH


def test_unreachable_planner_shows_the_offline_notice_and_retries_on_its_own(app, stub, settings, tmp_path):
    stub.stop()
    run = app.start()
    window = run.wait_window()
    shot = tmp_path / "offline.png"

    button = wait_offline_notice(run, window, shot)

    area = inner_area(run, window)
    width = area[2]
    assert pixel_colour(shot, area[0] + 10, area[1] + 10) == PAGE_CREAM
    # A pill in the middle, a wide line of text above it, the wordmark (220 px wide) above that.
    assert button.width > 2 * button.height > 40
    assert abs(button.centre_x - width / 2) <= 2
    wordmark = colour_box(shot, WORDMARK_OUTLINE, area, WORDMARK_FUZZ_PERCENT)
    assert wordmark is not None and 190 <= wordmark.width <= 220
    assert abs(wordmark.centre_x - width / 2) <= 4
    text_band = (area[0], area[1] + wordmark.bottom, width, button.y - wordmark.bottom)
    text = colour_box(shot, TEXT_GREEN, text_band)
    assert text is not None and text.width > 300
    assert abs(text.centre_x - width / 2) <= 4

    stub.start()
    report = stub.wait_for_report(START_PATH, timeout=2 * RETRY_PERIOD_S + 2)
    assert stub.requests[0]["path"] == MANIFEST_PATH
    assert report["href"] == settings.origin + START_PATH
    # Replaced, not left behind: the start-up page has no history entry to go back to.
    assert report["historyLength"] == 1
    since = len(stub.reports)
    run.key(window, "ctrl+2")
    assert stub.wait_for_report("/trips", since=since)["historyLength"] == 2
    stub.run_js("history.back()")
    assert stub.wait_for_report(since=since + 1)["path"] == START_PATH
    assert len(stub.requests_to(MANIFEST_PATH)) == 1


def test_try_again_probes_at_once(app, stub, tmp_path):
    stub.manifest_status = None  # every probe fails as if the planner were unreachable
    run = app.start()
    window = run.wait_window()
    button = wait_offline_notice(run, window, tmp_path / "offline.png")
    [failed_probe] = stub.requests_to(MANIFEST_PATH)
    assert stub.reports == []

    stub.manifest_status = 200
    run.click(window, round(button.centre_x), round(button.y + button.height / 2))

    # The timer alone would probe again only a retry period after the failed probe, and the
    # dashboard would report later still.
    timer_probe_due = failed_probe["time"] + RETRY_PERIOD_S
    stub.wait_for_report(START_PATH, timeout=timer_probe_due - time.monotonic())
    assert len(stub.requests_to(MANIFEST_PATH)) == 2


def test_the_planner_page_is_not_taken_for_the_offline_notice(app, stub, tmp_path):
    run = app.start()
    window = run.wait_window()
    stub.wait_for_report(START_PATH)
    shot = tmp_path / "planner.png"

    def planner_drawn():
        run.screenshot(shot)
        return colour_box(shot, BUTTON_GREEN, inner_area(run, window))
    # Its header and links are drawn in the pill's green.
    wait_until(planner_drawn, 20, "the planner page on screen", interval=0.2)

    assert offline_notice_button(run, window, shot) is None


def data_home_below_a_file(tmp_path):
    blocker = tmp_path / "not-a-folder"
    blocker.write_text("")
    return blocker / "data"


# Folders the web view's profile cannot be made in, for any user (the tests run as root too).
UNCREATABLE_DATA_HOMES = [
    pytest.param(data_home_below_a_file, id="below-a-regular-file"),
    pytest.param(lambda _: Path("/proc/zuvo-e2e-data"), id="in-a-folder-nothing-is-made-in"),
]


@pytest.mark.parametrize("make_data_home", UNCREATABLE_DATA_HOMES)
def test_a_data_folder_that_cannot_be_created_is_named_in_a_dialog_and_then_the_start_ends(
        app, display, tmp_path, make_data_home):
    # The web view keeps its profile under the local data folder; it cannot be created here.
    data_home = make_data_home(tmp_path)
    readable = accessibility.bridge_env(app)
    run = app.start(env_extra={"XDG_DATA_HOME": str(data_home)} | readable)

    dialog = run.wait_window()
    lines = run.stderr_text().splitlines()
    assert lines and lines[-1].startswith("Failed to setup app: cannot create the data folder ")
    assert str(data_home) in lines[-1]
    assert run.title(dialog) == "ZUVO"
    assert wait_until(lambda: accessibility.showing_texts(app, run.pid, readable), 20, "the dialog's texts") == [
        lines[-1], "Close"]
    run.screenshot(tmp_path / "fatal-dialog.png")
    # The dialog waits for the user, also through a later start's hand-over; its close ends the
    # start the fatal way.
    second = app.start("zuvo-desktop://open?path=/trips")
    assert second.wait() == 0, second.stderr_text()
    assert run.running() and run.window_ids() == [dialog]
    run.key(dialog, "Escape")
    assert run.wait() == SIGABRT_EXIT
    assert x_windows.visible_windows_named(display, "^ZUVO$") == []


class SilentHost:
    """Accepts connections on a port and never answers, so a client waits on it."""

    def __init__(self, port):
        self._socket = socket.create_server(("127.0.0.1", port))
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self._socket.accept()
            except OSError:
                return
            self.connections.append(connection)

    def close(self):
        # Shutting the listening socket down wakes the blocked accept; a bare close would leave
        # the port bound until the thread returned.
        try:
            self._socket.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self._socket.close()
        for connection in self.connections:
            connection.close()


def test_closing_the_window_ends_the_program_with_code_0_while_the_update_check_hangs(app, stub, settings):
    update_host = SilentHost(urllib.parse.urlsplit(settings.update_endpoint).port)
    try:
        run = app.start()
        window = run.wait_window()
        stub.wait_for_report(START_PATH)
        wait_until(lambda: update_host.connections, 20, "the update check to connect")

        run.close(window)

        assert run.wait() == 0
    finally:
        update_host.close()
