"""The client of the stand-in engine's loopback control: a program that loads the stand-in with
ZUVO_STANDIN_CONTROL=<file> set writes the port of its control into <file>; each call is one JSON
line, answered by one, and runs on the program's UI thread. The names and arguments are those of
standin_control.h:

    with StandIn.connect(port_file) as engine:
        engine.raise_navigation(url="https://planner.example/", frame_id=0, user_initiated=True)
        engine.navigations_asked()
"""

import json
import socket
import time
from pathlib import Path


class StandInError(Exception):
    """The stand-in refused a call (no such call, bad arguments) or could not run it."""


def windows_path(path):
    """The name a Wine program gives a file of this machine: through the drive of the root folder."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


class StandIn:
    def __init__(self, connection):
        self._connection = connection
        self._reader = connection.makefile("r", encoding="utf-8", newline="\n")

    @classmethod
    def connect(cls, port_file, timeout=60, running=lambda: True):
        """Waits for the program to write its port (while `running()` holds), then connects."""
        port_file = Path(port_file)
        deadline = time.monotonic() + timeout
        while not (port_file.exists() and port_file.read_text().strip()):
            if time.monotonic() > deadline or not running():
                raise StandInError(f"no control port in {port_file}")
            time.sleep(0.1)
        connection = socket.create_connection(("127.0.0.1", int(port_file.read_text())), timeout=timeout)
        return cls(connection)

    def call(self, name, **arguments):
        self._connection.sendall((json.dumps({"call": name, **arguments}) + "\n").encode("utf-8"))
        line = self._reader.readline()
        if not line:
            raise StandInError(f"{name}: the program closed the control")
        answer = json.loads(line)
        if "error" in answer:
            raise StandInError(f"{name}: {answer['error']}")
        return answer.get("result")

    def send_raw(self, text):
        """One line as given, and the answer as it came: for tests of the control itself."""
        self._connection.sendall(text.encode("utf-8") + b"\n")
        return json.loads(self._reader.readline())

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return lambda **arguments: self.call(name, **arguments)

    def close(self):
        self._reader.close()
        self._connection.close()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()
