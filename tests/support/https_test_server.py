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
  <file>.status     answer with the status the sidecar holds instead of 200, the body as ever
  <file>.length     announce the length the sidecar holds (any text, "-1" say) and send the body as ever
  <file>.flood      answer with headers that never end, of the kind the sidecar names: "lines" (header
                    lines forever), "line" (one endless header line), "status" (an endless status line),
                    "continue" (interim 100 Continue answers forever), "chunk" (chunked, with an endless
                    chunk-size line) or "hugechunk" (chunked, the first chunk claiming 2^64-1 bytes)
  <file>.hold       once the headers are out, wait up to 5 seconds for the client to hang up, and send
                    the body only if it did not (so a client that refuses at the headers takes none)
  <file>.pad        make the body (a redirect's too) the number of bytes the sidecar holds, the file
                    followed by spaces, made as it is sent, so a body of gigabytes costs no memory
Every request's path is appended to --log as one line, when given, so a test can count the requests.
When an answer ends, its path and the number of body bytes the socket took (a tab between) are appended
to --sent-log, when given: what the server really sent, whether the client read it or dropped it.
Prints the port it listens on as its first line, on its second the port of a plain (unencrypted)
port that answers whatever it is sent with an HTTP error, as a web server does to a TLS greeting, and on
its third the port of an HTTP proxy that tunnels CONNECT requests to loopback ports (and refuses any
other request, and any other host); each CONNECT target is appended to --proxy-log, when given, before
the tunnel opens. Exits by itself after --lifetime seconds.
Given --parent, the process id of the test that starts it, it ends as soon as that test ends, however it
ends (a crash, kill -9): the test holds the other end of the server's standard input, which then reaches
its end, and the server's parent is no longer that test. It then removes --remove-folder, when given (the
test's temporary folder, which a test that crashed cannot remove).
"""
import argparse
import gzip
import http.server
import os
import select
import shutil
import socket
import ssl
import sys
import threading
import time

CHUNK = 64 * 1024


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    log = None
    sent_log = None
    log_lock = threading.Lock()

    def log_message(self, format, *args):
        pass

    def setup(self):
        # A small send buffer, so that what the socket took is close to what the client took: the
        # kernel's default would hold megabytes here that no client ever asked for.
        self.request.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, CHUNK)
        super().setup()

    def send_body(self, data):
        """Writes data in pieces, counting each piece the socket took."""
        for start in range(0, len(data), CHUNK):
            self.wfile.write(data[start : start + CHUNK])
            self.sent += len(data[start : start + CHUNK])

    def send_padded(self, body, length):
        """Writes body, then spaces up to length bytes in all."""
        self.send_body(body[:length])
        spaces = b" " * CHUNK
        while self.sent < length:
            self.send_body(spaces[: min(CHUNK, length - self.sent)])

    def flood(self, kind):
        """Sends an answer whose headers (or chunk framing) never end, until the client drops it."""
        heads = {
            "lines": (b"HTTP/1.1 200 OK\r\n", b"X-Pad: " + b"a" * 1000 + b"\r\n"),
            "line": (b"HTTP/1.1 200 OK\r\nX-Pad: ", b"a" * CHUNK),
            "status": (b"HTTP/1.1 200 ", b"a" * CHUNK),
            "continue": (b"", b"HTTP/1.1 100 Continue\r\n\r\n" * 1000),
            "chunk": (b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", b"0" * CHUNK),
            "pause": (b"HTTP/1.1 200 OK\r\n", b""),
            "hugechunk": (b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n", b" " * CHUNK),
        }
        head, again = heads[kind]
        self.close_connection = True
        self.send_body(head)
        if not again:  # headers begun and left hanging
            time.sleep(10)
            return
        # A bound of its own, so a client that never stops cannot keep the test running for ever.
        while self.sent < 8 * 1024 * 1024 * 1024:
            self.send_body(again)

    def client_hung_up(self):
        """Sends what is written so far and waits up to 5 s for the client to close the connection."""
        self.wfile.flush()
        readable, _, _ = select.select([self.connection], [], [], 5)
        if not readable:
            return False
        try:
            return self.connection.recv(1) == b""
        except (OSError, ssl.SSLError):
            return True

    def do_GET(self):
        if self.log:
            with self.log_lock, open(self.log, "a") as f:
                f.write(self.path + "\n")
        self.sent = 0
        try:
            self.answer()
        except OSError:
            self.close_connection = True  # the client dropped the connection
        finally:
            if self.sent_log:
                with self.log_lock, open(self.sent_log, "a") as f:
                    f.write("%s\t%d\n" % (self.path, self.sent))

    def answer(self):
        relative = self.path.split("?", 1)[0].lstrip("/")
        path = os.path.realpath(os.path.join(self.root, relative))
        if not path.startswith(self.root + os.sep) or not os.path.isfile(path):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if os.path.exists(path + ".flood"):
            with open(path + ".flood") as f:
                self.flood(f.read().strip())
            return
        padded = None
        if os.path.exists(path + ".pad"):
            with open(path + ".pad") as f:
                padded = int(f.read().strip())
        if os.path.exists(path + ".redirect"):
            with open(path + ".redirect") as f:
                target = f.read().strip()
            self.send_response(302)
            self.send_header("Location", target)
            if os.path.exists(path + ".nolength"):
                self.send_header("Connection", "close")
                self.close_connection = True
            else:
                self.send_header("Content-Length", str(padded or 0))
            self.end_headers()
            if padded:
                self.send_padded(b"", padded)
            return
        with open(path, "rb") as f:
            body = f.read()
        length = len(body) if padded is None else padded
        status = 200
        if os.path.exists(path + ".status"):
            with open(path + ".status") as f:
                status = int(f.read().strip())
        self.send_response(status)
        if os.path.exists(path + ".gzip"):
            body = gzip.compress(body)
            with open(path + ".gzip") as f:
                how = f.read().strip()
            if how == "damage":
                body = body[:10] + bytes(b ^ 0x5A for b in body[10:-8]) + body[-8:]
            elif how == "cut":
                body = body[: len(body) // 2]
            self.send_header("Content-Encoding", "gzip")
            length = len(body)
        if os.path.exists(path + ".nolength"):
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            self.send_padded(body, length)
            return
        announced = str(length)
        if os.path.exists(path + ".length"):
            with open(path + ".length") as f:
                announced = f.read().strip()
        self.send_header("Content-Length", announced)
        self.end_headers()
        if os.path.exists(path + ".hold") and self.client_hung_up():
            self.close_connection = True
            return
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
                    self.send_body(body[i : i + 1])
                    self.wfile.flush()
                    time.sleep(pause)
            except OSError:
                pass  # the client gave up
            return
        if os.path.exists(path + ".truncate"):
            with open(path + ".truncate") as f:
                body = body[: int(f.read().strip())]
            self.close_connection = True
            length = len(body)
        self.send_padded(body, length)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--lifetime", type=float, default=300)
    parser.add_argument("--log")
    parser.add_argument("--sent-log")
    parser.add_argument("--proxy-log")
    parser.add_argument("--parent", type=int)
    parser.add_argument("--remove-folder")
    arguments = parser.parse_args()
    if arguments.parent is not None:
        threading.Thread(target=end_with_parent, args=(arguments.parent, arguments.remove_folder), daemon=True).start()

    Handler.root = os.path.realpath(arguments.root)
    Handler.log = arguments.log
    Handler.sent_log = arguments.sent_log
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(arguments.cert, arguments.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    plain = socket.create_server(("127.0.0.1", 0))
    threading.Thread(target=answer_in_plain_http, args=(plain,), daemon=True).start()
    proxy = socket.create_server(("127.0.0.1", 0))
    threading.Thread(target=proxy_connections, args=(proxy, arguments.proxy_log), daemon=True).start()
    print(server.server_address[1], flush=True)
    print(plain.getsockname()[1], flush=True)
    print(proxy.getsockname()[1], flush=True)
    threading.Timer(arguments.lifetime, server.shutdown).start()
    server.serve_forever()
    sys.exit(0)


def end_with_parent(parent, folder):
    """Waits for the test that started the server to end, then removes its folder and ends the server.
    The end of standard input tells at once; the parent's id is looked at too, in case a child the test
    forked still holds the pipe."""
    while os.getppid() == parent:
        readable, _, _ = select.select([sys.stdin], [], [], 0.5)
        if readable and not os.read(sys.stdin.fileno(), 4096):
            break
    if folder:
        shutil.rmtree(folder, ignore_errors=True)
    os._exit(0)


def answer_in_plain_http(listening):
    """Answers every connection in plain HTTP at its first bytes, whatever they are, and reads on until
    the client hangs up: closing with unread bytes would reset the connection, which a client could take
    for a refused one rather than for a server that speaks no TLS."""
    while True:
        connection, _ = listening.accept()
        with connection:
            connection.recv(65536)
            connection.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            connection.shutdown(socket.SHUT_WR)
            connection.settimeout(10)
            try:
                while connection.recv(65536):
                    pass
            except OSError:
                pass


def proxy_connections(listening, log):
    """Serves each proxy client in a thread of its own."""
    while True:
        connection, _ = listening.accept()
        threading.Thread(target=tunnel, args=(connection, log), daemon=True).start()


def tunnel(client, log):
    """Reads one CONNECT request and, for a loopback port, relays bytes both ways until both ends close."""
    with client:
        head = b""
        while b"\r\n\r\n" not in head:
            data = client.recv(4096)
            if not data or len(head) > 64 * 1024:
                return
            head += data
        words = head.split(b"\r\n", 1)[0].decode("latin-1").split()
        if len(words) != 3 or words[0] != "CONNECT":
            client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            return
        target = words[1]
        if log:
            with Handler.log_lock, open(log, "a") as f:
                f.write(target + "\n")
        host, _, port = target.rpartition(":")
        if host not in ("127.0.0.1", "localhost") or not port.isdigit():
            client.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            return
        try:
            upstream = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
        except OSError:
            client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            return
        with upstream:
            upstream.settimeout(None)
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            early = head[head.index(b"\r\n\r\n") + 4 :]
            if early:
                upstream.sendall(early)
            back = threading.Thread(target=relay, args=(upstream, client), daemon=True)
            back.start()
            relay(client, upstream)
            back.join()


def relay(source, target):
    """Copies bytes from source to target until source ends, then ends target's direction."""
    try:
        while True:
            data = source.recv(CHUNK)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    try:
        target.shutdown(socket.SHUT_WR)
    except OSError:
        pass


if __name__ == "__main__":
    main()
