"""Many second starts in quick succession while the first copy runs, and second starts
against a running copy that is stopped or held up by another client."""

import os
import signal
import socket
import threading
import time

import subprocess

import pytest

from harness.single_copy import SCHEME, channel_path, client_windows, second_start, sender, start_running_copy
from harness.waiting import wait_until

BURST = 20
AT_ONCE = 12
# The second copy waits at most ten seconds for the running copy's answer.
GIVE_UP_BOUND_S = 11


def test_twenty_quick_second_starts_each_exit_0_and_leave_one_window_on_the_last_link(app, stub):
    first, _ = start_running_copy(app, stub)
    windows_before = client_windows(app.display)

    codes = [second_start(app, f"{SCHEME}://open?path=/trips/{n}")[0] for n in range(1, BURST + 1)]

    assert codes == [0] * BURST
    assert client_windows(app.display) == windows_before
    last = f"/trips/{BURST}"
    wait_until(lambda: (stub.last_report() or {}).get("path") == last, 20, f"the window to show {last}")
    # The window stays there: nothing queued behind the last link moves it on.
    assert stub.run_js("location.pathname") == last
    assert first.running()


def test_second_starts_at_once_against_a_stopped_copy_all_end_within_the_answer_time(app, stub):
    first, _ = start_running_copy(app, stub)
    os.kill(first.pid, signal.SIGSTOP)
    try:
        # More than the listener's backlog holds: the later ones find it full.
        started = time.monotonic()
        runs = [app.start(f"{SCHEME}://open?path=/at-once/{n}") for n in range(AT_ONCE)]
        codes = []
        for run in runs:
            try:
                codes.append(run.wait(max(0.1, started + GIVE_UP_BOUND_S - time.monotonic())))
            except TimeoutError:
                codes.append("still running")
        assert codes == [0] * AT_ONCE
    finally:
        os.kill(first.pid, signal.SIGCONT)
    assert not any(run.running() for run in runs)
    since = len(stub.reports)
    assert second_start(app, f"{SCHEME}://open?path=/plan")[0] == 0
    stub.wait_for_report("/plan", since=since)


class TricklingClient:
    """A client of the same user that sends a frame header and then one byte every 200 ms."""

    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(str(path))
        self.socket.sendall((1543).to_bytes(4, "little") + (1 << 20).to_bytes(4, "little"))
        self.dropped = threading.Event()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._trickle, daemon=True)
        self._thread.start()

    def _trickle(self):
        while not self._stop.wait(0.2):
            try:
                self.socket.send(b"x")
            except OSError:
                self.dropped.set()
                return

    def close(self):
        self._stop.set()
        self._thread.join()
        self.socket.close()


def test_a_client_that_trickles_bytes_cannot_hold_the_running_copy(app, stub, home):
    start_running_copy(app, stub)
    trickler = TricklingClient(channel_path(home))
    try:
        since = len(stub.reports)
        code, second = second_start(app, f"{SCHEME}://open?path=/trips")
        assert code == 0, second.stderr_text()
        stub.wait_for_report("/trips", since=since)
        # The running copy hung up on it rather than waiting for the rest of its frame.
        assert trickler.dropped.wait(30)
    finally:
        trickler.close()


IDLE_CLIENTS = 50
MANY_LINKS = 10_000


class IdleClients:
    """Clients of the same user that connect and send nothing, each connecting again as soon as
    the running copy drops it, so the channel always has them waiting."""

    def __init__(self, path, count):
        self._path = str(path)
        self._stop = threading.Event()
        self._threads = [threading.Thread(target=self._hold, daemon=True) for _ in range(count)]
        for thread in self._threads:
            thread.start()

    def _hold(self):
        while not self._stop.is_set():
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
                client.settimeout(0.2)
                try:
                    client.connect(self._path)
                    while not self._stop.is_set():
                        try:
                            if client.recv(1) == b"":
                                break  # dropped: connect again
                        except socket.timeout:
                            continue
                except OSError:
                    self._stop.wait(0.01)

    def close(self):
        self._stop.set()
        for thread in self._threads:
            thread.join()


def test_idle_local_clients_holding_the_channel_do_not_cost_a_second_start_its_link(app, stub, home):
    start_running_copy(app, stub)
    idle = IdleClients(channel_path(home), IDLE_CLIENTS)
    try:
        since = len(stub.reports)
        code, second = second_start(app, f"{SCHEME}://open?path=/trips")
        assert code == 0, second.stderr_text()
        stub.wait_for_report("/trips", since=since)
    finally:
        idle.close()


def test_a_second_start_with_ten_thousand_links_shows_the_last_and_the_window_goes_on(app, stub):
    first, window = start_running_copy(app, stub)
    links = [f"{SCHEME}://open?path=/many/{n}" for n in range(MANY_LINKS)]
    since = len(stub.reports)
    code, second = second_start(app, *links, timeout=60)
    assert code == 0, second.stderr_text()
    stub.wait_for_report(f"/many/{MANY_LINKS - 1}", since=since)
    # The window still answers its user and the next start.
    since = len(stub.reports)
    assert second_start(app, f"{SCHEME}://open?path=/plan")[0] == 0
    stub.wait_for_report("/plan", since=since)
    first.close(window)
    assert first.wait(30) == 0


def _links_payload(count):
    return ("cwd\0/p\0" + "\0".join(f"{SCHEME}://open?path=/many/{n}" for n in range(count))).encode()


# (payload, whether the running copy answers it, the page the window shows after it or None)
LARGE_HAND_OVERS = [
    # No more than its last links are handled: the answer comes well within the sender's wait.
    pytest.param(_links_payload(MANY_LINKS), True, f"/many/{MANY_LINKS - 1}", id="ten-thousand-links"),
    # More than any start sends: refused whole, unread.
    pytest.param(_links_payload(200_000), False, None, id="seven-mebibytes"),
]


@pytest.mark.parametrize("payload, answered, shown", LARGE_HAND_OVERS)
def test_a_large_hand_over_leaves_the_window_serving_the_next_start(app, stub, settings, home, payload, answered,
                                                                    shown):
    first, window = start_running_copy(app, stub)
    since = len(stub.reports)
    sent = subprocess.run([str(sender(settings)), str(channel_path(home)), "1543", "-"], input=payload,
                          capture_output=True, timeout=30)
    assert (sent.returncode == 0) == answered, sent.stderr
    if shown:
        stub.wait_for_report(shown, since=since)
    since = len(stub.reports)
    assert second_start(app, f"{SCHEME}://open?path=/plan")[0] == 0
    stub.wait_for_report("/plan", since=since)
    first.close(window)
    assert first.wait(30) == 0
