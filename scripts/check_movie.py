#!/usr/bin/python3
"""Checks a finished movie with Debian's SWF parser (python3-yaswfp) and the build's movie check.

    check_movie.py MOVIE --slides N [--movie-check PROGRAM]

Passes when /usr/bin/swfparser reads every tag of MOVIE (exit code 0, no traceback, no tag it
failed to parse, fonts read as naming a language it knows; a DoAction it fails on only for a
push of undefined, a value type it lacks, and a device font of no glyphs count as read), the main timeline carries exactly
the labels "1.0" .. "N.0", one per slide, and the movie check passes it: the build's program
`moviecheck` (PROGRAM, else $QOV_MOVIECHECK, else build/moviecheck of this repository; built by
`bash scripts/build.sh build --target moviecheck`), which holds the movie to what a player does
with it (a new placement at a taken depth, a move of an empty depth, a character defined twice
or bound to a class before its definition, a sprite holding a jump button without the label it
goes to; in ActionScript 3 two placements at one depth in one
frame, a frame script naming an instance its frame does not have). Prints a one-line summary
and each problem; the exit code is 0 on success, 1 otherwise.
"""

import argparse
import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

from yaswfp import swfparser

SWFPARSER = "/usr/bin/swfparser"
TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# Bytes after each push value type's byte; None: a zero-terminated string.
PUSH_VALUE_SIZES = {0: None, 1: 4, 2: 0, 3: 0, 4: 1, 5: 1, 6: 8, 7: 4, 8: 1, 9: 2}


def undefined_as_null(actions):
    """The action records with each pushed undefined (type 3) made a null (type 2, also no
    bytes), or None when the records do not walk to their end action."""
    out = bytearray(actions)
    pos = 0
    while pos < len(out):
        code = out[pos]
        pos += 1
        if code == 0:
            return bytes(out)
        if code < 0x80:
            continue
        if pos + 2 > len(out):
            return None
        end = pos + 2 + int.from_bytes(out[pos:pos + 2], "little")
        pos += 2
        if end > len(out):
            return None
        while code == 0x96 and pos < end:
            kind = out[pos]
            if kind not in PUSH_VALUE_SIZES:
                return None
            if kind == 3:
                out[pos] = 2
            size = PUSH_VALUE_SIZES[kind]
            pos = out.find(0, pos + 1, end) + 1 if size is None else pos + 1 + size
            if pos <= 0 or pos > end:
                return None
        pos = end
    return None


def sound_but_for_undefined(tag, version):
    """True when yaswfp reads a DoAction it failed on once its pushes of undefined read null."""
    actions = undefined_as_null(tag.raw_payload)
    if actions is None:
        return False
    body = struct.pack("<HI", 12 << 6 | 0x3F, len(actions)) + actions + b"\0\0"
    movie = b"FWS" + bytes([version]) + struct.pack("<I", 13 + len(body)) + b"\0\0\x0c\1\0"
    try:
        tags = swfparser.SWFParser(io.BytesIO(movie + body)).tags
    except Exception:  # some records it cannot read raise instead
        return False
    return type(tags[0]).__name__ != "FailingObject"


def device_font(tag):
    """True for a DefineFont2 of no glyphs and no layout, a device font such as the loading
    screen's "_typewriter": its body ends after the glyph count, which yaswfp 0.9.3 reads on
    into a code table offset it lacks."""
    body = tag.raw_payload
    if len(body) < 5 or body[2] & 0x80:
        return False
    end = 5 + body[4]
    return len(body) == end + 2 and body[end:end + 2] == b"\0\0"


def all_tags(tags):
    for tag in tags:
        yield tag
        yield from all_tags(getattr(tag, "ControlTags", []))


