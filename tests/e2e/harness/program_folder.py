"""A copy of the program's folder for a test, where the update helper beside the program can be
left out, damaged, or wrapped so that its peak memory is measured."""

import shutil
import sys
from pathlib import Path

PROGRAM_FILES = ("zuvo-desktop", "libzuvo-desktop-gui.so")
UPDATE_HELPER = "zuvo-desktop-update"

# Runs the real helper as its child on the same standard input and output and writes the child's
# peak resident set (ru_maxrss, KiB) to a file beside itself once it has ended.
_MEASURING_WRAPPER = """#!{python}
import os, sys
child = os.fork()
if child == 0:
    os.execv({helper!r}, [{helper!r}])
_, status, usage = os.wait4(child, 0)
with open({record!r}, "a") as record:
    record.write(f"{{usage.ru_maxrss}}\\n")
sys.exit(os.waitstatus_to_exitcode(status))
"""


def program_folder(built_program, folder, helper="present"):
    """The program copied into `folder` with the update helper `helper`: "present", "missing",
    "damaged" (a file that cannot be run), or "measured" (the real one behind the wrapper above,
    recording into `folder / "helper-peaks"`). Returns the program's path."""
    folder.mkdir(parents=True, exist_ok=True)
    for name in PROGRAM_FILES:
        shutil.copy2(built_program.parent / name, folder / name)
    target = folder / UPDATE_HELPER
    if helper == "present":
        shutil.copy2(built_program.parent / UPDATE_HELPER, target)
    elif helper == "damaged":
        target.write_bytes(b"\x7fELF" + b"\0" * 60)
        target.chmod(0o755)
    elif helper == "measured":
        real = folder / (UPDATE_HELPER + ".real")
        shutil.copy2(built_program.parent / UPDATE_HELPER, real)
        target.write_text(_MEASURING_WRAPPER.format(python=sys.executable, helper=str(real),
                                                    record=str(folder / "helper-peaks")))
        target.chmod(0o755)
    return folder / "zuvo-desktop"


def helper_peaks_kib(program):
    """The peaks recorded by a "measured" helper, in KiB, one per run of it."""
    record = Path(program).parent / "helper-peaks"
    return [int(line) for line in record.read_text().split()] if record.exists() else []
