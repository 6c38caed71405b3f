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
import http.server
import json
import sys
import threading

kept = []
kept_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, headers, body=b""):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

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


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Timer(120, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
