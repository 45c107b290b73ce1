"""A planner page that the network keeps from loading: the window shows the start-up page's
offline notice in its place (never the engine's error page), and that very page once the planner
answers again, as the start-up page's own waiting does.

The planner going away is the stub stopping: its port then refuses connections, and the
connections still open are ended. The notice is read from screenshots (harness/start_up_page.py);
the page that follows is the stub's report.
"""

import subprocess
import urllib.parse
from pathlib import Path

import pytest
from planner_stub import PlannerStub

from harness.page_tools import BLOCK_POINT, centre_of, click_at, place_block, start_on_dashboard, still_on
from harness.single_copy import SCHEME, page_requests_since, second_start
from harness.start_up_page import offline_notice_button, wait_offline_notice
from harness.waiting import wait_until

MAKE_KEYS = Path(__file__).resolve().parent / "make-test-keys.sh"
MANIFEST_PATH = "/manifest.webmanifest"
RETRY_PERIOD_S = 5.0
# The notice waits one retry period before its probe; the page loads after that.
BACK_TIMEOUT_S = 2 * RETRY_PERIOD_S + 10
LINK_PATH = "/trips"
LINK_PAGE = "/trips?from=link#notes"





def back_online(stub, since_report, since_request, path=LINK_PATH):
    """Starts the planner again; the report of `path`, the first page it then serves."""
    stub.start()
    report = stub.wait_for_report(path, since=since_report, timeout=BACK_TIMEOUT_S)
    # The start-up page probed first and then went to the failed page, not to the dashboard.
    assert stub.requests[since_request]["path"] == MANIFEST_PATH
    assert page_requests_since(stub, since_request)[0] == path
    return report


def test_a_first_start_by_a_link_while_offline_shows_the_notice_then_the_link_s_page(app, stub, settings,
                                                                                    tmp_path):
    stub.stop()
    run = app.start(f"{SCHEME}://open?path={LINK_PATH}")
    window = run.wait_window()

    wait_offline_notice(run, window, tmp_path / "offline.png")

    report = back_online(stub, 0, 0)
    assert report["href"] == settings.origin + LINK_PATH
    # The start-up page stood in for the link's page and left no history entry.
    assert report["historyLength"] == 1
    assert page_requests_since(stub, 0) == [LINK_PATH]


def test_a_link_handed_over_while_offline_shows_the_notice_then_the_link_s_page(app, stub, settings, tmp_path):
    run, window, _ = start_on_dashboard(app, stub)
    stub.stop()
    since_report, since_request = len(stub.reports), len(stub.requests)

    code, _ = second_start(app, f"{SCHEME}://open?path={LINK_PATH}")
    assert code == 0

    wait_offline_notice(run, window, tmp_path / "offline.png")
    report = back_online(stub, since_report, since_request)
    assert report["href"] == settings.origin + LINK_PATH
    assert report["historyLength"] == 2  # the dashboard, then the link's page


def test_a_planner_link_clicked_while_the_planner_is_down_shows_the_notice_then_that_page(app, stub, settings,
                                                                                          tmp_path):
    run, window, dashboard = start_on_dashboard(app, stub)
    # A link with a query and a fragment, clicked as a user clicks it.
    stub.run_js(f"document.querySelector('nav a[href=\"{LINK_PATH}\"]').href = {LINK_PAGE!r}; return true")
    link = centre_of(stub, f'nav a[href="{LINK_PAGE}"]')
    stub.stop()
    since_report, since_request = len(stub.reports), len(stub.requests)

    click_at(run, window, link)

    wait_offline_notice(run, window, tmp_path / "offline.png")
    report = back_online(stub, since_report, since_request)
    assert report["href"] == settings.origin + LINK_PAGE
    assert report["historyLength"] == 2
    # Back leads to the page the link was clicked on, not to the notice.
    stub.run_js("history.back()")
    assert stub.wait_for_report("/dashboard", since=since_report + 1)["historyLength"] == 2
    assert dashboard["page"] != stub.last_report()["page"]


def test_a_reload_while_offline_shows_the_notice_then_the_same_page(app, stub, settings, tmp_path):
    run, window, _ = start_on_dashboard(app, stub)
    since = len(stub.reports)
    run.key(window, "ctrl+2")
    stub.wait_for_report(LINK_PATH, since=since)
    place_block(stub, "button", {"onclick": "location.reload()"}, "Reload")
    stub.stop()
    since_report, since_request = len(stub.reports), len(stub.requests)

    click_at(run, window, BLOCK_POINT)

    wait_offline_notice(run, window, tmp_path / "offline.png")
    report = back_online(stub, since_report, since_request)
    assert report["href"] == settings.origin + LINK_PATH
    # The page came back in its own history entry: the dashboard, then it.
    assert report["historyLength"] == 2


