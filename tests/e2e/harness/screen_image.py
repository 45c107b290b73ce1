"""Reading what a screenshot shows, with ImageMagick's convert.

Tests that must prove what a person sees look for areas of a known colour
inside a window's inner area: a bounding box per colour is enough to tell
where a button, a logo or a line of text is.
"""

import re
import subprocess
from dataclasses import dataclass

TOOL_TIMEOUT_S = 20


@dataclass(frozen=True)
class Box:
    """A rectangle in the cropped image's pixels."""

    x: int
    y: int
    width: int
    height: int

    @property
    def centre_x(self):
        return self.x + self.width / 2

    @property
    def bottom(self):
        return self.y + self.height


def colour_box(path, colour, area, fuzz_percent=0):
    """The bounding box of the pixels of `colour` (e.g. "#1c5c34") inside `area`, or None.

    `area` is (x, y, width, height) in screen pixels, typically a window's
    inner area; the box is relative to it. `fuzz_percent` also accepts
    colours that close to `colour`, for scaled or blended images.
    """
    x, y, width, height = area
    text = _convert(path, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-fuzz", f"{fuzz_percent}%",
                    "-fill", "black", "+opaque", colour, "-format", "%@", "info:")
    match = re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", text.strip())
    if match is None:
        raise RuntimeError(f"unexpected bounding box {text!r} from convert")
    box_width, box_height, box_x, box_y = (int(group) for group in match.groups())
    if box_width == 0 or box_height == 0:
        return None
    return Box(box_x, box_y, box_width, box_height)


def pixel_colour(path, x, y):
    """The colour at screen pixel (x, y) as upper-case hex, e.g. "FEF2D8"."""
    return _convert(path, "-format", f"%[hex:p{{{x},{y}}}]", "info:").strip()[:6].upper()


def _convert(path, *operations):
    # The screenshots are opaque; dropping alpha keeps the colour tests simple.
    result = subprocess.run(["convert", str(path), "-alpha", "off", *operations], capture_output=True, text=True,
                            timeout=TOOL_TIMEOUT_S)
    if result.returncode != 0:
        raise RuntimeError(f"convert failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout
