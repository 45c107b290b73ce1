"""Deep links of the "zuvo-desktop" scheme: registration, the desktop's way of opening them,
the link forms the running window follows, and a first start by a link.

Links are opened with `gio open`, GIO's use of the default handler in the
private home's mimeapps.list, which the program sets at every start, and the
plain open link also with xdg-open, which finds the same default.
"""

import configparser
import shlex
import shutil
import urllib.parse

import pytest

from harness.single_copy import (
    DESKTOP_ENTRY_NAME,
    SCHEME,
    gio_open,
    minimise,
    pages_loaded_until_barrier,
    start_running_copy,
    wait_brought_forward,
)

# (link, planner path the window must go to, or None: it only comes forward); {authority} is the
# planner origin's host and port.
OPENED_LINKS = [
    pytest.param(f"{SCHEME}://open?path=/trips", "/trips", id="open-path"),
    pytest.param(f"{SCHEME}://open?path=//evil", None, id="two-leading-slashes"),
    # Read as a URL, this one would even name the planner's own host.
    pytest.param(f"{SCHEME}://open?path=//{{authority}}/trips", None, id="two-leading-slashes-planner-host"),
    pytest.param(f"{SCHEME}://open?path=trips", None, id="no-leading-slash"),
    pytest.param(f"{SCHEME}://open?path=", None, id="empty-path"),
    pytest.param(f"{SCHEME}://open?path=/\\evil", None, id="backslash-makes-another-host"),
    pytest.param(f"{SCHEME}://AUTH?token=T&state=S", None, id="host-in-capitals"),
]


@pytest.mark.parametrize("link, expected_path", OPENED_LINKS)
def test_opened_link_brings_the_window_forward_and_follows_only_planner_paths(app, stub, home, settings, link,
                                                                                 expected_path):
    run, window = start_running_copy(app, stub)
    minimise(run, window)
    since_report, since_request = len(stub.reports), len(stub.requests)

    gio_open(app, link.format(authority=urllib.parse.urlsplit(settings.origin).netloc))

    wait_brought_forward(run, window)
    if expected_path is not None:
        stub.wait_for_report(expected_path, since=since_report)
    loaded, requested = pages_loaded_until_barrier(app, stub, since_report, since_request,
                                                   expected_path or "/dashboard")
    assert loaded == ([expected_path] if expected_path else [])
    assert requested == loaded
    assert home.opened() == []  # nothing went to the browser either


def test_xdg_open_of_an_open_link_reaches_the_running_window(app, stub, home):
    run, window = start_running_copy(app, stub)
    since_report = len(stub.reports)
    gio_open(app, f"{SCHEME}://open?path=/trips", opener="xdg-open")
    assert stub.wait_for_report("/trips", since=since_report)["path"] == "/trips"
    assert home.opened() == []


def test_first_start_by_a_completion_link_shows_the_start_up_page_then_the_completion_page(app, stub,
                                                                                          settings):
    run = app.start(f"{SCHEME}://auth?token=T&state=S")
    run.wait_window()
    report = stub.wait_for_report("/desktop/complete")
    assert report["href"] == f"{settings.origin}/desktop/complete?token=T&state=S"
    assert report["bridge"]["start"] == "/dashboard"
    # The completion page is the first planner page and stays: the start-up page did not go on
    # to the dashboard after it.
    assert stub.reports.index(report) == 0
    loaded, requested = pages_loaded_until_barrier(app, stub, 1, 0, "/desktop/complete")
    assert loaded == []
    assert requested == ["/desktop/complete"]


def read_registration(home):
    """(program path of the desktop entry's Exec, default handler of the scheme in mimeapps.list)."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(home.data_home / "applications" / DESKTOP_ENTRY_NAME, encoding="utf-8")
    associations = configparser.ConfigParser(interpolation=None)
    associations.optionxform = str
    associations.read(home.config_home / "mimeapps.list", encoding="utf-8")
    desktop = entry["Desktop Entry"]
    assert desktop["MimeType"] == f"x-scheme-handler/{SCHEME};"
    program, placeholder = shlex.split(desktop["Exec"])
    assert placeholder == "%u"
    defaults = associations["Default Applications"]
    assert defaults["x-scheme-handler/https"] == "zuvo-e2e-recorder.desktop"  # other lines are kept
    return program, defaults[f"x-scheme-handler/{SCHEME}"]


def test_registration_points_at_the_running_program_and_follows_it_when_moved(app, stub, settings, home,
                                                                              tmp_path):
    first, _ = start_running_copy(app, stub)
    assert read_registration(home) == (str(settings.program.resolve()), DESKTOP_ENTRY_NAME)
    first.terminate()

    moved = tmp_path / "moved"
    moved.mkdir()
    for name in ("zuvo-desktop", "libzuvo-desktop-gui.so"):
        shutil.copy2(settings.program.parent / name, moved / name)
    since = len(stub.reports)
    run = app.start(program=moved / "zuvo-desktop")
    run.wait_window()
    stub.wait_for_report("/dashboard", since=since)
    assert read_registration(home) == (str((moved / "zuvo-desktop").resolve()), DESKTOP_ENTRY_NAME)


def test_start_with_an_argument_that_is_not_text_is_no_link_and_no_failure(app, stub):
    run, _ = start_running_copy(app, stub, f"{SCHEME}://open?path=/".encode() + b"\xff")
    loaded, requested = pages_loaded_until_barrier(app, stub, 0, 0, "/dashboard")
    assert loaded == ["/dashboard"]
    assert requested == ["/dashboard"]
    assert run.running()
