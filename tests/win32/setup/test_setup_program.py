"""The setup program under Wine, in a fresh prefix made for these tests: a silent install, the
program it installed, an update over it as the running program asks for one, and the uninstaller.
The installed program's window is tested in test_installed_window.py.
"""

import os
import re
import subprocess
from pathlib import Path

import pytest

from wine_prefix import wait_for, wine  # noqa: F401 (wine: the prefix fixture)

SOURCE = Path(__file__).resolve().parents[3]
BUILD = Path(os.environ["ZUVO_WIN32_BUILD_DIR"])
INSTALLER = Path(os.environ["ZUVO_WIN32_INSTALLER"])
# The build's files that the setup program carries.
INSTALLED_FILES = [Path(path) for path in os.environ["ZUVO_WIN32_INSTALLED_FILES"].split("|")]
PROGRAM_FILE = "zuvo-desktop.exe"


def identity(field):
    text = (SOURCE / "src" / "config" / "identity.h").read_text(encoding="utf-8")
    return re.search(rf'{field} =\s*"([^"]*)"', text).group(1)


PRODUCT = identity("product_name")
VERSION = identity("version_text")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall" + "\\" + identity("identifier")
SCHEME_KEY = r"HKCU\Software\Classes" + "\\" + identity("deep_link_scheme")


class Installation:
    """Where the setup program puts things in this prefix, as Windows names them and as files."""

    def __init__(self, wine):
        self.folder = wine.variable("LOCALAPPDATA") + "\\" + PRODUCT
        self.program = self.folder + "\\" + PROGRAM_FILE
        self.shortcut = wine.variable("APPDATA") + rf"\Microsoft\Windows\Start Menu\Programs\{PRODUCT}.lnk"
        self.folder_file = wine.unix_path(self.folder)
        self.program_file = wine.unix_path(self.program)
        self.shortcut_file = wine.unix_path(self.shortcut)


@pytest.fixture(scope="module")
def places(wine):
    return Installation(wine)


@pytest.fixture
def installed(wine, places):
    """A silent install; whatever the test did, it is uninstalled after it."""
    code, out, err = wine.wine(INSTALLER, "/S")
    assert code == 0, out + err
    try:
        yield places
    finally:
        if wine.registry_key_exists(UNINSTALL_KEY):
            uninstall(wine)


def command_arguments(command_line):
    """A registry command line, a quoted program and plain switches, as arguments."""
    program, rest = re.fullmatch(r'"([^"]+)"(.*)', command_line).groups()
    return [program, *rest.split()]


def uninstall(wine):
    """Runs the uninstaller as Windows' list of programs does, and waits for it: it runs on from a
    copy of itself, and the uninstall entry is the last thing it removes."""
    command = wine.registry_values(UNINSTALL_KEY)["QuietUninstallString"]
    code, out, err = wine.wine(*command_arguments(command))
    assert code == 0, out + err
    assert wait_for(lambda: not wine.registry_key_exists(UNINSTALL_KEY), timeout=120), "the uninstaller did not end"


def read_records(file):
    """The hand-overs a running copy recorded: each the list of the arguments it was handed."""
    records, current = [], []
    if not file.exists():
        return records
    for line in file.read_text(encoding="ascii").splitlines():
        field, _, value = line.partition(" ")
        if field == "argument":
            current.append(bytes.fromhex(value).decode("utf-8"))
        elif field == "end":
            records.append(current)
            current = []
    return records


def test_a_silent_install_puts_the_program_its_shortcut_and_its_uninstall_entry_in_place(wine, installed):
    assert sorted(p.name for p in installed.folder_file.iterdir()) == sorted(
        [*(file.name for file in INSTALLED_FILES), "uninstall.exe"])
    for file in INSTALLED_FILES:
        assert (installed.folder_file / file.name).read_bytes() == file.read_bytes(), file.name
    assert PROGRAM_FILE in [file.name for file in INSTALLED_FILES]
    assert installed.program.encode("utf-16-le") in installed.shortcut_file.read_bytes(), "the shortcut's target"

    uninstall = wine.registry_values(UNINSTALL_KEY)
    assert uninstall is not None, "no uninstall entry"
    assert {name: uninstall.get(name) for name in ("DisplayName", "DisplayVersion", "Publisher", "Comments",
                                                   "InstallLocation", "DisplayIcon", "UninstallString",
                                                   "QuietUninstallString")} == {
        "DisplayName": PRODUCT,
        "DisplayVersion": VERSION,
        "Publisher": identity("publisher"),
        "Comments": identity("description"),
        "InstallLocation": installed.folder,
        "DisplayIcon": installed.program + ",0",
        "UninstallString": f'"{installed.folder}\\uninstall.exe"',
        "QuietUninstallString": f'"{installed.folder}\\uninstall.exe" /S',
    }


