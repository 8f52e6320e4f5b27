#!/usr/bin/env python3
"""A WebDAV server that misbehaves on command, for the store's tests of broken servers.

   hostile-server.py PORT ROOT CERT KEY USER PASSWORD MODEFILE

It serves ROOT over TLS with Basic authentication: GET, PUT, DELETE and PROPFIND (Depth 1),
with If-Match and If-None-Match honoured atomically and a strong ETag from the content, and
no LOCK (405). The first word of MODEFILE, read on every request, turns one fault on:
  honest             none
  lying-put          PUT answers 204 and stores nothing
  changing-etag      every answer gives a new ETag, so no If-Match ever matches
  weak-after-write   as Apache: a weak ETag for a second after each write, which no
                     If-Match matches
  ignore-conditions  If-Match and If-None-Match are ignored
  malformed-listing  PROPFIND answers 207 with XML cut in the middle
  huge-listing       PROPFIND answers 207 with endless bytes, without a length
  silent             requests are read and never answered
"""
import base64
import hashlib
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

port, root, cert, key, user, password, modefile = sys.argv[1:8]
expected_auth = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()
store_lock = threading.Lock()
counter = [0]


def mode():
    try:
        with open(modefile) as f:
            return (f.read().split() or ["honest"])[0]
    except OSError:
        return "honest"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def path_on_disk(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        parts = [p for p in path.split("/") if p]
        if any(p in (".", "..") for p in parts):
            return None
        return os.path.join(root, *parts)

    def etag(self, data, file=None):
        if mode() == "changing-etag":
            counter[0] += 1
            return '"%d-%s"' % (counter[0], hashlib.sha256(data).hexdigest()[:16])
        tag = '"%s"' % hashlib.sha256(data).hexdigest()[:32]
        if mode() == "weak-after-write" and file and time.time() - os.path.getmtime(file) < 1.0:
            return "W/" + tag
        return tag

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def authorised(self):
        if self.headers.get("Authorization") == expected_auth:
            return True
        self.body()
        self.answer(401, b"", [("WWW-Authenticate", 'Basic realm="hostile"')])
        return False

    def start(self):
        if mode() == "silent":
            self.body()
            time.sleep(60)
            self.close_connection = True
            return False
        return self.authorised()

    def do_GET(self):
        if not self.start():
            return
        file = self.path_on_disk()
        if not file or not os.path.isfile(file):
            return self.answer(404)
        with store_lock:
            with open(file, "rb") as f:
                data = f.read()
        self.answer(200, data, [("ETag", self.etag(data, file))])

    do_HEAD = do_GET

    def do_PUT(self):
        if not self.start():
            return
        data = self.body()
        file = self.path_on_disk()
        if not file:
            return self.answer(403)
        if mode() == "lying-put":
            return self.answer(204)
        with store_lock:
            exists = os.path.isfile(file)
            current = open(file, "rb").read() if exists else None
            if mode() != "ignore-conditions":
                if_match = self.headers.get("If-Match")
                if_none = self.headers.get("If-None-Match")
                if if_none == "*" and exists:
                    return self.answer(412)
                now = self.etag(current, file) if exists else None
                if if_match and (not exists or now.startswith("W/") or if_match != now):
                    return self.answer(412)
            with open(file, "wb") as f:
                f.write(data)
        self.answer(204 if exists else 201, b"", [("ETag", self.etag(data, file))])

    def do_DELETE(self):
        if not self.start():
            return
        file = self.path_on_disk()
        if not file or not os.path.isfile(file):
            return self.answer(404)
        with store_lock:
            os.remove(file)
        self.answer(204)

    def do_LOCK(self):
        if not self.start():
            return
        self.body()
        self.answer(405)

    def do_PROPFIND(self):
        if not self.start():
            return
        self.body()
        if mode() == "huge-listing":
            self.send_response(207)
            self.send_header("Content-Type", "application/xml")
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"<D:response><D:href>/x</D:href></D:response>" * 1000
            try:
                for _ in range(2000):
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
            return
        folder = self.path_on_disk()
        parts = ['<?xml version="1.0" encoding="utf-8"?><D:multistatus xmlns:D="DAV:">']
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            parts.append(
                "<D:response><D:href>/%s</D:href><D:propstat><D:prop><D:getetag>%s</D:getetag>"
                "<D:getcontentlength>%d</D:getcontentlength><D:resourcetype/></D:prop>"
                "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>"
                % (urllib.parse.quote(name), self.etag(data).replace('"', "&quot;"), len(data)))
        parts.append("</D:multistatus>")
        xml = "".join(parts).encode()
        if mode() == "malformed-listing":
            xml = xml[: len(xml) // 2] + b"<D:href>&bogus;<"
        self.answer(207, xml, [("Content-Type", "application/xml; charset=utf-8")])


server = ThreadingHTTPServer(("127.0.0.1", int(port)), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
