#!/usr/bin/env python3
"""A loopback HTTPS server for tests that records every request it receives.

Usage: https_recorder.py <certificate folder> <certificate name> <work folder>

It listens on a free port of 127.0.0.1 with the certificate "<name>.pem" (key "<name>.key"),
writes the port to "<work folder>/port" once it accepts connections and appends one JSON line a
request to "<work folder>/requests.jsonl": method, path, query pairs in their order, headers and
body. Every request is answered with 204. It stops when "<work folder>/stop" appears, and after two
minutes in any case, so a test that dies leaves nothing running. Connections that fail are noted
with their time in "<work folder>/recorder.log".
"""
import http.server
import json
import os
import select
import ssl
import sys
import threading
import time
import urllib.parse

LIFETIME_SECONDS = 120


class RecordingHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    lock = threading.Lock()
    log_path = ""

    def record(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        query = urllib.parse.urlsplit(self.path).query
        entry = {
            "method": self.command,
            "path": self.path,
            "query": urllib.parse.parse_qsl(query, keep_blank_values=True),
            "headers": {k: v for k, v in self.headers.items()},
            "body": body,
        }
        with RecordingHandler.lock, open(RecordingHandler.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")
        self.send_response(204)
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_GET = do_POST = do_HEAD = record

    def log_message(self, *args):
        pass


# A client starved by a busy machine may take long for its part of a handshake, but one that never
# finishes it must not keep its thread for ever.
HANDSHAKE_SECONDS = 60


class RecordingServer(http.server.ThreadingHTTPServer):
    """Does each connection's TLS handshake in that connection's own thread, one at a time.

    Wrapping the listening socket would do every handshake in the one thread that accepts, from the
    moment a client connects: a client that connects and is slow to start its handshake would hold
    back all the others. One at a time still, once the client has begun: Wine's TLS layer now and
    then fails two handshakes that one program runs at once ("GnuTLS error: ..."), which loses the
    hits, and does so less often when the server answers them one after the other.
    """

    daemon_threads = True
    handshake_lock = threading.Lock()

    def __init__(self, address, context):
        super().__init__(address, RecordingHandler)
        self.context = context

    def finish_request(self, request, client_address):
        readable, _, _ = select.select([request], [], [], HANDSHAKE_SECONDS)
        if not readable:
            note("%s:%d did not begin its handshake" % client_address)
            return
        request.settimeout(HANDSHAKE_SECONDS)
        try:
            with RecordingServer.handshake_lock:
                connection = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            note("handshake with %s:%d failed: %s" % (client_address + (error,)))
            return
        # Kept connections wait for their next request as long as the client keeps them.
        connection.settimeout(None)
        try:
            self.RequestHandlerClass(connection, client_address, self)
        finally:
            connection.close()

    def handle_error(self, request, client_address):
        note("connection from %s:%d failed:" % client_address)
        super().handle_error(request, client_address)


def note(text):
    print("%s %s" % (time.strftime("%H:%M:%S"), text), flush=True)


def main():
    certificates, name, work = sys.argv[1:4]
    # Whatever output the caller handed over (a test runner's pipe) is let go at once: the runner
    # would wait for this process to close it.
    log = os.open(os.path.join(work, "recorder.log"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    for descriptor in (1, 2):
        os.dup2(log, descriptor)
    null = os.open(os.devnull, os.O_RDONLY)
    os.dup2(null, 0)
    RecordingHandler.log_path = os.path.join(work, "requests.jsonl")
    open(RecordingHandler.log_path, "w").close()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(certificates, name + ".pem"), os.path.join(certificates, name + ".key"))
    server = RecordingServer(("127.0.0.1", 0), context)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port_path = os.path.join(work, "port")
    with open(port_path + ".new", "w") as port_file:
        port_file.write(str(server.server_address[1]))
    os.replace(port_path + ".new", port_path)
    stop_path = os.path.join(work, "stop")
    deadline = time.monotonic() + LIFETIME_SECONDS
    while not os.path.exists(stop_path) and time.monotonic() < deadline:
        time.sleep(0.05)
    server.shutdown()


if __name__ == "__main__":
    main()
