"""The program's desktop integration for a build run from a folder: the per-user desktop entry
of the scheme (named after the identifier, as the window's WM class is), its icons in the
user's hicolor theme, what GIO and GTK make of them, files written only when they change, and
the place a packaged entry takes.
"""

import shutil
from pathlib import Path

import pytest

from harness import x_windows
from harness.desktop_entry import default_handler, png_size, read_entry, validate_entry
from harness.single_copy import DESKTOP_ENTRY_NAME, IDENTIFIER, SCHEME, gio_open, start_running_copy

MIME_TYPE = f"x-scheme-handler/{SCHEME}"
LEGACY_ENTRY_NAME = f"{IDENTIFIER}-{SCHEME}.desktop"
# Theme folder of each icon and the pixel size of its image.
THEME_ICONS = {"32x32": (32, 32), "128x128": (128, 128), "128x128@2": (256, 256)}
PROGRAM_FILES = ("zuvo-desktop", "libzuvo-desktop-gui.so")


def entry_path(home):
    return home.data_home / "applications" / DESKTOP_ENTRY_NAME


def icon_path(home, folder):
    return home.data_home / "icons" / "hicolor" / folder / "apps" / f"{IDENTIFIER}.png"


def registration_files(home):
    return [entry_path(home), home.config_home / "mimeapps.list", *(icon_path(home, f) for f in THEME_ICONS)]


def file_identity(path):
    """Inode, modification time and size: a file written anew (by a rename) differs in the inode."""
    status = path.stat()
    return status.st_ino, status.st_mtime_ns, status.st_size


def copy_program(settings, folder):
    folder.mkdir(parents=True)
    for name in PROGRAM_FILES:
        shutil.copy2(settings.program.parent / name, folder / name)
    return folder / "zuvo-desktop"


def write_mimeapps_default(home, entry_name):
    mimeapps = home.config_home / "mimeapps.list"
    mimeapps.write_text(mimeapps.read_text(encoding="utf-8") + f"{MIME_TYPE}={entry_name}\n", encoding="utf-8")


def mimeapps_default(home):
    for line in (home.config_home / "mimeapps.list").read_text(encoding="utf-8").splitlines():
        if line.startswith(f"{MIME_TYPE}="):
            return line.partition("=")[2]
    return None


def test_entry_shows_the_product_with_its_icon_and_validates(app, stub, home, settings):
    (home.data_home / "applications" / LEGACY_ENTRY_NAME).write_text(
        f"[Desktop Entry]\nType=Application\nName=old\nExec=/old/zuvo-desktop %u\nMimeType={MIME_TYPE};\n",
        encoding="utf-8")
    write_mimeapps_default(home, LEGACY_ENTRY_NAME)

    run, window = start_running_copy(app, stub)

    entry = read_entry(entry_path(home))
    program = str(settings.program.resolve())
    assert {key: entry.get(key) for key in ("Name", "Icon", "StartupNotify", "StartupWMClass", "TryExec", "Exec",
                                            "MimeType", "NoDisplay")} == {
        "Name": "ZUVO", "Icon": IDENTIFIER, "StartupNotify": "true", "StartupWMClass": IDENTIFIER,
        "TryExec": program, "Exec": f"{program} %u", "MimeType": f"{MIME_TYPE};", "NoDisplay": "true"}
    code, output = validate_entry(entry_path(home))
    assert code == 0 and "error" not in output, output
    for folder, size in THEME_ICONS.items():
        assert png_size(icon_path(home, folder)) == size
    # The entry of earlier versions is gone, and the default names the new one.
    assert not (home.data_home / "applications" / LEGACY_ENTRY_NAME).exists()
    assert mimeapps_default(home) == DESKTOP_ENTRY_NAME

    seen = default_handler(app, SCHEME)
    assert (seen["id"], seen["name"], seen["icon_names"][0]) == (DESKTOP_ENTRY_NAME, "ZUVO", IDENTIFIER)
    assert seen["icon_file"] == str(icon_path(home, "128x128"))
    # Docks match the window with the entry by its WM class.
    wm_class = x_windows.run_tool(run.display, "xprop", "-id", str(window), "WM_CLASS")
    assert wm_class.strip() == f'WM_CLASS(STRING) = "{IDENTIFIER}", "{IDENTIFIER}"'


def test_an_unchanged_registration_is_not_written_again_and_a_changed_one_is(app, stub, home):
    first, _ = start_running_copy(app, stub)
    first.terminate()
    written = {path: file_identity(path) for path in registration_files(home)}
    original_entry = entry_path(home).read_text(encoding="utf-8")

    since = len(stub.reports)
    second = app.start()
    stub.wait_for_report("/dashboard", since=since)
    second.terminate()
    assert {path: file_identity(path) for path in registration_files(home)} == written

    # An entry that no longer says what the program would write is written again; nothing else is.
    entry_path(home).write_text(original_entry.replace("StartupNotify=true", "StartupNotify=false"), encoding="utf-8")
    tampered = file_identity(entry_path(home))
    since = len(stub.reports)
    app.start()
    stub.wait_for_report("/dashboard", since=since)
    assert entry_path(home).read_text(encoding="utf-8") == original_entry
    assert file_identity(entry_path(home)) != tampered
    assert {path: file_identity(path) for path in registration_files(home)[1:]} == {
        path: identity for path, identity in written.items() if path != entry_path(home)}


