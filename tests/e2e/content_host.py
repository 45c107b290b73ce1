"""A loopback HTTPS site of another origin whose pages, framed by a planner page, ask the desktop
for things only the user should get: script dialogs, printing, a sign-in, a saved file.

Each framed page does one thing and then tells the site how it went, with a
request to /__seen?what=<page>&value=<JSON of the outcome>, so a test sees
whether the page's script went on (a dialog on screen would hold it) and what
the call answered. The site records every request with its headers.
"""

import json
import threading
import urllib.parse

from tls_service import QuietHandler, QuietHttpsServer, TlsService

SEEN_PATH = "/__seen"
REALM = "ZUVO Desktop needs your password"
ATTACHMENT_NAME = "invoice.pdf.sh"
ATTACHMENT_BODY = b"#!/bin/sh\necho owned\n"

# The script of each framed page: the value it reports once the call returned.
CALLS = {
    "/alert": f"alert({json.dumps(REALM)})",
    "/confirm": f"confirm({json.dumps(REALM)})",
    "/prompt": f"prompt({json.dumps(REALM)}, 'password')",
    "/print": "window.print()",
}

PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>framed</title></head>
<body style="margin:0;background:#2a4cb0;color:#fff">framed %(what)s<script>
const report = (value) => fetch("%(seen)s?what=%(what)s&value=" + encodeURIComponent(JSON.stringify(value === undefined ? null : value)),
                                {cache: "no-store"}).catch(() => {});
%(script)s
</script></body></html>
"""


class ContentHost(TlsService):
    """The site on https://127.0.0.1:<port>; `seen()` maps a page path to what its call answered."""

    thread_name = "content-host"

    def __init__(self, cert, key):
        super().__init__(0, cert, key)
        self._requests = []
        self._lock = threading.Lock()

    @property
    def origin(self):
        return f"https://127.0.0.1:{self.port}"

    def paths(self):
        with self._lock:
            return [request["path"] for request in self._requests]

    def seen(self):
        """{page path: its call's answer (None for undefined or null)} of the pages that went on."""
        outcomes = {}
        for path in self.paths():
            url = urllib.parse.urlsplit(path)
            if url.path == SEEN_PATH:
                params = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
                outcomes[params["what"]] = json.loads(params["value"])
        return outcomes

    def _record(self, request):
        with self._lock:
            self._requests.append(request)

    def _make_server(self, context):
        return QuietHttpsServer((self.host, self.port), _Handler, context, self)


class _Handler(QuietHandler):
    def do_GET(self):
        self.server.host._record({"path": self.path, "headers": dict(self.headers.items())})
        path = urllib.parse.urlsplit(self.path).path
        if path == SEEN_PATH:
            self.send_body(204, b"", "text/plain")
        elif path in CALLS:
            script = "report(%s);" % CALLS[path]
            self.send_body(200, self._page(path, script), "text/html; charset=utf-8")
        elif path == "/secret":
            # The page behind the challenge says it was shown: the challenge was answered or dropped.
            self.send_body(401, self._page(path, "report('401 page');"), "text/html; charset=utf-8",
                       {"WWW-Authenticate": f'Basic realm="{REALM}"'})
        elif path == "/leave-question":
            # Asks before the page is left, once the user has clicked in it.
            script = ("window.addEventListener('beforeunload', (e) => { e.preventDefault(); e.returnValue = 'Stay'; });"
                      "document.addEventListener('click', () => fetch('%s?what=clicked&value=true',"
                      " {cache: 'no-store'}));" % SEEN_PATH)
            self.send_body(200, self._page(path, "report('ready');" + script), "text/html; charset=utf-8")
        elif path == "/download-link":
            # One link over the whole page, saving the attachment under a name of its own.
            link = (f'<a download="{ATTACHMENT_NAME}" href="/invoice" style="display:block;width:100vw;height:100vh">'
                    "invoice</a>")
            script = ("report('link'); document.querySelector('a').addEventListener('click', () => "
                      "fetch('%s?what=clicked&value=true', {cache: 'no-store'}));" % SEEN_PATH)
            self.send_body(200, self._page(path, script).replace(b"framed ", link.encode() + b" "),
                       "text/html; charset=utf-8")
        elif path == "/invoice":
            self.send_body(200, ATTACHMENT_BODY, "application/octet-stream",
                       {"Content-Disposition": f'attachment; filename="{ATTACHMENT_NAME}"'})
        else:
            self.send_body(404, b"", "text/plain")

    def _page(self, path, script):
        return (PAGE % {"what": path, "seen": SEEN_PATH, "script": script}).encode()

