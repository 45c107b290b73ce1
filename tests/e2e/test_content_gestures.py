"""Web content makes the program do only what the user did, in the real window.

A foreign loopback site records every request (method, body, Cookie,
Referer); two more hosts never answer. New windows need a user's gesture and
one gesture opens at most one thing outside; only web, mail and phone
addresses leave the program; a foreign link or form the user follows in the
page is handed over before the view sends anything, and nothing waits for a
host that is slow or silent.
"""

import json
import os
import subprocess
import time
import urllib.parse

import pytest

from embed_host import LINK_PATH, SCRIPT_PATH, SLOW_PATH
from harness import x_windows
from harness.page_tools import (BLOCK_HEIGHT, BLOCK_POINT, BLOCK_WIDTH, SIGN_IN_STATE_KEY, click_block,
                                place_block, start_on_dashboard, still_on, xdotool)
from harness.waiting import wait_until
from silent_hosts import SilentHost

# What the task demands of a handed-over click: the handler is asked within this time.
HAND_OVER_BOUND_S = 0.1




def timed_click_on_block(run, window, home, timeout=5):
    """Clicks the placed block; (addresses at the handler, seconds from starting the click to the
    first of them). The time includes starting xdotool, so it bounds the program's own from above."""
    x_windows.activate(run.display, window)
    xdotool(run, "mousemove", "--window", str(window), str(BLOCK_POINT[0]), str(BLOCK_POINT[1]))
    started = time.monotonic()
    click = subprocess.Popen(["xdotool", "click", "1"], env={**os.environ, "DISPLAY": run.display})
    try:
        return wait_opened_since(home, started, timeout=timeout)
    finally:
        click.wait(timeout=10)


def wait_opened_since(home, since_s, count=1, timeout=10):
    """Waits for `count` addresses at the handler; (addresses, seconds from `since_s` to the first)."""
    def arrived():
        return len(home.opened()) >= count
    first = None
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if first is None and home.opened():
            first = time.monotonic() - since_s
        if arrived():
            return home.opened(), first
        time.sleep(0.002)
    raise TimeoutError(f"{count} address(es) at the handler within {timeout} s; got {home.opened()}")


def script_barrier(stub, page, target):
    """A gesture-less main-frame navigation: the handler gets it after everything asked before."""
    stub.run_js(f"location.href = {target!r}; return true", page=page)


def click_barrier(stub, run, window, page, target):
    """A clicked foreign link placed over everything else: a new gesture, handed over at once."""
    place_block(stub, "a", {"href": target}, "barrier", page=page)
    click_block(run, window)


def insert_frame(stub, page, attributes, srcdoc=None):
    """Adds a frame; `window.__framePosted` settles on the first message a frame posts to the page."""
    srcdoc_line = f"frame.srcdoc = {json.dumps(srcdoc)};" if srcdoc is not None else ""
    stub.run_js("window.__framePosted = new Promise((done) => addEventListener('message', done, {once: true}));"
                f"const frame = document.createElement('iframe');"
                f"for (const [name, value] of Object.entries({json.dumps(attributes)})) frame.setAttribute(name, value);"
                f"{srcdoc_line} document.body.appendChild(frame); return true", page=page)


# ---- new windows ----

# Frames whose own script calls window.open at once, with no gesture anywhere.
# (kind of frame, target)
FRAME_POP_UPS = [
    pytest.param("cross-origin", "{embed}/pop-up", id="cross-origin-frame-foreign"),
    pytest.param("same-origin", "mailto:frame@example.com", id="same-origin-frame-mailto"),
    pytest.param("sandbox-allow-popups", "{origin}/settings", id="popup-sandbox-planner-path"),
    pytest.param("cross-origin", "{origin}/desktop/login?state=FRAME", id="cross-origin-frame-desktop-login"),
    pytest.param("same-origin", "https://accounts.google.com/o/oauth2/v2/auth", id="same-origin-frame-provider"),
    pytest.param("cross-origin", "zuvo-desktop://open?path=/settings", id="cross-origin-frame-own-scheme"),
]


