"""A local HTTPS stand-in for the update host.

A test build asks https://localhost:<port>/desktop/latest.json for a release
manifest at every start and downloads the package the manifest names. Tests
script what each path answers (status, body, and how the body is delivered:
whole, dripping slowly, or broken off mid-body) and read back every request
the program made.
"""

import http.server
import socket
import ssl
import threading
import urllib.parse
from dataclasses import dataclass

from tls_service import TlsService

MANIFEST_PATH = "/desktop/latest.json"


@dataclass
class Answer:
    """How one request is answered.

    The body is sent with its full Content-Length. With `drip_bytes` it goes
    out that many bytes at a time, `drip_interval_s` apart; with
    `cut_after_bytes` the connection is dropped (no TLS close) once that many
    body bytes are out. With `endless_bytes` the body is filler with no
    Content-Length, as from a host that never stops sending; the test server
    stops after that many bytes so the machine stays safe. With `hold` the body
    waits until the event is set.
    """

    status: int = 200
    body: bytes = b""
    content_type: str = "application/octet-stream"
    drip_bytes: int = 0
    drip_interval_s: float = 0.1
    cut_after_bytes: int = None
    endless_bytes: int = None
    hold: threading.Event = None


def json_answer(text, status=200):
    return Answer(status, text.encode("utf-8"), "application/json")


class UpdateHost(TlsService):
    """The update host on https://127.0.0.1:<port> (reached as localhost).

    `serve(path, *answers)` scripts a path: successive requests take the
    answers in order and the last one keeps answering. Unscripted paths get
    404. `requests` holds one dict per request, in arrival order: "path",
    "query", "headers" (names lower-cased), "sent_bytes" (body bytes written
    so far) and "outcome" (None while the body is still going out, then
    "sent", "cut" or "client-gone").
    """

    thread_name = "update-host"

    def __init__(self, port, cert, key, host="127.0.0.1"):
        super().__init__(port, cert, key, host)
        self.requests = []
        self._answers = {}
        self._changed = threading.Condition()
        self._stopping = threading.Event()

    def _make_server(self, context):
        return _TlsServer((self.host, self.port), _Handler, context, self)

    def start(self):
        self._stopping.clear()
        return super().start()

    def stop(self):
        # Dripping answers watch this flag, so stopping does not wait for them to finish.
        self._stopping.set()
        super().stop()

    def url(self, path):
        return f"https://localhost:{self.port}{path}"

    def serve(self, path, *answers):
        with self._changed:
            self._answers[path] = list(answers)

    def serve_manifest(self, *answers):
        self.serve(MANIFEST_PATH, *answers)

    def paths_requested(self):
        with self._changed:
            return [request["path"] for request in self.requests]

    def wait_for_request(self, path, outcome=None, timeout=20):
        """The first request of `path`; with `outcome`, once its answer reached that outcome
        ("sent", "cut", "client-gone"), any of them for "over", or for "started" once some body
        bytes went out."""

        def find():
            for request in self.requests:
                if request["path"] != path:
                    continue
                if (outcome is None or request["outcome"] == outcome
                        or (outcome == "over" and request["outcome"] is not None)
                        or (outcome == "started" and request["sent_bytes"] > 0)):
                    return request
            return None

        with self._changed:
            request = self._changed.wait_for(find, timeout)
            if request is None:
                seen = [(r["path"], r["outcome"]) for r in self.requests]
                raise TimeoutError(f"no request of {path!r} with outcome {outcome!r} within {timeout} s; seen: {seen}")
            return request

    def _next_answer(self, path):
        with self._changed:
            answers = self._answers.get(path)
            if not answers:
                return Answer(404, b"not found\n", "text/plain")
            return answers.pop(0) if len(answers) > 1 else answers[0]

    def _record(self, request):
        with self._changed:
            self.requests.append(request)
            self._changed.notify_all()

    def _update(self, request, **changes):
        with self._changed:
            request.update(changes)
            self._changed.notify_all()


class _TlsServer(http.server.ThreadingHTTPServer):
    """Threaded, with each TLS handshake in its connection's own thread."""

    daemon_threads = True

    def __init__(self, address, handler, context, host):
        self.context = context
        self.update_host = host
        super().__init__(address, handler)

    def get_request(self):
        connection, address = super().get_request()
        return self.context.wrap_socket(connection, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        """Clients that go away early are normal here."""


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ZuvoUpdateHost/1"

    def log_message(self, format, *args):
        """`UpdateHost.requests` is the log."""

    def do_GET(self):
        host = self.server.update_host
        url = urllib.parse.urlsplit(self.path)
        request = {
            "path": url.path,
            "query": url.query,
            "headers": {name.lower(): value for name, value in self.headers.items()},
            "sent_bytes": 0,
            "outcome": None,
        }
        host._record(request)
        answer = host._next_answer(url.path)
        self.close_connection = True
        self.send_response(answer.status)
        self.send_header("Cache-Control", "no-store")
        self.send_header("Connection", "close")
        if answer.status != 204:
            self.send_header("Content-Type", answer.content_type)
            if answer.endless_bytes is None:
                self.send_header("Content-Length", str(len(answer.body)))
        self.end_headers()
        try:
            if answer.hold is not None:
                self.wfile.flush()
                while not answer.hold.wait(0.1):
                    if host._stopping.is_set():
                        return
            if answer.endless_bytes is not None:
                outcome = self._send_endless(host, request, answer.endless_bytes)
            else:
                outcome = self._send_body(host, request, answer)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            outcome = "client-gone"
        host._update(request, outcome=outcome)

    def _send_endless(self, host, request, limit):
        chunk = b"9" * (256 * 1024)
        sent = 0
        while sent < limit and not host._stopping.is_set():
            self.wfile.write(chunk)
            sent += len(chunk)
            host._update(request, sent_bytes=sent)
        self.wfile.flush()
        return "sent"

    def _send_body(self, host, request, answer):
        body = b"" if answer.status == 204 else answer.body
        limit = len(body) if answer.cut_after_bytes is None else min(answer.cut_after_bytes, len(body))
        step = answer.drip_bytes or limit or 1
        sent = 0
        while sent < limit:
            chunk = body[sent:min(sent + step, limit)]
            self.wfile.write(chunk)
            self.wfile.flush()
            sent += len(chunk)
            host._update(request, sent_bytes=sent)
            if answer.drip_bytes and sent < limit and host._stopping.wait(answer.drip_interval_s):
                return "client-gone"
        if answer.cut_after_bytes is not None:
            # Drop the connection under TLS, without a close_notify: the body just stops.
            self.connection.shutdown(socket.SHUT_RDWR)
            return "cut"
        return "sent"

