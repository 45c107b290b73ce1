"""Starting a test server on the build's fixed loopback port, or stopping the run at once.

The test build's origins carry their ports, so a port that another program holds fails every
test that needs it in the same way; the first one ends the run with the port and the way to
move it, in place of one "Address already in use" per test.
"""

import errno

import pytest

PORT_VARIABLE = "ZUVO_LOOPBACK_PORT"


def busy_port_message(port, service):
    return (f"loopback port {port}, which {service} of this test build listens on, is held by another program. "
            f"Reconfigure the test build on other ports: {PORT_VARIABLE}=<free port> bash "
            f"tools/configure-loopback-build.sh <build folder> (leave {PORT_VARIABLE} unset to have a free block "
            "chosen), then build it again.")


def start_listening(service, name):
    """service.start(); when its port is taken, the whole run ends naming the port."""
    try:
        return service.start()
    except OSError as failure:
        if failure.errno != errno.EADDRINUSE:
            raise
        pytest.exit(busy_port_message(service.port, name), returncode=pytest.ExitCode.INTERNAL_ERROR)
