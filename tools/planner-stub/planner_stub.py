#!/usr/bin/env python3
"""A local HTTPS stand-in for the ZUVO planner site.

End-to-end tests run `PlannerStub` in-process on the loopback origin that a
test build bakes in; the demo runs it from the command line. Every request is
recorded, every planner page reports what it sees (bridge object, user agent,
session storage) and runs JavaScript snippets queued by a test, so a test can
look inside the real program's web view without a debugging protocol.
"""

import argparse
import http.server
import json
import os
import socket
import ssl
import threading
import time
import urllib.parse
import uuid

import planner_pages
from tls_service import TlsService

REPORT_PATH = "/__report"
NEXT_PATH = "/__next"
RESULT_PATH = "/__result"
MANIFEST_PATH = "/manifest.webmanifest"
DESKTOP_LOGIN_PATH = "/desktop/login"
COMPLETION_PATH = "/desktop/complete"
# Answers with a redirect to the address in its "to" parameter.
REDIRECT_PATH = "/redirect"
# Answers with an attachment named by the "name" parameter, whose body is the "body" parameter.
DOWNLOAD_PATH = "/download"


class JsError(RuntimeError):
    """A snippet queued with `run_js` threw inside the page."""


class PlannerStub(TlsService):
    """The planner site on https://<host>:<port>, served from worker threads.

    `manifest_status` may be changed at any time: 200 serves the manifest, any
    other status is answered as it is, and None closes the connection without
    an answer (a probe that fails like an unreachable origin, yet is recorded
    in `requests`). `start` may follow `stop` to bring the
    site back on the same port (an origin that comes back online); `stop` also
    ends the connections still open, so a client finds the site gone rather
    than served on over a kept-alive connection.

    `requests` holds one dict per request: "method", "path", "query" (the raw
    text after "?"), "headers" (names lower-cased) and "time" (when it
    arrived, in time.monotonic() seconds). `reports` holds what the
    pages posted: "page" (a unique id per loaded page), "path", "href",
    "search", "userAgent", "bridge" (the bridge object or None), "session"
    (all session storage entries, or the error text when storage is
    unavailable), "historyLength", "referrer"; the completion page adds
    "signin": {"stored", "returned", "token", "matches"}. Both lists only grow;
    their entries never change.

    Requests also carry "scheme" ("https", or "http" for plain requests).
    With `plain_http` set, a connection that does not open with a TLS
    handshake is served as plain HTTP on the same port, so the planner host
    can be shown over "http" too. `tls_server_names` lists the host name
    (SNI) of every TLS handshake in order, also of those that then fail, so a
    test can see that a client tried a host whose certificate it refuses.
    """

    thread_name = "planner-stub"

    def __init__(self, port, cert, key, host="127.0.0.1"):
        super().__init__(port, cert, key, host)
        self.manifest_status = 200
        self.plain_http = False
        # Pages poll /__next for a test's snippets every 100 ms; a benchmark turns that off.
        self.takes_snippets = True
        self.requests = []
        self.tls_server_names = []
        self.reports = []
        self._changed = threading.Condition()
        self._jobs = {}  # page id -> snippets waiting to be fetched
        self._results = {}  # snippet id -> result posted by the page

    def _tls_context(self):
        context = super()._tls_context()
        context.sni_callback = lambda ssl_socket, server_name, ssl_context: self._record_server_name(server_name)
        return context

    def _make_server(self, context):
        return _TlsServer((self.host, self.port), _Handler, context, self)

    def stop(self):
        server = self._server
        super().stop()
        if server is not None:
            server.drop_connections()

    def requests_to(self, path):
        """The recorded requests whose path is exactly `path`."""
        with self._changed:
            return [request for request in self.requests if request["path"] == path]

    def last_report(self):
        """The report that arrived last, or None."""
        with self._changed:
            return self.reports[-1] if self.reports else None

    def wait_for_report(self, path=None, predicate=None, timeout=20, since=0):
        """The first report at index `since` or later that matches.

        A report matches when its path equals `path` (if given) and
        `predicate(report)` is true (if given). Pass `since=len(stub.reports)`
        taken before an action to ignore what came before it.
        """

        def find():
            for report in self.reports[since:]:
                if (path is None or report.get("path") == path) and (predicate is None or predicate(report)):
                    return report
            return None

        with self._changed:
            report = self._changed.wait_for(find, timeout)
            if report is None:
                seen = [r.get("path") for r in self.reports[since:]]
                raise TimeoutError(f"no report for path {path!r} within {timeout} s; reports seen: {seen}")
            return report

    def run_js(self, js, timeout=10, page=None):
        """Runs `js` in a planner page and returns its JSON value.

        The page is `page` (a report's "page" id) or, by default, the page that
        reported last; wait for its report first. `js` is an expression or a
        function body (use `return`), and may use `await`. Raises JsError when
        it throws and TimeoutError when no result comes back in time.
        """
        deadline = time.monotonic() + timeout
        job_id = uuid.uuid4().hex
        with self._changed:
            if page is None:
                if not self._changed.wait_for(lambda: self.reports, timeout):
                    raise TimeoutError("no planner page has reported, so there is no page to run a snippet in")
                page = self.reports[-1].get("page")
            self._jobs.setdefault(page, []).append({"id": job_id, "js": js})
            if not self._changed.wait_for(lambda: job_id in self._results, deadline - time.monotonic()):
                self._withdraw_job(page, job_id)
                raise TimeoutError(f"page {page} gave no result for {js!r} within {timeout} s")
            result = self._results.pop(job_id)
        if not result.get("ok"):
            raise JsError(result.get("error", "unknown error"))
        return result.get("value")

    def _withdraw_job(self, page, job_id):
        """Drops a snippet nobody fetched, so a page that shows up late does not run it."""
        self._jobs[page] = [job for job in self._jobs.get(page, []) if job["id"] != job_id]

    def _record_server_name(self, server_name):
        with self._changed:
            self.tls_server_names.append(server_name)
            self._changed.notify_all()

    def _record_request(self, request):
        with self._changed:
            self.requests.append(request)

    def _add_report(self, report):
        with self._changed:
            self.reports.append(report)
            self._changed.notify_all()

    def _add_result(self, result):
        with self._changed:
            self._results[result.get("id")] = result
            self._changed.notify_all()

    def _next_job(self, page):
        with self._changed:
            jobs = self._jobs.get(page)
            return jobs.pop(0) if jobs else None


