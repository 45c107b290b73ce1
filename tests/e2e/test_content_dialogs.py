"""Dialogs, printing, sign-in challenges and downloads belong to the page the user sees.

A frame of another origin asks for each of them with no gesture; nothing
shows, nothing is saved, and the frame's script goes on as if the user had
dismissed it. The planner's own pages keep them: their dialogs come titled
with the program's name, printing follows a click, and a download lands in
the user's Downloads folder under a name that overwrites nothing, never
executable, with a notice in the window saying where it went.
"""

import json
import stat
import urllib.parse

import pytest

from content_host import ContentHost
from harness import screen_image, x_windows
from harness.page_tools import click_block, place_block, start_on_dashboard
from harness.waiting import wait_until

PROGRAM_NAME = "ZUVO"
# The background of the window's download notice.
NOTICE_COLOUR = "#17324d"


@pytest.fixture
def content(settings):
    with ContentHost(settings.cert, settings.cert_key) as site:
        yield site


def add_frame(stub, report, src):
    """Adds a frame showing `src`; `frame_loaded` tells when it has finished loading."""
    stub.run_js(f"const f = document.createElement('iframe'); f.src = {json.dumps(src)};"
                "f.onload = () => { window.__frameLoaded = true; };"
                "document.body.appendChild(f); return true", page=report["page"])


def wait_frame_loaded(stub, report):
    wait_until(lambda: stub.run_js("window.__frameLoaded === true", page=report["page"]), 20,
               "the frame to finish loading")


def wait_seen(content, path):
    return wait_until(lambda: path in content.seen() and content.seen(), 20,
                      f"the framed page {path} to go on past its call")[path]


def other_windows(run, main):
    return [w for w in run.window_ids() if w != main]




# A framed page of another origin calls each of these; (path, what the call answers). Behind the
# sign-in challenge is the server's page for a request without credentials.
FRAME_CALLS = [
    pytest.param("/alert", None, id="alert"),
    pytest.param("/confirm", False, id="confirm"),
    pytest.param("/prompt", None, id="prompt-asking-for-a-password"),
    pytest.param("/print", None, id="print"),
    pytest.param("/secret", "401 page", id="http-sign-in-challenge"),
]


@pytest.mark.parametrize("path, answer", FRAME_CALLS)
def test_a_frame_of_another_origin_gets_no_dialog(app, stub, home, content, path, answer):
    run, window, dashboard = start_on_dashboard(app, stub)

    add_frame(stub, dashboard, content.origin + path)

    # A script dialog on screen holds the frame's script and the page; a sign-in dialog holds the
    # frame's load.
    wait_frame_loaded(stub, dashboard)
    assert wait_seen(content, path) == answer
    assert stub.run_js("location.pathname", page=dashboard["page"]) == "/dashboard"
    assert run.window_ids() == [window]
    assert home.opened() == []


def answer_with_keys(run, dialog, typed):
    if typed:
        run.type_text(dialog, typed)
    run.key(dialog, "Return")


# A planner page's own dialog: (call, text typed into it, what the page gets).
OWN_DIALOGS = [
    pytest.param("confirm('Delete the trip to Porto?')", "", True, id="confirm"),
    pytest.param("prompt('Name of the trip', '')", "Lisbon", "Lisbon", id="prompt"),
]


@pytest.mark.parametrize("call, typed, answer", OWN_DIALOGS)
def test_the_planners_own_dialog_shows_with_the_program_name(app, stub, call, typed, answer):
    run, window, dashboard = start_on_dashboard(app, stub)

    stub.run_js(f"setTimeout(() => {{ window.__answer = {call}; }}, 0); return true", page=dashboard["page"])

    dialog = wait_until(lambda: other_windows(run, window) and other_windows(run, window)[0], 20,
                        "the page's dialog to appear")
    assert run.title(dialog) == PROGRAM_NAME
    answer_with_keys(run, dialog, typed)
    wait_until(lambda: not other_windows(run, window), 10, "the dialog to close")
    assert stub.run_js("window.__answer", page=dashboard["page"]) == answer


ASK_BEFORE_LEAVING_JS = """
window.addEventListener("beforeunload", (e) => { e.preventDefault(); e.returnValue = "Stay"; });
return true;
"""


# Who asks whether to leave when the planner page goes to another of its pages, after the user
# clicked in it: (asker, whether the program's question shows).
LEAVING = [
    pytest.param("frame", False, id="a-frame-of-another-origin"),
    pytest.param("planner", True, id="the-planner-page"),
]


@pytest.mark.parametrize("asker, asked", LEAVING)
def test_only_the_planner_page_asks_before_it_is_left(app, stub, content, asker, asked):
    run, window, dashboard = start_on_dashboard(app, stub)
    if asker == "frame":
        place_block(stub, "iframe", {"src": content.origin + "/leave-question"}, page=dashboard["page"])
        wait_seen(content, "/leave-question")
        click_block(run, window)
        assert wait_seen(content, "clicked") is True
    else:
        place_block(stub, "button", {}, "here", page=dashboard["page"])
        click_block(run, window)
        stub.run_js(ASK_BEFORE_LEAVING_JS, page=dashboard["page"])
    since = len(stub.reports)

    stub.run_js("setTimeout(() => { location.href = '/trips'; }, 0); return true", page=dashboard["page"])

    if asked:
        dialog = wait_until(lambda: other_windows(run, window) and other_windows(run, window)[0], 20,
                            "the question before leaving")
        assert run.title(dialog) == PROGRAM_NAME
        run.key(dialog, "Return")
    stub.wait_for_report("/trips", since=since)
    assert other_windows(run, window) == []


