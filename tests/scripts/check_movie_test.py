#!/usr/bin/python3
"""scripts/check_movie.py over small hand-made movies: yaswfp's false alarm on a push of undefined
and on a device font of no glyphs are excused, every other DoAction or font it cannot read is
reported; the summary gives the file's size;
the movie check's complaints are reported. The movie check is $QOV_MOVIECHECK (CTest sets it),
else build/moviecheck."""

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


def run_check(folder, data, *args, name="movie.swf"):
    """check_movie.py over data written to folder/name, as a finished run."""
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return subprocess.run([sys.executable, CHECK, path, "--slides", "1", *args],
                          capture_output=True, text=True, timeout=120)


class CheckMovieDoAction(unittest.TestCase):
    def test_only_the_push_of_undefined_is_excused(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, tags, passes in CASES:
                with self.subTest(name):
                    run = run_check(folder, movie(tags))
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
                    run = run_check(folder, data, name=name + ".swf")
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    self.assertIn(wanted, run.stdout)


def font(glyphs):
    """A DefineFont2 of a device font "_typewriter" declaring `glyphs` glyphs and holding none."""
    return tag(48, struct.pack("<HBB", 1, 0, 0) + bytes([11]) + b"_typewriter" +
               struct.pack("<H", glyphs))


class CheckMovieDeviceFont(unittest.TestCase):
    def test_only_a_font_of_no_glyphs_is_excused(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, glyphs, passes in (("device font", 0, True), ("missing glyphs", 1, False)):
                with self.subTest(name):
                    run = run_check(folder, movie([font(glyphs)]))
                    self.assertEqual(run.returncode, 0 if passes else 1, run.stdout + run.stderr)
                    if not passes:
                        self.assertIn("could not parse: DefineFont2", run.stdout)


SHAPE = tag(2, struct.pack("<H", 1) + b"\0" + b"\0\0\0\0")  # no bounds, styles or edges


def place(depth, move=False):
    if move:
        return tag(26, b"\x01" + struct.pack("<H", depth))
    return tag(26, b"\x02" + struct.pack("<HH", depth, 1))


class CheckMoviePlayerRules(unittest.TestCase):
    """The movie check's rules reach the command: one movie a player plays as written and two
    it does not (the C++ check's own test holds a case for each rule)."""

    def test_the_movie_check_runs(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, tags, complaint in (
                    ("placement and move", [SHAPE, place(1), place(1, move=True)], None),
                    ("taken depth", [SHAPE, place(1), place(1)],
                     "places character 1 at depth 1, which character 1 holds"),
                    ("empty depth", [SHAPE, place(2, move=True)], "moves depth 2, which is empty")):
                with self.subTest(name):
                    run = run_check(folder, movie(tags))
                    self.assertEqual(run.returncode, 1 if complaint else 0,
                                     run.stdout + run.stderr)
                    if complaint:
                        self.assertIn("FAILED: movie check: ", run.stdout)
                        self.assertIn(complaint, run.stdout)

    def test_a_missing_program_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            run = run_check(folder, movie([do_action(STOP)]), "--movie-check",
                            os.path.join(folder, "none"))
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            self.assertIn("no movie check program", run.stdout)


if __name__ == "__main__":
    unittest.main()
