#!/usr/bin/python3
"""scripts/check_movie.py over small hand-made movies: yaswfp's false alarm on a push of undefined
is excused, every other DoAction it cannot read is reported; the summary gives the file's size."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                     "check_movie.py")


def tag(code, body=b""):
    if len(body) < 0x3F:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 0x3F, len(body)) + body


def movie(tags):
    """A one-frame movie labelled "1.0" holding tags."""
    body = tag(43, b"1.0\0") + b"".join(tags) + tag(1) + tag(0)
    rest = b"\0" + struct.pack("<HH", 12 << 8, 1)  # empty frame rectangle, 12 fps, 1 frame
    return b"FWS\x0a" + struct.pack("<I", 8 + len(rest) + len(body)) + rest + body


def do_action(actions):
    return tag(12, actions + b"\0")


def sprite(tags):
    return tag(39, struct.pack("<HH", 2, 1) + b"".join(tags) + tag(1) + tag(0))


PUSH_UNDEFINED = b"\x96\x01\x00\x03"
PUSH_UNKNOWN_TYPE = b"\x96\x01\x00\x0b"
STOP = b"\x07"
GET_URL_WITHOUT_TARGET = b"\x83\x02\x00a\0"  # its record ends before the target string

CASES = [
    # name, tags, passes
    ("plain actions", [do_action(STOP)], True),
    ("push of undefined", [do_action(PUSH_UNDEFINED + STOP)], True),
    ("push of undefined in a sprite", [sprite([do_action(PUSH_UNDEFINED)])], True),
    ("push of an unknown value type", [do_action(PUSH_UNKNOWN_TYPE)], False),
    ("push longer than its tag", [do_action(b"\x96\x09\x00\x03")], False),
    ("fault behind a push of undefined", [do_action(PUSH_UNDEFINED + PUSH_UNKNOWN_TYPE)], False),
    ("bad record beside a push of undefined",
     [do_action(PUSH_UNDEFINED + GET_URL_WITHOUT_TARGET)], False),
    ("fault in a sprite", [sprite([do_action(PUSH_UNKNOWN_TYPE)])], False),
]


class CheckMovieDoAction(unittest.TestCase):
    def test_only_the_push_of_undefined_is_excused(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, tags, passes in CASES:
                with self.subTest(name):
                    path = os.path.join(folder, "movie.swf")
                    with open(path, "wb") as f:
                        f.write(movie(tags))
                    run = subprocess.run([sys.executable, CHECK, path, "--slides", "1"],
                                         capture_output=True, text=True, timeout=120)
                    self.assertEqual(run.returncode, 0 if passes else 1, run.stdout + run.stderr)
                    if not passes:
                        self.assertIn("could not parse: DoAction", run.stdout)


class CheckMovieSummary(unittest.TestCase):
    def test_summary_gives_the_size_on_disk(self):
        plain = movie([do_action(STOP)] * 40)
        compressed = b"CWS" + plain[3:8] + zlib.compress(plain[8:])
        with tempfile.TemporaryDirectory() as folder:
            for name, data, wanted in (
                    ("FWS", plain, "FWS %d bytes," % len(plain)),
                    ("CWS", compressed,
                     "CWS %d bytes (%d uncompressed)," % (len(compressed), len(plain)))):
                with self.subTest(name):
                    path = os.path.join(folder, name + ".swf")
                    with open(path, "wb") as f:
                        f.write(data)
                    run = subprocess.run([sys.executable, CHECK, path, "--slides", "1"],
                                         capture_output=True, text=True, timeout=120)
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    self.assertIn(wanted, run.stdout)


if __name__ == "__main__":
    unittest.main()
