#!/usr/bin/env python3
"""Loopback HTTPS test servers for the Windows TLS tests.

usage: tls_server.py PORTFILE SERVER [SERVER ...]
  SERVER is NAME:CERT:KEY (an HTTPS server with that certificate) or NAME:files:DIR (a plain
  HTTP server for the files in DIR, such as a certificate revocation list).

Starts each SERVER on 127.0.0.1 with a port the system hands out, writes "NAME PORT"
lines to PORTFILE once all listen, and serves until killed. Every GET to an HTTPS server gets a
small page naming the server, so a test can tell which one answered.
"""
import functools
import http.server
import os
import ssl
import sys
import threading


def serve(name, cert, key):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            body = ("vantrelver[1.0] tls-" + name).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def serve_files(directory):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=directory)
    handler.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    portfile = sys.argv[1]
    lines = []
    for server in sys.argv[2:]:
        name, first, second = server.split(":")
        port = serve_files(second) if first == "files" else serve(name, first, second)
        lines.append("%s %d\n" % (name, port))
    with open(portfile + ".tmp", "w") as f:
        f.writelines(lines)
    os.rename(portfile + ".tmp", portfile)
    threading.Event().wait()


if __name__ == "__main__":
    main()
