"""The release checker: the program's own update check, download and verification against a
manifest, and the installer command line the program would start, with nothing installed.
"""

import json
import re
import subprocess

import pytest

from update_releases import (
    PACKAGE_PATH,
    RECORDING_INSTALLER,
    recording_installer_zip,
    tampered,
)
from update_host import Answer

# The update_host and releases fixtures.
pytest_plugins = ["update_fixtures"]

CHECKER_IN_BUILD = "zuvo-release-check"
WORK_FOLDER = r"ZUVO-3\.0\.0-updater-[A-Za-z0-9]{6}"


def run_checker(settings, tmp_path, manifest, *arguments):
    """(exit code, standard output) of the checker; its temporary folder must be empty after."""
    checker = settings.build_dir / CHECKER_IN_BUILD
    if not checker.exists():
        raise FileNotFoundError(f"{checker} is missing; build the target zuvo-release-check")
    temp = tmp_path / "checker-tmp"
    temp.mkdir(exist_ok=True)
    finished = subprocess.run([str(checker), manifest, *arguments],
                              capture_output=True, text=True, timeout=60, env={"TMPDIR": str(temp)})
    assert list(temp.iterdir()) == [], "the checker leaves nothing behind"
    return finished.returncode, finished.stdout


# Stands for the test build's version in the lines below.
CURRENT = "<current version>"

# (arrange the update host, program arguments, exit code, lines the output must hold, as regexes)
DECISIONS = [
    pytest.param(lambda r: r.publish(recording_installer_zip()), (), 0,
                 [f"current version: {CURRENT}", "offered version: 3.0.0",
                  r"platform entry: linux-\w+-nsis https://localhost:\d+/pkg\.zip",
                  "signature: verified", r"signed version: verified \(trusted comment: version:3\.0\.0\)",
                  rf"installer: .*/{WORK_FOLDER}/setup\.exe", "parameters: /P /UPDATE /R /ARGS",
                  "the program would install 3.0.0"], id="zip-release"),
    pytest.param(lambda r: r.publish(recording_installer_zip()),
                 ("zuvo-desktop://open?path=/trips", "C:\\My Files\\"), 0,
                 [re.escape(r'parameters: /P /UPDATE /R /ARGS "zuvo-desktop://open?path=/trips" "C:\My Files\\"')],
                 id="relaunch-arguments-quoted"),
    pytest.param(lambda r: r.publish(b"MZ" + bytes(64)), (), 0,
                 [rf"installer: .*/{WORK_FOLDER}/ZUVO-3\.0\.0-installer\.exe"], id="windows-program"),
    pytest.param(lambda r: r.publish(recording_installer_zip(), served=tampered(recording_installer_zip())), (), 3,
                 ["download and verification failed: The signature verification failed",
                  "the program would not install 3.0.0"], id="tampered"),
    pytest.param(lambda r: r.publish(recording_installer_zip(), trusted_comment="version:2.9.1"), (), 3,
                 [re.escape("download and verification failed: The update was signed for version 2.9.1 but the "
                            "update endpoint announced version 3.0.0. The endpoint response may have been tampered "
                            "with to force installing a different release.")], id="signed-for-another-version"),
    # Accepted, but a release that states no signed version could be offered again under any newer
    # version: the checker says so plainly.
    pytest.param(lambda r: r.publish(recording_installer_zip(), trusted_comment="built by the release job"), (), 0,
                 [r"signed version: none \(trusted comment: built by the release job\)",
                  r"warning: the signature does not state the version it was signed for, so this package could be "
                  r"offered again under any newer manifest version; sign it with a trusted comment holding "
                  r"version:3\.0\.0", "the program would install 3.0.0"], id="no-signed-version"),
    pytest.param(lambda r: r.publish(RECORDING_INSTALLER.encode()), (), 4,
                 ["installer not found: invalid updater binary format"], id="not-an-installer"),
    pytest.param(lambda r: r.host.serve_manifest(Answer(204)), (), 1, ["no update: .*"], id="no-content"),
    pytest.param(lambda r: r.host.serve_manifest(Answer(404)), (), 2,
                 ["check failed: Could not fetch a valid release JSON from the remote"], id="manifest-not-found"),
]


@pytest.mark.parametrize("arrange, arguments, expected_code, expected_lines", DECISIONS)
def test_checker_prints_the_decision_and_the_installer_command(settings, tmp_path, update_host, releases,
                                                                 arrange, arguments, expected_code, expected_lines):
    arrange(releases)

    code, output = run_checker(settings, tmp_path, settings.update_endpoint, *arguments)

    assert code == expected_code, output
    lines = output.splitlines()
    for expected in (expected.replace(CURRENT, re.escape(settings.version)) for expected in expected_lines):
        assert any(re.fullmatch(expected, line) for line in lines), f"{expected!r} not in:\n{output}"
    # A warning only where one is expected.
    assert (any(line.startswith("warning:") for line in lines)
            == any(expected.startswith("warning:") for expected in expected_lines)), output


def test_checker_reads_a_manifest_file_and_fetches_its_package(settings, tmp_path, update_host, releases):
    manifest = releases.publish(recording_installer_zip())
    update_host.serve_manifest(Answer(500))  # the endpoint is not asked
    manifest_file = tmp_path / "latest release.json"
    manifest_file.write_text(json.dumps(manifest), encoding="utf-8")

    code, output = run_checker(settings, tmp_path, str(manifest_file))

    assert code == 0, output
    assert "the program would install 3.0.0" in output.splitlines()
    assert update_host.paths_requested() == [PACKAGE_PATH]
