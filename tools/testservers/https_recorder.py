#!/usr/bin/env python3
"""A loopback HTTPS server for tests that records every request it receives.

Usage: https_recorder.py <certificate folder> <certificate name> <work folder>

It listens on a free port of 127.0.0.1 with the certificate "<name>.pem" (key "<name>.key"),
writes the port to "<work folder>/port" once it accepts connections and appends one JSON line a
request to "<work folder>/requests.jsonl": method, path, query pairs in their order, headers and
body. Every request is answered with 204. It stops when "<work folder>/stop" appears, and after two
minutes in any case, so a test that dies leaves nothing running.
"""
import http.server
import json
import os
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
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), RecordingHandler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(certificates, name + ".pem"), os.path.join(certificates, name + ".key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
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
