#!/usr/bin/python3
"""Runs the command blocks of the README's user part (up to "## Architecture") in a fresh copy of
the repository, with the build tree of this test run, as a user would type them, and checks what
they print and write against what the README says.

    readme_test.py SOURCE BUILD

The copy holds the files git tracks (and new ones not ignored); its build/ is BUILD and its
npm folders are the source's, so nothing is built or installed again: the commands that would
install packages or build (scripts/demo.sh's first two stages, scripts/test.sh) are checked
against the scripts instead of being run. A command block the test does not know fails it."""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SOURCE, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def check(condition, text):
    if not condition:
        fail(text)
    return condition


def source_files():
    """The files a clone has: git's tracked and new ones, or, outside a checkout, the tree
    without builds and installed packages."""
    listed = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True)
    if listed.returncode == 0:
        return sorted(set(listed.stdout.decode().split("\0")) - {""})
    names = []
    for folder, dirs, files in os.walk(SOURCE):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build")) and d != "node_modules"]
        names += [os.path.relpath(os.path.join(folder, f), SOURCE) for f in files]
    return names


def fresh_copy(to):
    for name in source_files():
        src = os.path.join(SOURCE, name)
        if not os.path.lexists(src):
            continue  # deleted, not yet committed
        os.makedirs(os.path.dirname(os.path.join(to, name)), exist_ok=True)
        if os.path.islink(src):
            os.symlink(os.readlink(src), os.path.join(to, name))
        else:
            shutil.copy2(src, os.path.join(to, name))
    os.symlink(BUILD, os.path.join(to, "build"))
    for folder in ("platform/player/js/node_modules", "platform/as3/node_modules"):
        if os.path.isdir(os.path.join(SOURCE, folder)):
            os.symlink(os.path.join(SOURCE, folder), os.path.join(to, folder))


def user_part(readme):
    return readme.split("\n## Architecture")[0]


def blocks(text):
    """The indented code blocks: (lines without their indent, the text before the block)."""
    lines = text.split("\n")
    out = []
    i = 0
    while i < len(lines):
        if lines[i].startswith("    ") and lines[i].strip() and (i == 0 or not lines[i - 1].strip()):
            indent = len(lines[i]) - len(lines[i].lstrip())
            j = i
            body = []
            while j < len(lines) and (lines[j].startswith(" " * indent) or not lines[j].strip()):
                body.append(lines[j][indent:])
                j += 1
            while body and not body[-1].strip():
                body.pop()
            out.append((body, "\n".join(lines[max(0, i - 12):i])))
            i = j
        else:
            i += 1
    return out


def pattern(line):
    """A README output line as a pattern: "..." any text, a number any number, spaces any."""
    parts = []
    for piece in re.split(r"(\.\.\.|\d+|\s+)", line.strip()):
        if piece == "...":
            parts.append(".*")
        elif piece.isdigit():
            parts.append(r"\d+")
        elif piece and piece.isspace():
            parts.append(r"\s+")
        else:
            parts.append(re.escape(piece))
    return re.compile("".join(parts) + "$")


