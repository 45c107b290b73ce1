#!/usr/bin/env python3
"""Runs a command with a loopback HTTPS update host for the Windows update path's tests.

Usage: update_hosts.py INSTALLER COMMAND...

Made in a temporary folder, removed afterwards: a test certificate (trusted by the tests through
the loopback setting), a minisign key pair made by the real minisign, and a package: the bytes of
INSTALLER (a Windows program), signed with the trusted comment "version:3.0.0". The host listens
on 127.0.0.1 and ends with the command; the command gets in its environment:
  ZUVO_TEST_UPDATE_PORT   the host's port
  ZUVO_TEST_TRUSTED_PEM   the test certificate's file (a Windows path)
  ZUVO_TEST_PUBLIC_KEY    the public key file's text, Base64-encoded, as update settings carry it
  ZUVO_TEST_MSI_PACKAGE   the MSI package's file (a Windows path), to compare a placed copy with
The proxy variables of whoever runs the tests are removed.

Each release manifest offers 3.0.0 with a package below the same folder:
  /good/latest.json       the signed package
  /tampered/latest.json   the package with one byte changed, under the same signature
  /endless/latest.json    a package body without a length that goes on until the client leaves
                          (at most 1 GiB)
  /announced/latest.json  a package announced with a Content-Length of 1 TiB
  /broken/latest.json     a signed package that Windows cannot start
  /msi/latest.json        a signed MSI package (a compound file's header and filler: msiexec is
                          the recorder in the tests that install it)
  /msi-tampered/latest.json  that MSI package with one byte changed, under the same signature

Two more hosts on 127.0.0.1 never answer: one takes the TCP connection and never starts TLS, the
other completes the handshake, reads the request and never sends a byte of HTTP. Each appends a
line to a notice file when it holds a client ("tcp" on accepting, "tls" once the request head has
arrived), and holds its connections until the command ends:
  ZUVO_TEST_SILENT_TCP_PORT, ZUVO_TEST_SILENT_TLS_PORT   their ports
  ZUVO_TEST_SILENT_NOTICES                               the notice file (a Windows path)
"""
import base64
import http.server
import json
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading

