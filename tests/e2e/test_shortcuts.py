"""The four keyboard shortcuts, typed into the real window.

A recorder put into the current planner page keeps every keydown it sees
(after the shortcut listener has had its turn, so with its default-prevented
flag) in session storage, which the next page reports. A plain "z" makes the
recording page itself move on: when it arrives there, the keys before it
navigated nowhere.
"""

import json

import pytest

from harness import x_windows
from harness.single_copy import page_requests_since
from harness.waiting import wait_until

START_PATH = "/dashboard"
AFTER_KEYS_PATH = "/settings"
AFTER_KEYS_SEARCH = "?after-keys"
NEUTRAL_PATH = "/notes"
MODIFIER_KEYS = {"Control", "Shift", "Alt", "Meta", "Super", "OS", "CapsLock", "NumLock"}

KEY_RECORDER = """
sessionStorage.setItem("keys", "[]");
const field = document.getElementById("field");
field.addEventListener("input", () => sessionStorage.setItem("typed", field.value));
window.addEventListener("keydown", (event) => {
  const keys = JSON.parse(sessionStorage.getItem("keys"));
  keys.push({key: event.key, ctrl: event.ctrlKey, shift: event.shiftKey, alt: event.altKey,
             meta: event.metaKey, prevented: event.defaultPrevented});
  sessionStorage.setItem("keys", JSON.stringify(keys));
  if (event.key === "z" && !event.ctrlKey) location.assign("%s%s");
});
if (%s) field.focus();
return document.activeElement === field;
"""

SHORTCUTS = [
    ("ctrl+n", "n", "/plan"),
    ("ctrl+1", "1", "/dashboard"),
    ("ctrl+2", "2", "/trips"),
    ("ctrl+comma", ",", "/settings"),
]


def start_on_dashboard(app, stub):
    run = app.start()
    window = run.wait_window()
    stub.wait_for_report(START_PATH)
    return run, window


def open_neutral_page(stub):
    since = len(stub.reports)
    stub.run_js(f"location.assign({json.dumps(NEUTRAL_PATH)})")
    return stub.wait_for_report(NEUTRAL_PATH, since=since)


def record_keys(stub, in_field=False):
    """Puts the recorder into the current page; returns the report index to wait from."""
    since = len(stub.reports)
    assert stub.run_js(KEY_RECORDER % (AFTER_KEYS_PATH, AFTER_KEYS_SEARCH, "true" if in_field else "false")) == in_field
    return since


def recorded_keys(report):
    """The non-modifier keydowns the previous page saw, in order."""
    return [key for key in json.loads(report["session"]["keys"]) if key["key"] not in MODIFIER_KEYS]


def press_raw(run, window, *keys):
    """Presses keys exactly as given: unlike `run.key`, lock keys stay as they are set."""
    x_windows.activate(run.display, window)
    x_windows.run_tool(run.display, "xdotool", "key", "--delay", "50", *keys)


@pytest.mark.parametrize("combo, key, path", SHORTCUTS, ids=[combo for combo, _, _ in SHORTCUTS])
def test_shortcut_opens_its_planner_page_also_from_the_text_field(app, stub, settings, combo, key, path):
    run, window = start_on_dashboard(app, stub)

    # From a page that no shortcut leads to, so that every press leads to a new URL.
    before = open_neutral_page(stub)
    since = record_keys(stub)
    run.key(window, combo)
    report = stub.wait_for_report(since=since)
    assert report["href"] == settings.origin + path
    assert report["historyLength"] == before["historyLength"] + 1
    assert recorded_keys(report) == [
        {"key": key, "ctrl": True, "shift": False, "alt": False, "meta": False, "prevented": True}]

    before = open_neutral_page(stub)
    since = record_keys(stub, in_field=True)
    run.type_text(window, "x")
    run.key(window, combo)
    report = stub.wait_for_report(since=since)
    assert report["href"] == settings.origin + path
    assert report["historyLength"] == before["historyLength"] + 1
    assert report["session"]["typed"] == "x"  # the shortcut's character never reached the field
    assert [(k["key"], k["prevented"]) for k in recorded_keys(report)] == [("x", False), (key, True)]


