"""Acting inside planner pages of the running program: host command calls, elements to press,
and pointer gestures with xdotool.

Snippets run through `stub.run_js`, so they reach only pages of the planner
stub. Elements are placed fixed at the top-left corner of the page, where the
window's inner area starts, so a point given in page pixels is also a point
in the window.
"""

import itertools
import json

from . import x_windows
from .waiting import wait_until

CALLS_GLOBAL = "__zuvoCalls"

# Wraps the page's command channel so every call and its answer are kept in the page.
RECORD_CALLS_JS = """
const handler = window.webkit.messageHandlers.zuvo;
const post = handler.postMessage.bind(handler);
window.%(calls)s = [];
handler.postMessage = (message) => {
  const answer = post(message);
  answer.then(
    (value) => window.%(calls)s.push({cmd: message.cmd, args: message.args, ok: true, value}),
    (error) => window.%(calls)s.push({cmd: message.cmd, args: message.args, ok: false, error: error.message}));
  return answer;
};
return true;
""" % {"calls": CALLS_GLOBAL}

CALL_JS = """
try {
  return {ok: true, value: await window.webkit.messageHandlers.zuvo.postMessage({cmd: %s, args: %s})};
} catch (error) {
  return {ok: false, error: error instanceof Error ? error.message : String(error)};
}
"""

# A block at the page's top-left corner, above everything else on the page.
PLACE_JS = """
const element = document.createElement(%(tag)s);
for (const [name, value] of Object.entries(%(attributes)s)) element.setAttribute(name, value);
element.textContent = %(text)s;
element.style.cssText = "position:fixed;left:0;top:0;width:%(width)dpx;height:%(height)dpx;display:block;" +
  "z-index:2147483647;background:#b0302a;color:#fff;font-size:24px";
document.body.appendChild(element);
return true;
"""

BLOCK_WIDTH = 600
BLOCK_HEIGHT = 160
# A point well inside the placed block, in page (and window inner) pixels.
BLOCK_POINT = (120, 70)
# Further points inside the block, far enough apart that presses on different ones never
# count as one double press.
OTHER_BLOCK_POINTS = ((240, 70), (360, 70), (480, 70))

COUNT_MOTIONS_JS = """
if (window.__zuvoMotions === undefined) {
  window.__zuvoMotions = 0;
  window.addEventListener("mousemove", () => { window.__zuvoMotions += 1; }, true);
}
return window.__zuvoMotions;
"""


# The channel's answer to a name outside the form of command names (letters, digits, "_", "-",
# ":" and "|"), such as a granted name with a NUL and more after it.
NOT_A_COMMAND_NAME = "Command name not allowed"


def refused(command):
    """The channel's answer to a page for a command outside the grant table."""
    return f"Command {command} not allowed by ACL"


def call_command(stub, command, args=None, page=None):
    """Calls a host command from the page; {"ok": True, "value": ...} or {"ok": False, "error": text}."""
    return stub.run_js(CALL_JS % (json.dumps(command), json.dumps(args or {})), page=page)


def record_calls(stub, page=None):
    """Starts keeping the page's command calls; read them with `recorded_calls`."""
    stub.run_js(RECORD_CALLS_JS, page=page)


def recorded_calls(stub, page=None):
    return stub.run_js(f"window.{CALLS_GLOBAL}", page=page)


def wait_recorded_calls(stub, count, page=None, timeout=10):
    """Waits until the page has kept `count` answered calls; returns them all."""
    def enough():
        calls = recorded_calls(stub, page)
        return calls if len(calls) >= count else None
    return wait_until(enough, timeout, f"{count} answered command call(s) in the page")


def place_block(stub, tag, attributes, text="", page=None):
    """Puts a BLOCK_WIDTH x BLOCK_HEIGHT element with `attributes` at the page's top-left corner."""
    stub.run_js(PLACE_JS % {"tag": json.dumps(tag), "attributes": json.dumps(attributes), "text": json.dumps(text),
                            "width": BLOCK_WIDTH, "height": BLOCK_HEIGHT}, page=page)


def xdotool(run, *arguments):
    return x_windows.run_tool(run.display, "xdotool", *arguments)


def point_at(run, window, x, y):
    """Moves the pointer to (x, y) of the window's inner area, after raising the window."""
    x_windows.activate(run.display, window)
    xdotool(run, "mousemove", "--window", str(window), str(x), str(y))


def click_at(run, window, point):
    """A real pointer click at `point` of the window's inner area, after raising the window."""
    x_windows.activate(run.display, window)
    xdotool(run, "mousemove", "--window", str(window), str(point[0]), str(point[1]), "click", "1")


def click_block(run, window):
    """A real click on the block that place_block put at the page's corner."""
    click_at(run, window, BLOCK_POINT)


CENTRE_OF_JS = """
const box = document.querySelector(%r).getBoundingClientRect();
return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
"""


def centre_of(stub, selector, page=None):
    """The point of the window's inner area at the centre of the page's first `selector` match."""
    return stub.run_js(CENTRE_OF_JS % selector, page=page) if page else stub.run_js(CENTRE_OF_JS % selector)


def screen_point(run, window, x, y):
    geometry = run.geometry(window)
    return geometry.inner_x + x, geometry.inner_y + y


def wait_pointer_reaches_page(stub, run, window, point, page=None, timeout=10):
    """Nudges the pointer around `point` until the page sees it move, and leaves it at `point`.

    While the window manager holds the pointer (a window move not yet over),
    the page gets no pointer events; once it sees motion, presses reach it too.
    """
    seen = stub.run_js(COUNT_MOTIONS_JS, page=page)
    nudges = itertools.cycle((3, 0))

    def page_saw_motion():
        offset = next(nudges)
        xdotool(run, "mousemove", "--window", str(window), str(point[0] + offset), str(point[1]))
        return offset == 0 and stub.run_js(COUNT_MOTIONS_JS, page=page) > seen

    wait_until(page_saw_motion, timeout, "pointer motion to reach the page")


# The session-storage key under which the sign-in hand-off keeps the state it sent.
SIGN_IN_STATE_KEY = "zuvo-desktop-signin-state"


def start_on_dashboard(app, stub):
    """Starts the program; (run, window id, report of the first dashboard page)."""
    run = app.start()
    window = run.wait_window()
    return run, window, stub.wait_for_report("/dashboard")


def still_on(stub, report):
    """The page of `report` is still shown and answers with its address unchanged."""
    return stub.run_js("location.href", page=report["page"]) == report["href"]
