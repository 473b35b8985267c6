#!/usr/bin/python3
"""Shows a movie in the project's player (Ruffle in Debian's chromium).

    watch.py MOVIE [--png PICTURE] [--after SECONDS]   a picture of the movie, headless
    watch.py MOVIE --serve [--port N]                   a page to watch it in a browser here

The first form plays the movie headless for SECONDS (default 4) and writes what the player shows
as a PNG (default: the movie's path with ".png"). The second serves a page with Ruffle and the
movie's folder (a divided movie loads its slide movies from there) on http://127.0.0.1:N/ until
Ctrl+C; open it in a browser on this machine. Both need the player's packages, which
scripts/setup.sh installs (platform/player/js/node_modules).
"""

import argparse
import base64
import functools
import http.server
import os
import struct
import subprocess
import sys
import time
import urllib.parse
import zlib

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PLAYER = os.path.join(TOP, "platform", "player", "js")
RUFFLE = os.path.join(PLAYER, "node_modules", "@ruffle-rs", "ruffle")

# The player's page, the one the tests' player uses: opened as /?movie=NAME&width=W&height=H it
# plays /movie/NAME with /movie/ as the base of the movie's own loads, and keeps Ruffle's notice
# about software rendering from taking the first click.
PAGE = os.path.join(PLAYER, "page.html")


def movie_size(path):
    """The movie's stage size in pixels, from its header (FWS or CWS)."""
    data = open(path, "rb").read()
    if data[:3] == b"CWS":
        data = data[:8] + zlib.decompressobj().decompress(data[8:], 64)
    elif data[:3] != b"FWS":
        sys.exit("%s: not an SWF movie (FWS or CWS)" % path)
    bits = int.from_bytes(data[8:8 + 17], "big")
    nbits = bits >> (17 * 8 - 5)
    values = []
    for k in range(4):
        shift = 17 * 8 - 5 - nbits * (k + 1)
        value = (bits >> shift) & ((1 << nbits) - 1)
        if value >> (nbits - 1):
            value -= 1 << nbits
        values.append(value)
    xmin, xmax, ymin, ymax = values
    return (xmax - xmin) // 20, (ymax - ymin) // 20


def png(width, height, rgb):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    stride = width * 3
    rows = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def picture(movie, out, seconds):
    width, height = movie_size(movie)
    chromium = os.environ.get("QOV_CHROMIUM", "/usr/bin/chromium")
    driver = subprocess.Popen(["node", os.path.join(PLAYER, "driver.js"), chromium],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(*fields):
        if fields:
            driver.stdin.write("\t".join(fields) + "\n")
            driver.stdin.flush()
        answer = driver.stdout.readline().rstrip("\n")
        if not answer.startswith("ok"):
            driver.kill()
            sys.exit("the player failed: " + (answer or "no answer"))
        return answer[3:]

    try:
        ask()  # the driver's "ok ready" once the browser runs
        ask("load", "plain", os.path.dirname(movie), os.path.basename(movie), "-", str(width),
            str(height))
        time.sleep(seconds)
        w, h, data = ask("paint").split(" ")
        with open(out, "wb") as f:
            f.write(png(int(w), int(h), base64.b64decode(data)))
    finally:
        if driver.poll() is None:
            driver.stdin.write("quit\n")
            driver.stdin.close()
            driver.wait(timeout=30)
    print("%s: what the player shows after %g s (%d x %d)" % (out, seconds, width, height))


class Handler(http.server.SimpleHTTPRequestHandler):
    """The page, Ruffle's files and the movie's folder; nothing else."""

    def __init__(self, *args, movie, **kwargs):
        self.movie = movie
        super().__init__(*args, directory=os.path.dirname(movie), **kwargs)

    def translate_path(self, path):
        path = path.split("?", 1)[0]
        for prefix, root in (("/ruffle/", RUFFLE), ("/movie/", os.path.dirname(self.movie))):
            if path.startswith(prefix):
                self.directory = root
                return super().translate_path("/" + path[len(prefix):])
        return ""

    def do_GET(self):
        if self.path in ("/", "/index.html"):
            width, height = movie_size(self.movie)
            query = urllib.parse.urlencode({"movie": os.path.basename(self.movie),
                                            "width": width, "height": height})
            self.send_response(302)
            self.send_header("Location", "/?" + query)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/?"):
            with open(PAGE, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if not self.path.startswith(("/ruffle/", "/movie/")):
            self.send_error(404)
            return
        super().do_GET()


Handler.extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                          ".wasm": "application/wasm", ".swf": "application/x-shockwave-flash"}


def serve(movie, port):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                             functools.partial(Handler, movie=movie))
    print("Open http://127.0.0.1:%d/ in a browser on this machine (Ctrl+C stops)." %
          server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("movie")
    p.add_argument("--png")
    p.add_argument("--after", type=float, default=4.0)
    p.add_argument("--serve", action="store_true")
    p.add_argument("--port", type=int, default=8000)
    a = p.parse_args()
    movie = os.path.abspath(a.movie)
    if not os.path.isfile(movie):
        sys.exit("no movie " + a.movie)
    if not os.path.isdir(RUFFLE):
        sys.exit("The player is not installed: run bash scripts/setup.sh")
    if a.serve:
        serve(movie, a.port)
    else:
        picture(movie, a.png or os.path.splitext(movie)[0] + ".png", a.after)


if __name__ == "__main__":
    main()
