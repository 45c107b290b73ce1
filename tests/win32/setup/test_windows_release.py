"""The Windows release road: tools/make-release.sh --platform windows builds the setup program,
signs it, writes the manifest entry under the Windows platform key and checks it with the release
checker; the checker refuses the setup program once it is changed."""

import base64
import json
import os
import subprocess
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[3]
BUILD = Path(os.environ["ZUVO_WIN32_BUILD_DIR"]) / "release"
BASE_URL = "https://releases.example.test/desktop"
PLATFORM_KEY = "windows-x86_64-nsis"


class Release:
    def __init__(self, out, keys, output):
        self.installer = next(out.glob("zuvo-desktop-*-setup.exe"))
        self.signature = self.installer.with_name(self.installer.name + ".minisig")
        self.manifest = out / "latest.json"
        self.public_key = keys / "release.pub"
        self.checker = BUILD / "release-check" / "zuvo-release-check"
        self.output = output


@pytest.fixture(scope="module")
def release(tmp_path_factory):
    """A release made with a key of its own (no password), which its builds carry as the update key."""
    keys = tmp_path_factory.mktemp("keys")
    subprocess.run(["minisign", "-G", "-W", "-p", str(keys / "release.pub"), "-s", str(keys / "release.key")],
                   check=True, capture_output=True, stdin=subprocess.DEVNULL)
    out = tmp_path_factory.mktemp("release")
    made = subprocess.run(
        ["bash", str(SOURCE / "tools" / "make-release.sh"), "--platform", "windows", "--key", str(keys / "release.key"),
         "--base-url", BASE_URL, "--build", str(BUILD), "--out", str(out), "--previous", "2.8.0", "--",
         f"-DZUVO_UPDATE_PUBKEY_FILE={keys / 'release.pub'}"],
        cwd=SOURCE, capture_output=True, text=True, timeout=2700, stdin=subprocess.DEVNULL)
    assert made.returncode == 0, made.stdout + made.stderr
    return Release(out, keys, made.stdout)


def check(release, installer):
    """(exit code, output lines) of the release checker on the manifest, as a 2.8.0 program."""
    finished = subprocess.run([str(release.checker), "--current-version", "2.8.0", "--package", str(installer),
                               str(release.manifest)], capture_output=True, text=True, timeout=120)
    return finished.returncode, finished.stdout.splitlines()


def test_the_release_offers_the_signed_setup_program_under_the_windows_key(release):
    version = release.installer.name.removeprefix("zuvo-desktop-").removesuffix("-setup.exe")
    manifest = json.loads(release.manifest.read_text(encoding="utf-8"))
    assert manifest["version"] == version
    assert list(manifest["platforms"]) == [PLATFORM_KEY]
    entry = manifest["platforms"][PLATFORM_KEY]
    assert entry["url"] == f"{BASE_URL}/{release.installer.name}"
    assert base64.b64decode(entry["signature"]) == release.signature.read_bytes()

    verified = subprocess.run(["minisign", "-V", "-p", str(release.public_key), "-m", str(release.installer),
                               "-x", str(release.signature)], capture_output=True, text=True)
    assert verified.returncode == 0, verified.stdout + verified.stderr
    assert f"Trusted comment: version:{version}" in verified.stdout
    signature_record = base64.b64decode(release.signature.read_text().splitlines()[1])
    assert signature_record[:2] == b"ED", "prehashed"

    code, lines = check(release, release.installer)
    assert code == 0, lines
    for line in (f"platform entry: {PLATFORM_KEY} {entry['url']}", "signature: verified",
                 f"signed version: verified (trusted comment: version:{version})",
                 "parameters: /P /UPDATE /R /ARGS", f"the program would install {version}"):
        assert line in lines
    assert any(line.startswith("installer: ") and line.endswith(f"-installer.exe") for line in lines), lines
    assert f"the program would install {version}" in release.output.splitlines(), "make-release.sh ran the check"


def test_the_checker_refuses_a_changed_setup_program(release, tmp_path):
    changed = tmp_path / release.installer.name
    data = bytearray(release.installer.read_bytes())
    data[len(data) // 2] ^= 0xFF
    changed.write_bytes(bytes(data))
    code, lines = check(release, changed)
    assert code == 3, lines
    assert "download and verification failed: The signature verification failed" in lines
