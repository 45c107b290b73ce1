"""A TCP listener on 127.0.0.1 at a free port, for the tests' own small servers.

A subclass gets each accepted connection in `_accepted(connection)`, on the accepting thread;
every socket it keeps goes through `_keep`, and `stop()` closes them all with the listener.
"""

import socket
import threading


class LoopbackListener:
    thread_name = "loopback-listener"

    def __init__(self):
        self._listener = None
        self._thread = None
        self._lock = threading.Lock()
        self._kept = []

    @property
    def port(self):
        return self._listener.getsockname()[1]

    def start(self):
        self._listener = socket.create_server(("127.0.0.1", 0))
        self._thread = threading.Thread(target=self._accept_all, name=self.thread_name, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self._listener.shutdown(socket.SHUT_RDWR)
        self._listener.close()
        self._thread.join()
        with self._lock:
            for kept in self._kept:
                kept.close()
            self._kept.clear()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc_info):
        self.stop()

    def _keep(self, connection):
        with self._lock:
            self._kept.append(connection)

    def _accepted(self, connection):
        raise NotImplementedError

    def _accept_all(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            self._keep(connection)
            self._accepted(connection)
