"""Frames inside planner pages, and the main frame's own navigations, in the real window.

A frame is not the page: whatever a frame navigates to opens nothing outside
the program, starts no sign-in hand-off and leaves the top window where it
is, unless the user's own click inside the frame asked for it. The main frame
keeps the navigation rules, with real pointer clicks and with scripts that
run without one. A second loopback HTTPS site plays the foreign embed.
"""

import json
import socket

import pytest

from embed_host import MAILTO_LINK_PATH, MAILTO_TARGET
from harness.page_tools import SIGN_IN_STATE_KEY, click_block, place_block, start_on_dashboard, still_on
from harness.waiting import wait_until

BARRIER_PATH = "/frame-barrier"


def stored_state(stub, report):
    return stub.run_js(f"sessionStorage.getItem({SIGN_IN_STATE_KEY!r})", page=report["page"])


def wait_shown(embed, path):
    return wait_until(lambda: path in embed.shown(), 20, f"the embed page {path} to be shown")


def insert_frame_js(attributes, srcdoc=None):
    """Appends an iframe with `attributes` (and a `srcdoc` page, if given) to the page."""
    srcdoc_line = f"frame.srcdoc = {json.dumps(srcdoc)};" if srcdoc is not None else ""
    return (f"const frame = document.createElement('iframe');"
            f"for (const [name, value] of Object.entries({json.dumps(attributes)})) frame.setAttribute(name, value);"
            f"{srcdoc_line} document.body.appendChild(frame); return true")


def self_navigating_frame(targets, barrier):
    """A sandboxed frame (scripts only, no top navigation) that assigns each of `targets` to its own
    location in turn, then goes to `barrier`, whose page tells the embed site it was shown."""
    steps = [*targets, barrier]
    script = ("const steps = %s; let i = 0;"
              "const next = () => { location = steps[i++]; if (i < steps.length) setTimeout(next, 150); };"
              "next();") % json.dumps(steps)
    return {"sandbox": "allow-scripts"}, f"<!doctype html><body>frame<script>{script}</script></body>"


# What a planner page's script puts into the page, with no user gesture anywhere.
FRAME_ROWS = [
    pytest.param("src", "mailto:someone@example.com", id="mailto-frame"),
    pytest.param("src", "https://accounts.google.com/gsi/button?x=1", id="sign-in-button-frame"),
    pytest.param("self", ["tel:+4930123456", "tel:+4930123457"], id="sandboxed-frame-assigns-tel"),
    pytest.param("self", ["zuvo-desktop://open?path=/settings"], id="sandboxed-frame-assigns-deep-link"),
]


@pytest.mark.parametrize("kind, target", FRAME_ROWS)
def test_a_frame_opens_nothing_and_leaves_the_page(app, stub, home, embed, kind, target):
    run, window, dashboard = start_on_dashboard(app, stub)
    since = len(stub.reports)
    barrier = f"{embed.origin}{BARRIER_PATH}"

    if kind == "src":
        stub.run_js(insert_frame_js({"src": target}), page=dashboard["page"])
        # Frames are asked about in the order the page adds them.
        stub.run_js(insert_frame_js({"src": barrier}), page=dashboard["page"])
    else:
        attributes, page = self_navigating_frame(target, barrier)
        stub.run_js(insert_frame_js(attributes, page), page=dashboard["page"])
    wait_shown(embed, BARRIER_PATH)

    assert home.opened() == []
    assert stored_state(stub, dashboard) is None
    assert still_on(stub, dashboard)
    assert [r["path"] for r in stub.reports[since:]] == []
    assert run.window_ids() == [window]


def test_a_foreign_embed_loads_in_its_frame_from_its_own_site(app, stub, home, embed):
    _, _, dashboard = start_on_dashboard(app, stub)

    stub.run_js(insert_frame_js({"src": f"{embed.origin}/widget?id=7"}), page=dashboard["page"])

    wait_shown(embed, "/widget")
    assert "/widget?id=7" in embed.paths()
    assert home.opened() == []
    assert still_on(stub, dashboard)




def test_a_click_on_a_mail_link_inside_a_frame_reaches_the_handler(app, stub, home, embed):
    run, window, dashboard = start_on_dashboard(app, stub)
    place_block(stub, "iframe", {"src": f"{embed.origin}{MAILTO_LINK_PATH}"}, page=dashboard["page"])
    wait_shown(embed, MAILTO_LINK_PATH)

    click_block(run, window)

    assert home.wait_opened(1) == [MAILTO_TARGET]
    assert still_on(stub, dashboard)


def sign_in_opened(settings, opened):
    prefix = f"{settings.origin}/desktop/login?state="
    return len(opened) == 1 and opened[0].startswith(prefix) and len(opened[0]) == len(prefix) + 43


# A link in the planner page, followed with a real click: (href, what the handler gets).
MAIN_FRAME_CLICKS = [
    pytest.param("mailto:x@example.com", "same", id="mailto"),
    pytest.param("{embed}/clicked?q=1", "same", id="foreign-site-that-answers"),
    pytest.param("https://example.com/clicked", "same", id="foreign-site-out-of-reach"),
    pytest.param("https://accounts.google.com/o/oauth2/v2/auth", "sign-in", id="identity-provider"),
]


@pytest.mark.parametrize("href, handed_over", MAIN_FRAME_CLICKS)
def test_a_clicked_link_in_the_page_keeps_the_main_frame_rules(app, stub, home, settings, embed, href,
                                                               handed_over):
    run, window, dashboard = start_on_dashboard(app, stub)
    target = href.format(embed=embed.origin)
    place_block(stub, "a", {"href": target}, "link", page=dashboard["page"])

    click_block(run, window)

    opened = home.wait_opened(1)
    if handed_over == "sign-in":
        assert sign_in_opened(settings, opened), opened
        assert stored_state(stub, dashboard) == opened[0].rsplit("=", 1)[1]
    else:
        assert opened == [target]
    assert still_on(stub, dashboard)
    assert embed.shown() == []
    assert run.window_ids() == [window]


def closed_loopback_port():
    """A loopback port nothing listens on."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


# Where a planner script sends the main frame with no gesture; the handler gets the address.
SCRIPT_TARGETS = [
    pytest.param("{embed}/scripted", id="foreign-site-that-answers"),
    pytest.param("https://127.0.0.1:{closed}/refused", id="foreign-port-refusing"),
    pytest.param("https://unreachable.invalid/x", id="foreign-name-unknown"),
]


@pytest.mark.parametrize("template", SCRIPT_TARGETS)
def test_a_script_navigation_of_the_main_frame_reaches_the_handler_and_the_page_stays(app, stub, home, embed,
                                                                                      template):
    run, window, dashboard = start_on_dashboard(app, stub)
    target = template.format(embed=embed.origin, closed=closed_loopback_port())

    stub.run_js(f"location.href = {target!r}; return true", page=dashboard["page"])

    assert home.wait_opened(1, timeout=20) == [target]
    assert still_on(stub, dashboard)
    assert embed.shown() == []
    assert run.window_ids() == [window]
