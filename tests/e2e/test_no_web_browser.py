"""A desktop with no program for web addresses: the test build (like the demo) says so once on
standard error, in one line, without the address's query or fragment; nothing else changes.

The private home's recording handler is left without the web schemes, and the system's own
applications name none here either (checked with GIO, which the program asks).
"""

import subprocess

from harness.page_tools import BLOCK_POINT, centre_of, click_at, place_block, start_on_dashboard, still_on
from harness.waiting import wait_until

WEB_SCHEMES = ("x-scheme-handler/http", "x-scheme-handler/https", "text/html")
NO_HANDLER_LINE = "zuvo-desktop: No program is set to open web addresses ({address}); set a default web " \
                  "browser in the desktop's settings to sign in and to open links."
SIGN_IN_LINK = 'a[href^="https://accounts.google.com/"]'





def click_link_to(stub, run, window, href):
    place_block(stub, "a", {"href": href}, href)
    click_at(run, window, BLOCK_POINT)


def said_lines(run):
    return [line for line in run.stderr_text().splitlines() if line.startswith("zuvo-desktop: ")]


def test_signing_in_with_no_web_browser_says_so_once_without_the_query(app, stub, home, settings):
    home.drop_handlers(*WEB_SCHEMES)
    shown = subprocess.run(["gio", "mime", "x-scheme-handler/https"], env=app.env(), capture_output=True, text=True)
    assert "No default applications" in shown.stdout + shown.stderr, "this machine names a web browser"
    run, window, dashboard = start_on_dashboard(app, stub)

    # Sign-in leaves for the desktop login page in the system browser, which is not there.
    click_at(run, window, centre_of(stub, SIGN_IN_LINK))
    login = f"{settings.origin}/desktop/login"
    wait_until(lambda: said_lines(run), 20, "the line about the missing web browser")
    # A foreign link after it finds no browser either; then a mail address, which the recording
    # handler takes, shows both were handled.
    click_link_to(stub, run, window, "https://example.com/away?token=SECRET#frag")
    click_link_to(stub, run, window, "mailto:someone@example.com")
    assert home.wait_opened(1) == ["mailto:someone@example.com"]

    assert said_lines(run) == [NO_HANDLER_LINE.format(address=login)]
    assert "state=" not in run.stderr_text() and "SECRET" not in run.stderr_text()
    assert still_on(stub, dashboard)
