"""Which host commands pages may call: the two window commands from planner pages over https,
through a drag region that really moves and maximises the window, and nothing else anywhere.

Pages that cannot be shown in this test build's window, and so are left to
the grant table's unit tests: the start-up page (a local page without a drag
region, which runs no test snippets), the QA origin and foreign hosts (the
navigation policy hands them to the default browser), subdomains of the
planner host over https (the test certificate is trusted for the planner host
only), and top-level data: and about:blank documents (the web engine refuses
the first to page scripts, and the second runs no script). A blob: document of
the planner origin stands for a page of a non-https scheme.
"""

import urllib.parse

import pytest

from harness.page_tools import (
    BLOCK_POINT,
    OTHER_BLOCK_POINTS,
    call_command,
    place_block,
    point_at,
    record_calls,
    recorded_calls,
    NOT_A_COMMAND_NAME,
    refused,
    screen_point,
    wait_pointer_reaches_page,
    wait_recorded_calls,
    xdotool,
)
from harness.waiting import wait_until

START_DRAGGING = "plugin:window|start_dragging"
TOGGLE_MAXIMIZE = "plugin:window|internal_toggle_maximize"
GRANTED = (START_DRAGGING, TOGGLE_MAXIMIZE)
DRAG_REGION = {"data-zuvo-drag-region": ""}
MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"}
DRAG_BY = (140, 90)
BARRIER_URL = "https://example.com/barrier"

# A double press needs its second press within the double-click time, while the first press
# is held until the move it starts is under way; the pause in between depends on how fast the
# page's call travels. Each test's home gives GTK a generous double-click time, so the test can
# wait for each step instead of guessing a person's timing.
DOUBLE_CLICK_TIME_MS = 4000


def start_on_dashboard(app, stub, home):
    """Starts the program with the long double-click time; (run, window id, dashboard report)."""
    settings_file = home.config_home / "gtk-3.0" / "settings.ini"
    settings_file.parent.mkdir(parents=True, exist_ok=True)
    settings_file.write_text(f"[Settings]\ngtk-double-click-time={DOUBLE_CLICK_TIME_MS}\n", encoding="utf-8")
    run = app.start()
    window = run.wait_window()
    return run, window, stub.wait_for_report("/dashboard")


def is_maximized(run, window):
    return MAXIMIZED <= run.states(window)


def outer_position(run, window):
    geometry = run.geometry(window)
    return geometry.x, geometry.y


def double_press(stub, run, window, point, page=None):
    """Presses twice at `point` of the placed block; the page then makes one call per press."""
    wait_pointer_reaches_page(stub, run, window, point, page=page)
    made = len(recorded_calls(stub, page=page))
    xdotool(run, "mousedown", "1")
    wait_recorded_calls(stub, made + 1, page=page)
    xdotool(run, "mouseup", "1")
    # A move that the first press started is over once the page sees the pointer again.
    wait_pointer_reaches_page(stub, run, window, point, page=page)
    xdotool(run, "mousedown", "1", "mouseup", "1")
    return wait_recorded_calls(stub, made + 2, page=page)[made:]


def answered(command):
    """A kept call of `command` that the host ran."""
    return {"cmd": command, "args": {}, "ok": True, "value": None}


def failed(command):
    """A kept call of `command` that the grant check refused."""
    return {"cmd": command, "args": {}, "ok": False, "error": refused(command)}


