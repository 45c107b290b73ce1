"""Polling with a deadline, the one way the harness waits for outside events."""

import time


def wait_until(condition, timeout, what, interval=0.05):
    """Returns the first true value of `condition()`; raises TimeoutError naming `what`.

    The condition is checked once more at the deadline, so a slow last poll
    cannot turn a success into a timeout.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)
