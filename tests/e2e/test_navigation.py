"""What becomes of what a planner page tries to open: navigations, the sign-in hand-off,
new-window requests and link clicks, in the real window with the recording default handler.

Not covered here: running the sign-in script on the start-up page. That page
leaves for the planner as soon as the planner answers and runs no test
snippets, so no page action can send it to a sign-in host while it is shown.
"""

import re
import urllib.parse

import pytest

from harness.page_tools import (
    BLOCK_POINT,
    SIGN_IN_STATE_KEY,
    place_block,
    record_calls,
    refused,
    start_on_dashboard,
    still_on,
    wait_recorded_calls,
    xdotool,
)
from harness import x_windows
from harness.waiting import wait_until

NEXT_KEY = "zuvo-desktop-signin-next"
SIGN_IN_STATE = re.compile(r"[A-Za-z0-9_-]{43}")
BARRIER_URL = "https://example.com/barrier"
OPEN_URL_COMMAND = "plugin:opener|open_url"


def follow_link_js(href):
    """A same-window link to `href`, followed as a click on it follows it."""
    return (f"const link = document.createElement('a'); link.href = {href!r}; "
            "document.body.appendChild(link); link.click(); return true")


def trigger_js(trigger, target):
    if trigger == "link":
        return follow_link_js(target)
    if trigger == "location":
        return f"location.href = {target!r}; return true"
    if trigger == "window.open":
        return f"window.open({target!r}); return true"
    raise ValueError(trigger)


def click_pop_up(stub, run, window, target):
    """A real click on a planner button whose handler calls window.open(target)."""
    place_block(stub, "button", {"onclick": f"window.open({target!r})"}, "pop-up")
    x_windows.activate(run.display, window)
    xdotool(run, "mousemove", "--window", str(window), str(BLOCK_POINT[0]), str(BLOCK_POINT[1]), "click", "1")


def act(stub, run, window, trigger, target):
    """Sends the page to `target`: a script's `trigger`, or a user's click on a pop-up button."""
    if trigger == "clicked-window.open":
        click_pop_up(stub, run, window, target)
    else:
        stub.run_js(trigger_js(trigger, target))


def fill(template, settings):
    """`template` with the build's planner origin, its host and port, and the QA origin filled in."""
    return template.format(origin=settings.origin, host=urllib.parse.urlsplit(settings.origin).hostname,
                           port=settings.origin_port, qa=settings.qa_origin)


# (target, how the page goes there, what shows the window went there). A "page" target is
# served by the stub and reports from the window. Subdomains of the loopback planner host
# resolve to loopback, but the program trusts the test certificate for the planner host
# only, so over https such a page does not load: the TLS handshake the stub sees under that
# name shows the navigation was let through.
STAYS_IN_WINDOW = [
    pytest.param("{origin}/trips", "link", "page", id="planner-link"),
    pytest.param("{origin}/plan?from=script#top", "location", "page", id="planner-location"),
    pytest.param("{origin}/desktop/login/", "location", "page", id="login-path-with-slash"),
    pytest.param("{origin}/desktop/loginx?state=S", "location", "page", id="login-path-with-letter"),
    pytest.param("http://{host}:{port}/plain", "location", "page", id="plain-http-on-planner-host"),
    pytest.param("http://sub.{host}:{port}/sub", "link", "page", id="subdomain-over-http"),
    pytest.param("https://sub.{host}:{port}/sub", "location", "handshake", id="subdomain-over-https"),
]


@pytest.mark.parametrize("template, trigger, seen_as", STAYS_IN_WINDOW)
def test_planner_addresses_load_in_the_window(app, stub, home, settings, template, trigger, seen_as):
    stub.plain_http = True
    run, window, dashboard = start_on_dashboard(app, stub)
    since = len(stub.reports)
    target = fill(template, settings)

    stub.run_js(trigger_js(trigger, target))

    if seen_as == "handshake":
        host = urllib.parse.urlsplit(target).hostname
        wait_until(lambda: host in stub.tls_server_names, 20, f"a TLS handshake for {host}")
    else:
        report = stub.wait_for_report(predicate=lambda r: r["href"] == target, since=since)
        assert report["page"] != dashboard["page"]
    # A navigation the window let through is never also handed to the default handler.
    assert home.opened() == []
    assert run.window_ids() == [window]


# Targets handed to the default handler exactly as written; the page stays.
OPENED_OUTSIDE = [
    pytest.param("https://example.com/", "location", id="foreign-site"),
    pytest.param("https://example.com/path?q=1#part", "link", id="foreign-link"),
    pytest.param("mailto:x@example.com", "location", id="mailto"),
    pytest.param("tel:+123", "link", id="tel"),
    pytest.param("{origin}/desktop/login?x=1", "location", id="desktop-login-with-query"),
    pytest.param("{origin}/desktop/login", "link", id="desktop-login"),
    pytest.param("https://{host}evil.example/", "location", id="host-starting-with-planner-host"),
    pytest.param("https://{host}.evil.example/", "location", id="planner-host-as-first-label"),
    pytest.param("https://evil{host}/", "location", id="host-ending-without-dot"),
    pytest.param("https://sub.accounts.google.com/", "location", id="subdomain-of-sign-in-host"),
    # The QA origin is granted commands, but the window keeps only the planner host.
    pytest.param("{qa}/dashboard", "location", id="qa-origin"),
]


