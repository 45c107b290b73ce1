"""The Debian package and the release road: the release script's output passes the program's
own check and a tampered one does not; apt installs the package with its dependencies; the
installed program opens its window, is the scheme's handler through its packaged entry, asks no
update host, and apt's removal leaves no file of it behind.
"""

import base64
import json
import subprocess
from pathlib import Path

import pytest

from harness.desktop_entry import default_handler, validate_entry
from harness.single_copy import DESKTOP_ENTRY_NAME, IDENTIFIER, SCHEME, gio_open, second_start

from package_tools import package_status

INSTALLED_PROGRAM = Path("/usr/bin/zuvo-desktop")
SYSTEM_ENTRY = Path("/usr/share/applications") / DESKTOP_ENTRY_NAME
METAINFO = Path("/usr/share/metainfo") / f"{IDENTIFIER}.metainfo.xml"


def check(release, tmp_path, package=None, manifest=None):
    """(exit code, output lines) of the package build's checker on a release as a 2.8.0 program."""
    finished = subprocess.run([str(release.checker), "--current-version", "2.8.0", "--package",
                               str(package or release.package), str(manifest or release.manifest)],
                              capture_output=True, text=True, timeout=60, env={"TMPDIR": str(tmp_path)})
    return finished.returncode, finished.stdout.splitlines()


def flipped(data):
    changed = bytearray(data)
    changed[len(changed) // 2] ^= 0x01
    return bytes(changed)


def test_the_release_script_makes_a_release_the_checker_accepts(release, tmp_path):
    manifest = json.loads(release.manifest.read_text(encoding="utf-8"))
    version = subprocess.run(["dpkg-deb", "--field", str(release.package), "Version"], capture_output=True,
                             text=True, check=True).stdout.strip()
    assert manifest["version"] == version
    (key, entry), = manifest["platforms"].items()
    assert key.startswith("linux-") and key.endswith("-deb")
    assert entry["url"].endswith("/" + release.package.name)
    assert base64.b64decode(entry["signature"]) == release.signature.read_bytes()
    # minisign itself verifies it with the public key, and the trusted comment names the version.
    verified = subprocess.run(["minisign", "-V", "-p", str(release.build.parent / "keys" / "release.pub"),
                               "-m", str(release.package), "-x", str(release.signature)],
                              capture_output=True, text=True)
    assert verified.returncode == 0, verified.stderr
    assert f"Trusted comment: version:{version}" in verified.stdout

    code, lines = check(release, tmp_path)
    assert code == 0, lines
    assert "signature: verified" in lines
    assert f"the package manager would install {version}" in lines


# (how the release is spoiled, exit code, a line of the checker's output; {current}: the build's version)
SPOILED = [
    pytest.param("package", 3, "download and verification failed: The signature verification failed",
                 id="package-bytes-changed"),
    pytest.param("version", 3, "download and verification failed: The update was signed for version {current} but the "
                 "update endpoint announced version 3.0.0. The endpoint response may have been tampered with to "
                 "force installing a different release.", id="manifest-announces-another-version"),
    pytest.param("windows-installer", 4, "installer not found: the package is not a Debian package",
                 id="a-signed-windows-installer-instead"),
]


@pytest.mark.parametrize("spoil, expected_code, expected_line", SPOILED)
def test_a_tampered_release_is_refused(settings, release, tmp_path, spoil, expected_code, expected_line):
    manifest = json.loads(release.manifest.read_text(encoding="utf-8"))
    (key, entry), = manifest["platforms"].items()
    package = tmp_path / release.package.name
    if spoil == "package":
        package.write_bytes(flipped(release.package.read_bytes()))
    else:
        package.write_bytes(release.package.read_bytes())
    if spoil == "version":
        manifest["version"] = "3.0.0"
    if spoil == "windows-installer":
        # Signed by the right key for the right version: only its kind is wrong for a package build.
        package.write_bytes(b"MZ" + bytes(64))
        subprocess.run(["minisign", "-S", "-s", str(release.build.parent / "keys" / "release.key"), "-m", str(package),
                        "-x", str(tmp_path / "windows.minisig"), "-t", f"version:{settings.version}"],
                       check=True, capture_output=True, stdin=subprocess.DEVNULL)
        entry["signature"] = base64.b64encode((tmp_path / "windows.minisig").read_bytes()).decode("ascii")
    spoiled_manifest = tmp_path / "latest.json"
    spoiled_manifest.write_text(json.dumps(manifest), encoding="utf-8")

    code, lines = check(release, tmp_path, package, spoiled_manifest)

    assert code == expected_code, lines
    assert expected_line.replace("{current}", settings.version) in lines


def test_apt_installed_the_program_under_usr_with_its_desktop_files(installed):
    assert package_status() == "installed"
    files = [path for path in installed.paths if path.is_file() or path.is_symlink()]
    assert all(str(path).startswith("/usr/") for path in files), files
    assert INSTALLED_PROGRAM.is_symlink()
    assert INSTALLED_PROGRAM.resolve().parent.name == "zuvo-desktop"
    assert (INSTALLED_PROGRAM.resolve().parent / "libzuvo-desktop-gui.so") in installed.paths
    code, output = validate_entry(SYSTEM_ENTRY)
    assert code == 0 and "error" not in output, output
    validated = subprocess.run(["appstreamcli", "validate", "--no-net", str(METAINFO)], capture_output=True, text=True)
    assert validated.returncode == 0, validated.stdout + validated.stderr
    for folder in ("32x32", "128x128", "128x128@2"):
        assert Path(f"/usr/share/icons/hicolor/{folder}/apps/{IDENTIFIER}.png") in installed.paths


def test_the_installed_program_opens_its_window_and_its_links(installed, app, stub, home, update_host):
    run = app.start(program=INSTALLED_PROGRAM)
    window = run.wait_window()
    stub.wait_for_report("/dashboard")

    # The packaged entry is the handler: no per-user entry hides it, and GIO shows its name and icon.
    assert not (home.data_home / "applications" / DESKTOP_ENTRY_NAME).exists()
    seen = default_handler(app, SCHEME)
    assert (seen["filename"], seen["name"]) == (str(SYSTEM_ENTRY), "ZUVO")
    assert seen["icon_file"].startswith("/usr/share/icons/hicolor/")

    since = len(stub.reports)
    gio_open(app, f"{SCHEME}://open?path=/trips", opener="xdg-open")
    assert stub.wait_for_report("/trips", since=since)["path"] == "/trips"

    # A second start and a normal end; by then a self-updating build would long have asked the
    # update host for its manifest, and the package build asked nothing.
    code, _ = second_start(app, f"{SCHEME}://open?path=/settings")
    assert code == 0
    stub.wait_for_report("/settings", since=since)
    run.close(window)
    assert run.wait() == 0
    assert update_host.paths_requested() == []


def test_apt_remove_leaves_no_file_of_the_package(installed):
    # The last test: the others have used the install.
    assert installed.remove() == []
    assert package_status() == "not-installed"
    assert not INSTALLED_PROGRAM.exists() and not SYSTEM_ENTRY.exists()
