"""One running copy per session: a second start hands its arguments over and ends.

The second copy reaches the running one through the hand-over socket in the
runtime folder; the running copy hands the arguments to the deep-link intake
and brings its window forward. The sender tool speaks the same protocol with
exact bytes, for the payload forms a second start of this program never sends.
"""

import os
import signal
import time
from urllib.parse import unquote

import pytest

from harness.single_copy import (
    BARRIER_PATH,
    LOCK_NAME,
    SCHEME,
    channel_path,
    client_windows,
    minimise,
    pages_loaded_until_barrier,
    second_start,
    send_hand_over,
    start_running_copy,
    wait_brought_forward,
)
from harness.waiting import wait_until

# (arguments of the second start, query the completion page must show or None for no navigation)
SECOND_STARTS = [
    pytest.param((f"{SCHEME}://auth?token=T&state=S",), "token=T&state=S", id="completion-link"),
    pytest.param((f"{SCHEME}://auth?token=a b&state=S",), "token=a+b&state=S", id="space-becomes-plus"),
    pytest.param((f"{SCHEME}://auth?token=a%2Bb&state=S",), "token=a%2Bb&state=S", id="encoded-plus-stays"),
    pytest.param((f"{SCHEME}://auth?token=a/b&state=S",), "token=a%2Fb&state=S", id="slash-encoded"),
    pytest.param((f"{SCHEME}://auth?token=A&token=B&state=S",), "token=B&state=S", id="last-token-counts"),
    pytest.param((f"{SCHEME}://auth?token=T",), None, id="no-state"),
    # Only links of the scheme reach the intake's forms, whatever their host and query.
    pytest.param(("https://open/?path=/trips",), None, id="other-scheme"),
    pytest.param((), None, id="no-arguments"),
]


@pytest.mark.parametrize("arguments, completion_query", SECOND_STARTS)
def test_second_start_hands_over_and_the_running_window_comes_forward(app, stub, settings, arguments,
                                                                      completion_query):
    first, window = start_running_copy(app, stub)
    minimise(first, window)
    windows_before = client_windows(app.display)
    since_report, since_request = len(stub.reports), len(stub.requests)

    code, second = second_start(app, *arguments)

    assert code == 0, second.stderr_text()
    assert client_windows(app.display) == windows_before
    wait_brought_forward(first, window)
    if completion_query is None:
        loaded, requested = pages_loaded_until_barrier(app, stub, since_report, since_request, "/dashboard")
        assert (loaded, requested) == ([], [])
    else:
        report = stub.wait_for_report("/desktop/complete", since=since_report)
        assert report["href"] == f"{settings.origin}/desktop/complete?{completion_query}"
    assert first.running()


# (kind, payload with C escapes, planner path the window must go to or None)
SENT_PAYLOADS = [
    # The bar-separated kind reads only up to the first zero byte: the /plan link after it is
    # never seen, or it would be the last page loaded.
    (1542, f"cwd|/p|{SCHEME}://open?path=/trips\\0|{SCHEME}://open?path=/plan", "/trips"),
    # An empty first piece is the program path; dropping it would make the link that position
    # and the hand-over would skip it.
    (1542, f"cwd||{SCHEME}://open?path=/x\\0", "/x"),
    (1543, f"cwd\\0\\0{SCHEME}://open?path=/x", "/x"),
    # Zero-separated arguments keep their bars: split at "|", the link would lead to /a.
    (1543, f"cwd\\0/p\\0{SCHEME}://open?path=/a|b", "/a|b"),
    # Bytes that are not UTF-8 arrive as U+FFFD.
    (1543, f"cwd\\0/p\\0{SCHEME}://open?path=/\\xff", "/%EF%BF%BD"),
    (7, f"cwd\\0/p\\0{SCHEME}://open?path=/trips", None),
    (1543, "", None),
]


def test_hand_over_payload_forms_deliver_the_arguments_whole(app, stub, settings, home):
    start_running_copy(app, stub)
    current = "/dashboard"
    for kind, payload, expected in SENT_PAYLOADS:
        case = f"kind {kind} payload {payload!r}"
        since_report, since_request = len(stub.reports), len(stub.requests)
        sent = send_hand_over(settings, home, kind, payload)
        assert sent.returncode == 0, f"{case}: {sent.stderr}"
        if expected is not None:
            report = stub.wait_for_report(predicate=lambda r: r["path"] in (expected, expected.replace("|", "%7C")),
                                          since=since_report)
            current = report["path"]
        loaded, requested = pages_loaded_until_barrier(app, stub, since_report, since_request, current)
        assert loaded == ([current] if expected else []), case
        assert [unquote(path) for path in requested] == [unquote(path) for path in loaded], case
        current = BARRIER_PATH


def test_sender_reports_a_missing_running_copy(settings, home):
    sent = send_hand_over(settings, home, 1543, "cwd")
    assert sent.returncode == 1
    assert "the running copy was not found" in sent.stderr


def test_second_start_gives_up_on_a_stopped_running_copy_after_about_ten_seconds(app, stub):
    first, _ = start_running_copy(app, stub)
    os.kill(first.pid, signal.SIGSTOP)
    try:
        started = time.monotonic()
        code, second = second_start(app, f"{SCHEME}://open?path=/trips", timeout=40)
        waited_s = time.monotonic() - started
    finally:
        os.kill(first.pid, signal.SIGCONT)
    assert code == 0, second.stderr_text()
    assert 9 <= waited_s <= 20
    # Resumed, the copy serves hand-overs again.
    since = len(stub.reports)
    assert second_start(app, f"{SCHEME}://open?path=/plan")[0] == 0
    stub.wait_for_report("/plan", since=since)


def test_a_killed_running_copy_does_not_block_the_next_start(app, stub, home):
    first, _ = start_running_copy(app, stub)
    os.kill(first.pid, signal.SIGKILL)
    assert first.wait() == -signal.SIGKILL
    # What it left behind: the lock file and the socket, which nobody serves.
    assert (home.runtime_dir / LOCK_NAME).exists() and channel_path(home).exists()

    since = len(stub.reports)
    successor, _ = start_running_copy(app, stub)
    assert successor.running()
    assert second_start(app, f"{SCHEME}://open?path=/trips")[0] == 0
    stub.wait_for_report("/trips", since=since)


def test_after_a_normal_exit_the_next_start_opens_a_window(app, stub, home):
    first, window = start_running_copy(app, stub)
    first.close(window)
    assert first.wait() == 0
    assert not channel_path(home).exists()

    successor = app.start()
    successor.wait_window()
    assert successor.running()
    wait_until(lambda: channel_path(home).exists(), 10, "the new copy's hand-over socket")
