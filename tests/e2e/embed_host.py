"""A second loopback HTTPS site: the foreign embed (map, video, widget) a planner page may frame.

It answers every path with a small page whose script tells the site it was
shown (a request to /__shown?path=...), so a test can tell a page that was
fetched from one that the window displayed, if only for a moment. The page
at /mailto-link is one link to a mail address that covers the whole page;
/link?href=H&target=T is one such link to H; /script?js=S runs S first.
/slow answers only after SLOW_ANSWER_S. `visits` keeps each request's
method, path, body, Cookie and Referer, and every page sets a cookie, so a
test can tell what reached the site from the view.
"""

import html
import threading
import time
import urllib.parse

from tls_service import QuietHandler, QuietHttpsServer, TlsService

SHOWN_PATH = "/__shown"
MAILTO_LINK_PATH = "/mailto-link"
MAILTO_TARGET = "mailto:framed@example.com"
LINK_PATH = "/link"
SCRIPT_PATH = "/script"
SLOW_PATH = "/slow"
SLOW_ANSWER_S = 3
SITE_COOKIE = "embed-seen=1"

PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>embed</title>
<style>html, body { margin: 0; height: 100%%; background: #2a4cb0; color: #fff; font: 20px sans-serif; }
a { display: block; width: 100%%; height: 100%%; color: #fff; }</style></head>
<body>%(body)s<script>fetch(%(shown)s, {cache: "no-store"}).catch(() => {});</script></body></html>
"""


class EmbedHost(TlsService):
    """The embed site on https://127.0.0.1:<port>; `requests` lists the paths asked for, in order."""

    thread_name = "embed-host"

    def __init__(self, cert, key, host="127.0.0.1"):
        super().__init__(0, cert, key, host)
        self.requests = []
        self.visits = []
        self._lock = threading.Lock()

    @property
    def origin(self):
        return f"https://127.0.0.1:{self.port}"

    def paths(self):
        with self._lock:
            return list(self.requests)

    def page_visits(self):
        """Requests other than the pages' own reports: dicts of method, path, body, cookie, referer."""
        with self._lock:
            return [v for v in self.visits if not v["path"].startswith(SHOWN_PATH)]

    def shown(self):
        """The paths whose page ran its script in a window or frame."""
        prefix = SHOWN_PATH + "?path="
        return [urllib.parse.unquote(p[len(prefix):]) for p in self.paths() if p.startswith(prefix)]

    def _record(self, path, method="GET", body=b"", headers=None):
        headers = headers or {}
        with self._lock:
            self.requests.append(path)
            self.visits.append({"method": method, "path": path, "body": body.decode("utf-8", "replace"),
                                "cookie": headers.get("Cookie"), "referer": headers.get("Referer")})

    def _make_server(self, context):
        return QuietHttpsServer((self.host, self.port), _Handler, context, self)


class _Handler(QuietHandler):
    def do_GET(self):
        self._answer(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self._answer(self.rfile.read(length))

    def _answer(self, body):
        self.server.host._record(self.path, self.command, body, self.headers)
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, urllib.parse.parse_qs(split.query)
        if path == SHOWN_PATH:
            self._send(204, b"", "text/plain")
            return
        if path == SLOW_PATH:
            time.sleep(SLOW_ANSWER_S)
        shown = '"%s?path=" + encodeURIComponent(location.pathname)' % SHOWN_PATH
        if path == MAILTO_LINK_PATH:
            content = f'<a href="{MAILTO_TARGET}">mail</a>'
        elif path == LINK_PATH:
            content = '<a href="%s" target="%s">link</a>' % (
                html.escape(query.get("href", [""])[0]), html.escape(query.get("target", [""])[0]))
        elif path == SCRIPT_PATH:
            # A page script: nothing of the user's is needed for it to run.
            content = "<script>%s</script>" % query.get("js", [""])[0].replace("</", "<\\/")
        else:
            content = "embedded widget"
        self._send(200, (PAGE % {"body": content, "shown": shown}).encode(), "text/html; charset=utf-8")

    def _send(self, status, data, content_type):
        # Every answer sets a cookie, so a test sees whether the view kept one.
        self.send_body(status, data, content_type, {"Set-Cookie": SITE_COOKIE + "; Path=/; Secure; SameSite=None"})
