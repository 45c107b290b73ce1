"""Loopback hosts that never answer: one takes the TCP connection and never starts TLS, the other
completes the TLS handshake and never sends a byte of HTTP. A client waits on either until its own
time limit, so they show whether anything waits for a host's answer.
"""

import socket
import ssl
import threading


class SilentHost:
    """Listens on https://127.0.0.1:<port>; `tls` picks which of the two silences it keeps."""

    def __init__(self, cert, key, tls):
        self._context = None
        if tls:
            self._context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self._context.load_cert_chain(str(cert), str(key))
        self._listener = None
        self._thread = None
        self._held = []
        self._lock = threading.Lock()
        self.connections = 0

    @property
    def origin(self):
        return f"https://127.0.0.1:{self._listener.getsockname()[1]}"

    def start(self):
        self._listener = socket.create_server(("127.0.0.1", 0))
        self._thread = threading.Thread(target=self._accept_all, name="silent-host", daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self._listener.shutdown(socket.SHUT_RDWR)
        self._listener.close()
        self._thread.join()
        with self._lock:
            for connection in self._held:
                connection.close()
            self._held.clear()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc_info):
        self.stop()

    def _accept_all(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            with self._lock:
                self.connections += 1
                self._held.append(connection)
            if self._context:
                threading.Thread(target=self._handshake, args=(connection,), daemon=True).start()

    def _handshake(self, connection):
        try:
            secured = self._context.wrap_socket(connection, server_side=True)
        except (OSError, ssl.SSLError):
            return
        with self._lock:
            self._held.append(secured)
