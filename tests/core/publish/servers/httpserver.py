"""A small HTTP server for the update tests, on 127.0.0.1 and a free port.

Prints "PORT <n>" once it listens. With a certificate and key file as the second and third
arguments it speaks HTTPS. Serves the files of the folder given as the first argument:
  /files/NAME         the file with its length
  /short/NAME         announces the whole length, sends half of it and closes
  /slow/NAME          sends 32 bytes, then a byte a second
  /stall/NAME         sends 32 bytes, then nothing for a minute
  /chunked/NAME       the file without an announced length
  /redirect/N/NAME    N redirects, then /files/NAME
  /missing            404 with an error page
  /empty              200 without a body
  /page               a web page that is not a book
  /cgi-local/offreadt.pl, /cgi-local/offreadb.pl?...   the forum's two requests
"""
import http.server
import os
import sys
import time

FOLDER = sys.argv[1]

FORUM_TEXT = (
    "ID=1\r\nPARENTID=0\r\nNAME=Anna\r\nSUBJECT=Erste Frage\r\n__TEXT_BEGIN__\r\nWie geht das?\r\n__TEXT_END__\r\n"
    "ID=2\r\nPARENTID=1\r\nNAME=Bert\r\nSUBJECT=Antwort\r\n__TEXT_BEGIN__\r\nSo geht das.\r\n__TEXT_END__\r\n"
).encode("cp1252")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/octet-stream", length=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        self.close_connection = True

    def read(self, name):
        path = os.path.join(FOLDER, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def do_GET(self):
        parts = self.path.split("/")
        kind = parts[1] if len(parts) > 1 else ""
        if kind == "cgi-local":
            if self.path.startswith("/cgi-local/offreadt.pl"):
                return self.send_body(200, b"ok\r\n", "text/plain")
            if self.path == "/cgi-local/offreadb.pl?DateTime=00000000&Theme=BHFGER":
                return self.send_body(200, FORUM_TEXT, "text/plain")
            return self.send_body(404, b"<html>nicht da</html>", "text/html")
        if kind == "missing":
            return self.send_body(404, b"<html><body><h1>404 Not Found</h1>Das Buch gibt es hier nicht.</body></html>",
                                  "text/html")
        if kind == "empty":
            return self.send_body(200, b"")
        if kind == "page":
            return self.send_body(200, b"<html><body>Willkommen im Forum der Buchfreunde</body></html>", "text/html")
        if kind == "redirect":
            n = int(parts[2])
            target = "/files/" + parts[3] if n <= 1 else "/redirect/%d/%s" % (n - 1, parts[3])
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            return
        data = self.read(parts[-1])
        if data is None:
            return self.send_body(404, b"<html>404</html>", "text/html")
        if kind == "files":
            return self.send_body(200, data)
        if kind == "short":
            return self.send_body(200, data[: len(data) // 2], length=len(data))
        if kind == "chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"%x\r\n%s\r\n0\r\n\r\n" % (len(data), data))
            self.close_connection = True
            return
        if kind == "stall":
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data[:32])
            self.wfile.flush()
            time.sleep(60)
            self.close_connection = True
            return
        if kind == "slow":
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data[:32])
            self.wfile.flush()
            try:
                for i in range(32, len(data)):
                    time.sleep(1)
                    self.wfile.write(data[i:i + 1])
                    self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
            return
        self.send_body(404, b"<html>404</html>", "text/html")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 3:
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
