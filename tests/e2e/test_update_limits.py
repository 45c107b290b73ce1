"""What an update host cannot do to the program: a body that never ends is cut at
the updater's limit while the window goes on working, and an installer that
will not start leaves the program as it was, one running copy that saves its
window state.

The endless bodies come from update_host.py, which stops after a bound of its
own so the machine stays safe. The body is read by the update helper, so its
memory is the helper's peak resident set (ru_maxrss, taken when it ended); the
window's process must not grow at all by the transfer.
"""

import json
import os
import resource
import subprocess
import threading

import pytest

from harness.program_folder import helper_peaks_kib, program_folder
from harness.single_copy import SCHEME, channel_path, second_start
from harness.waiting import wait_until
from test_update import assert_window_keeps_working, private_temp, start, work_folders
from update_host import MANIFEST_PATH, Answer
from update_releases import PACKAGE_PATH, InstallerRuns, recording_installer_zip

pytest_plugins = ["update_fixtures"]

MIB = 1024 * 1024
MANIFEST_LIMIT = 16 * MIB
PACKAGE_LIMIT = 32 * MIB  # the test build's package limit
# What the helper may hold besides the body: its libraries, TLS buffers.
MEMORY_SLACK = 32 * MIB
# What the window's process may gain meanwhile: the planner page's own traffic.
WINDOW_SLACK = 8 * MIB


def peak_resident_bytes(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no VmHWM for process {pid}")


def endless_manifest(releases, hold):
    releases.host.serve_manifest(Answer(200, content_type="application/json", endless_bytes=256 * MIB, hold=hold))
    return MANIFEST_PATH, MANIFEST_LIMIT


def endless_package(releases, hold):
    releases.publish(recording_installer_zip())
    releases.host.serve(PACKAGE_PATH, Answer(200, endless_bytes=PACKAGE_LIMIT + 64 * MIB, hold=hold))
    return PACKAGE_PATH, PACKAGE_LIMIT


@pytest.mark.parametrize("arrange", [endless_manifest, endless_package], ids=["manifest", "package"])
def test_an_endless_body_is_cut_at_its_limit_and_the_window_keeps_working(app, stub, home, settings, update_host,
                                                                          releases, tmp_path, arrange):
    hold = threading.Event()
    path, limit = arrange(releases, hold)

    program = program_folder(settings.program, tmp_path / "program", "measured")
    run = app.start(program=program, env_extra={"TMPDIR": str(private_temp(home))})
    window = run.wait_window()
    stub.wait_for_report("/dashboard")
    update_host.wait_for_request(path)
    baseline = peak_resident_bytes(run.pid)
    hold.set()
    answer = update_host.wait_for_request(path, "over", timeout=120)

    # The helper stopped reading shortly after its limit, far short of what the host would send.
    assert answer["outcome"] == "client-gone", answer["outcome"]
    assert limit <= answer["sent_bytes"] < limit + 16 * MIB, answer["sent_bytes"]
    peaks = wait_until(lambda: helper_peaks_kib(program), 20, "the update helper to end")
    assert len(peaks) == 1 and peaks[0] * 1024 < limit + MEMORY_SLACK, f"helper peaks {peaks} KiB"
    grown = peak_resident_bytes(run.pid) - baseline
    assert grown < WINDOW_SLACK, f"the window's process grew by {grown / MIB:.0f} MiB"
    assert_window_keeps_working(run, window, stub)
    assert not InstallerRuns(home.root).started()
    assert work_folders(home) == []


def test_the_release_checker_reports_an_endless_manifest_and_exits_non_zero(settings, tmp_path, update_host):
    update_host.serve_manifest(Answer(200, content_type="application/json", endless_bytes=256 * MIB))
    checker = settings.build_dir / "zuvo-release-check"

    def limit_address_space():
        # Room for the checker and its limit; a body read without one runs out of it.
        resource.setrlimit(resource.RLIMIT_AS, (320 * MIB, 320 * MIB))

    finished = subprocess.run([str(checker), settings.update_endpoint], capture_output=True, text=True, timeout=120,
                              env={"TMPDIR": str(tmp_path)}, preexec_fn=limit_address_space)

    assert finished.returncode == 2, (finished.returncode, finished.stdout, finished.stderr)
    assert (f"check failed: error decoding response body: the response body exceeds the limit of {MANIFEST_LIMIT} bytes"
            in finished.stdout.splitlines()), finished.stdout


def channel_identity(home):
    try:
        info = os.stat(channel_path(home))
    except FileNotFoundError:
        return None
    return info.st_ino, info.st_ctime_ns


def test_after_an_installer_that_will_not_start_the_program_stays_the_one_copy_and_saves_its_state(
        app, stub, home, update_host, releases):
    hold = threading.Event()
    # Correctly signed, but the system cannot run the installer file.
    releases.publish(recording_installer_zip(content=bytes(range(1, 200))), hold=hold)
    run = start(app, home)
    window = run.wait_window()
    stub.wait_for_report("/dashboard")
    update_host.wait_for_request(PACKAGE_PATH)
    before = channel_identity(home)
    assert before is not None
    hold.set()

    # The clean-up closed the channel before the start; once the start failed it was opened again.
    wait_until(lambda: channel_identity(home) not in (None, before), 20, "the hand-over channel to be opened again")
    wait_until(lambda: work_folders(home) == [], 10, "the work folder to be removed")
    assert not InstallerRuns(home.root).started()

    since = len(stub.reports)
    code, _ = second_start(app, f"{SCHEME}://open?path=/trips", timeout=20)
    assert code == 0
    stub.wait_for_report("/trips", since=since)
    assert run.window_ids() == [window]

    state_file = home.config_home / "com.zuvojourneys.app" / ".window-state.json"
    assert not state_file.exists()
    run.close(window)
    assert run.wait() == 0, run.stderr_text()
    saved = json.loads(state_file.read_text(encoding="utf-8"))
    assert list(saved) == ["main"] and saved["main"]["visible"] is True