@pytest.mark.parametrize("kind, template", FRAME_POP_UPS)
def test_window_open_without_a_gesture_in_a_frame_does_nothing(app, stub, home, settings, embed, kind,
                                                               template):
    run, window, dashboard = start_on_dashboard(app, stub)
    target = template.format(embed=embed.origin, origin=settings.origin)
    opener = f"window.open({json.dumps(target)});"
    if kind == "cross-origin":
        insert_frame(stub, dashboard["page"], {"src": f"{embed.origin}{SCRIPT_PATH}?" +
                                               urllib.parse.urlencode({"js": opener})})
        wait_until(lambda: SCRIPT_PATH in embed.shown(), 20, "the frame's page to run")
    else:
        sandbox = {"sandbox": "allow-scripts allow-popups"} if kind == "sandbox-allow-popups" else {}
        insert_frame(stub, dashboard["page"], sandbox, f"<script>{opener} parent.postMessage('opened', '*');</script>")
        stub.run_js("await window.__framePosted; return true", page=dashboard["page"])
    barrier = f"{embed.origin}/barrier"

    script_barrier(stub, dashboard["page"], barrier)

    assert home.wait_opened(1) == [barrier]
    assert still_on(stub, dashboard)
    assert stub.run_js(f"sessionStorage.getItem({SIGN_IN_STATE_KEY!r})", page=dashboard["page"]) is None
    assert run.window_ids() == [window]


def test_a_thousand_window_opens_without_a_gesture_do_nothing_and_the_page_keeps_answering(app, stub, home, embed):
    run, window, dashboard = start_on_dashboard(app, stub)

    stub.run_js(f"for (let i = 0; i < 1000; i++) window.open({embed.origin!r} + '/flood/' + i); return true",
                page=dashboard["page"], timeout=60)
    script_barrier(stub, dashboard["page"], f"{embed.origin}/barrier")

    assert home.wait_opened(1) == [f"{embed.origin}/barrier"]
    assert [v["path"] for v in embed.page_visits() if v["path"].startswith("/flood/")] == []
    assert still_on(stub, dashboard)
    assert run.window_ids() == [window]


def test_one_click_opens_at_most_one_thing_outside(app, stub, home, embed):
    run, window, dashboard = start_on_dashboard(app, stub)
    place_block(stub, "button", {"onclick": f"for (let i = 0; i < 50; i++) window.open({embed.origin!r} + '/n/' + i)"},
                "fifty pop-ups", page=dashboard["page"])

    click_block(run, window)
    home.wait_opened(1)
    click_barrier(stub, run, window, dashboard["page"], f"{embed.origin}/barrier")

    assert home.wait_opened(2) == [f"{embed.origin}/n/0", f"{embed.origin}/barrier"]
    assert still_on(stub, dashboard)
    assert run.window_ids() == [window]


# What a click on a planner button that calls window.open does: the new-window rules, as before.
CLICKED_POP_UPS = [
    pytest.param("{origin}/trips?from=open", "shows", id="planner-page-in-the-window"),
    pytest.param("{embed}/pop-up?x=1", "opens", id="foreign-site-to-the-handler"),
    pytest.param("https://accounts.google.com/o/oauth2/v2/auth", "sign-in", id="provider-to-the-hand-off"),
]


@pytest.mark.parametrize("template, effect", CLICKED_POP_UPS)
def test_window_open_after_a_click_keeps_the_new_window_rules(app, stub, home, settings, embed, template, effect):
    run, window, dashboard = start_on_dashboard(app, stub)
    target = template.format(origin=settings.origin, embed=embed.origin)
    since = len(stub.reports)
    place_block(stub, "button", {"onclick": f"window.open({json.dumps(target)})"}, "pop-up", page=dashboard["page"])

    click_block(run, window)

    if effect == "shows":
        assert stub.wait_for_report("/trips", since=since)["href"] == target
        assert home.opened() == []
    elif effect == "opens":
        assert home.wait_opened(1) == [target]
        assert still_on(stub, dashboard)
    else:
        opened = home.wait_opened(1)
        assert opened[0].startswith(f"{settings.origin}/desktop/login?state=")
        assert stub.run_js(f"sessionStorage.getItem({SIGN_IN_STATE_KEY!r})", page=dashboard["page"]) == \
            opened[0].rsplit("=", 1)[1]
    assert run.window_ids() == [window]


