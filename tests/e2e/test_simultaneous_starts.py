"""Two copies started at the same instant, each with a link (a double-clicked link, two links
opened while the program is closed), on a home where the program has never run: one becomes the
running copy, the other hands its link over while the first is still setting up its window. The
window reaches the start-up page and then the handed-over link, and stays there."""

from harness.private_home import PrivateHome
from harness.program import ProgramLauncher
from harness.single_copy import SCHEME, client_windows
from harness.waiting import wait_until

PAIRS = 50
# A blank window sends no request at all; a working one shows the link's page in a second or two.
PAGE_TIMEOUT_S = 15


def _first_to_end(runs):
    return wait_until(lambda: next((run for run in runs if not run.running()), None), 30,
                      "one of the two copies to hand over and end", interval=0.01)


def _pair(settings, display, stub, root, n):
    """Starts pair `n` on a fresh home; the path the window shows in the end, or what it loaded."""
    home = PrivateHome(root / f"home-{n}")
    app = ProgramLauncher(settings.program, display, home)
    try:
        since = len(stub.reports)
        runs = [app.start(f"{SCHEME}://open?path=/pair/{n}/{side}") for side in "ab"]
        second = _first_to_end(runs)
        assert second.wait() == 0, second.stderr_text()
        first = runs[1 - runs.index(second)]
        window = first.wait_window()
        # The running copy's own link comes first, the handed-over one last.
        handed_over = f"/pair/{n}/{'ab'[runs.index(second)]}"
        try:
            stub.wait_for_report(handed_over, since=since, timeout=PAGE_TIMEOUT_S)
            # Nothing that began before the link (the start-up page's own move on) replaces it: the
            # page that answers last is still the link's.
            shown = stub.run_js("location.pathname")
            outcome = None if shown == handed_over else f"pair {n}: left {handed_over} for {shown}"
        except TimeoutError:
            outcome = f"pair {n}: never showed {handed_over}; pages: {[r['path'] for r in stub.reports[since:]]}"
        first.close(window)
        assert first.wait(30) == 0, first.stderr_text()
        return outcome
    finally:
        app.stop_all()
        home.cleanup()


def test_pairs_of_simultaneous_first_starts_each_show_the_handed_over_link(settings, display, stub, tmp_path):
    windows_before = client_windows(display)
    faults = []
    for n in range(PAIRS):
        fault = _pair(settings, display, stub, tmp_path, n)
        if fault:
            faults.append(fault)
        wait_until(lambda: client_windows(display) == windows_before, 10, "the window to be gone")
    assert faults == []