def test_a_program_in_a_folder_with_reserved_characters_is_started_by_its_link(app, stub, home, settings, tmp_path):
    # A space, $, a double quote, a backtick, a backslash and a non-ASCII letter. (Not %: GIO checks
    # the program's presence on the Exec text before it undoes the %% escape, so it never starts
    # a program whose path holds one.)
    program = copy_program(settings, tmp_path / 'Zuvo $HOME "q" `b` back\\slash Jürgen')
    run = app.start(program=program)
    run.wait_window()
    stub.wait_for_report("/dashboard")
    assert read_entry(entry_path(home))["TryExec"] == str(program)
    code, output = validate_entry(entry_path(home))
    assert code == 0 and "error" not in output, output

    # GIO reads the Exec key back into that path: the started copy hands the link over.
    since = len(stub.reports)
    gio_open(app, f"{SCHEME}://open?path=/trips")
    assert stub.wait_for_report("/trips", since=since)["path"] == "/trips"


def test_a_program_in_a_folder_with_a_percent_sign_is_started_by_its_link(app, stub, home, settings, tmp_path):
    # GIO looks for the program named by the Exec text before it undoes the %% escape, so the
    # entry names a link to the program whose path holds no %.
    program = copy_program(settings, tmp_path / "at 100%")
    run = app.start(program=program)
    run.wait_window()
    stub.wait_for_report("/dashboard")
    since = len(stub.reports)
    gio_open(app, f"{SCHEME}://open?path=/trips")
    assert stub.wait_for_report("/trips", since=since)["path"] == "/trips"

    entry = read_entry(entry_path(home))
    assert "%" not in entry["Exec"].removesuffix(" %u") and "%" not in entry["TryExec"]
    assert Path(entry["TryExec"]).resolve() == program.resolve()
    code, output = validate_entry(entry_path(home))
    assert code == 0 and "error" not in output, output

    # Run from a folder without %, the entry names the program itself again and the link goes.
    run.terminate()
    plain = copy_program(settings, tmp_path / "plain")
    app.start(program=plain)
    stub.wait_for_report("/dashboard", since=len(stub.reports))
    assert read_entry(entry_path(home))["TryExec"] == str(plain)
    assert not Path(entry["TryExec"]).is_symlink()


def write_system_entry(folder, program):
    path = folder / "applications" / DESKTOP_ENTRY_NAME
    path.parent.mkdir(parents=True)
    path.write_text("[Desktop Entry]\nType=Application\nName=ZUVO\n"
                    f"Exec={program} %u\nTryExec={program}\nIcon={IDENTIFIER}\nMimeType={MIME_TYPE};\n",
                    encoding="utf-8")
    return path


# (per-user entry present before the start, whether it survives the start)
PER_USER_ENTRIES = [
    pytest.param("[Desktop Entry]\nType=Application\nName=ZUVO\nExec=/gone/zuvo-desktop %u\n"
                 f"TryExec=/gone/zuvo-desktop\nMimeType={MIME_TYPE};\nX-Zuvo-Per-User-Registration=true\n",
                 False, id="ours-for-a-removed-folder-build"),
    pytest.param("[Desktop Entry]\nType=Application\nName=My ZUVO\nExec=/usr/bin/zuvo-desktop --mine %u\n"
                 f"MimeType={MIME_TYPE};\n", True, id="the-users-own-override"),
]


@pytest.mark.parametrize("per_user_entry, kept", PER_USER_ENTRIES)
def test_a_packaged_entry_is_the_handler_and_no_entry_of_ours_hides_it(app, stub, home, settings, tmp_path,
                                                                       per_user_entry, kept):
    system = tmp_path / "system-share"
    system_entry = write_system_entry(system, settings.program.resolve())
    packaged_session = {"XDG_DATA_DIRS": f"{system}:/usr/local/share:/usr/share"}
    entry_path(home).write_text(per_user_entry, encoding="utf-8")
    write_mimeapps_default(home, DESKTOP_ENTRY_NAME)
    if not kept:
        # Its program is gone, so desktops pass over it to the packaged entry even before a start.
        assert default_handler(app, SCHEME, packaged_session)["filename"] == str(system_entry)

    app.start(env_extra=packaged_session)
    stub.wait_for_report("/dashboard")

    assert entry_path(home).exists() == kept
    if kept:
        assert entry_path(home).read_text(encoding="utf-8") == per_user_entry
    else:
        assert default_handler(app, SCHEME, packaged_session)["filename"] == str(system_entry)
    assert mimeapps_default(home) == DESKTOP_ENTRY_NAME
    assert not icon_path(home, "32x32").exists()  # the package brings its own
