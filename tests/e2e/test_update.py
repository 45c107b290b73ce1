"""The silent self-update: one check at every start, and a verified package handed to its
installer, which ends the program.

The update host is scripted per test (update_host.py); releases are signed in
the test with the build's minisign key. The installer in a release is a shell
script named setup.exe that records how it was started (update_fixtures.py),
so the command line the program builds is seen as the installer receives it.
Every start gets TMPDIR in the private home, where the work folders go.
"""

import json
import os
import re
import socket
import subprocess

import pytest

from harness.single_copy import SCHEME, start_running_copy
from harness.waiting import wait_until
from update_releases import (
    OFFERED_VERSION,
    PACKAGE_PATH,
    RECORDING_INSTALLER,
    InstallerRuns,
    recording_installer_zip,
    tampered,
)
from update_host import MANIFEST_PATH, Answer, json_answer

# The update_host and releases fixtures.
pytest_plugins = ["update_fixtures"]

STATE_FOLDER = "com.zuvojourneys.app"
PLANNER_HEADER_COLOUR = "1C5C34"  # the planner stub's page header
SAVED_STATE = b"""{
  "main": {
    "width": 1000,
    "height": 700,
    "x": 40,
    "y": 30,
    "prev_x": 40,
    "prev_y": 30,
    "maximized": false,
    "visible": true,
    "decorated": true,
    "fullscreen": false
  }
}"""


def private_temp(home):
    folder = home.root / "tmp"
    folder.mkdir(exist_ok=True)
    return folder


def start(app, home, *args):
    return app.start(*args, env_extra={"TMPDIR": str(private_temp(home))})


def work_folders(home):
    return sorted(path.name for path in private_temp(home).iterdir())


def shows_planner_header(run, window, path):
    """Screenshots the screen; true when the window's top-left corner shows the planner's header."""
    run.screenshot(path)
    inner = run.geometry(window)
    colour = subprocess.run(["convert", str(path), "-format", f"%[hex:u.p{{{inner.inner_x + 8},{inner.inner_y + 8}}}]",
                             "info:"], capture_output=True, text=True, check=True, timeout=20).stdout.strip()
    return colour.upper() == PLANNER_HEADER_COLOUR


def assert_window_keeps_working(run, window, stub):
    """The planner page answers, a shortcut navigates, and closing ends the program with 0."""
    assert stub.run_js("location.pathname") == "/dashboard"
    since = len(stub.reports)
    run.key(window, "ctrl+2")
    stub.wait_for_report("/trips", since=since)
    assert run.running()
    run.close(window)
    assert run.wait() == 0


# How the accepted release is signed: minisign's default (over the package's BLAKE2b digest), and
# its legacy form (over the package itself) with a trusted comment that states no version.
ACCEPTED_SIGNATURES = [
    pytest.param({}, id="prehashed-signed-version"),
    pytest.param({"legacy": True, "trusted_comment": "built by the release job"}, id="legacy-no-signed-version"),
]


@pytest.mark.parametrize("signing", ACCEPTED_SIGNATURES)
def test_a_newer_release_is_handed_to_its_installer_with_the_arguments_and_the_program_ends(
        app, stub, home, settings, update_host, releases, signing):
    state_file = home.config_home / STATE_FOLDER / ".window-state.json"
    state_file.parent.mkdir(parents=True)
    state_file.write_bytes(SAVED_STATE)
    releases.publish(recording_installer_zip(), **signing)
    runs = InstallerRuns(home.root)
    link = f"{SCHEME}://open?path=/trips"

    run = start(app, home, link)

    assert run.wait() == 0, run.stderr_text()
    wait_until(runs.started, 10, "the installer to record its arguments")
    assert runs.arguments() == ["/P", "/UPDATE", "/R", "/ARGS", link]
    # Started from its work folder, which stays for it.
    folder = re.escape(str(private_temp(home)))
    assert re.fullmatch(rf"{folder}/ZUVO-{OFFERED_VERSION}-updater-[A-Za-z0-9]{{6}}/setup\.exe", runs.program())
    assert os.access(runs.program(), os.X_OK)
    # Ended with no exit event: the window state was not written.
    assert state_file.read_bytes() == SAVED_STATE

    manifest_request, package_request = update_host.requests
    assert (manifest_request["path"], package_request["path"]) == (MANIFEST_PATH, PACKAGE_PATH)
    assert manifest_request["headers"]["accept"] == "application/json"
    assert package_request["headers"]["accept"] == "application/octet-stream"
    for request in update_host.requests:
        assert request["headers"]["user-agent"] == f"updater/{settings.version}"

    # While the installer still runs, the lock is free: the next start opens a window of its own.
    update_host.serve_manifest(Answer(204))
    successor, _ = start_running_copy(app, stub)
    assert successor.running()
    runs.release()


def zip_release(releases, **options):
    releases.publish(recording_installer_zip(), **options)


