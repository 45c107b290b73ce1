"""What a program's windows say, read through the desktop's accessibility interface (AT-SPI),
as a screen reader reads it: for texts that no window property carries, such as a dialog's.

The program must be started with its accessibility bridge on (`BRIDGE_ON` in its environment);
the AT-SPI bus is started on the test's session bus when first asked for.
"""

import json
import subprocess
import sys

# The harness turns the bridge off for every start (see program.py); None removes that setting.
BRIDGE_ON = {"NO_AT_BRIDGE": None}

# Prints, as JSON, the names of the labels and buttons of process argv[1] that are showing.
_READ_TEXTS = r"""
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
pid, texts = int(sys.argv[1]), []
def walk(node, depth):
    if node is None or depth > 40:
        return
    if not node.get_state_set().contains(Atspi.StateType.SHOWING):
        return
    if node.get_role_name() in ("label", "push button"):
        texts.append(node.get_name())
    for index in range(node.get_child_count()):
        walk(node.get_child_at_index(index), depth + 1)
desktop = Atspi.get_desktop(0)
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    if application is not None and application.get_process_id() == pid:
        for window in range(application.get_child_count()):
            walk(application.get_child_at_index(window), 0)
print(json.dumps(texts))
"""


def showing_texts(app, pid):
    """The texts of the labels and buttons showing in the windows of process `pid`, in tree order."""
    finished = subprocess.run([sys.executable, "-c", _READ_TEXTS, str(pid)], env=app.env(BRIDGE_ON),
                              capture_output=True, text=True, timeout=60, check=True)
    return json.loads(finished.stdout.splitlines()[-1])