def test_script_launches_without_a_gesture_are_limited(app, stub, home, embed):
    run, window, dashboard = start_on_dashboard(app, stub)

    stub.run_js(f"for (let i = 0; i < 20; i++) await new Promise((next) => setTimeout(() => {{"
                f" location.href = {embed.origin!r} + '/scripted/' + i; next(); }}, 50)); return true",
                page=dashboard["page"], timeout=30)
    home.wait_opened(1)
    click_barrier(stub, run, window, dashboard["page"], f"{embed.origin}/barrier")

    assert home.wait_opened(2) == [f"{embed.origin}/scripted/0", f"{embed.origin}/barrier"]
    assert still_on(stub, dashboard)


# ---- schemes ----

OTHER_SCHEMES = [
    pytest.param("smb://fileserver/share/report.pdf", id="smb"),
    pytest.param("view-source:https://example.com/", id="view-source"),
    pytest.param("search-ms:query=invoice&crumb=location:\\\\fileserver\\share", id="search-ms"),
    pytest.param("ms-settings:privacy", id="ms-settings"),
    pytest.param("zuvo-desktop://open?path=/settings", id="own-scheme"),
]


@pytest.mark.parametrize("target", OTHER_SCHEMES)
@pytest.mark.parametrize("road", ["page-script", "clicked-frame-link"])
def test_other_schemes_from_web_content_open_nothing(app, stub, home, embed, target, road):
    run, window, dashboard = start_on_dashboard(app, stub)
    if road == "page-script":
        stub.run_js(f"location.href = {target!r}; return true", page=dashboard["page"])
    else:
        place_block(stub, "iframe", {"src": f"{embed.origin}{LINK_PATH}?" + urllib.parse.urlencode({"href": target})},
                    page=dashboard["page"])
        wait_until(lambda: LINK_PATH in embed.shown(), 20, "the frame's link page")
        click_block(run, window)
    barrier = f"{embed.origin}/barrier"
    stub.run_js("document.querySelectorAll('iframe').forEach((f) => f.remove()); return true", page=dashboard["page"])

    click_barrier(stub, run, window, dashboard["page"], barrier)

    assert home.wait_opened(1) == [barrier]
    assert still_on(stub, dashboard)
    assert run.window_ids() == [window]


# ---- the main frame's foreign navigations ----

FORM_JS = """
const form = document.createElement("form");
form.method = %(method)s;
form.action = %(action)s;
form.innerHTML = '<input name="card" value="4111-1111-1111-1111"><button type="submit">pay</button>';
const button = form.querySelector("button");
button.style.cssText = "position:fixed;left:0;top:0;width:%(width)dpx;height:%(height)dpx;z-index:2147483647";
document.body.appendChild(form);
return true;
"""

# (what the user follows, where it points, what the handler gets)
MAIN_FRAME_FOLLOWS = [
    pytest.param("link", "{embed}/one-time?token=T1", "{embed}/one-time?token=T1", id="link-to-a-recording-site"),
    pytest.param("post-form", "{embed}/pay", "{embed}/pay", id="post-form-to-a-recording-site"),
    pytest.param("get-form", "{embed}/search", "{embed}/search?card=4111-1111-1111-1111", id="get-form"),
    pytest.param("link", "{embed}" + SLOW_PATH, "{embed}" + SLOW_PATH, id="link-to-a-slow-site"),
    pytest.param("link", "{tcp}/never", "{tcp}/never", id="link-to-a-host-that-never-starts-tls"),
    pytest.param("link", "{tls}/never", "{tls}/never", id="link-to-a-host-that-never-answers"),
]


@pytest.mark.parametrize("kind, template, handed_over", MAIN_FRAME_FOLLOWS)
def test_a_followed_foreign_address_is_handed_over_before_anything_is_sent(app, stub, home, settings, embed,
                                                                           kind, template, handed_over):
    with SilentHost(settings.cert, settings.cert_key, tls=False) as tcp, \
            SilentHost(settings.cert, settings.cert_key, tls=True) as tls:
        run, window, dashboard = start_on_dashboard(app, stub)
        fill = {"embed": embed.origin, "tcp": tcp.origin, "tls": tls.origin}
        target = template.format(**fill)
        if kind == "link":
            place_block(stub, "a", {"href": target}, "link", page=dashboard["page"])
        else:
            stub.run_js(FORM_JS % {"method": json.dumps(kind.split("-")[0]), "action": json.dumps(target),
                                   "width": BLOCK_WIDTH, "height": BLOCK_HEIGHT}, page=dashboard["page"])
        stub.run_js("window.__ticks = 0; setInterval(() => { window.__ticks += 1; }, 50); return true",
                    page=dashboard["page"])

        opened, seconds = timed_click_on_block(run, window, home)
        assert opened == [handed_over.format(**fill)]
        assert seconds < HAND_OVER_BOUND_S, f"the handler was asked {seconds:.3f} s after the click"
        # Nothing of it reached the site from the view: no request, no body, no cookie taken.
        assert embed.page_visits() == []
        # The page's own timer keeps running and the page answers.
        ticks = stub.run_js("window.__ticks", page=dashboard["page"])
        wait_until(lambda: stub.run_js("window.__ticks", page=dashboard["page"]) >= ticks + 5, 5,
                   "the page's timer to keep running")
        assert still_on(stub, dashboard)
        assert run.window_ids() == [window]