def test_a_drag_region_on_a_planner_page_moves_and_maximises_the_window(app, stub, home):
    run, window, _ = start_on_dashboard(app, stub, home)
    place_block(stub, "div", DRAG_REGION, "drag here")
    record_calls(stub)
    before = run.geometry(window)

    point_at(run, window, *BLOCK_POINT)
    xdotool(run, "mousedown", "1")
    # The move begins when the page's call is answered; only then does the pointer travel.
    assert wait_recorded_calls(stub, 1) == [answered(START_DRAGGING)]
    x, y = screen_point(run, window, *BLOCK_POINT)
    for step in range(1, 6):
        xdotool(run, "mousemove", str(x + DRAG_BY[0] * step // 5), str(y + DRAG_BY[1] * step // 5))
    xdotool(run, "mouseup", "1")
    moved = (before.x + DRAG_BY[0], before.y + DRAG_BY[1])
    wait_until(lambda: outer_position(run, window) == moved, 10, f"the window's outer position to become {moved}")

    assert double_press(stub, run, window, OTHER_BLOCK_POINTS[0]) == [answered(START_DRAGGING),
                                                                      answered(TOGGLE_MAXIMIZE)]
    wait_until(lambda: is_maximized(run, window), 10, "the window to be maximised")

    assert double_press(stub, run, window, OTHER_BLOCK_POINTS[1]) == [answered(START_DRAGGING),
                                                                      answered(TOGGLE_MAXIMIZE)]
    wait_until(lambda: not run.states(window) & MAXIMIZED, 10, "the window to be restored")
    assert outer_position(run, window) == moved


# After the page's calls are being kept, the page puts its own object where the channel was.
REPLACE_CHANNEL_JS = """
window.__zuvoDecoyCalls = 0;
window.webkit.messageHandlers.zuvo = {
  postMessage: () => { window.__zuvoDecoyCalls += 1; return Promise.resolve(null); }
};
return window.webkit.messageHandlers.zuvo.postMessage !== undefined;
"""


def test_a_page_that_replaces_the_channel_object_still_moves_the_window_from_its_drag_region(app, stub, home):
    run, window, _ = start_on_dashboard(app, stub, home)
    place_block(stub, "div", DRAG_REGION, "drag here")
    record_calls(stub)
    assert stub.run_js(REPLACE_CHANNEL_JS) is True
    before = run.geometry(window)

    point_at(run, window, *BLOCK_POINT)
    xdotool(run, "mousedown", "1")
    assert wait_recorded_calls(stub, 1) == [answered(START_DRAGGING)]
    x, y = screen_point(run, window, *BLOCK_POINT)
    for step in range(1, 6):
        xdotool(run, "mousemove", str(x + DRAG_BY[0] * step // 5), str(y + DRAG_BY[1] * step // 5))
    xdotool(run, "mouseup", "1")
    moved = (before.x + DRAG_BY[0], before.y + DRAG_BY[1])
    wait_until(lambda: outer_position(run, window) == moved, 10, f"the window's outer position to become {moved}")
    assert stub.run_js("window.__zuvoDecoyCalls") == 0


def show_plain_http_page(stub, settings):
    stub.plain_http = True
    since = len(stub.reports)
    target = f"http://{urllib.parse.urlsplit(settings.origin).hostname}:{settings.origin_port}/plain"
    stub.run_js(f"location.href = {target!r}; return true")
    return stub.wait_for_report(predicate=lambda r: r["href"] == target, since=since)


# A planner page turned into a blob: document of the planner origin; <base> keeps its
# script's relative requests on the stub.
BLOB_PAGE_JS = """
const html = await (await fetch("/blob-page", {cache: "no-store"})).text();
const page = html.replace("<head>", '<head><base href="' + location.origin + '/">');
location.href = URL.createObjectURL(new Blob([page], {type: "text/html"}));
return true;
"""


def show_blob_page(stub, settings):
    since = len(stub.reports)
    stub.run_js(BLOB_PAGE_JS)
    return stub.wait_for_report(predicate=lambda r: r["href"].startswith(f"blob:{settings.origin}/"), since=since)


@pytest.mark.parametrize("show_page", [show_plain_http_page, show_blob_page], ids=["plain-http", "blob"])
def test_the_window_commands_are_refused_on_other_planner_documents(app, stub, home, settings, show_page):
    run, window, _ = start_on_dashboard(app, stub, home)
    page = show_page(stub, settings)["page"]

    for command in GRANTED:
        assert call_command(stub, command, page=page) == {"ok": False, "error": refused(command)}

    place_block(stub, "div", DRAG_REGION, "drag here", page=page)
    record_calls(stub, page=page)
    before = run.geometry(window)
    point_at(run, window, *BLOCK_POINT)
    xdotool(run, "mousedown", "1")
    assert wait_recorded_calls(stub, 1, page=page) == [failed(START_DRAGGING)]
    x, y = screen_point(run, window, *BLOCK_POINT)
    xdotool(run, "mousemove", str(x + DRAG_BY[0]), str(y + DRAG_BY[1]), "mouseup", "1")
    assert double_press(stub, run, window, OTHER_BLOCK_POINTS[0], page=page) == [failed(START_DRAGGING),
                                                                                 failed(TOGGLE_MAXIMIZE)]
    after = run.geometry(window)
    assert (after.x, after.y, after.width, after.height) == (before.x, before.y, before.width, before.height)
    assert not run.states(window) & MAXIMIZED


OTHER_COMMANDS = [
    ("plugin:opener|open_url", {"url": "https://example.com/opened"}),
    ("plugin:process|exit", {"code": 3}),
    ("plugin:process|restart", {}),
    ("plugin:window-state|save_window_state", {"flags": 63}),
    ("plugin:window-state|restore_state", {"label": "main", "flags": 63}),
    ("plugin:updater|check", {}),
    ("plugin:updater|download_and_install", {}),
    ("plugin:deep-link|register", {"protocol": "zuvo-desktop"}),
    ("plugin:window|close", {}),
    ("plugin:window|set_fullscreen", {"value": True}),
    ("plugin:webview|create_webview_window", {"options": {"label": "second", "url": "https://example.com/"}}),
    ("plugin:window|Start_Dragging", {}),
    ("window|start_dragging", {}),
]

# Granted names with more after them: compared whole, each is refused as no command name at all.
MALFORMED_NAMES = [
    "plugin:window|internal_toggle_maximize\u0000",
    "plugin:window|start_dragging\u0000x",
    "plugin:window|internal_toggle_maximize ",
    "plugin:window|internal_toggle_maximize\n",
    "plugin:window|internal_toggle_maximiz\u00e9",
    "",
]


def test_a_planner_page_may_call_no_other_command(app, stub, home):
    run, window, dashboard = start_on_dashboard(app, stub, home)

    answers = {command: call_command(stub, command, args) for command, args in OTHER_COMMANDS}
    malformed = {name: call_command(stub, name) for name in MALFORMED_NAMES}

    assert answers == {command: {"ok": False, "error": refused(command)} for command, _ in OTHER_COMMANDS}
    assert malformed == {name: {"ok": False, "error": NOT_A_COMMAND_NAME} for name in MALFORMED_NAMES}
    # None of them ran: the program, its one window and the page are as they were, nothing was
    # opened before a later navigation was, and no window state was written.
    stub.run_js(f"location.href = {BARRIER_URL!r}; return true")
    assert home.wait_opened(1) == [BARRIER_URL]
    assert stub.run_js("location.href", page=dashboard["page"]) == dashboard["href"]
    assert run.running()
    assert run.window_ids() == [window]
    assert not run.states(window) & (MAXIMIZED | {"_NET_WM_STATE_FULLSCREEN"})
    assert list(home.root.rglob(".window-state.json")) == []


# Documents inside a planner page with an origin of their own; each tries the command channel
# and reports the outcome.
FRAME_PROBE_JS = """
(async () => {
  let outcome;
  try {
    const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zuvo;
    if (!channel) {
      outcome = "no channel";
    } else {
      await channel.postMessage({cmd: "%(command)s", args: {}});
      outcome = "allowed";
    }
  } catch (error) {
    outcome = error.message;
  }
  navigator.sendBeacon("%(origin)s/__report", JSON.stringify({path: "frame-probe", outcome}));
})();
"""

FRAMES_JS = {
    "data": "frame.src = 'data:text/html,' + encodeURIComponent('<script>' + probe + '</' + 'script>');",
    "sandboxed-srcdoc": "frame.sandbox = 'allow-scripts'; frame.srcdoc = '<script>' + probe + '</' + 'script>';",
}


@pytest.mark.parametrize("frame_kind", FRAMES_JS)
def test_a_frame_of_another_origin_cannot_use_the_planner_pages_grants(app, stub, home, settings, frame_kind):
    run, window, dashboard = start_on_dashboard(app, stub, home)
    since = len(stub.reports)
    probe = FRAME_PROBE_JS % {"command": TOGGLE_MAXIMIZE, "origin": settings.origin}

    stub.run_js(f"const probe = {probe!r}; const frame = document.createElement('iframe'); "
                f"{FRAMES_JS[frame_kind]} document.body.appendChild(frame); return true")

    outcome = stub.wait_for_report("frame-probe", since=since)["outcome"]
    assert outcome in ("no channel", refused(TOGGLE_MAXIMIZE))
    # Had the frame's call run, the page's own toggle below would restore the window instead.
    assert call_command(stub, TOGGLE_MAXIMIZE, page=dashboard["page"]) == {"ok": True, "value": None}
    wait_until(lambda: is_maximized(run, window), 10, "the window to be maximised by the page's own call")
