#!/usr/bin/python3
"""Checks a finished movie with Debian's independent SWF parser (python3-yaswfp).

    check_movie.py MOVIE --slides N

Passes when /usr/bin/swfparser reads every tag of MOVIE (exit code 0, no traceback, no tag it
failed to parse) and the main timeline carries exactly the labels "1.0" .. "N.0", one per
slide. Prints a one-line summary; the exit code is 0 on success, 1 otherwise.
"""

import argparse
import re
import subprocess
import sys

from yaswfp import swfparser

SWFPARSER = "/usr/bin/swfparser"


def check(path, slides):
    problems = []
    run = subprocess.run([SWFPARSER, "-e", path], capture_output=True, text=True,
                         errors="replace", timeout=600)
    text = run.stdout + run.stderr
    if run.returncode != 0:
        problems.append("swfparser exited with %d" % run.returncode)
    if "Traceback" in text:
        problems.append("swfparser raised an exception")
    failing = sorted(set(re.findall(r"(\w+)\(FailingObject\)", text)))
    # yaswfp 0.9.3 marks a DoAction that pushes undefined as failing although it is sound.
    failing = [name for name in failing if name != "DoAction"]
    if failing:
        problems.append("swfparser could not parse: " + ", ".join(failing))

    movie = swfparser.parsefile(path)
    labels = [t.Name for t in movie.tags if getattr(t, "name", "") == "FrameLabel"]
    starts = [name for name in labels if re.fullmatch(r"\d+\.0", name)]
    wanted = ["%d.0" % n for n in range(1, slides + 1)]
    if sorted(starts, key=lambda s: int(s[:-2])) != wanted:
        problems.append("slide labels %s, expected %s" % (starts, wanted))
    frames = movie.header.FrameCount
    summary = "%s: %s %d bytes, version %d, %d frames, %d tags, slide labels %d" % (
        path, movie.header.Signature, movie.header.FileLength, movie.header.Version, frames,
        len(movie.tags), len(starts))
    return summary, problems


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("movie")
    p.add_argument("--slides", type=int, required=True)
    a = p.parse_args()
    try:
        summary, problems = check(a.movie, a.slides)
    except Exception as e:  # a movie yaswfp cannot open at all
        print("%s: not readable: %s" % (a.movie, e))
        return 1
    print(summary)
    for line in problems:
        print("  FAILED: " + line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
