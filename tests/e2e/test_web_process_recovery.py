"""A page whose web process ends (a crash, the kernel's OOM killer) comes back:
the window loads again what it showed. A page that keeps ending it within a
minute ends on the start-up page's offline notice, which waits for Try again.
The web process is ended the hardest way there is, SIGKILL.
"""

import os
import signal
from pathlib import Path

from harness.waiting import wait_until
from test_startup import START_PATH, wait_offline_notice

MANIFEST_PATH = "/manifest.webmanifest"
RELOADS_PER_MINUTE = 3


def web_processes(parent_pid):
    """Pids of the web content processes the program started."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        if ppid == parent_pid and name.startswith("WebKitWebProces"):
            found.append(int(entry.name))
    return found


def kill_web_process(run):
    [pid] = wait_until(lambda: web_processes(run.pid) or None, 10, "the page's web process")
    os.kill(pid, signal.SIGKILL)
    wait_until(lambda: pid not in web_processes(run.pid), 10, f"web process {pid} to end")


def test_a_click_reaches_the_page_that_came_back_after_its_web_process_was_killed(app, stub, settings):
    run = app.start()
    window = run.wait_window()
    before = stub.wait_for_report(START_PATH)
    since = len(stub.reports)
    kill_web_process(run)
    after = stub.wait_for_report(START_PATH, since=since, timeout=15)
    # The page came back in its own history entry: Back leads where it did before.
    assert after["historyLength"] == before["historyLength"]

    link = stub.run_js("document.querySelector('a[href=\"/trips\"]').getBoundingClientRect().toJSON()")
    since = len(stub.reports)
    run.click(window, round(link["x"] + link["width"] / 2), round(link["y"] + link["height"] / 2))
    # The link was followed from the page that came back.
    assert stub.wait_for_report("/trips", since=since, timeout=15)["referrer"] == settings.origin + START_PATH
    run.close(window)
    assert run.wait() == 0, run.stderr_text()


def test_a_killed_web_process_brings_the_page_back_and_a_crash_loop_ends_on_the_notice(app, stub, tmp_path):
    run = app.start()
    window = run.wait_window()
    stub.wait_for_report(START_PATH)
    since = len(stub.reports)
    run.key(window, "ctrl+2")
    stub.wait_for_report("/trips", since=since)

    # What the window showed comes back, each time, up to the limit.
    for _ in range(RELOADS_PER_MINUTE):
        since = len(stub.reports)
        kill_web_process(run)
        report = stub.wait_for_report("/trips", since=since, timeout=15)
        assert report["path"] == "/trips"

    probes = len(stub.requests_to(MANIFEST_PATH))
    since = len(stub.reports)
    kill_web_process(run)
    button = wait_offline_notice(run, window, tmp_path / "crash-loop.png")
    # The notice waits for the user: no probe and no planner page on its own.
    assert len(stub.requests_to(MANIFEST_PATH)) == probes
    assert stub.reports[since:] == []
    assert run.window_ids() == [window]

    run.click(window, round(button.centre_x), round(button.y + button.height / 2))
    stub.wait_for_report(START_PATH, since=since, timeout=15)
    run.close(window)
    assert run.wait() == 0, run.stderr_text()
