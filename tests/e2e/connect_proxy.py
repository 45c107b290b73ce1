"""A loopback HTTP proxy that tunnels CONNECT requests and counts them by target.

It answers `CONNECT host:port` with 200, connects to the target and relays bytes both ways until
either side closes; any other request gets 405 and is not forwarded. `tunnels(target)` counts the
tunnels opened to one "host:port", `targets()` lists every target asked for, in order.
"""

import select
import socket
import threading

from harness.loopback_listener import LoopbackListener

HEADER_LIMIT = 16384
RELAY_CHUNK = 65536


class ConnectProxy(LoopbackListener):
    thread_name = "connect-proxy"

    def __init__(self):
        super().__init__()
        self._targets = []

    def targets(self):
        with self._lock:
            return list(self._targets)

    def tunnels(self, target):
        return self.targets().count(target)

    def _accepted(self, connection):
        threading.Thread(target=self._serve, args=(connection,), name="connect-proxy-tunnel", daemon=True).start()

    def _serve(self, client):
        try:
            head = b""
            while b"\r\n\r\n" not in head:
                got = client.recv(4096)
                if not got or len(head) > HEADER_LIMIT:
                    return
                head += got
            request_line = head.split(b"\r\n", 1)[0].decode("latin-1")
            method, target, _ = (request_line.split(" ") + ["", ""])[:3]
            if method != "CONNECT":
                client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                return
            host, _, port = target.rpartition(":")
            with self._lock:
                self._targets.append(target)
            try:
                upstream = socket.create_connection((host.strip("[]"), int(port)), timeout=10)
            except (OSError, ValueError):
                client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            self._keep(upstream)
            upstream.settimeout(None)
            client.sendall(b"HTTP/1.1 200 Connection Established\r\n\r\n")
            # Bytes the client sent after its request head belong to the tunnel.
            rest = head.split(b"\r\n\r\n", 1)[1]
            if rest:
                upstream.sendall(rest)
            self._relay(client, upstream)
        except OSError:
            pass
        finally:
            client.close()

    @staticmethod
    def _relay(client, upstream):
        try:
            peers = {client: upstream, upstream: client}
            while True:
                readable, _, _ = select.select(list(peers), [], [], 60)
                if not readable:
                    return
                for side in readable:
                    data = side.recv(RELAY_CHUNK)
                    if not data:
                        return
                    peers[side].sendall(data)
        finally:
            upstream.close()
