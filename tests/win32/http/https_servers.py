#!/usr/bin/env python3
"""Runs a command with the loopback servers that the HTTPS client's Windows tests talk to.

Usage: https_servers.py COMMAND...

Made in a temporary folder, removed afterwards: a test certificate that the tests trust through
the loopback setting, and a second one that nothing trusts (both name localhost, 127.0.0.1 and
zuvo-test.example). Started on 127.0.0.1, ended with the command; their ports go to the command
in the environment:
  ZUVO_TEST_HTTPS_PORT        HTTPS with the test certificate
  ZUVO_TEST_OTHER_HTTPS_PORT  HTTPS with the certificate nothing trusts
  ZUVO_TEST_HTTP_PORT         plain HTTP
  ZUVO_TEST_SILENT_PORT       accepts connections and never answers
  ZUVO_TEST_PROXY_PORT        an HTTP proxy that tunnels every CONNECT to the first server
  ZUVO_TEST_TRUSTED_PEM       the test certificate itself
The proxy variables of whoever runs the tests are removed, so that they divert nothing.

Paths of the HTTP and HTTPS servers:
  /hello               200, a short text
  /status/<code>       that status, no body
  /hops/<n>            302 to the relative "<n-1>" until 0, which answers "arrived"
  /to?<url>            302 to the URL; /moved/<code>?<url> the same with that status
  /headers             the request's headers as a JSON object
  /endless             200 without a length, 8 MiB, then the connection closes
  /announced-huge      200 with a Content-Length of 1 TiB, then 8 MiB
  /overrun             a Content-Length of 10, then a chunked body of 8 MiB
  /truncated           a Content-Length of 1000, half of it, then the connection closes
  /stall               a Content-Length of 100, 10 bytes, then nothing until the client leaves
  /proxy-log           the CONNECT targets the proxy was asked for, as a JSON list
"""
import http.server
import json
import os
import select
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time

CHUNK = b"z" * 65536
proxy_log = []


def make_certificate(folder, name):
    cert, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + "-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1,DNS:zuvo-test.example",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", extra=None):
        self.send_response(status)
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        if status not in (204, 304):
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if status not in (204, 304):
            self.wfile.write(body)

    def stream(self, frame, count=128):
        try:
            for _ in range(count):
                self.wfile.write(frame(CHUNK))
            self.wfile.flush()
        except OSError:
            pass  # the client stopped reading, as it should

    def do_GET(self):
        target = self.path
        if not target.startswith("/"):  # the absolute form, which servers accept too (RFC 9112, 3.2.2)
            target = "/" + target.split("://", 1)[1].partition("/")[2]
        path, _, query = target.partition("?")
        if path == "/hello":
            self.send(200, b"hello from the loopback server")
        elif path.startswith("/status/"):
            self.send(int(path[len("/status/"):]))
        elif path.startswith("/hops/"):
            left = int(path[len("/hops/"):])
            if left == 0:
                self.send(200, b"arrived")
            else:
                self.send(302, extra={"Location": str(left - 1)})
        elif path == "/to":
            self.send(302, extra={"Location": query})
        elif path.startswith("/moved/"):
            self.send(int(path[len("/moved/"):]), extra={"Location": query})
        elif path == "/headers":
            self.send(200, json.dumps(dict(self.headers.items())).encode())
        elif path == "/endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            self.stream(lambda chunk: chunk)
        elif path == "/announced-huge":
            self.send_response(200)
            self.send_header("Content-Length", str(1 << 40))
            self.end_headers()
            self.close_connection = True
            self.stream(lambda chunk: chunk)
        elif path == "/overrun":
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.close_connection = True
            self.stream(lambda chunk: b"%x\r\n%s\r\n" % (len(chunk), chunk))
        elif path == "/truncated":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"x" * 500)
            self.wfile.flush()
            self.close_connection = True
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"x" * 10)
            self.wfile.flush()
            self.close_connection = True
            wait_until_closed(self.connection)
        elif path == "/proxy-log":
            self.send(200, json.dumps(proxy_log).encode())
        else:
            self.send(404)


def wait_until_closed(connection, patience_s=120):
    connection.settimeout(1)
    end = time.monotonic() + patience_s
    while time.monotonic() < end:
        try:
            if connection.recv(1) == b"":
                return
        except socket.timeout:
            continue
        except OSError:
            return


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    context = None

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the request's own thread: a client that never finishes one
        # holds up nobody else.
        if self.context is not None:
            try:
                request = self.context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        self.RequestHandlerClass(request, client_address, self)


class Proxy(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    tunnel_port = 0


class ProxyHandler(socketserver.StreamRequestHandler):
    def handle(self):
        request_line = self.rfile.readline(65536).decode("latin-1").split()
        while self.rfile.readline(65536) not in (b"\r\n", b"\n", b""):
            pass
        if len(request_line) < 2 or request_line[0] != "CONNECT":
            self.wfile.write(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        proxy_log.append(request_line[1])
        upstream = socket.create_connection(("127.0.0.1", self.server.tunnel_port))
        self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
        self.wfile.flush()
        pump(self.connection, upstream)
        upstream.close()


def pump(a, b):
    # The buffered reader may already hold the first bytes of the tunnel; CONNECT clients wait for
    # the answer before they send, so it holds none.
    sockets = [a, b]
    while True:
        readable, _, _ = select.select(sockets, [], [], 120)
        if not readable:
            return
        for source in readable:
            data = source.recv(65536)
            if not data:
                return
            (b if source is a else a).sendall(data)


class Silent(socketserver.ThreadingTCPServer):
    daemon_threads = True


class SilentHandler(socketserver.BaseRequestHandler):
    def handle(self):
        wait_until_closed(self.request)


def start(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def tls_server(cert, key):
    server = Server(("127.0.0.1", 0), Handler)
    server.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    server.context.load_cert_chain(cert, key)
    return server


def main():
    command = sys.argv[1:]
    environment = {k: v for k, v in os.environ.items() if k.lower() not in
                   ("http_proxy", "https_proxy", "all_proxy", "no_proxy")}
    if "--gtest_list_tests" in command:
        return subprocess.run(command, env=environment).returncode
    with tempfile.TemporaryDirectory(prefix="zuvo-https-") as folder:
        trusted = make_certificate(folder, "trusted")
        other = make_certificate(folder, "other")
        servers = {"HTTPS": tls_server(*trusted), "OTHER_HTTPS": tls_server(*other),
                   "HTTP": Server(("127.0.0.1", 0), Handler), "SILENT": Silent(("127.0.0.1", 0), SilentHandler),
                   "PROXY": Proxy(("127.0.0.1", 0), ProxyHandler)}
        for name, server in servers.items():
            environment["ZUVO_TEST_%s_PORT" % name] = str(start(server))
        servers["PROXY"].tunnel_port = servers["HTTPS"].server_address[1]
        with open(trusted[0]) as f:
            environment["ZUVO_TEST_TRUSTED_PEM"] = f.read()
        try:
            return subprocess.run(command, env=environment).returncode
        finally:
            for server in servers.values():
                server.shutdown()
                server.server_close()


if __name__ == "__main__":
    sys.exit(main())
