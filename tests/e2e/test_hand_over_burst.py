"""Many second starts in quick succession while the first copy runs."""

from harness.single_copy import SCHEME, client_windows, second_start, start_running_copy
from harness.waiting import wait_until

BURST = 20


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
