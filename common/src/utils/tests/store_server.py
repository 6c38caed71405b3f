#!/usr/bin/env python3
"""A small event store for the error-reporting client's transfer tests.

It listens on 127.0.0.1 only, on a free port that it prints as its first line, and serves until
the test ends it (or for at most two minutes):
  POST /store/ok/       keeps the request; 200 with {"id": <the event's "event_id">} and one
                        member more ("received")
  POST /store/limited/  keeps the request; 429 with "Retry-After: 120"
  GET /received         200 with every kept request as a JSON array of objects with "method",
                        "path", "headers" (name to value, as sent) and "body"
"""
import json
import os
import sys
import threading

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "net", "tests"))
from loopback_http import QuietHandler, serve  # noqa: E402

kept = []
kept_lock = threading.Lock()


class Handler(QuietHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with kept_lock:
            kept.append({"method": self.command, "path": self.path,
                         "headers": dict(self.headers.items()),
                         "body": body.decode("utf-8", "replace")})
        if self.path == "/store/ok/":
            try:
                event_id = json.loads(body).get("event_id", "")
            except (ValueError, AttributeError):
                event_id = ""
            answer = json.dumps({"id": event_id, "received": len(body)}).encode()
            self.reply(200, [("Content-Type", "application/json")], answer)
        elif self.path == "/store/limited/":
            self.reply(429, [("Retry-After", "120"), ("Content-Type", "application/json")],
                       b"{}")
        else:
            self.reply(404, [])

    def do_GET(self):
        if self.path == "/received":
            with kept_lock:
                answer = json.dumps(kept).encode()
            self.reply(200, [("Content-Type", "application/json")], answer)
        else:
            self.reply(404, [])


if __name__ == "__main__":
    sys.exit(serve(Handler))