def run(command, cwd, env=None, timeout=300):
    done = subprocess.run(["bash", "-c", command], cwd=cwd, env=env, timeout=timeout,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


def signature(path):
    with open(path, "rb") as f:
        return f.read(3)


def demo(clone, expected):
    """bash scripts/demo.sh with the build as it is; the printed lines as the README shows them."""
    code, said = run("QOV_NO_BUILD=1 bash scripts/demo.sh", clone)
    if not check(code == 0, "scripts/demo.sh failed:\n" + said):
        return
    shown = [line.strip() for line in said.split("\n") if line.strip()]
    packages = [p for p in open(os.path.join(clone, "scripts/packages.txt")).read().split("\n")
                if p.strip() and not p.startswith("#")]
    scripts = "".join(open(os.path.join(clone, "scripts", s)).read()
                      for s in ("convert-example.sh", "setup.sh", "build.sh"))
    at = 0
    stage = 1
    for line in expected:
        if not line.strip() or line.strip() == "...":
            continue
        if line.startswith("== "):
            stage = int(line[3])
            # The stage headers are the script's own.
            head = re.sub(r" into .*", "", line.split(" (")[0])
            check(head[3:] in scripts.replace('" \\\n    "', " "), "no such stage: " + line)
        if stage < 3:
            if line.startswith("All "):
                check(line == "All %d Debian packages are installed." % len(packages) and
                      'echo "All ${#pkgs[@]} Debian packages are installed."' in scripts,
                      "the package line: " + line)
            continue
        want = pattern(line)
        while at < len(shown) and not want.match(shown[at]):
            at += 1
        if not check(at < len(shown), "demo.sh printed no line like %r:\n%s" % (line, said)):
            return
        at += 1


def watch(clone, commands):
    for command in commands:
        if "--serve" not in command:
            code, said = run(command, clone)
            png = re.search(r"--png (\S+)", command).group(1)
            check(code == 0 and signature(os.path.join(clone, png)) == b"\x89PN",
                  "%s:\n%s" % (command, said))
            continue
        with socket.socket() as s:
            free = s.connect_ex(("127.0.0.1", 8000)) != 0
        if not free:
            command += " --port 0"  # another program has the README's port
        server = subprocess.Popen(["bash", "-c", "exec " + command], cwd=clone,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            said = server.stdout.readline()
            url = re.search(r"http://127\.0\.0\.1:\d+/", said)
            if not check(url, "%s said %r" % (command, said)):
                continue
            page = urllib.request.urlopen(url.group(0), timeout=30).read().decode()
            check("qovPlay" in page, "the served page is not the player's page")
            movie = re.search(r"(\S+\.swf)", command).group(1)
            data = urllib.request.urlopen(url.group(0) + "movie/" + os.path.basename(movie),
                                          timeout=30).read()
            check(data[:3] in (b"FWS", b"CWS"), "the served movie")
        finally:
            server.send_signal(signal.SIGINT)
            server.wait(timeout=30)


def work_folder(clone, run_dir):
    """A work folder as the add-in leaves it: the example's, its paths filled in."""
    work = os.path.join(run_dir, "work") + "/"
    install = os.path.join(run_dir, "install") + "/"
    shutil.copytree(os.path.join(clone, "examples/deck/work"), work)
    shutil.copytree(os.path.join(clone, "examples/deck/install"), install)
    for program in ("picconv3", "clipencoder"):
        shutil.copy2(os.path.join(clone, "build", program), install)
    path = work + "convert.txt"
    text = open(path, "rb").read()
    text = text.replace(b"@WORK@", work.encode()).replace(b"@INSTALL@", install.encode())
    open(path, "wb").write(text)
    return work


def pipehost(clone, commands, run_dir, env):
    work = work_folder(clone, run_dir)
    out = os.path.join(run_dir, "out") + "/"
    os.makedirs(out)
    script = []
    for command in commands:
        script.append(command.replace("WORK/", work).replace("OUT/", out))
        if command.split("#")[0].rstrip().endswith("&"):
            script.append("sleep 2")  # a user types the next line after the server started
    code, said = run("\n".join(script), clone, env)
    check(code == 0 and "0" in said.split("\n"), "the pipehost road:\n" + said)
    return out, work


def qov(clone, commands, env):
    code, said = run("\n".join(commands), clone, env)
    check(code == 0, "the qov road:\n" + said)
    for command in commands:
        if "CONVERT" in command and "# 0;" in command:
            check("0" in said.split("\n"), "qov CONVERT gave " + said)
            folder = re.search(r"SET OUTPUTDIRECTORY (\S+)", "\n".join(commands)).group(1)
            names = [n.strip() for n in command.split("# 0;")[1].split(",")]
            for n in names:
                path = os.path.join(clone, folder, os.path.basename(n.rstrip("/")))
                check(os.path.exists(path), "the qov road wrote no " + n)
            return os.path.join(clone, folder)
    fail("the qov block converts nothing")
    return None


def main():
    readme = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read()
    part = user_part(readme)
    top = tempfile.mkdtemp(prefix="readme-")
    try:
        clone = os.path.join(top, "clone")
        fresh_copy(clone)
        env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(top, "runtime"),
                   QOV_REGISTRY_USER=os.path.join(top, "registry"),
                   QOV_IPC_PREFIX="readme%d" % os.getpid())
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        found = blocks(part)
        roads = {}
        for i, (body, before) in enumerate(found):
            first = body[0].strip()
            if first == "bash scripts/demo.sh":
                demo(clone, found[i + 1][0])
            elif first.startswith("== 1/3"):
                pass  # the output of the block before
            elif "scripts/watch.py" in first:
                watch(clone, body)
            elif first == "bash scripts/test.sh":
                # This test runs inside it: the script installs, builds and runs CTest.
                text = open(os.path.join(clone, "scripts/test.sh")).read()
                check("scripts/setup.sh" in text and "ctest" in text, "scripts/test.sh")
            elif first.startswith("build/pipehost"):
                roads["pipehost"] = pipehost(clone, body, os.path.join(top, "pipehost"), env)
            elif first.startswith("build/fake_presentation_app --register"):
                roads["qov"] = qov(clone, body, env)
            elif first.startswith("build/reelrender"):
                # Synopses: each program is there.
                for line in body:
                    program = line.split()[0]
                    check(os.access(os.path.join(clone, program), os.X_OK), "no " + program)
            else:
                fail("a command block this test does not know: " + first)

        # The outputs the README names for OUT/show.swf, from the pipehost road.
        if "pipehost" in roads:
            out, work = roads["pipehost"]
            outputs = part.split("\n## Outputs")[1].split("\n## ")[0]
            for name in ("show.swf", "show.html", "show.js", "show.html5.html",
                         "show.html5.files/"):
                check("`%s`" % name in outputs and os.path.exists(out + name),
                      "the output " + name)
            check(os.path.exists(work + "logfile.txt"), "the log in the work folder")
            check(signature(out + "show.swf") == b"CWS", "the pipehost road's movie is no CWS")
            # The qov road gives the same files as the pipehost road, as the README says.
            if roads.get("qov") and "same files as the `pipehost` road" in part:
                made = sorted(n.replace("deck", "show") for n in os.listdir(roads["qov"]))
                check(made == sorted(os.listdir(out) + ["logfile.txt"]),
                      "the qov road's files differ: %s" % made)
                check(signature(os.path.join(roads["qov"], "deck.swf")) == b"CWS",
                      "the qov road's movie is no CWS")

        # The files and folders of the repository the README names are there (build/ in a
        # built tree).
        for name in set(re.findall(r"`((?:api|engine|examples|helpers|hosts|platform|scripts|"
                                   r"tests|tools|build)/[^`\s<>]*)`", part)):
            check(os.path.exists(os.path.join(clone, name)), "the README names %s: not there" % name)

        # The engine's C entry: the header the README names compiles as C.
        entry = re.search(r"The engine itself:[^\n]*(?:\n [^\n]*)*", part).group(0)
        header = re.search(r"`(engine/[\w/]+\.h)`", entry)
        if check(header, "the engine's road names no header"):
            c = os.path.join(top, "entry.c")
            open(c, "w").write('#include "%s"\nint main(void) { return 0; }\n' % header.group(1))
            done = subprocess.run(["gcc", "-std=c99", "-Wall", "-Werror", "-I", clone, "-c", c,
                                   "-o", os.path.join(top, "entry.o")], capture_output=True,
                                  text=True)
            check(done.returncode == 0, "%s is no C header:\n%s" % (header.group(1),
                                                                   done.stderr[:2000]))

        # The pictures and sounds examples/README.md names are in the folder (the HTML5
        # package's are the conversion's).
        examples = open(os.path.join(SOURCE, "examples/README.md"), encoding="utf-8").read()
        for m in re.finditer(r"`([\w.-]+\.(?:emf|wmf|png|jpg|bmp|wav))`", examples):
            name = m.group(1)
            if "package" in examples[max(0, m.start() - 40):m.start()]:
                continue
            check(any(name in files for _, _, files in os.walk(os.path.join(SOURCE, "examples"))),
                  "examples/README.md names %s, which is not in the folder" % name)
    finally:
        shutil.rmtree(top, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)
    print("every command block of the README ran as written")


if __name__ == "__main__":
    main()