@pytest.mark.parametrize("arguments", [
    pytest.param([], id="no-arguments"),
    # The second would move an update elsewhere if the setup program read a /D= inside the
    # program's arguments; the third ends in a backslash after a space.
    pytest.param(["zuvo-desktop://open?path=/trips", r'x" /D=C:\elsewhere', "C:\\My Files\\"], id="quoted-arguments"),
])
def test_an_update_the_program_starts_replaces_the_install_and_starts_it_again_with_its_arguments(
        wine, installed, tmp_path, arguments):
    installed.program_file.write_bytes(b"an older program")
    installed.shortcut_file.unlink()
    # Placed as the update path places it, in a work folder of a temporary folder with a space.
    placed = tmp_path / "Temp of a user" / "ZUVO-3.0.0-updater-x7Qa2Z" / "ZUVO-3.0.0-installer.exe"
    placed.parent.mkdir(parents=True)
    placed.write_bytes(INSTALLER.read_bytes())
    records, ready = tmp_path / "records.txt", tmp_path / "ready"
    env = dict(wine.env, ZUVO_RECORD_FILE=wine.windows_path(records), ZUVO_READY_FILE=wine.windows_path(ready))
    # A running copy receives what the program started again hands over to it.
    host = wine.start(BUILD / "win32_instance_host.exe", "serve", env=env)
    try:
        assert wait_for(ready.exists), "the running copy did not come up"
        code, out, err = wine.wine(BUILD / "win32_installer_starter.exe", wine.windows_path(placed), *arguments, env=env)
        assert code == 0, out + err
        handed = wait_for(lambda: read_records(records), timeout=120)
        assert handed == [[installed.program, *arguments]]

        assert installed.program_file.read_bytes() == (BUILD / PROGRAM_FILE).read_bytes()
        assert installed.shortcut_file.exists()
        assert wine.registry_values(UNINSTALL_KEY)["InstallLocation"] == installed.folder
        assert not wine.unix_path(r"C:\elsewhere").exists()
    finally:
        wine.wine(installed.program, "quit-host", env=env)
        try:
            host.wait(timeout=30)
        except subprocess.TimeoutExpired:
            host.kill()
            host.wait()


def test_an_update_waits_for_the_program_it_replaces_to_end(wine, installed, tmp_path):
    # A program that keeps running in the installed program's place, as the program that asked
    # for the update may for a moment after the installer has started.
    installed.program_file.write_bytes((BUILD / "win32_instance_host.exe").read_bytes())
    ready = tmp_path / "ready"
    running = wine.start(installed.program, "no-window", env=dict(wine.env, ZUVO_READY_FILE=wine.windows_path(ready)))
    update = None
    try:
        assert wait_for(ready.exists), "the program did not come up"
        update = wine.start(INSTALLER, "/S", "/UPDATE")
        with pytest.raises(subprocess.TimeoutExpired):
            update.wait(timeout=5)
        assert installed.program_file.read_bytes() == (BUILD / "win32_instance_host.exe").read_bytes()
    finally:
        running.kill()
        running.wait()
    assert update.wait(timeout=120) == 0
    assert installed.program_file.read_bytes() == (BUILD / PROGRAM_FILE).read_bytes()


def test_the_uninstaller_removes_what_the_setup_program_and_the_program_put_there(wine, installed):
    # The scheme registration as the program writes it at every start.
    command = f'"{installed.program}" "%1"'
    for arguments in ([SCHEME_KEY, "/ve", "/d", "URL:" + identity("identifier") + " protocol", "/f"],
                      [SCHEME_KEY + r"\shell\open\command", "/ve", "/d", command, "/f"]):
        assert wine.wine("reg", "add", *arguments)[0] == 0
    assert wine.registry_values(SCHEME_KEY + r"\shell\open\command") == {"(Default)": command}

    uninstall(wine)
    assert not installed.folder_file.exists()
    assert not installed.shortcut_file.exists()
    assert not wine.registry_key_exists(UNINSTALL_KEY)
    assert not wine.registry_key_exists(SCHEME_KEY)
