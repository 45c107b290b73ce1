"""One running copy per session: a second start hands its arguments over and ends.

The second copy reaches the running one through the hand-over socket in the
runtime folder; the running copy hands the arguments to the deep-link intake
and brings its window forward. The sender tool speaks the same protocol with
exact bytes, for the payload forms a second start of this program never sends.
"""

import os
import shutil
import signal
import tempfile
import time
from pathlib import Path
from urllib.parse import unquote

import pytest

from harness.other_user import held_lock, other_uid, other_user_listener
from harness.single_copy import (
    BARRIER_PATH,
    CHANNEL_NAME,
    IDENTIFIER,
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


def test_a_second_start_sends_nothing_to_a_listener_of_another_user(app, home):
    # Another local user answers on the channel's name while the lock is held: the second copy
    # connects, sees whose listener it is, and leaves without a byte.
    with held_lock(home.runtime_dir / LOCK_NAME), other_user_listener(channel_path(home)) as received:
        code, second = second_start(app, f"{SCHEME}://auth?token=secret&state=S")
        assert code == 0, second.stderr_text()
        assert received() == 0


def _symlink_to_private_folder(root):
    target = root / "target"
    target.mkdir(mode=0o700)
    (root / "link").symlink_to(target)
    return root / "link", target


def _open_folder(root):
    folder = root / "open"
    folder.mkdir()
    folder.chmod(0o755)
    return folder, folder


def _other_users_folder(root):
    folder = root / "theirs"
    folder.mkdir(mode=0o700)
    os.chown(folder, other_uid(), -1)
    return folder, folder


@pytest.mark.parametrize("make_folder", [_symlink_to_private_folder, _open_folder, _other_users_folder],
                         ids=["symlink", "mode-0755", "other-owner"])
def test_a_runtime_folder_that_is_not_the_users_own_is_passed_over(app, stub, make_folder):
    root = Path(tempfile.mkdtemp(prefix="zuvo-rt-"))
    try:
        runtime, real = make_folder(root)
        temporary = root / "tmp"
        temporary.mkdir()
        env = {"XDG_RUNTIME_DIR": str(runtime), "TMPDIR": str(temporary)}
        first = app.start(env_extra=env)
        first.wait_window()
        stub.wait_for_report("/dashboard")
        fallback = temporary / f"zuvo-runtime-{os.getuid()}"
        wait_until(lambda: (fallback / CHANNEL_NAME).exists(), 10, "the channel in the checked fallback")
        assert oct((fallback).stat().st_mode & 0o7777) == oct(0o700)
        # Other libraries may keep files there; the lock and the channel are not among them.
        assert sorted(p.name for p in real.iterdir() if p.name.startswith(IDENTIFIER)) == []
        windows_before = client_windows(app.display)
        since = len(stub.reports)
        run = app.start(f"{SCHEME}://open?path=/trips", env_extra=env)
        assert run.wait(30) == 0, run.stderr_text()
        stub.wait_for_report("/trips", since=since)
        assert client_windows(app.display) == windows_before
    finally:
        app.stop_all()
        shutil.rmtree(root, ignore_errors=True)
