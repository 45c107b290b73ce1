"""A hand-over listener run by another local user, and folders that user owns.

The tests run as root, so a listener can drop to `nobody`: it listens where the
running copy's channel would be and reports how many bytes anyone sent it.
"""

import fcntl
import os
import shutil
import socket
import subprocess
import sys
import tempfile
from contextlib import contextmanager
from pathlib import Path

OTHER_USER = "nobody"

# Binds SOCKET, says "ready", then for one connection reads until the peer closes (or 10 s
# pass) and prints the number of bytes it got; it answers a frame as a running copy would.
_LISTENER = r"""
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(8)
server.settimeout(20)
print("ready", flush=True)
try:
    connection, _ = server.accept()
except OSError:
    print(-1, flush=True)  # nobody connected
    sys.exit()
connection.settimeout(10)
got = b""
try:
    while True:
        chunk = connection.recv(65536)
        if not chunk:
            break
        got += chunk
        if len(got) >= 8 and len(got) >= 8 + int.from_bytes(got[4:8], "little"):
            connection.sendall(b"\1")
except OSError:
    pass
print(len(got), flush=True)
"""


def other_uid():
    import pwd
    return pwd.getpwnam(OTHER_USER).pw_uid


def other_user_folder(prefix):
    """A fresh folder under the temporary folder, mode 0700, owned by the other user."""
    folder = Path(tempfile.mkdtemp(prefix=prefix))
    os.chown(folder, other_uid(), -1)
    return folder


@contextmanager
def held_lock(path):
    """Holds the single-instance lock as a running copy would."""
    with open(path, "a") as lock_file:
        fcntl.flock(lock_file, fcntl.LOCK_EX | fcntl.LOCK_NB)
        yield


@contextmanager
def other_user_listener(channel):
    """A listener of the other user, reachable at `channel`; yields a function that waits for
    the listener to end and returns the number of bytes it received (-1: nobody connected)."""
    folder = other_user_folder("zuvo-other-")
    process = subprocess.Popen([sys.executable, "-c", _LISTENER, str(folder / "s")], user=OTHER_USER,
                               stdout=subprocess.PIPE, text=True)
    try:
        assert process.stdout.readline().strip() == "ready"
        # The socket keeps its owner's credentials wherever its name is.
        os.rename(folder / "s", channel)

        def received(timeout=30):
            out, _ = process.communicate(timeout=timeout)
            return int(out.split()[-1])
        yield received
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()
        shutil.rmtree(folder, ignore_errors=True)
        channel.unlink(missing_ok=True)