def test_a_planner_certificate_the_window_refuses_shows_the_notice_then_the_page(app, stub, settings, tmp_path):
    run, window, _ = start_on_dashboard(app, stub)
    link = centre_of(stub, f'nav a[href="{LINK_PATH}"]')
    stub.stop()
    # Another certificate for the planner's name, which the window does not trust.
    keys = tmp_path / "untrusted"
    subprocess.run(["bash", str(MAKE_KEYS), str(keys)], check=True, capture_output=True)
    impostor = PlannerStub(settings.origin_port, str(keys / "cert.pem"), str(keys / "key.pem")).start()
    try:
        since_report, since_request = len(stub.reports), len(stub.requests)
        click_at(run, window, link)

        wait_offline_notice(run, window, tmp_path / "offline.png")
        assert impostor.tls_server_names and impostor.requests == []  # refused at the handshake
    finally:
        impostor.stop()
    report = back_online(stub, since_report, since_request)
    assert report["href"] == settings.origin + LINK_PATH


def test_try_again_on_the_notice_opens_the_failed_page_at_once(app, stub, settings, tmp_path):
    run, window, _ = start_on_dashboard(app, stub)
    link = centre_of(stub, f'nav a[href="{LINK_PATH}"]')
    stub.stop()
    click_at(run, window, link)
    button = wait_offline_notice(run, window, tmp_path / "offline.png")
    since_report, since_request = len(stub.reports), len(stub.requests)

    stub.start()
    click_at(run, window, (round(button.centre_x), round(button.y + button.height / 2)))

    report = stub.wait_for_report(LINK_PATH, since=since_report, timeout=BACK_TIMEOUT_S)
    assert report["href"] == settings.origin + LINK_PATH
    assert page_requests_since(stub, since_request) == [LINK_PATH]


def test_a_failing_frame_leaves_the_planner_page_as_it_is(app, stub, settings, tmp_path):
    run, window, dashboard = start_on_dashboard(app, stub)
    stub.manifest_status = None  # answered by closing the connection, as a host gone away does
    asked = len(stub.requests_to(MANIFEST_PATH))

    stub.run_js(f"""
const frame = document.createElement("iframe");
frame.src = {settings.origin + MANIFEST_PATH!r};
document.body.appendChild(frame);
return true""")
    wait_until(lambda: len(stub.requests_to(MANIFEST_PATH)) > asked, 10, "the frame's request")

    # The frame's load has failed by the time the page answers again; the page stays.
    assert still_on(stub, dashboard)
    assert offline_notice_button(run, window, tmp_path / "planner.png") is None


# Values a page could put into the start-up page's "reopen" parameter to be led elsewhere: the QA
# origin is the stub under another name, so a page reached there would report it. Each start-up
# page ignores such a value and opens the dashboard of the planner origin, as on a plain start.
HOSTILE_REOPENS = [
    pytest.param("//{qa_host}/trips", id="scheme-relative-other-host"),
    pytest.param("/\\{qa_host}/trips", id="backslash-other-host"),
    pytest.param("/\t/{qa_host}/trips", id="tab-dropped-other-host"),
    pytest.param("{qa}/trips", id="other-origin"),
    pytest.param("javascript:location.href='{qa}/trips'", id="script"),
]


@pytest.mark.parametrize("reopen", HOSTILE_REOPENS)
def test_a_hostile_reopen_value_leads_only_to_the_planner_s_start_page(app, stub, settings, reopen):
    _, _, dashboard = start_on_dashboard(app, stub)
    value = reopen.format(qa=settings.qa_origin, qa_host=urllib.parse.urlsplit(settings.qa_origin).netloc)
    start_page = "zuvo-shell://shell.localhost/index.html?" + urllib.parse.urlencode({"reopen": value})
    since = len(stub.reports)

    stub.run_js(f"location.href = {start_page!r}; return true", page=dashboard["page"])

    report = stub.wait_for_report(since=since)
    assert report["href"] == settings.origin + "/dashboard"
    assert all(request["headers"].get("host") == urllib.parse.urlsplit(settings.origin).netloc
               for request in stub.requests)
