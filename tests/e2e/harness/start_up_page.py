"""The built-in start-up page as a person sees it: its offline notice read from screenshots.

The start-up page is not a planner page and reports nothing itself, so what it shows is read from
the screen.
"""

from .screen_image import colour_box, pixel_colour
from .waiting import wait_until

# Colours of the start-up page: the cream page, the "Try again" pill, the text, and the
# wordmark's dark outline (scaled to half size, so only close to its pixel colour).
PAGE_CREAM = "FEF2D8"
BUTTON_GREEN = "#1c5c34"
TEXT_GREEN = "#0b3a1f"
WORDMARK_OUTLINE = "#06200f"
WORDMARK_FUZZ_PERCENT = 6


def inner_area(run, window):
    geometry = run.geometry(window)
    return geometry.inner_x, geometry.inner_y, geometry.width, geometry.height


def offline_notice_button(run, window, shot):
    """The "Try again" box (window pixels) when a screenshot taken now shows the offline notice, or None.

    The pill's green is the planner's too (its header and links), and a window whose page process
    was just replaced still shows the old page's last frame; so the notice counts only on the
    start-up page's cream, with the wordmark drawn (until the logo has loaded, the pill sits
    higher) and the pill below it.
    """
    run.screenshot(shot)
    area = inner_area(run, window)
    if pixel_colour(shot, area[0] + 10, area[1] + 10) != PAGE_CREAM:
        return None
    wordmark = colour_box(shot, WORDMARK_OUTLINE, area, WORDMARK_FUZZ_PERCENT)
    button = colour_box(shot, BUTTON_GREEN, area)
    if wordmark is None or button is None or button.y <= wordmark.bottom:
        return None
    return button


def wait_offline_notice(run, window, shot):
    """Waits until a screenshot shows the offline notice; returns the "Try again" box (window pixels)."""
    return wait_until(lambda: offline_notice_button(run, window, shot), 20, "the start-up page's offline notice",
                      interval=0.2)