@pytest.mark.parametrize("combo, key", [
    ("ctrl+shift+n", "N"),
    ("ctrl+alt+1", "1"),
    ("ctrl+super+n", "n"),
    ("ctrl+super+comma", ","),
])
def test_shortcut_with_another_modifier_is_left_to_the_page(app, stub, combo, key):
    run, window = start_on_dashboard(app, stub)
    since_request = len(stub.requests)
    since = record_keys(stub)

    run.key(window, combo, "z")

    report = stub.wait_for_report(since=since)
    assert (report["path"], report["search"]) == (AFTER_KEYS_PATH, AFTER_KEYS_SEARCH)
    pressed, barrier = recorded_keys(report)
    assert (pressed["key"], pressed["ctrl"], pressed["prevented"]) == (key, True, False)
    assert barrier["key"] == "z"
    assert page_requests_since(stub, since_request) == [AFTER_KEYS_PATH]


@pytest.mark.parametrize("keys, key, path", [
    (("Caps_Lock", "ctrl+n", "Caps_Lock"), "N", "/plan"),
    # xdotool turns Num Lock on for the keypad's 1 and off again.
    (("ctrl+KP_1",), "1", "/dashboard"),
], ids=["caps-lock", "keypad"])
def test_shortcut_works_with_lock_keys(app, stub, settings, keys, key, path):
    run, window = start_on_dashboard(app, stub)
    since = record_keys(stub)

    press_raw(run, window, *keys)

    report = stub.wait_for_report(since=since)
    assert report["href"] == settings.origin + path
    assert recorded_keys(report) == [
        {"key": key, "ctrl": True, "shift": False, "alt": False, "meta": False, "prevented": True}]


@pytest.mark.parametrize("switch_off", ["delete window.__ZUVO_DESKTOP__", "window.__ZUVO_DESKTOP__ = false",
                                        "window.__ZUVO_DESKTOP__ = null"])
def test_page_without_the_bridge_object_has_no_shortcuts(app, stub, settings, switch_off):
    run, window = start_on_dashboard(app, stub)
    stub.run_js(switch_off)
    since_request = len(stub.requests)
    since = record_keys(stub)

    run.key(window, "ctrl+2", "z")

    report = stub.wait_for_report(since=since)
    assert (report["path"], report["search"]) == (AFTER_KEYS_PATH, AFTER_KEYS_SEARCH)
    assert [(k["key"], k["prevented"]) for k in recorded_keys(report)] == [("2", False), ("z", False)]
    assert page_requests_since(stub, since_request) == [AFTER_KEYS_PATH]
    # The next document gets its own bridge object, and with it the shortcuts.
    assert report["bridge"]["origin"] == settings.origin
    since = len(stub.reports)
    run.key(window, "ctrl+2")
    assert stub.wait_for_report(since=since)["path"] == "/trips"


def test_shortcut_reads_the_origin_when_pressed(app, stub, settings):
    run, window = start_on_dashboard(app, stub)
    stub.run_js(f"window.__ZUVO_DESKTOP__.origin = {json.dumps(settings.origin + '/later')}")
    since = len(stub.reports)

    run.key(window, "ctrl+n")

    assert stub.wait_for_report(since=since)["href"] == settings.origin + "/later/plan"


def test_shortcut_on_the_start_up_page_skips_the_probe(app, stub, settings):
    stub.manifest_status = None  # every probe fails: only the shortcut can leave the start-up page
    run = app.start()
    window = run.wait_window()
    wait_until(lambda: stub.requests_to("/manifest.webmanifest"), 20, "the start-up page's first probe")

    run.key(window, "ctrl+2")

    report = stub.wait_for_report()
    assert report["href"] == settings.origin + "/trips"
    # Pushed, not replaced: the start-up page stays behind it in the history.
    assert report["historyLength"] == 2
    assert page_requests_since(stub, 0) == ["/trips"]
