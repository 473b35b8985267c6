#!/usr/bin/python3
"""Conversion benchmark: slides with 1280 x 720 JPEG backgrounds through the pipe host.

    convert_bench.py [--build BUILD] [--sizes 50,200,800] [--pictures DIR] [--keep]
                     [--deck backgrounds|presentation] [--repeat N]

For each size N it writes a work folder of N slides, each with its own background picture,
starts a pipe host server, converts through one client call (compressed movie, no pages, no
HTML5), checks that the movie has one "N.0" label per slide, and prints:
- wall time of the conversion call and slides per second;
- output bytes (the compressed movie);
- peak resident memory of the server process (the engine's process), its VmHWM;
- the single-core floor, timed by the helper program convert_floor on the same machine in the
  same run: every picture decoded and encoded again at the asked quality with libjpeg-turbo
  (copied where the converter keeps it as it is), then the movie's body deflated at zlib's
  default level; conversion / floor;
- the copy-only floor (the pictures copied, the body deflated) and conversion / that floor.
With --deck presentation the deck is the bundled example's four slides in turn (text, shapes, a
PNG with alpha, a slide sound, HTML5 on), each with a transition, an animation and a background of
its own; it prints the time per slide and the peak memory instead of the floors.
Targets printed with the figures: conversion / floor at most 1.0 (the workers on), and the peak
memory of the largest size within 10% of the smallest (memory does not grow with the slide
count). QOV_PICTURE_WORKERS=0 in the environment measures the conversion without workers (target
1.3). --repeat N runs each size N times and prints the least times.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, "scripts"))
import slide_pictures  # noqa: E402

WIDTH, HEIGHT = 1280, 720
PICTURE_QUALITY = 75  # HQJPEG 0: the quality the backgrounds are converted at
RATIO_TARGET = 1.0
RATIO_TARGET_WITHOUT_WORKERS = 1.3
MEMORY_TARGET = 0.10


def picture_workers_on():
    return os.environ.get("QOV_PICTURE_WORKERS", "") != "0"


def describe(work, count):
    """The description file of a plain deck: header, then one timed slide per picture."""
    lines = [
        "LANGUAGE:1", "SILENTMODE:1", "LOGFILE:1", "LOGDIR:" + work, "TEMPDIR:" + work,
        "FPS:12", "SIZESCALE:10000", "SIZEWIDTH:%d" % WIDTH, "SIZEHEIGHT:%d" % HEIGHT,
        "HQJPEG:0", "IMAGETYPE:0", "TITLE:bench", "SLIDECOUNT:%d" % count, "DEBUG:0",
        "SLIDENUMSTR:", "DIVISION:0",
    ]
    for n in range(1, count + 1):
        lines += ["SLIDENUM:%d" % n, "SLIDETIME:2", "SLIDEEFFECT:None",
                  "BACKGROUND:%sbg%08d.jpg" % (work, n), "SLIDEEND"]
    with open(os.path.join(work, "convert.txt"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


EXAMPLE = os.path.join(TOP, "examples", "deck")


def describe_presentation(work, count, install):
    """A deck like a real presentation, from the bundled example: its header (Japanese title,
    HTML5 on, 960 x 540) and its four slides in turn (Latin and Japanese text with bullets and a
    slide sound, a half-transparent PNG shape and a linked rectangle, an oval jumping back), each
    with a transition, an animation, a background of its own from the picture pool and PNG
    pictures of its own (copies of the example's under names of their own)."""
    with open(os.path.join(EXAMPLE, "work", "convert.txt"), "rb") as f:
        lines = f.read().decode("cp932").split("\r\n")
    first = next(i for i, l in enumerate(lines) if l.startswith("SLIDENUM:"))
    header = [l for l in lines[:first] if not l.startswith("SLIDELIST")
              and not l.startswith("SLIDETITLE")]
    header = ["SLIDECOUNT:%d" % count if l.startswith("SLIDECOUNT:") else l for l in header]
    bodies, body = [], None
    for line in lines[first:]:
        if line.startswith("SLIDENUM:"):
            body = []
        elif line == "SLIDEEND":
            bodies.append(body)
        elif body is not None:
            body.append(line)
    # The last slide has no object of its own: it gets the oval of the third, without its jump.
    oval = bodies[2][bodies[2].index("SHAPE:@WORK@shape03.emf"):bodies[2].index("SHAPEEND") + 1]
    bodies[3] += [l for l in oval if not l.startswith("SHAPECLICK")]
    effects = ["Fade", "CircleOut", "CombHorizontal", "Wipe"]
    animations = ["Fly", "Fade", "Appear", "Wipe"]
    out = list(header)
    pictures = []
    for n in range(1, count + 1):
        source = bodies[(n - 1) % 4]
        out.append("SLIDENUM:%d" % n)
        for line in source:
            if line.startswith("BACKGROUND:"):
                line = "BACKGROUND:@WORK@bg%08d.jpg" % n
            elif line == "SHAPE:@WORK@shape01.emf":
                # Each slide's picture is its own, as in a real presentation.
                line = "SHAPE:@WORK@shape01s%04d.emf" % n
                pictures.append("shape01s%04d.png" % n)
            elif line.startswith("SLIDEEFFECT:") and n > 1:
                line = "SLIDEEFFECT:" + effects[n % 4]
            out.append(line)
        out += ["ANIMATION:1", "ANIMATIONZORDER:2", "ANIMATIONSHAPEID:2",
                "ANIMATIONEFFECT:" + animations[n % 4], "ANIMATIONBTYPE:8",
                "ANIMATIONDURATION:0.5", "ANIMATIONTRIGGER:AfterPrevious", "ANIMATIONDIR:Left",
                "ANIMATIONEND", "ANIMATIONALLEND", "SLIDEEND"]
    text = "\r\n".join(out) + "\r\n"
    text = text.replace("@WORK@", work).replace("@INSTALL@", install)
    with open(os.path.join(work, "convert.txt"), "wb") as f:
        f.write(text.encode("cp932"))
    for name in pictures:
        shutil.copyfile(os.path.join(EXAMPLE, "work", "shape01.png"), os.path.join(work, name))
    # The web-page export names the slide sound on the page of each slide that plays it.
    export = os.path.join(work, "convert.files")
    shutil.copytree(os.path.join(EXAMPLE, "work", "convert.files"), export)
    with open(os.path.join(export, "slide0001.htm"), "rb") as f:
        sound_page = f.read()
    for n in range(5, count + 1, 4):
        with open(os.path.join(export, "slide%04d.htm" % n), "wb") as f:
            f.write(sound_page)
    with open(os.path.join(export, "filelist.xml"), "w") as f:
        f.write('<xml xmlns:o="urn:schemas-microsoft-com:office:office">\n')
        f.writelines(' <o:File HRef="slide%04d.htm"/>\n' % n for n in range(1, count + 1))
        f.write("</xml>\n")


class Server:
    """A pipe host server of our own, on a socket in a private runtime folder."""

    def __init__(self, pipehost, work, runtime, log_path):
        self.pipehost, self.work = pipehost, work
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        self.log_path = log_path
        self.log = open(log_path, "wb")
        self.proc = subprocess.Popen([pipehost, work, "INIT"] + ["x"] * 10, env=self.env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            with open(log_path, "rb") as f:
                if b"PipeIN connect start" in f.read():
                    return
            if self.proc.poll() is not None:
                break
            time.sleep(0.02)
        raise RuntimeError("pipe host server did not start: " + open(log_path).read())

    def call(self, name, *fields):
        fields = list(fields) + [""] * (10 - len(fields))
        return subprocess.run([self.pipehost, self.work, name] + fields, env=self.env,
                              capture_output=True)

    def peak_kib(self):
        """The server's peak resident memory since it started (VmHWM). The wait4 figure would
        also count the memory of this Python process, which the server was forked from."""
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise RuntimeError("no VmHWM for the pipe host server")

    def shutdown(self):
        """Ends the server; its peak resident memory in KiB."""
        peak = self.peak_kib()
        subprocess.run([self.pipehost, "SHUTDOWN"], env=self.env, capture_output=True)
        _, status, _ = os.wait4(self.proc.pid, 0)
        self.proc.returncode = os.waitstatus_to_exitcode(status)
        self.log.close()
        return peak


def movie_body(path):
    """The movie's bytes after its 8-byte header, inflated when compressed."""
    with open(path, "rb") as f:
        data = f.read()
    return zlib.decompress(data[8:]) if data[:3] == b"CWS" else data[8:]


def slide_labels(body):
    """The number of "N.0" frame labels on the main timeline."""
    nbits = body[0] >> 3
    at = (5 + 4 * nbits + 7) // 8 + 4  # frame rectangle, rate, count
    count = 0
    while at + 2 <= len(body):
        code_length = body[at] | body[at + 1] << 8
        code, length, at = code_length >> 6, code_length & 63, at + 2
        if length == 63:
            length = int.from_bytes(body[at:at + 4], "little")
            at += 4
        if code == 0:
            break
        if code == 43:  # FrameLabel
            name = body[at:at + length].split(b"\0")[0]
            head, dot, tail = name.partition(b".")
            count += head.isdigit() and dot == b"." and tail == b"0"
        at += length
    return count


def floor_seconds(floor_program, pictures, scratch, movie_path):
    """The single-core floor and the copy-only floor, timed by the helper program: every picture
    decoded and encoded at the asked quality (copied where the converter keeps it as it is), or
    only copied, then the movie's body deflated at zlib's default level."""
    os.makedirs(scratch, exist_ok=True)
    out = subprocess.run([floor_program, str(PICTURE_QUALITY), str(WIDTH), str(HEIGHT), movie_path,
                          scratch] + pictures, capture_output=True, check=True, text=True)
    words = out.stdout.split()
    shutil.rmtree(scratch, ignore_errors=True)
    return float(words[1]), float(words[3])


def run_size(build, pool, root, count, deck="backgrounds"):
    pipehost = os.path.join(build, "pipehost")
    work = os.path.join(root, "work%d" % count) + "/"
    runtime = os.path.join(root, "runtime%d" % count)
    os.makedirs(work)
    os.makedirs(runtime, mode=0o700)
    pictures = [os.path.join(pool, "bg%08d.jpg" % n) for n in range(1, count + 1)]
    for p in pictures:  # the conversion deletes its inputs as work files: a copy of its own
        shutil.copyfile(p, os.path.join(work, os.path.basename(p)))
    if deck == "presentation":
        # The install folder: the example's player files, the picture converter program and the
        # MP4 encoder, as the example's own command lays it out.
        install = os.path.join(root, "install%d" % count) + "/"
        shutil.copytree(os.path.join(EXAMPLE, "install"), install)
        for program in ("picconv3", "clipencoder"):
            shutil.copy(os.path.join(build, program), install)
        describe_presentation(work, count, install)
    else:
        describe(work, count)
    movie = os.path.join(root, "bench%d.swf" % count)

    server = Server(pipehost, work, runtime, os.path.join(root, "server%d.log" % count))
    start = time.perf_counter()
    client = server.call("stagebuild", work + "convert.txt", movie, "80", "100", "1", "0", "0")
    seconds = time.perf_counter() - start
    peak_kib = server.shutdown()
    with open(os.path.join(work, "EXEOUT.DAT"), "rb") as f:
        result = f.readline().strip().decode("ascii", "replace")
    if client.returncode != 0 or result != "0" or not os.path.exists(movie):
        log = os.path.join(work, "logfile.txt")
        tail = open(log, errors="replace").read()[-2000:] if os.path.exists(log) else ""
        raise RuntimeError("conversion of %d slides failed (client %d, result %s)\n%s"
                           % (count, client.returncode, result, tail))
    labels = slide_labels(movie_body(movie))
    if labels != count:
        raise RuntimeError("the movie of %d slides has %d slide labels" % (count, labels))
    if deck == "presentation":
        return {"n": count, "seconds": seconds, "bytes": os.path.getsize(movie),
                "peak_kib": peak_kib}
    floor, copy = floor_seconds(os.path.join(build, "convert_floor"), pictures,
                                os.path.join(root, "floor%d" % count), movie)
    return {
        "n": count, "seconds": seconds, "bytes": os.path.getsize(movie), "peak_kib": peak_kib,
        "floor": floor, "copy": copy, "input_bytes": sum(os.path.getsize(p) for p in pictures),
    }


def best_of(a, pool, root, count, deck="backgrounds"):
    """run_size a.repeat times: the least of each time (the run least slowed by other work on
    the machine), the largest peak memory."""
    runs = []
    for i in range(a.repeat):
        where = os.path.join(root, "run%d" % i) if a.repeat > 1 else root
        os.makedirs(where, exist_ok=True)
        runs.append(run_size(a.build, pool, where, count, deck))
        if a.repeat > 1 and not a.keep:
            shutil.rmtree(where, ignore_errors=True)
    best = dict(runs[0])
    for key in ("seconds", "floor", "copy"):
        if key in best:
            best[key] = min(r[key] for r in runs)
    best["peak_kib"] = max(r["peak_kib"] for r in runs)
    return best


def presentation(a, pool, root, sizes):
    print("%6s %9s %9s %12s %10s" % ("slides", "wall s", "ms/slide", "output bytes", "peak KiB"))
    rows = []
    for count in sizes:
        r = best_of(a, pool, root, count, "presentation")
        rows.append(r)
        print("%6d %9.2f %9.1f %12d %10d" % (r["n"], r["seconds"], 1000 * r["seconds"] / r["n"],
                                            r["bytes"], r["peak_kib"]), flush=True)
    print("load average after the runs: %.1f" % os.getloadavg()[0])
    small, large = min(rows, key=lambda r: r["n"]), max(rows, key=lambda r: r["n"])
    per_slide = (large["seconds"] / large["n"]) / (small["seconds"] / small["n"]) - 1.0
    growth = large["peak_kib"] / small["peak_kib"] - 1.0
    print("time per slide of %d slides against %d: %+.1f%%; peak memory %+.1f%%" % (
        large["n"], small["n"], per_slide * 100, growth * 100))
    return 0


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(TOP, "build"))
    p.add_argument("--sizes", default="50,200,800")
    p.add_argument("--keep", action="store_true", help="keep the temporary folder")
    p.add_argument("--pictures", help="folder of the generated pictures, kept and reused")
    p.add_argument("--deck", choices=("backgrounds", "presentation"), default="backgrounds")
    p.add_argument("--repeat", type=int, default=1,
                   help="runs per size; the least time of each is printed")
    a = p.parse_args()
    sizes = [int(s) for s in a.sizes.split(",")]
    pipehost = os.path.join(a.build, "pipehost")
    picconv = os.path.join(a.build, "libpicconv.so")
    for path in (pipehost, picconv, os.path.join(a.build, "libstagebuild.so"),
                 os.path.join(a.build, "convert_floor")):
        if not os.path.exists(path):
            sys.exit("not built: %s (run bash scripts/build.sh %s)" % (path, a.build))

    root = tempfile.mkdtemp(prefix="qov-bench.")
    try:
        pool = a.pictures or os.path.join(root, "pictures")
        have = [n for n in range(1, max(sizes) + 1)
                if os.path.exists(os.path.join(pool, "bg%08d.jpg" % n))]
        start = time.perf_counter()
        if len(have) < max(sizes):
            slide_pictures.make_pictures(picconv, pool, 1, max(sizes), WIDTH, HEIGHT)
            made = "made in %.1f s" % (time.perf_counter() - start)
        else:
            made = "reused"
        print("%d distinct %dx%d JPEG backgrounds %s (%s)" % (
            max(sizes), WIDTH, HEIGHT, made, pool), flush=True)
        print("machine: %d CPUs, load average %.1f (other work slows both the conversion and"
              " the floor)" % (os.cpu_count(), os.getloadavg()[0]))
        print()
        if a.deck == "presentation":
            return presentation(a, pool, root, sizes)
        head = "%6s %9s %9s %12s %12s %10s %9s %7s %8s %7s" % (
            "slides", "wall s", "slides/s", "input bytes", "output bytes", "peak KiB",
            "floor s", "ratio", "copy s", "/copy")
        print(head)
        rows = []
        for count in sizes:
            r = best_of(a, pool, root, count)
            rows.append(r)
            print("%6d %9.2f %9.1f %12d %12d %10d %9.3f %7.2f %8.3f %7.2f" % (
                r["n"], r["seconds"], r["n"] / r["seconds"], r["input_bytes"], r["bytes"],
                r["peak_kib"], r["floor"], r["seconds"] / r["floor"], r["copy"],
                r["seconds"] / r["copy"]), flush=True)
        print("load average after the runs: %.1f" % os.getloadavg()[0])
        print()
        worst = max(r["seconds"] / r["floor"] for r in rows)
        target = RATIO_TARGET if picture_workers_on() else RATIO_TARGET_WITHOUT_WORKERS
        print("target: conversion / floor at most %.1f -> worst %.2f: %s" % (
            target, worst, "met" if worst <= target else "NOT met"))
        small, large = min(rows, key=lambda r: r["n"]), max(rows, key=lambda r: r["n"])
        growth = large["peak_kib"] / small["peak_kib"] - 1.0
        print("target: peak memory of %d slides within %d%% of %d slides -> %+.1f%%: %s" % (
            large["n"], MEMORY_TARGET * 100, small["n"], growth * 100,
            "met" if abs(growth) <= MEMORY_TARGET else "NOT met"))
    finally:
        if a.keep:
            print("kept " + root)
        else:
            shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
