"""The lifecycle shared by the loopback HTTPS servers of the demo, the tests and the benchmarks.

A service binds its port (0 picks a free one, read back from `port`), serves on a thread of its
own until `stop`, and frees the port again, so `start` may follow `stop` on the same port.
"""

import http.server
import ssl
import threading


class TlsService:
    thread_name = "tls-service"

    def __init__(self, port, cert, key, host="127.0.0.1"):
        self.host = host
        self.port = port
        self.cert = str(cert)
        self.key = str(key)
        self._server = None
        self._thread = None

    def _tls_context(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, self.key)
        return context

    def _make_server(self, context):
        """The socketserver to run; each service has its own handler."""
        raise NotImplementedError

    def start(self):
        """Binds the port and serves until `stop`; returns the service itself."""
        server = self._make_server(self._tls_context())
        self.port = server.server_address[1]
        self._server = server
        self._thread = threading.Thread(target=server.serve_forever, name=self.thread_name, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        """Stops serving and frees the port."""
        if self._server is None:
            return
        self._server.shutdown()
        self._server.server_close()
        self._thread.join()
        self._server = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc_info):
        self.stop()


class QuietHttpsServer(http.server.ThreadingHTTPServer):
    """A threaded HTTPS server for a simple service, reachable from its handlers as `server.host`.

    Its accept loop does each TLS handshake; that suits the test sites, whose clients are the
    window's own engine. Clients that drop a connection early are normal here and are not logged.
    """

    daemon_threads = True

    def __init__(self, address, handler, context, host):
        super().__init__(address, handler)
        self.socket = context.wrap_socket(self.socket, server_side=True)
        self.host = host

    def handle_error(self, request, client_address):
        """Drops failed connections quietly."""


class QuietHandler(http.server.BaseHTTPRequestHandler):
    """A request handler that logs nothing (its service keeps the record) and sends whole bodies."""

    def log_message(self, format, *args):
        """The service keeps the log."""

    def send_body(self, status, data, content_type, headers=None):
        """One uncached response of `data` with `headers` besides the usual ones."""
        self.send_response(status)
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Type", content_type)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