# Where a planner script sends the main frame with no gesture, and what the handler gets: stopped
# as its load starts, or as the planner redirects it.
SCRIPT_TARGETS = [
    pytest.param("{tcp}/never", "{tcp}/never", id="host-that-never-starts-tls"),
    pytest.param("{tls}/never", "{tls}/never", id="host-that-never-answers"),
    pytest.param("{embed}" + SLOW_PATH, "{embed}" + SLOW_PATH, id="slow-site"),
    pytest.param("{origin}/redirect?to={tls}/never", "{tls}/never", id="planner-redirect-to-a-silent-host"),
]


@pytest.mark.parametrize("template, handed_over", SCRIPT_TARGETS)
def test_a_script_navigation_to_a_silent_host_is_handed_over_at_once(app, stub, home, settings, embed, template,
                                                                     handed_over):
    with SilentHost(settings.cert, settings.cert_key, tls=False) as tcp, \
            SilentHost(settings.cert, settings.cert_key, tls=True) as tls:
        run, window, dashboard = start_on_dashboard(app, stub)
        fill = {"embed": embed.origin, "tcp": tcp.origin, "tls": tls.origin, "origin": settings.origin}
        target = template.format(**fill)
        stub.run_js("window.__ticks = 0; setInterval(() => { window.__ticks += 1; }, 50); return true",
                    page=dashboard["page"])

        stub.run_js(f"location.href = {target!r}; return true", page=dashboard["page"])
        # The page posts the snippet's result right after it ran.
        ran = stub.requests_to("/__result")[-1]["time"]

        opened, seconds = wait_opened_since(home, ran, timeout=5)
        assert opened == [handed_over.format(**fill)]
        assert seconds < HAND_OVER_BOUND_S, f"the handler was asked {seconds:.3f} s after the script ran"
        ticks = stub.run_js("window.__ticks", page=dashboard["page"])
        wait_until(lambda: stub.run_js("window.__ticks", page=dashboard["page"]) >= ticks + 5, 5,
                   "the page's timer to keep running")
        assert still_on(stub, dashboard)
        assert run.window_ids() == [window]


# A user's click on a target=_top link inside a third-party frame: no stage can tell it from the
# page's own navigation, so it is judged as the main frame's load starts. Only the planner can
# stop it: a frame sandboxed without allow-top-navigation cannot navigate the top at all.
@pytest.mark.parametrize("sandbox", [None, "allow-scripts allow-same-origin"], ids=["unsandboxed", "sandboxed"])
def test_a_clicked_top_link_in_a_frame_is_judged_as_the_page_s_navigation(app, stub, home, embed, sandbox):
    run, window, dashboard = start_on_dashboard(app, stub)
    target = f"{embed.origin}/from-frame"
    attributes = {"src": f"{embed.origin}{LINK_PATH}?" + urllib.parse.urlencode({"href": target, "target": "_top"})}
    if sandbox:
        attributes["sandbox"] = sandbox
    place_block(stub, "iframe", attributes, page=dashboard["page"])
    wait_until(lambda: LINK_PATH in embed.shown(), 20, "the frame's link page")

    click_block(run, window)
    if sandbox:
        stub.run_js("document.querySelectorAll('iframe').forEach((f) => f.remove()); return true",
                    page=dashboard["page"])
        click_barrier(stub, run, window, dashboard["page"], f"{embed.origin}/barrier")

    assert home.wait_opened(1) == [f"{embed.origin}/barrier" if sandbox else target]
    assert still_on(stub, dashboard)
    assert run.window_ids() == [window]
