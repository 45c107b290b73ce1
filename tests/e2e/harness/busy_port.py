"""Starting a test server on the build's fixed loopback port, or stopping the run at once.

The test build's origins carry their ports, so a port that another program listens on fails
every test that needs it in the same way; the first one ends the run with the port and the way
to move it, in place of one "Address already in use" per test. A port that is only held by a
connection (the fixed ports lie in the range the system hands out to outgoing connections, and
a closed one lingers for a minute) is waited for.
"""

import errno
import socket
import time

import pytest

PORT_VARIABLE = "ZUVO_LOOPBACK_PORT"
LINGER_TIMEOUT_S = 90
RETRY_INTERVAL_S = 0.5


def busy_port_message(port, service):
    return (f"loopback port {port}, which {service} of this test build listens on, is held by another program. "
            f"Reconfigure the test build on other ports: {PORT_VARIABLE}=<free port> bash "
            f"tools/configure-loopback-build.sh <build folder> (leave {PORT_VARIABLE} unset to have a free block "
            "chosen), then build it again.")


def has_listener(port):
    """Whether a program accepts connections on the port of either loopback address."""
    for host in ("127.0.0.1", "::1"):
        try:
            with socket.create_connection((host, port), timeout=5):
                return True
        except OSError:
            continue
    return False


def start_listening(service, name):
    """service.start(); when another program listens on its port, the whole run ends naming it."""
    deadline = time.monotonic() + LINGER_TIMEOUT_S
    while True:
        try:
            return service.start()
        except OSError as failure:
            if failure.errno != errno.EADDRINUSE:
                raise
            if has_listener(service.port) or time.monotonic() > deadline:
                pytest.exit(busy_port_message(service.port, name), returncode=pytest.ExitCode.INTERNAL_ERROR)
            time.sleep(RETRY_INTERVAL_S)