@pytest.mark.parametrize("template, trigger", OPENED_OUTSIDE)
def test_other_addresses_go_to_the_default_handler_and_the_page_stays(app, stub, home, settings, template,
                                                                       trigger):
    run, window, dashboard = start_on_dashboard(app, stub)
    target = fill(template, settings)
    since = len(stub.reports)

    stub.run_js(trigger_js(trigger, target))

    assert home.wait_opened(1) == [target]
    assert still_on(stub, dashboard)
    # The engine tells the main frame's navigation from a frame's only at its response, so an
    # address the stub serves itself may be fetched; no page of it is ever shown.
    assert stub.reports[since:] == []
    assert run.window_ids() == [window]


def session_entries(stub, report):
    """The two sign-in entries of the page's session storage."""
    return stub.run_js(f"({{state: sessionStorage.getItem({SIGN_IN_STATE_KEY!r}), "
                       f"next: sessionStorage.getItem({NEXT_KEY!r})}})", page=report["page"])


def sign_in_state(settings, opened_url):
    prefix = f"{settings.origin}/desktop/login?state="
    assert opened_url.startswith(prefix)
    state = opened_url[len(prefix):]
    assert SIGN_IN_STATE.fullmatch(state), state
    return state


SIGN_IN_STARTS = [
    pytest.param("link", "https://appleid.apple.com/auth/authorize", id="apple-link"),
    pytest.param("location", "https://accounts.google.com/o/oauth2/v2/auth?client_id=zuvo", id="google-location"),
    pytest.param("clicked-window.open", "https://accounts.google.com/o/oauth2/v2/auth", id="google-pop-up"),
    pytest.param("clicked-window.open", "https://appleid.apple.com/", id="apple-pop-up"),
]


@pytest.mark.parametrize("trigger, provider_url", SIGN_IN_STARTS)
def test_sign_in_host_turns_into_the_desktop_login_in_the_browser(app, stub, home, settings, trigger,
                                                                  provider_url):
    run, window, dashboard = start_on_dashboard(app, stub)

    act(stub, run, window, trigger, provider_url)

    opened = home.wait_opened(1)
    assert len(opened) == 1  # the provider itself was not opened
    state = sign_in_state(settings, opened[0])
    assert session_entries(stub, dashboard) == {"state": state, "next": "/dashboard"}
    assert stub.requests_to("/desktop/login") == []  # never loaded in the window
    assert run.window_ids() == [window]


def test_a_second_hand_off_makes_a_new_state_and_replaces_the_stored_one(app, stub, home, settings):
    run, window, dashboard = start_on_dashboard(app, stub)

    stub.run_js(trigger_js("location", "https://accounts.google.com/"))
    first = sign_in_state(settings, home.wait_opened(1)[0])
    # A second launch so soon needs the user's own press.
    click_pop_up(stub, run, window, "https://appleid.apple.com/")
    opened = home.wait_opened(2)

    assert len(opened) == 2
    second = sign_in_state(settings, opened[1])
    assert second != first
    assert session_entries(stub, dashboard) == {"state": second, "next": "/dashboard"}


def test_without_session_storage_the_hand_off_lands_on_the_sign_in_page_in_the_window(app, stub, home, settings):
    _, _, dashboard = start_on_dashboard(app, stub)
    since = len(stub.reports)
    stub.run_js("Object.defineProperty(window, 'sessionStorage', {get() { throw new Error('off'); }}); return true")

    stub.run_js(trigger_js("location", "https://appleid.apple.com/auth/authorize"))

    report = stub.wait_for_report("/auth/signin", since=since)
    assert report["href"] == f"{settings.origin}/auth/signin"
    assert SIGN_IN_STATE_KEY not in report["session"]
    assert home.opened() == []


# window.open after a user's click: (target, planner path the window then shows or None, handler
# entry or None). A script's window.open without a click opens nothing (test_content_gestures.py).
WINDOW_OPEN = [
    pytest.param("{origin}/trips?from=open#list", "/trips", None, id="planner-page"),
    pytest.param("https://example.com/pop-up?x=1", None, "https://example.com/pop-up?x=1", id="foreign-site"),
    pytest.param("about:blank", None, None, id="about-blank"),
    pytest.param("{origin}/desktop/login?state=S", None, "{origin}/desktop/login?state=S", id="desktop-login"),
]


