"""The lifecycle shared by the loopback HTTPS servers of the demo, the tests and the benchmarks.

A service binds its port (0 picks a free one, read back from `port`), serves on a thread of its
own until `stop`, and frees the port again, so `start` may follow `stop` on the same port.
"""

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
