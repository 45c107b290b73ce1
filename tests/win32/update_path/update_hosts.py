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
The proxy variables of whoever runs the tests are removed.

Each release manifest offers 3.0.0 with a package below the same folder:
  /good/latest.json       the signed package
  /tampered/latest.json   the package with one byte changed, under the same signature
  /endless/latest.json    a package body without a length that goes on until the client leaves
                          (at most 1 GiB)
  /announced/latest.json  a package announced with a Content-Length of 1 TiB
  /broken/latest.json     a signed package that Windows cannot start
"""
import base64
import http.server
import json
import os
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading

CHUNK = b"z" * 65536


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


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
        signatures = {}
        for name, path in (("package", package_file), ("broken", broken_file)):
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
                        signature = signatures["broken" if folder_name == "broken" else "package"]
                        manifest = {"version": "3.0.0", "signature": signature,
                                    "url": f"https://localhost:{port}/{folder_name}/setup.exe"}
                        self.send(json.dumps(manifest).encode(), "application/json")
                    elif self.path == "/good/setup.exe":
                        self.send(package)
                    elif self.path == "/broken/setup.exe":
                        self.send(broken)
                    elif self.path == "/tampered/setup.exe":
                        self.send(bytes(tampered))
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

        environment = dict(os.environ)
        for name in ("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                     "no_proxy", "NO_PROXY"):
            environment.pop(name, None)
        environment.update(ZUVO_TEST_UPDATE_PORT=str(server.server_address[1]),
                           ZUVO_TEST_TRUSTED_PEM=windows_path(cert), ZUVO_TEST_PUBLIC_KEY=public_key)
        try:
            return subprocess.run(command, env=environment).returncode
        finally:
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    sys.exit(main())
