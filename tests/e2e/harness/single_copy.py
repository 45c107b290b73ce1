"""Helpers for tests of the single running copy and of deep links.

A second start hands its arguments to the running copy over a Unix socket in
the runtime folder and exits; the running copy brings its window forward and
passes links to the deep-link intake. These helpers start the running copy,
look at its window from the window manager's side, send hand-overs and tell
which planner pages a hand-over made the window load.
"""

import subprocess
from pathlib import Path

from . import x_windows
from .waiting import wait_until

IDENTIFIER = "com.zuvojourneys.app"
CHANNEL_NAME = f"{IDENTIFIER}-siw"
LOCK_NAME = f"{IDENTIFIER}-sim"
SCHEME = "zuvo-desktop"
DESKTOP_ENTRY_NAME = f"{IDENTIFIER}.desktop"
SENDER_IN_BUILD = Path("tools/hand-over-sender/zuvo-hand-over-sender")

# The planner page a barrier hand-over shows; no test expects a link to lead there.
BARRIER_PATH = "/settings"

# Requests of the stub's own machinery rather than page loads.
STUB_SERVICE_PATHS = {"/__report", "/__next", "/__result", "/manifest.webmanifest", "/favicon.ico"}


def start_running_copy(app, stub, *args):
    """Starts the first copy and waits for its window and its own dashboard; (run, window id)."""
    since = len(stub.reports)
    run = app.start(*args)
    window = run.wait_window()
    stub.wait_for_report("/dashboard", since=since)
    return run, window


def channel_path(home):
    return home.runtime_dir / CHANNEL_NAME


def client_windows(display):
    """The window manager's list of managed windows (_NET_CLIENT_LIST) of the whole screen."""
    text = x_windows.run_tool(display, "xprop", "-root", "_NET_CLIENT_LIST")
    return sorted(int(word.strip(","), 16) for word in text.partition("#")[2].split() if word.strip(","))


def active_window(display):
    """The focused window's id, or None when no window has the focus."""
    text = x_windows.run_tool(display, "xdotool", "getactivewindow", check=False).strip()
    return int(text) if text.isdigit() else None


def minimise(run, window):
    x_windows.run_tool(run.display, "xdotool", "windowminimize", "--sync", str(window))
    wait_until(lambda: "_NET_WM_STATE_HIDDEN" in run.states(window), 10, f"window {window} to be minimised")


def wait_brought_forward(run, window, timeout=10):
    """Waits until the window is no longer minimised and has the focus."""
    wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in run.states(window) and active_window(run.display) == window,
               timeout, f"window {window} to be unminimised and focused")


def second_start(app, *args, timeout=30):
    """Starts another copy and waits for it to end; returns (exit code, its RunningProgram)."""
    run = app.start(*args)
    return run.wait(timeout), run


def sender(settings):
    path = settings.build_dir / SENDER_IN_BUILD
    if not path.exists():
        raise FileNotFoundError(f"{path} is missing; build the target zuvo-hand-over-sender")
    return path


def send_hand_over(settings, home, kind, payload, timeout=30):
    """Runs the sender with a C-escaped payload (\\0, \\xNN, \\\\); the CompletedProcess."""
    return subprocess.run([str(sender(settings)), str(channel_path(home)), str(kind), payload],
                          capture_output=True, text=True, timeout=timeout)


def gio_open(app, link, timeout=30, opener="gio"):
    """Opens the link the desktop's way: GIO's default handler for its scheme, or xdg-open."""
    command = ["gio", "open", link] if opener == "gio" else ["xdg-open", link]
    subprocess.run(command, env=app.env(), check=True, capture_output=True, timeout=timeout)


def page_requests_since(stub, since):
    """Paths of the planner pages requested from request index `since` on."""
    return [r["path"] for r in list(stub.requests[since:]) if r["path"] not in STUB_SERVICE_PATHS]


def pages_loaded_until_barrier(app, stub, since_report, since_request, current_path):
    """The planner pages the window loaded after the given indexes, up to a barrier.

    First a snippet runs in the current page and must find it still on
    `current_path` (a page that navigated away never answers), then a second
    start brings an open link of BARRIER_PATH. Everything that loaded in
    between is what the hand-over under test did. Returns (report paths with
    repeats collapsed, page request paths), both without the barrier.
    """
    assert stub.run_js("location.pathname") == current_path
    code, _ = second_start(app, f"{SCHEME}://open?path={BARRIER_PATH}")
    assert code == 0
    barrier = stub.wait_for_report(BARRIER_PATH, since=since_report)
    reports = stub.reports[since_report:stub.reports.index(barrier)]
    paths = []
    for report in reports:
        if not paths or paths[-1] != report["path"]:
            paths.append(report["path"])
    requests = [path for path in page_requests_since(stub, since_request) if path != BARRIER_PATH]
    return paths, requests
