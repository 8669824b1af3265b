"""A tiny HTTPS service on 127.0.0.1 for the tests of HTTPS clients.

usage: ewus_test_server.py CERT KEY OUTDIR TIMEOUT ANSWER...
Each ANSWER is "STATUS:FILE"; the i-th request gets the i-th answer (status 0: none at all,
the connection is held for three seconds and dropped). Every request is
recorded as OUTDIR/request-<i>.txt (path, headers, a blank line, body). The service prints
its port on the first line, and stops after the last answer or TIMEOUT seconds.
"""
import http.server
import os
import ssl
import sys
import time

cert, key, outdir, timeout = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
answers = [a.split(":", 1) for a in sys.argv[5:]]
served = 0


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.answer()

    def do_GET(self):
        self.answer()

    def answer(self):
        global served
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        with open(os.path.join(outdir, "request-%d.txt" % served), "wb") as f:
            f.write(self.path.encode() + b"\n")
            for name, value in self.headers.items():
                f.write(("%s: %s\n" % (name, value)).encode())
            f.write(b"\n")
            f.write(body)
        status, path = answers[served] if served < len(answers) else ("500", "")
        data = open(path, "rb").read() if path else b""
        served += 1
        if int(status) == 0:
            time.sleep(3)
            self.close_connection = True
            return
        self.send_response(int(status))
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.timeout = 0.2
print(server.server_address[1], flush=True)
deadline = time.monotonic() + timeout
while served < len(answers) and time.monotonic() < deadline:
    server.handle_request()
server.server_close()
