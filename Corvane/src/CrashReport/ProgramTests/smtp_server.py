#!/usr/bin/env python3
"""Runs a test program beside two SMTP servers on loopback: one that offers STARTTLS with the test
certificate and one that offers no TLS. Every mail that a server accepts is written to the mail
folder ("mail-N.eml" with the data, then "mail-N.env" with the envelope and whether it came over
TLS). The program's output goes to files (a pipe from Wine can stay open), which are then printed.

smtp_server.py CERT KEY MAILDIR [NAME=PATH...] -- PROGRAM [ARGS...]
The program finds the servers through PONDWICK_SMTP_PORT, PONDWICK_SMTP_PLAIN_PORT and the mail
folder (as a Windows path) through PONDWICK_SMTP_MAILS; each NAME=PATH becomes the variable NAME
with PATH as a Windows path.
"""
import os
import shutil
import socketserver
import ssl
import subprocess
import sys
import threading


class SmtpHandler(socketserver.StreamRequestHandler):
    def reply(self, text):
        self.connection.sendall((text + "\r\n").encode())

    def readline(self):
        return self.rfile.readline(65536)

    def handle(self):
        tls = False
        envelope = []
        self.reply("220 localhost test relay")
        while True:
            line = self.readline()
            if not line:
                return
            command = line.decode("latin-1").rstrip("\r\n")
            verb = command.split(" ", 1)[0].upper()
            if verb in ("EHLO", "HELO"):
                offer = self.server.context is not None and not tls
                self.reply("250-localhost")
                if offer:
                    self.reply("250-STARTTLS")
                self.reply("250 SIZE 52428800")
            elif verb == "STARTTLS" and self.server.context is not None and not tls:
                self.reply("220 go ahead")
                try:
                    self.connection = self.server.context.wrap_socket(self.connection, server_side=True)
                except (ssl.SSLError, OSError) as error:
                    self.server.note("handshake failed: %s" % error)
                    return
                self.rfile = self.connection.makefile("rb")
                tls = True
                envelope = []
            elif verb == "MAIL":
                envelope = [command]
                self.reply("250 ok")
            elif verb == "RCPT":
                envelope.append(command)
                self.reply("250 ok")
            elif verb == "DATA":
                self.reply("354 end with a dot")
                data = bytearray()
                while True:
                    line = self.readline()
                    if not line or line == b".\r\n":
                        break
                    data += line[1:] if line.startswith(b"..") else line
                self.server.store(tls, envelope, bytes(data))
                self.reply("250 queued")
            elif verb in ("RSET", "NOOP"):
                self.reply("250 ok")
            elif verb == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("502 not here")


class SmtpServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    lock = threading.Lock()
    count = [0]

    def __init__(self, context, mails):
        super().__init__(("127.0.0.1", 0), SmtpHandler)
        self.context = context
        self.mails = mails

    def note(self, text):
        with self.lock:
            with open(os.path.join(self.mails, "server.log"), "a") as log:
                log.write(text + "\n")

    def store(self, tls, envelope, data):
        with self.lock:
            self.count[0] += 1
            name = os.path.join(self.mails, "mail-%d" % self.count[0])
            with open(name + ".eml", "wb") as mail:
                mail.write(data)
            with open(name + ".env", "w") as description:
                description.write("TLS: %s\n" % ("yes" if tls else "no"))
                for line in envelope:
                    description.write(line + "\n")


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    separator = sys.argv.index("--")
    certificate, key, mails = sys.argv[1:4]
    paths = dict(argument.split("=", 1) for argument in sys.argv[4:separator])
    program = sys.argv[separator + 1:]
    shutil.rmtree(mails, ignore_errors=True)
    os.makedirs(mails)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(certificate, key)
    servers = [SmtpServer(context, mails), SmtpServer(None, mails)]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    environment = dict(os.environ)
    environment["PONDWICK_SMTP_PORT"] = str(servers[0].server_address[1])
    environment["PONDWICK_SMTP_PLAIN_PORT"] = str(servers[1].server_address[1])
    environment["PONDWICK_SMTP_MAILS"] = windows_path(mails)
    for name, path in paths.items():
        environment[name] = windows_path(path)
    output = os.path.join(os.path.dirname(os.path.abspath(mails)), "program-output.txt")
    with open(output, "wb") as sink:
        result = subprocess.call(program, stdin=subprocess.DEVNULL, stdout=sink, stderr=subprocess.STDOUT,
                                 env=environment)
    for server in servers:
        server.shutdown()
    sys.stdout.write(open(output, encoding="utf-8", errors="replace").read())
    sys.stdout.flush()
    return result


if __name__ == "__main__":
    sys.exit(main())