class _TlsServer(http.server.ThreadingHTTPServer):
    """A threaded HTTP server whose connections speak TLS.

    The handshake runs in each connection's own thread (not in the accept
    loop), so a client that stalls or rejects the certificate blocks nobody.
    """

    daemon_threads = True

    def __init__(self, address, handler, context, stub):
        self.context = context
        self.stub = stub
        # File descriptors of the connections not closed yet; a wrapped socket keeps its fd.
        self._open_fds = set()
        self._open_lock = threading.Lock()
        super().__init__(address, handler)

    def get_request(self):
        connection, address = super().get_request()
        with self._open_lock:
            self._open_fds.add(connection.fileno())
        if self.stub.plain_http:
            return connection, address  # told apart from TLS in finish_request, in the connection's thread
        return self._secure(connection), address

    def finish_request(self, request, client_address):
        if isinstance(request, ssl.SSLSocket) or _opens_plain_http(request):
            super().finish_request(request, client_address)
            return
        secured = self._secure(request)
        try:
            super().finish_request(secured, client_address)
        finally:
            self.shutdown_request(secured)

    def _secure(self, connection):
        return self.context.wrap_socket(connection, server_side=True, do_handshake_on_connect=False)

    def shutdown_request(self, request):
        # Forgotten under the lock before the close, so a reused descriptor is never ended.
        with self._open_lock:
            self._open_fds.discard(request.fileno())
            super().shutdown_request(request)

    def drop_connections(self):
        """Ends every connection still open, as a server that went away would."""
        with self._open_lock:
            for fd in self._open_fds:
                try:
                    with socket.socket(fileno=os.dup(fd)) as connection:
                        connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def handle_error(self, request, client_address):
        """Drops failed connections quietly: clients that close early are normal here."""


