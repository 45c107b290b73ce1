#!/usr/bin/env python3
"""A local HTTPS server for the updater's network tests.

Usage: https_test_server.py CERT KEY PACKAGE_FILE
Prints "<port>" on the first line once it listens on 127.0.0.1, then serves until killed.

Paths:
  /status/<code>      answers with that status and no body
  /latest.json        a release manifest offering 3.0.0 with /package.exe
  /package.exe        the bytes of PACKAGE_FILE
  /redirect/<path>    302 to /<path>
  /headers            the request's headers as a JSON object
  /truncated          200 with a Content-Length of 1000, then half of that and a closed connection
"""
import http.server
import json
import ssl
import sys


def main():
    cert, key, package_file = sys.argv[1:4]
    with open(package_file, "rb") as f:
        package = f.read()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def send(self, status, body=b"", content_type="application/octet-stream", extra=None):
            self.send_response(status)
            for name, value in (extra or {}).items():
                self.send_header(name, value)
            if status not in (204, 304):
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if status not in (204, 304):
                self.wfile.write(body)

        def _write_chunks(self, frame, count):
            chunk = b"z" * 65536
            try:
                for _ in range(count):
                    self.wfile.write(frame(chunk))
                self.wfile.flush()
            except OSError:
                pass  # the client stopped reading, as it should

        def do_GET(self):
            port = self.server.server_address[1]
            if self.path.startswith("/status/"):
                self.send(int(self.path[len("/status/"):]))
            elif self.path == "/latest.json":
                manifest = {"version": "3.0.0", "url": f"https://localhost:{port}/package.exe", "signature": "c2ln"}
                self.send(200, json.dumps(manifest).encode(), "application/json")
            elif self.path == "/package.exe":
                self.send(200, package)
            elif self.path.startswith("/redirect/"):
                self.send(302, extra={"Location": "/" + self.path[len("/redirect/"):]})
            elif self.path == "/truncated":
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b'{"version": "3.0.0", "notes": "' + b"x" * 468)
                self.wfile.flush()
                self.close_connection = True
            elif self.path == "/endless":
                # No length: the body runs until the connection closes (bounded here at 8 MiB).
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                self.close_connection = True
                self._write_chunks(lambda chunk: chunk, 128)
            elif self.path == "/announced-huge":
                self.send_response(200)
                self.send_header("Content-Length", str(1 << 40))
                self.end_headers()
                self.close_connection = True
                self._write_chunks(lambda chunk: chunk, 128)
            elif self.path == "/overrun":
                # A Content-Length that the chunked body then runs past.
                self.send_response(200)
                self.send_header("Content-Length", "10")
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                self.close_connection = True
                self._write_chunks(lambda chunk: b"%x\r\n%s\r\n" % (len(chunk), chunk), 128)
            elif self.path == "/headers":
                self.send(200, json.dumps({k: v for k, v in self.headers.items()}).encode(), "application/json")
            else:
                self.send(404)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