@pytest.mark.parametrize("template, shown_path, handed_over", WINDOW_OPEN)
def test_window_open_never_opens_a_window(app, stub, home, settings, template, shown_path, handed_over):
    run, window, dashboard = start_on_dashboard(app, stub)
    since = len(stub.reports)
    target = fill(template, settings)

    click_pop_up(stub, run, window, target)

    if shown_path:
        report = stub.wait_for_report(shown_path, since=since)
        assert report["href"] == target
        assert home.opened() == []
    elif handed_over:
        assert home.wait_opened(1) == [fill(handed_over, settings)]
        assert still_on(stub, dashboard)
    else:
        # Only web, mail and phone addresses leave the program: the later press's link comes first.
        place_block(stub, "a", {"href": BARRIER_URL}, "barrier")
        click_with(run, window, None)
        assert home.wait_opened(1) == [BARRIER_URL]
        assert still_on(stub, dashboard)
    assert run.window_ids() == [window]


BURST_JS = """
window.open("https://example.com/one");
window.open("https://example.com/two", "_blank", "width=300,height=200");
window.open("about:blank", "named");
window.open("", "_blank");
for (const href of ["https://example.com/three", "data:text/plain,four", "blob:https://example.com/five"]) {
  const link = document.createElement("a");
  link.href = href;
  link.target = "_blank";
  document.body.appendChild(link);
  link.click();
}
const form = document.createElement("form");
form.action = "/plan";
form.target = "_blank";
form.innerHTML = '<input name="q" value="burst">';
document.body.appendChild(form);
form.submit();
return true;
"""


def test_no_burst_of_page_actions_makes_a_second_window(app, stub, home, settings):
    run, window, dashboard = start_on_dashboard(app, stub)

    stub.run_js(BURST_JS)

    # Without a user's gesture none of it opens anything, in the window or outside.
    stub.run_js(trigger_js("location", BARRIER_URL))
    assert home.wait_opened(1) == [BARRIER_URL]
    assert still_on(stub, dashboard)
    assert run.window_ids() == [window]


def click_with(run, window, modifier):
    """A real main-button click at the placed block, with `modifier` held ("ctrl", "shift") or none."""
    x_windows.activate(run.display, window)
    point = ["mousemove", "--window", str(window), str(BLOCK_POINT[0]), str(BLOCK_POINT[1])]
    if modifier:
        xdotool(run, *point, "keydown", modifier, "click", "1", "keyup", modifier)
    else:
        xdotool(run, *point, "click", "1")


# (link attributes, modifier held, <base target> on the page)
NEW_CONTEXT_LINKS = [
    pytest.param({"href": "https://example.com/linked", "target": "_blank"}, None, False, id="blank-https"),
    pytest.param({"href": "mailto:x@example.com", "target": "_blank"}, None, False, id="blank-mailto"),
    pytest.param({"href": "https://example.com/linked"}, "ctrl", False, id="ctrl-https"),
    pytest.param({"href": "mailto:x@example.com"}, "shift", False, id="shift-mailto"),
    pytest.param({"href": "tel:+123"}, None, True, id="base-target-tel"),
]


@pytest.mark.parametrize("attributes, modifier, base_target", NEW_CONTEXT_LINKS)
def test_a_link_to_a_new_browsing_context_opens_nothing(app, stub, home, attributes, modifier, base_target):
    run, window, dashboard = start_on_dashboard(app, stub)
    if base_target:
        stub.run_js("const base = document.createElement('base'); base.target = '_blank'; "
                    "document.head.appendChild(base); return true")
    place_block(stub, "a", attributes, "link")
    record_calls(stub)

    click_with(run, window, modifier)

    calls = wait_recorded_calls(stub, 1)
    assert calls == [{"cmd": OPEN_URL_COMMAND, "args": {"url": attributes["href"]}, "ok": False,
                      "error": refused(OPEN_URL_COMMAND)}]
    # Anything the click had set off would reach the handler before this later navigation does.
    stub.run_js(trigger_js("location", BARRIER_URL))
    assert home.wait_opened(1) == [BARRIER_URL]
    assert still_on(stub, dashboard)
    assert run.window_ids() == [window]


def test_a_foreign_frame_inside_a_planner_page_loads_in_its_frame(app, stub, home, settings):
    _, _, dashboard = start_on_dashboard(app, stub)
    since = len(stub.reports)
    frame_url = f"{settings.qa_origin}/framed"

    stub.run_js(f"const frame = document.createElement('iframe'); frame.src = {frame_url!r}; "
                "document.body.appendChild(frame); return true")

    def frame_reports():
        return [r for r in stub.reports[since:] if r["href"] == frame_url]
    wait_until(lambda: home.opened() or frame_reports(), 20, "the frame to load or be handed over")
    assert home.opened() == []
    assert frame_reports()
    assert still_on(stub, dashboard)
