"""What a program's windows say, read through the desktop's accessibility interface (AT-SPI),
as a screen reader reads it: for texts that no window property carries, such as a dialog's.

`bridge_env(app)` starts the AT-SPI bus on the test's session bus and returns the environment
that a program needs to be read: its accessibility bridge on (the harness turns it off for
every start), and the bus named outright, since the address that an earlier test's bus left
on the shared screen's root window would lead nowhere. The session bus starts the AT-SPI bus
with the test's home, runtime folder and display, as a desktop session's bus would, so that
its socket is the test's own and not one that other runs on this machine share.
"""

import json
import subprocess
import sys


def _session_call(env, destination, path, method, *arguments):
    return subprocess.run(["gdbus", "call", "--session", "--dest", destination, "--object-path", path,
                           "--method", method, *arguments], env=env, capture_output=True, text=True,
                          timeout=30, check=True).stdout.strip()


def bridge_env(app):
    """Variables for `app.start(env_extra=...)` and `showing_texts`: the bridge on, this session's bus."""
    env = app.env()
    session = {name: env[name] for name in ("HOME", "XDG_RUNTIME_DIR", "DISPLAY")}
    _session_call(env, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                  "org.freedesktop.DBus.UpdateActivationEnvironment", json.dumps(session).replace('"', "'"))
    answer = _session_call(env, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
    # GVariant text of one string: ('unix:path=...,guid=...',)
    address = answer.removeprefix("('").removesuffix("',)")
    return {"NO_AT_BRIDGE": None, "AT_SPI_BUS_ADDRESS": address}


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


def showing_texts(app, pid, env):
    """The texts of the labels and buttons showing in the windows of process `pid`, in tree order,
    or None while the program or the registry is not reachable yet; `env` is what `bridge_env`
    gave."""
    finished = subprocess.run([sys.executable, "-c", _READ_TEXTS, str(pid)], env=app.env(env),
                              capture_output=True, text=True, timeout=60)
    if finished.returncode != 0:
        return None
    return json.loads(finished.stdout.splitlines()[-1]) or None
