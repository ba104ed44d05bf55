#!/usr/bin/env python3
"""A local RFC 3161 time-stamping server for the signing tests.

    tsa_server.py CA_DIR PORT_FILE

Answers each POSTed time-stamp query with `openssl ts -reply`, signed by
CA_DIR/tsa.crt (from throwaway-ca.sh), on 127.0.0.1 at a free port, which it
writes to PORT_FILE once it listens. Runs until killed.
"""
import http.server
import os
import subprocess
import sys
import tempfile

CA_DIR = os.path.abspath(sys.argv[1])
CONFIG = """[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = {d}/tsa.serial
crypto_device = builtin
signer_cert = {d}/tsa.crt
certs = {d}/ca.crt
signer_key = {d}/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_alg = sha256
""".format(d=CA_DIR)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with tempfile.TemporaryDirectory() as tmp:
            qfile, rfile = os.path.join(tmp, "q.tsq"), os.path.join(tmp, "r.tsr")
            with open(qfile, "wb") as f:
                f.write(query)
            done = subprocess.run(
                ["openssl", "ts", "-reply", "-config", os.path.join(CA_DIR, "ts.cnf"),
                 "-queryfile", qfile, "-out", rfile], capture_output=True)
            if done.returncode != 0:
                self.send_error(500, done.stderr.decode(errors="replace")[:200])
                return
            with open(rfile, "rb") as f:
                reply = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def main():
    with open(os.path.join(CA_DIR, "ts.cnf"), "w") as f:
        f.write(CONFIG)
    with open(os.path.join(CA_DIR, "tsa.serial"), "w") as f:
        f.write("01\n")
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    with open(sys.argv[2] + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(sys.argv[2] + ".tmp", sys.argv[2])
    server.serve_forever()


if __name__ == "__main__":
    main()
