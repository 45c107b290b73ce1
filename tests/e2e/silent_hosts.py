"""Loopback hosts that never answer: one takes the TCP connection and never starts TLS, the other
completes the TLS handshake and never sends a byte of HTTP. A client waits on either until its own
time limit, so they show whether anything waits for a host's answer.
"""

import ssl
import threading

from harness.loopback_listener import LoopbackListener


class SilentHost(LoopbackListener):
    """Listens on https://127.0.0.1:<port>; `tls` picks which of the two silences it keeps."""

    thread_name = "silent-host"

    def __init__(self, cert, key, tls):
        super().__init__()
        self._context = None
        if tls:
            self._context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self._context.load_cert_chain(str(cert), str(key))
        self.connections = 0

    @property
    def origin(self):
        return f"https://127.0.0.1:{self.port}"

    def _accepted(self, connection):
        with self._lock:
            self.connections += 1
        if self._context:
            threading.Thread(target=self._handshake, args=(connection,), daemon=True).start()

    def _handshake(self, connection):
        try:
            secured = self._context.wrap_socket(connection, server_side=True)
        except (OSError, ssl.SSLError):
            return
        self._keep(secured)