class _Handler(http.server.BaseHTTPRequestHandler):
    """Routes one request; see `PlannerStub` for what each path does."""

    server_version = "ZuvoPlannerStub/1"

    def do_GET(self):
        self._serve()

    def do_HEAD(self):
        self._serve()

    def do_POST(self):
        self._serve()

    def log_message(self, format, *args):
        """Keeps test output clean; `stub.requests` holds the log."""

    def _serve(self):
        stub = self.server.stub
        url = urllib.parse.urlsplit(self.path)
        path, query = url.path, url.query
        body = self._read_body()
        stub._record_request({
            "method": self.command,
            "scheme": "https" if isinstance(self.connection, ssl.SSLSocket) else "http",
            "path": path,
            "query": query,
            "headers": {name.lower(): value for name, value in self.headers.items()},
            "time": time.monotonic(),
        })
        params = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
        if path in (REPORT_PATH, RESULT_PATH) and self.command == "POST":
            self._accept_post(path, body)
        elif path == NEXT_PATH:
            self._send_next_job(params.get("page", ""))
        elif path == MANIFEST_PATH:
            self._send_manifest(stub.manifest_status)
        elif path == DESKTOP_LOGIN_PATH:
            self._send(200, planner_pages.desktop_login_page(params.get("state", "")), "text/html; charset=utf-8")
        elif path == DOWNLOAD_PATH:
            self._send_attachment(params.get("name", "download.bin"), params.get("body", ""))
        elif path == "/favicon.ico":
            self._send(404)
        elif path == REDIRECT_PATH:
            self.send_response(302)
            self.send_header("Location", params.get("to", "/"))
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            page = planner_pages.planner_page(path, query, uuid.uuid4().hex, path == COMPLETION_PATH,
                                               stub.takes_snippets)
            self._send(200, page, "text/html; charset=utf-8")

    def _accept_post(self, path, body):
        try:
            data = json.loads(body)
        except ValueError:
            self._send(400, "not JSON\n", "text/plain; charset=utf-8")
            return
        stub = self.server.stub
        if path == REPORT_PATH:
            stub._add_report(data)
        else:
            stub._add_result(data)
        self._send(204)

    def _send_next_job(self, page):
        job = self.server.stub._next_job(page)
        if job is None:
            self._send(204)
        else:
            self._send(200, json.dumps(job), "application/json")

    def _read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def _send_manifest(self, status):
        if status is None:
            self.close_connection = True  # nothing is sent; the client sees the connection end
        elif status == 200:
            self._send(200, json.dumps(planner_pages.manifest()), "application/manifest+json")
        else:
            self._send(status, f"status {status}\n", "text/plain; charset=utf-8")

    def _send(self, status, text=None, content_type=None):
        data = text.encode("utf-8") if text is not None else b""
        self.send_response(status)
        self.send_header("Cache-Control", "no-store")
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def _send_attachment(self, name, body):
        data = body.encode("utf-8")
        self.send_response(200)
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Disposition", "attachment; filename*=UTF-8''" + urllib.parse.quote(name))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)


TLS_HANDSHAKE_RECORD = 0x16
FIRST_BYTE_TIMEOUT_S = 10


def _opens_plain_http(connection):
    """True when the client's first byte is not a TLS handshake record (it speaks plain HTTP)."""
    connection.settimeout(FIRST_BYTE_TIMEOUT_S)
    try:
        first = connection.recv(1, socket.MSG_PEEK)
    except OSError:
        first = b""
    connection.settimeout(None)
    return bool(first) and first[0] != TLS_HANDSHAKE_RECORD


def main():
    parser = argparse.ArgumentParser(description="Serve the local ZUVO planner stand-in over HTTPS.")
    parser.add_argument("--port", type=int, default=47813)
    parser.add_argument("--cert", required=True, help="PEM certificate for the loopback host names")
    parser.add_argument("--key", required=True, help="PEM private key of the certificate")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on")
    args = parser.parse_args()
    stub = PlannerStub(args.port, args.cert, args.key, args.host).start()
    print(f"planner stub serving https://localhost:{stub.port} (Ctrl+C ends it)", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    finally:
        stub.stop()


if __name__ == "__main__":
    main()