def latin_font_copy(path):
    """An uncompressed copy of the movie whose DefineFont2 tags name language 1.

    yaswfp 0.9.3 knows the language codes 1 to 5 only and fails a DefineFont2 of code 0 ("none",
    as the engine writes it); on the copy it reads every other byte of the fonts.
    """
    data = open(path, "rb").read()
    if data[:3] == b"CWS":
        data = b"FWS" + data[3:8] + zlib.decompress(data[8:])
    data = bytearray(data)
    nbits = data[8] >> 3
    at = 8 + (5 + 4 * nbits + 7) // 8 + 4
    while at + 2 <= len(data):
        code_length = struct.unpack_from("<H", data, at)[0]
        code, length, head = code_length >> 6, code_length & 0x3F, 2
        if length == 0x3F:
            length, head = struct.unpack_from("<I", data, at + 2)[0], 6
        if code == 48 and length >= 4:
            data[at + head + 3] = 1
        if code == 0:
            break
        at += head + length
    fd, copy = tempfile.mkstemp(suffix=".swf")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    return copy


def movie_check(path, program):
    """The movie check's complaints about the movie (one per fault), or why it could not run."""
    program = program or os.environ.get("QOV_MOVIECHECK") or os.path.join(TOP, "build",
                                                                          "moviecheck")
    if not os.access(program, os.X_OK):
        return ["no movie check program %s (bash scripts/build.sh build --target moviecheck)"
                % program]
    run = subprocess.run([program, "--all", path], capture_output=True, text=True,
                         errors="replace", timeout=600)
    if run.returncode == 0:
        return []
    prefix = path + ": "
    lines = [line[len(prefix):] if line.startswith(prefix) else line
             for line in (run.stdout + run.stderr).splitlines() if line.strip()]
    return ["movie check: " + line for line in lines] or [
        "movie check exited with %d" % run.returncode]


def check(path, slides, program=None):
    problems = []
    copy = latin_font_copy(path)
    try:
        run = subprocess.run([SWFPARSER, "-e", copy], capture_output=True, text=True,
                             errors="replace", timeout=600)
        fonts = [t for t in all_tags(swfparser.parsefile(copy).tags)
                 if type(t).__name__ == "FailingObject" and t.name == "DefineFont2"]
    finally:
        os.unlink(copy)
    text = run.stdout + run.stderr
    if run.returncode != 0:
        problems.append("swfparser exited with %d" % run.returncode)
    if "Traceback" in text:
        problems.append("swfparser raised an exception")
    failing = set(re.findall(r"(\w+) ?\(FailingObject\)", text))

    movie = swfparser.parsefile(path)
    # yaswfp 0.9.3 lacks the push of undefined and so marks a DoAction with one as failing
    # although it is sound; only such a DoAction is excused.
    if all(sound_but_for_undefined(t, movie.header.Version) for t in all_tags(movie.tags)
           if type(t).__name__ == "FailingObject" and t.name == "DoAction"):
        failing.discard("DoAction")
    if all(device_font(t) for t in fonts):
        failing.discard("DefineFont2")
    if failing:
        problems.append("swfparser could not parse: " + ", ".join(sorted(failing)))
    labels = [t.Name for t in movie.tags if getattr(t, "name", "") == "FrameLabel"]
    starts = [name for name in labels if re.fullmatch(r"\d+\.0", name)]
    wanted = ["%d.0" % n for n in range(1, slides + 1)]
    if sorted(starts, key=lambda s: int(s[:-2])) != wanted:
        problems.append("slide labels %s, expected %s" % (starts, wanted))
    problems += movie_check(path, program)
    frames = movie.header.FrameCount
    # The header's length is the movie's uncompressed length; a CWS file is smaller on disk.
    size = os.path.getsize(path)
    length = "%d bytes" % size
    if movie.header.FileLength != size:
        length += " (%d uncompressed)" % movie.header.FileLength
    summary = "%s: %s %s, version %d, %d frames, %d tags, slide labels %d" % (
        path, movie.header.Signature, length, movie.header.Version, frames, len(movie.tags),
        len(starts))
    return summary, problems


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("movie")
    p.add_argument("--slides", type=int, required=True)
    p.add_argument("--movie-check", metavar="PROGRAM",
                   help="the build's moviecheck (default: $QOV_MOVIECHECK, else build/moviecheck)")
    a = p.parse_args()
    try:
        summary, problems = check(a.movie, a.slides, a.movie_check)
    except Exception as e:  # a movie yaswfp cannot open at all
        print("%s: not readable: %s" % (a.movie, e))
        return 1
    print(summary)
    for line in problems:
        print("  FAILED: " + line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
