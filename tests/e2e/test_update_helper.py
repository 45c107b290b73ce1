"""The update path lives in a module beside the program, which the update task loads on its
worker. A program folder whose module is missing or damaged still starts and shows the planner;
only the update attempt is gone, silently."""

import shutil
import time

import pytest

from update_releases import InstallerRuns, recording_installer_zip

# The update_host and releases fixtures.
pytest_plugins = ["update_fixtures"]

PROGRAM_FILES = ("zuvo-desktop", "libzuvo-desktop-gui.so")
UPDATE_MODULE = "libzuvo-desktop-update.so"
# Long enough for a check that would come: it is sent at set-up, before the first planner page.
QUIET_S = 2.0


def program_folder(settings, tmp_path, module):
    folder = tmp_path / "program"
    folder.mkdir()
    for name in PROGRAM_FILES:
        shutil.copy2(settings.program.parent / name, folder / name)
    if module == "present":
        shutil.copy2(settings.program.parent / UPDATE_MODULE, folder / UPDATE_MODULE)
    elif module == "damaged":
        (folder / UPDATE_MODULE).write_bytes(b"\x7fELF" + b"\0" * 60)
    return folder / "zuvo-desktop"


@pytest.mark.parametrize("module", ["missing", "damaged"])
def test_a_missing_or_damaged_update_module_leaves_the_program_running_without_a_check(
        app, stub, home, settings, update_host, releases, tmp_path, module):
    releases.publish(recording_installer_zip())
    run = app.start(program=program_folder(settings, tmp_path, module),
                    env_extra={"TMPDIR": str(home.root)})
    window = run.wait_window()
    stub.wait_for_report("/dashboard")
    time.sleep(QUIET_S)

    assert update_host.paths_requested() == []
    assert not InstallerRuns(home.root).started()
    assert stub.run_js("location.pathname") == "/dashboard"
    run.close(window)
    assert run.wait() == 0


def test_the_update_module_copied_beside_the_program_makes_the_check(app, stub, home, settings, update_host,
                                                                    tmp_path):
    run = app.start(program=program_folder(settings, tmp_path, "present"), env_extra={"TMPDIR": str(home.root)})
    window = run.wait_window()
    update_host.wait_for_request("/desktop/latest.json")
    stub.wait_for_report("/dashboard")
    run.close(window)
    assert run.wait() == 0