def test_the_planner_prints_only_after_a_click(app, stub):
    run, window, dashboard = start_on_dashboard(app, stub)

    stub.run_js("setTimeout(() => { window.print(); window.__printed = true; }, 0); return true",
                page=dashboard["page"])
    wait_until(lambda: stub.run_js("window.__printed === true", page=dashboard["page"]), 20,
               "the page's script to go on past print()")
    assert run.window_ids() == [window]

    place_block(stub, "button", {"onclick": "window.print()"}, "print", page=dashboard["page"])
    click_block(run, window)
    print_dialog = wait_until(lambda: other_windows(run, window) and other_windows(run, window)[0], 20,
                              "the print dialog to appear")
    run.key(print_dialog, "Escape")


def files_under(home):
    """The files in the user's own folders: not the program's and the engine's configuration, data
    and caches."""
    own = (home.config_home, home.data_home, home.cache_home)
    return sorted(str(p.relative_to(home.root)) for p in home.root.rglob("*")
                  if p.is_file() and not any(p.is_relative_to(folder) for folder in own))


def user_dirs(home, download_dir):
    (home.config_home / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="$HOME/{download_dir}"\n', encoding="utf-8")


# Where the planner's own download lands: (folder named in user-dirs.dirs, file already there, saved as).
OWN_DOWNLOADS = [
    pytest.param(None, None, "Downloads/invoice.pdf.sh", id="no-user-folders-file"),
    pytest.param("Saved files", None, "Saved files/invoice.pdf.sh", id="folder-named-and-missing"),
    pytest.param("Downloads", "invoice.pdf.sh", "Downloads/invoice.pdf (1).sh", id="name-taken"),
]


@pytest.mark.parametrize("download_dir, existing, saved_as", OWN_DOWNLOADS)
def test_only_the_planners_own_download_is_saved_where_the_user_keeps_them(app, stub, home, content, tmp_path,
                                                                           download_dir, existing, saved_as):
    if download_dir:
        user_dirs(home, download_dir)
    if existing:
        (home.root / download_dir).mkdir()
        (home.root / download_dir / existing).write_text("mine", encoding="utf-8")
    run, window, dashboard = start_on_dashboard(app, stub)
    before = set(files_under(home))

    add_frame(stub, dashboard, content.origin + "/invoice")
    wait_until(lambda: "/invoice" in content.paths(), 20, "the frame to fetch the attachment")
    body = "#!/bin/sh\necho planner\n"
    query = urllib.parse.urlencode({"name": "invoice.pdf.sh", "body": body})
    stub.run_js(f"location.href = '/download?{query}'; return true", page=dashboard["page"])

    saved = home.root / saved_as
    wait_until(lambda: saved.is_file() and saved.read_text(encoding="utf-8") == body, 20, f"{saved_as} to be saved")
    assert sorted(set(files_under(home)) - before) == [saved_as]
    assert saved.stat().st_mode & (stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH) == 0
    if existing:
        assert (home.root / download_dir / existing).read_text(encoding="utf-8") == "mine"
    assert stub.run_js("location.pathname", page=dashboard["page"]) == "/dashboard"

    shot = tmp_path / "notice.png"
    geometry = run.geometry(window)
    area = (geometry.inner_x, geometry.inner_y, geometry.width, geometry.height)

    def notice_shown():
        run.screenshot(shot)
        return screen_image.colour_box(shot, NOTICE_COLOUR, area)
    notice = wait_until(notice_shown, 10, "the download notice in the window")
    # A band across the window, low over the page.
    assert notice.width == geometry.width and notice.y > geometry.height * 3 // 4, notice


PLANNER_BLOB_LINK_JS = """
const link = document.createElement("a");
link.href = URL.createObjectURL(new Blob([%s], {type: "text/calendar"}));
link.download = "trip.ics";
link.textContent = "export";
link.style.cssText = "position:fixed;left:0;top:0;width:600px;height:160px;display:block;z-index:2147483647";
document.body.appendChild(link);
return true;
"""


def test_a_clicked_download_link_saves_only_in_the_planners_own_page(app, stub, home, content):
    run, window, dashboard = start_on_dashboard(app, stub)
    before = set(files_under(home))

    # The user clicks a download link inside a frame of another origin: nothing is saved.
    place_block(stub, "iframe", {"src": content.origin + "/download-link"}, page=dashboard["page"])
    wait_seen(content, "/download-link")
    click_block(run, window)
    assert wait_seen(content, "clicked") is True

    # The planner's own export link, clicked the same way, is saved.
    stub.run_js("document.querySelector('iframe').remove(); return true", page=dashboard["page"])
    body = "BEGIN:VCALENDAR\nEND:VCALENDAR\n"
    stub.run_js(PLANNER_BLOB_LINK_JS % json.dumps(body), page=dashboard["page"])
    click_block(run, window)

    saved = home.root / "Downloads" / "trip.ics"
    wait_until(lambda: saved.is_file() and saved.read_text(encoding="utf-8") == body, 20, "trip.ics to be saved")
    assert sorted(set(files_under(home)) - before) == ["Downloads/trip.ics"]
