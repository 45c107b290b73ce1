"""The update path runs in a helper program beside the main one, which the update task starts
for its attempt: the window's process never loads the libraries that read what an update host
sends. A program folder whose helper is missing or damaged still starts and shows the planner;
only the update attempt is gone, silently."""

import json
import os
import subprocess
import threading
import time

import pytest

from harness.program_folder import program_folder
from harness.waiting import wait_until
from update_host import Answer, json_answer
from update_releases import PACKAGE_PATH, InstallerRuns, recording_installer_zip, tampered

# The update_host and releases fixtures.
pytest_plugins = ["update_fixtures"]

# Long enough for a check that would come: it is sent once the first planner page has loaded.
QUIET_S = 2.0
UPDATE_LIBRARIES = ("libcurl", "libssl", "libcrypto", "libsodium", "libzip")
LOG_PREFIX = "zuvo-desktop update: "


def mapped_files(pid):
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps:
        return {line.split(None, 5)[5].strip() for line in maps if len(line.split(None, 5)) == 6}


def children(pid):
    """The children of every thread of `pid` (a worker thread starts the helper)."""
    found = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/children", encoding="ascii") as listed:
                found += [int(child) for child in listed.read().split()]
        except FileNotFoundError:
            continue
    return found


SCHED_IDLE = 5  # the scheduling policy's number in /proc/<pid>/stat


def io_class(pid):
    """The I/O scheduling class of `pid` as ionice names it ("idle", "best-effort: prio 4" ...)."""
    return subprocess.run(["ionice", "-p", str(pid)], capture_output=True, text=True, check=True,
                          timeout=10).stdout.strip()


def update_helpers(pid):
    """{pid: niceness} of the program's update helpers running now."""
    return {child: priority[0] for child, priority in helper_priorities(pid).items()}


def helper_priorities(pid):
    """{pid: (niceness, scheduling policy)} of the program's update helpers running now."""
    found = {}
    for child in children(pid):
        try:
            with open(f"/proc/{child}/stat", encoding="utf-8") as stat:
                fields = stat.read()
        except FileNotFoundError:
            continue
        name = fields[fields.index("(") + 1:fields.rindex(")")]
        if name == "zuvo-desktop-up":  # the command name, cut at 15 characters
            # Fields 19 (nice) and 41 (policy), counted from 1 with the pid first.
            after_name = fields[fields.rindex(")") + 2:].split()
            found[child] = (int(after_name[16]), int(after_name[38]))
    return found


@pytest.mark.parametrize("helper", ["missing", "damaged"])
def test_a_missing_or_damaged_update_helper_leaves_the_program_running_without_a_check(
        app, stub, home, settings, update_host, releases, tmp_path, helper):
    releases.publish(recording_installer_zip())
    run = app.start(program=program_folder(settings.program, tmp_path / "program", helper),
                    env_extra={"TMPDIR": str(home.root)})
    window = run.wait_window()
    stub.wait_for_report("/dashboard")
    time.sleep(QUIET_S)

    assert update_host.paths_requested() == []
    assert not InstallerRuns(home.root).started()
    assert stub.run_js("location.pathname") == "/dashboard"
    run.close(window)
    assert run.wait() == 0


def test_the_check_runs_in_the_helper_and_the_window_process_never_loads_its_libraries(
        app, stub, home, settings, update_host, tmp_path):
    hold = threading.Event()
    no_newer = json.dumps({"version": settings.version, "platforms": {}}).encode()
    update_host.serve_manifest(Answer(200, no_newer, "application/json", hold=hold))
    run = app.start(program=program_folder(settings.program, tmp_path / "program"),
                    env_extra={"TMPDIR": str(home.root)})
    window = run.wait_window()
    update_host.wait_for_request("/desktop/latest.json")
    stub.wait_for_report("/dashboard")
    # While the host holds its answer the helper waits, as background work beside the window: in
    # the idle scheduling class and I/O priority, and niced where that class would be refused.
    ((helper, priority),) = helper_priorities(run.pid).items()
    assert priority == (10, SCHED_IDLE)
    assert io_class(helper) == "idle"
    hold.set()
    # No newer release: the helper ends, and nothing of it stays in the program.
    wait_until(lambda: update_helpers(run.pid) == {}, 10, "the update helper to end")
    loaded = [path for path in mapped_files(run.pid) if any(name in path for name in UPDATE_LIBRARIES)]
    assert loaded == []
    run.close(window)
    assert run.wait() == 0


@pytest.mark.parametrize("zuvo_log, logged", [("update", True), ("other", False), (None, False)])
def test_a_refused_update_says_why_in_one_line_only_when_the_update_log_is_asked_for(
        app, stub, home, update_host, releases, zuvo_log, logged):
    # A package changed after signing, offered at an address whose query carries a token.
    signature = releases.sign(recording_installer_zip())
    update_host.serve(PACKAGE_PATH, Answer(200, tampered(recording_installer_zip())))
    manifest = releases.manifest(signature)
    (entry,) = manifest["platforms"].values()
    entry["url"] += "?token=s3cret"
    update_host.serve_manifest(json_answer(json.dumps(manifest)))
    env = {"TMPDIR": str(home.root), **({"ZUVO_LOG": zuvo_log} if zuvo_log else {})}

    run = app.start(env_extra=env)
    window = run.wait_window()
    update_host.wait_for_request(PACKAGE_PATH, "over")
    wait_until(lambda: update_helpers(run.pid) == {}, 20, "the update helper to end")
    run.close(window)
    assert run.wait() == 0

    lines = [line for line in run.stderr_text().splitlines() if line.startswith(LOG_PREFIX)]
    expected = (f"{LOG_PREFIX}the download of 3.0.0 from {update_host.url(PACKAGE_PATH)} failed: "
                "The signature verification failed")
    assert lines == ([expected] if logged else [])
    assert "s3cret" not in run.stderr_text()
    assert not InstallerRuns(home.root).started()


def test_the_update_check_waits_for_the_first_planner_page(app, stub, home, settings, update_host):
    no_newer = json.dumps({"version": settings.version, "platforms": {}}).encode()
    update_host.serve_manifest(Answer(200, no_newer, "application/json"))
    stub.stop()
    run = app.start(env_extra={"TMPDIR": str(home.root)})
    window = run.wait_window()
    # The start-up page waits for the planner, and the update task for the first planner page (it
    # would give up waiting only after 10 s): the engine's start-up goes first.
    time.sleep(QUIET_S)
    assert update_host.paths_requested() == []
    stub.start()
    stub.wait_for_report("/dashboard", timeout=30)
    update_host.wait_for_request("/desktop/latest.json")
    run.close(window)
    assert run.wait() == 0


def test_a_planner_that_never_answers_does_not_keep_the_update_check_back(app, stub, home, settings, update_host):
    no_newer = json.dumps({"version": settings.version, "platforms": {}}).encode()
    update_host.serve_manifest(Answer(200, no_newer, "application/json"))
    stub.stop()
    run = app.start(env_extra={"TMPDIR": str(home.root)})
    window = run.wait_window()
    # After its bound of 10 s the update task goes ahead without a planner page.
    update_host.wait_for_request("/desktop/latest.json", timeout=40)
    assert stub.reports == []
    run.close(window)
    assert run.wait() == 0