CHUNK = b"z" * 65536
# The compound-file signature that MSI packages are stored in, then one sector's worth of filler.
MSI_PACKAGE = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(range(256)) * 2


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class SilentHost:
    """Holds every client it accepts and answers none; `tls` picks which of the two silences."""

    def __init__(self, cert, key, tls, notices):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.context = None
        if tls:
            self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.context.load_cert_chain(cert, key)
        self.notices = notices
        self.held = []
        self.lock = threading.Lock()
        threading.Thread(target=self.accept_all, daemon=True).start()

    @property
    def port(self):
        return self.listener.getsockname()[1]

    def notice(self, line):
        with self.lock, open(self.notices, "a", encoding="ascii") as f:
            f.write(line + "\n")

    def hold(self, connection):
        with self.lock:
            self.held.append(connection)

    def accept_all(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.hold(connection)
            if self.context:
                threading.Thread(target=self.read_request, args=(connection,), daemon=True).start()
            else:
                self.notice("tcp")

    def read_request(self, connection):
        try:
            connection.settimeout(60)
            secured = self.context.wrap_socket(connection, server_side=True)
            self.hold(secured)
            head = b""
            while b"\r\n\r\n" not in head and len(head) < 65536:
                received = secured.recv(4096)
                if not received:
                    return
                head += received
        except (OSError, ssl.SSLError):
            return
        self.notice("tls")

    def stop(self):
        # Shutting the listener down wakes the blocked accept.
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        with self.lock:
            for connection in self.held:
                connection.close()
            self.held.clear()


def main():
    installer, command = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory(prefix="zuvo-update-hosts-") as folder:
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "2", "-subj", "/CN=localhost",
                        "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                        "-keyout", key, "-out", cert], check=True, capture_output=True)
        public, secret = os.path.join(folder, "minisign.pub"), os.path.join(folder, "minisign.key")
        subprocess.run(["minisign", "-G", "-f", "-W", "-p", public, "-s", secret], check=True, capture_output=True,
                       stdin=subprocess.DEVNULL)
        with open(installer, "rb") as f:
            package = f.read()
        package_file = os.path.join(folder, "package.exe")
        with open(package_file, "wb") as f:
            f.write(package)
        broken_file = os.path.join(folder, "broken.exe")
        with open(broken_file, "wb") as f:
            f.write(b"MZ but no program at all")
        msi_file = os.path.join(folder, "package.msi")
        with open(msi_file, "wb") as f:
            f.write(MSI_PACKAGE)
        signatures = {}
        for name, path in (("package", package_file), ("broken", broken_file), ("msi", msi_file)):
            subprocess.run(["minisign", "-S", "-s", secret, "-m", path, "-t", "version:3.0.0"], check=True,
                           capture_output=True, stdin=subprocess.DEVNULL)
            with open(path + ".minisig", "rb") as f:
                signatures[name] = base64.b64encode(f.read()).decode()
        with open(broken_file, "rb") as f:
            broken = f.read()
        with open(public, "rb") as f:
            public_key = base64.b64encode(f.read()).decode()
        tampered = bytearray(package)
        tampered[len(tampered) // 2] ^= 0x01
        tampered_msi = bytearray(MSI_PACKAGE)
        tampered_msi[len(tampered_msi) // 2] ^= 0x01
        signature_of = {"broken": "broken", "msi": "msi", "msi-tampered": "msi"}
        package_name = {"msi": "setup.msi", "msi-tampered": "setup.msi"}

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def send(self, body, content_type="application/octet-stream"):
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                folder_name, _, leaf = self.path.lstrip("/").partition("/")
                port = self.server.server_address[1]
                try:
                    if leaf == "latest.json":
                        signature = signatures[signature_of.get(folder_name, "package")]
                        package_leaf = package_name.get(folder_name, "setup.exe")
                        manifest = {"version": "3.0.0", "signature": signature,
                                    "url": f"https://localhost:{port}/{folder_name}/{package_leaf}"}
                        self.send(json.dumps(manifest).encode(), "application/json")
                    elif self.path == "/good/setup.exe":
                        self.send(package)
                    elif self.path == "/broken/setup.exe":
                        self.send(broken)
                    elif self.path == "/tampered/setup.exe":
                        self.send(bytes(tampered))
                    elif self.path == "/msi/setup.msi":
                        self.send(MSI_PACKAGE)
                    elif self.path == "/msi-tampered/setup.msi":
                        self.send(bytes(tampered_msi))
                    elif self.path == "/endless/setup.exe":
                        self.send_response(200)
                        self.send_header("Connection", "close")
                        self.end_headers()
                        for _ in range(16384):
                            self.wfile.write(CHUNK)
                        self.close_connection = True
                    elif self.path == "/announced/setup.exe":
                        self.send_response(200)
                        self.send_header("Content-Length", str(1 << 40))
                        self.end_headers()
                        for _ in range(128):
                            self.wfile.write(CHUNK)
                        self.close_connection = True
                    else:
                        self.send_response(404)
                        self.send_header("Content-Length", "0")
                        self.end_headers()
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    self.close_connection = True

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True

        server = Server(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        notices = os.path.join(folder, "silent-notices")
        silent = {kind: SilentHost(cert, key, kind == "tls", notices) for kind in ("tcp", "tls")}

        environment = dict(os.environ)
        for name in ("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                     "no_proxy", "NO_PROXY"):
            environment.pop(name, None)
        environment.update(ZUVO_TEST_UPDATE_PORT=str(server.server_address[1]),
                           ZUVO_TEST_TRUSTED_PEM=windows_path(cert), ZUVO_TEST_PUBLIC_KEY=public_key,
                           ZUVO_TEST_MSI_PACKAGE=windows_path(msi_file),
                           ZUVO_TEST_SILENT_TCP_PORT=str(silent["tcp"].port),
                           ZUVO_TEST_SILENT_TLS_PORT=str(silent["tls"].port),
                           ZUVO_TEST_SILENT_NOTICES=windows_path(notices))
        try:
            return subprocess.run(command, env=environment).returncode
        finally:
            for host in silent.values():
                host.stop()
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    sys.exit(main())