def cut_manifest(releases):
    """A manifest offering a good release, whose body stops halfway."""
    body = json.dumps(releases.publish(recording_installer_zip())).encode()
    releases.host.serve_manifest(Answer(200, body, "application/json", cut_after_bytes=len(body) // 2))


def huge_manifest(releases):
    """Four megabytes of notes; read whole, the manifest leads to the package (a tampered one)."""
    package = recording_installer_zip()
    manifest = releases.publish(package, served=tampered(package))
    releases.host.serve_manifest(json_answer(json.dumps({**manifest, "notes": "n" * (4 * 1024 * 1024)})))


# (arrange the update host, the paths the program must request, in order)
NOTHING_TO_INSTALL = [
    pytest.param(lambda releases: releases.host.serve_manifest(Answer(204)), [MANIFEST_PATH], id="no-content"),
    pytest.param(lambda releases: zip_release(releases, version=releases.current_version), [MANIFEST_PATH],
                 id="release-not-newer"),
    pytest.param(lambda releases: zip_release(releases, served=tampered(recording_installer_zip())),
                 [MANIFEST_PATH, PACKAGE_PATH], id="package-changed-after-signing"),
    pytest.param(lambda releases: zip_release(releases, secret_key=releases.other_secret_key()),
                 [MANIFEST_PATH, PACKAGE_PATH], id="signed-with-another-key"),
    pytest.param(lambda releases: zip_release(releases, trusted_comment="version:2.9.1"),
                 [MANIFEST_PATH, PACKAGE_PATH], id="signed-for-another-version"),
    # Correctly signed, but neither a zip archive nor a Windows program nor an MSI package.
    pytest.param(lambda releases: releases.publish(RECORDING_INSTALLER.encode()),
                 [MANIFEST_PATH, PACKAGE_PATH], id="package-of-unknown-kind"),
    pytest.param(lambda releases: releases.publish(recording_installer_zip("bin/setup.exe")),
                 [MANIFEST_PATH, PACKAGE_PATH], id="installer-in-a-sub-folder"),
    # The system cannot run the installer file: the start fails, and the program stays.
    pytest.param(lambda releases: releases.publish(recording_installer_zip(content=bytes(range(1, 200)))),
                 [MANIFEST_PATH, PACKAGE_PATH], id="installer-that-will-not-start"),
    pytest.param(cut_manifest, [MANIFEST_PATH], id="manifest-broken-off"),
    pytest.param(lambda releases: zip_release(releases, cut_after_bytes=len(recording_installer_zip()) // 2),
                 [MANIFEST_PATH, PACKAGE_PATH], id="package-broken-off"),
    pytest.param(lambda releases: releases.host.serve_manifest(json_answer('{"version": "3.0.0", "platforms": {')),
                 [MANIFEST_PATH], id="manifest-not-json"),
    pytest.param(huge_manifest, [MANIFEST_PATH, PACKAGE_PATH], id="manifest-of-megabytes"),
]


@pytest.mark.parametrize("arrange, requested", NOTHING_TO_INSTALL)
def test_a_release_that_cannot_be_installed_starts_nothing_and_the_window_keeps_working(
        app, stub, home, update_host, releases, arrange, requested):
    arrange(releases)

    run = start(app, home)
    window = run.wait_window()
    stub.wait_for_report("/dashboard")
    # The last answer the program asked for has been delivered, or broken off, in full.
    update_host.wait_for_request(requested[-1], "over")

    assert_window_keeps_working(run, window, stub)
    assert update_host.paths_requested() == requested
    assert not InstallerRuns(home.root).started()
    assert work_folders(home) == []


def test_closing_the_window_during_a_slow_download_ends_the_program_and_starts_nothing(
        app, stub, home, update_host, releases):
    # A large package that arrives 4 KiB every 0.2 s: about a minute in all.
    package = recording_installer_zip() + os.urandom(1024 * 1024)
    releases.publish(package, drip_bytes=4096, drip_interval_s=0.2)
    run = start(app, home)
    window = run.wait_window()
    update_host.wait_for_request(PACKAGE_PATH, "started")

    run.close(window)

    assert run.wait() == 0
    download = update_host.wait_for_request(PACKAGE_PATH, "client-gone")
    assert download["sent_bytes"] < len(package)
    assert not InstallerRuns(home.root).started()
    assert work_folders(home) == []


def test_an_unreachable_update_host_changes_nothing_the_user_sees(app, stub, home, settings, tmp_path):
    with socket.socket() as probe:
        assert probe.connect_ex(("127.0.0.1", settings.update_port)) != 0, "nothing may listen on the update port"
    run = start(app, home)
    window = run.wait_window()
    stub.wait_for_report("/dashboard")

    assert run.window_ids() == [window]
    wait_until(lambda: shows_planner_header(run, window, tmp_path / "unreachable-update-host.png"), 10,
               "the planner page to be painted")
    assert_window_keeps_working(run, window, stub)
    assert not InstallerRuns(home.root).started()
