#!/usr/bin/env python3
"""A loopback HTTPS file server for the update tests.

Serves the files under --root. A file may have a sidecar that changes how it is served:
  <file>.redirect   answer 302 to the address the sidecar holds
  <file>.truncate   announce the whole length, send only the number of bytes the sidecar holds, close
  <file>.stall      announce the length, then send nothing
  <file>.nolength   send the body without a Content-Length, ending it by closing the connection
  <file>.trickle    announce the length, then send one byte every number of seconds the sidecar holds
  <file>.gzip       send the body compressed with gzip (Content-Encoding: gzip); a sidecar holding
                    "damage" garbles the compressed bytes, one holding "cut" sends only their first half
Every request's path is appended to --log as one line, when given, so a test can count the requests.
Prints the port it listens on as its first line, and exits by itself after --lifetime seconds.
"""
import argparse
import gzip
import http.server
import os
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    log = None
    log_lock = threading.Lock()

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        if self.log:
            with self.log_lock, open(self.log, "a") as f:
                f.write(self.path + "\n")
        relative = self.path.split("?", 1)[0].lstrip("/")
        path = os.path.realpath(os.path.join(self.root, relative))
        if not path.startswith(self.root + os.sep) or not os.path.isfile(path):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if os.path.exists(path + ".redirect"):
            with open(path + ".redirect") as f:
                target = f.read().strip()
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        if os.path.exists(path + ".gzip"):
            body = gzip.compress(body)
            with open(path + ".gzip") as f:
                how = f.read().strip()
            if how == "damage":
                body = body[:10] + bytes(b ^ 0x5A for b in body[10:-8]) + body[-8:]
            elif how == "cut":
                body = body[: len(body) // 2]
            self.send_header("Content-Encoding", "gzip")
        if os.path.exists(path + ".nolength"):
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True
            return
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if os.path.exists(path + ".stall"):
            time.sleep(10)
            self.close_connection = True
            return
        if os.path.exists(path + ".trickle"):
            with open(path + ".trickle") as f:
                pause = float(f.read().strip())
            self.close_connection = True
            try:
                for i in range(len(body)):
                    self.wfile.write(body[i : i + 1])
                    self.wfile.flush()
                    time.sleep(pause)
            except OSError:
                pass  # the client gave up
            return
        if os.path.exists(path + ".truncate"):
            with open(path + ".truncate") as f:
                body = body[: int(f.read().strip())]
            self.close_connection = True
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--lifetime", type=float, default=300)
    parser.add_argument("--log")
    arguments = parser.parse_args()

    Handler.root = os.path.realpath(arguments.root)
    Handler.log = arguments.log
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(arguments.cert, arguments.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Timer(arguments.lifetime, server.shutdown).start()
    server.serve_forever()
    sys.exit(0)


if __name__ == "__main__":
    main()
