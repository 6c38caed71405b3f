#!/usr/bin/env python3
"""A small HTTP server for the transfer tests of the request layer.

It listens on 127.0.0.1 only, on a free port that it prints as its first line, and serves until
the test ends it (or for at most two minutes):
  POST|PUT /echo      200 with the request body as its body, and X-Method, X-Received-Length,
                      X-Cookie, X-Content-Type and X-User-Agent telling what arrived
  POST|PUT /redirect  reads the whole body, then 307 to /echo with X-Stage, X-Upload-Length and
                      X-Only-First (libcurl then sends the body again from its start)
  GET /headers        a reply with the header lines of HEADER_LINES, each ending in CR LF, or in
                      a bare LF with ?lf
  GET /slow           a body of 100 pieces of 1000 bytes, 50 ms apart
"""
import sys
import time

from loopback_http import QuietHandler, serve

HEADER_LINES = [
    "X-Mixed-Case: Value With  Two Blanks",
    "retry-after: 120",
    "X-Tight:no-blank",
    "X-Trailing: v ",
    "X-Repeated: first",
    "X-Repeated: second",
]


class Handler(QuietHandler):
    def read_body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def upload(self):
        body = self.read_body()
        if self.path == "/echo":
            self.reply(200, [("X-Stage", "final"), ("X-Method", self.command),
                             ("X-Received-Length", str(len(body))),
                             ("X-Cookie", self.headers.get("Cookie", "")),
                             ("X-Content-Type", self.headers.get("Content-Type", "")),
                             ("X-User-Agent", self.headers.get("User-Agent", ""))], body)
        elif self.path == "/redirect":
            self.reply(307, [("Location", "/echo"), ("X-Stage", "redirect"),
                             ("X-Upload-Length", str(len(body))), ("X-Only-First", "yes")])
        else:
            self.reply(404, [])

    do_POST = upload
    do_PUT = upload

    def do_GET(self):
        if self.path.startswith("/headers"):
            end = b"\n" if self.path.endswith("?lf") else b"\r\n"
            lines = [b"HTTP/1.1 200 OK", b"Content-Length: 2"]
            lines += [line.encode() for line in HEADER_LINES]
            self.wfile.write(end.join(lines) + end + end + b"ok")
        elif self.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", str(100 * 1000))
            self.end_headers()
            try:
                for _ in range(100):
                    self.wfile.write(b"s" * 1000)
                    self.wfile.flush()
                    time.sleep(0.05)
            except (BrokenPipeError, ConnectionResetError):
                pass
        else:
            self.reply(404, [])


if __name__ == "__main__":
    sys.exit(serve(Handler))
