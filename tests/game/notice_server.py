#!/usr/bin/env python3
"""A throwaway notice server on 127.0.0.1 for the title's tests.

Usage: notice_server.py ROOT [CERT KEY]
Prints its port on the first line, then serves until its standard input closes:
  GET /CODE/FILE          answers CODE with the bytes of ROOT/FILE
  GET /delay/S/CODE/FILE  the same after S seconds
Over TLS with CERT and KEY.
"""
import http.server
import os
import ssl
import sys
import threading
import time


def main():
    root = sys.argv[1]

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            parts = self.path.strip("/").split("/")
            if parts[0] == "delay":
                time.sleep(float(parts[1]))
                parts = parts[2:]
            code = int(parts[0])
            with open(os.path.join(root, "/".join(parts[1:])), "rb") as f:
                body = f.read()
            self.send_response(code)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) >= 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
