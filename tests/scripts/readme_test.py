#!/usr/bin/python3
"""Runs the command blocks of the README's user part (up to "## Architecture") in a fresh copy of
the repository, with the build tree of this test run, as a user would type them, and checks what
they print and write against what the README says.

    readme_test.py SOURCE BUILD

The copy holds the files git tracks (and new ones not ignored); its build/ is BUILD and its
npm folders are the source's, so nothing is built or installed again: the commands that would
install packages or build (scripts/demo.sh's first two stages, scripts/test.sh) are checked
against the scripts instead of being run; what a block builds with `scripts/build.sh` must be
known to the build, and every program a block runs from build/ must be built by the demo or by
a target its section names. A command block the test does not know fails it. Figures the
conversion makes the same on every machine (bytes, frames, tags, counts) are compared as printed;
times and paths are not. A failure a user can cause on a road must end with a line the README
quotes."""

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
    """A README output line as a pattern: "..." any text, spaces any, a time (a number of seconds
    or minutes) any number; every other number as printed."""
    parts = []
    for piece in re.split(r"(\.\.\.|\d+(?=\s*(?:s|ms|min)\b)|\s+)", line.strip()):
        if piece == "...":
            parts.append(".*")
        elif piece.isdigit():
            parts.append(r"\d+")
        elif piece and piece.isspace():
            parts.append(r"\s+")
        else:
            parts.append(re.escape(piece))
    return re.compile("".join(parts) + "$")


DEMO_TARGETS = ["conversion", "moviecheck"]  # what scripts/demo.sh builds (convert-example.sh)


def build_targets(text):
    """The targets that the `scripts/build.sh build --target ...` commands of a text build (in
    code, or quoted in the prose)."""
    commands = re.findall(r"`(bash scripts/build\.sh build --target[^`]*)`", text)
    commands += [line.strip() for line in text.split("\n")
                 if line.strip().startswith("bash scripts/build.sh build --target")]
    found = []
    for command in commands:
        found += command.split("#")[0].split("--target", 1)[1].split()
    return found


def built_by(targets):
    """The build's files (names relative to the build folder) that building targets makes."""
    made = set()
    for target in targets:
        known = subprocess.run(["ninja", "-C", BUILD, "-t", "query", target],
                               capture_output=True, text=True)
        if not check(known.returncode == 0, "the README builds %s, which the build lacks" % target):
            continue
        made.add(target)
        if target == "as3install":
            made.add("install")
        for line in known.stdout.split("\n"):  # a phony target's own inputs
            if line.startswith("    "):
                made.add(line.strip().lstrip("|").strip())
        inputs = subprocess.run(["ninja", "-C", BUILD, "-t", "inputs", target],
                                capture_output=True, text=True).stdout.split()
        made.update(os.path.relpath(i, BUILD) if os.path.isabs(i) else i for i in inputs)
    return made


def check_built(lines, section):
    """Every program of build/ the lines run is built by the demo or by a target of the section."""
    made = built_by(DEMO_TARGETS + build_targets(section))
    for line in lines:
        if "scripts/build.sh build" in line:
            continue
        for name in re.findall(r"(?<![\w/.])build/([\w.+-]+)", line.split("#")[0]):
            check(name in made, "%r runs build/%s, which neither scripts/demo.sh nor a build "
                  "command of its section builds" % (line, name))


def section_of(part, text):
    """The text of the "##"/"###" section of part that holds text."""
    at = part.find(text)
    start = max(part.rfind("\n## ", 0, at), part.rfind("\n### ", 0, at))
    ends = [e for e in (part.find("\n## ", at), part.find("\n### ", at)) if e >= 0]
    return part[start:min(ends) if ends else len(part)]


def quotes(text):
    """The texts the README's prose quotes ("..."; not in code), line wraps as single spaces."""
    prose = "\n".join(line for line in text.split("\n") if not line.startswith("    "))
    prose = re.sub(r"`[^`]*`", "", prose)
    return {re.sub(r"\s+", " ", q) for q in re.findall(r'"([^"]*)"', prose)}


def quoted_last_line(said, section, what, replace=()):
    """The last line printed is one the section quotes (after the given path replacements)."""
    lines = [line.strip() for line in said.split("\n") if line.strip()]
    last = lines[-1] if lines else ""
    for old, new in replace:
        last = last.replace(old, new)
    check(last in quotes(section), "%s ends with %r, which the README does not quote:\n%s"
          % (what, last, said))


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
    commands = [c for c in commands if "scripts/build.sh build" not in c]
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


def c_program(clone, body, run_dir, env, section):
    """The engine's own C road, as written, on a work folder of the example with the control bar
    and the launcher page on; what it writes is what the Outputs list names for these settings.
    Without the loader's path, and with a description file that is not there, it fails with the
    lines the README quotes."""
    work = work_folder(clone, run_dir)
    path = work + "convert.txt"
    text = open(path, "rb").read()
    open(path, "wb").write(text.replace(b"DIVISION:0\r\n",
                                        b"NAVI:1\r\nHTMLFIXEDSIZE:1\r\nDIVISION:0\r\n", 1))
    out = os.path.join(run_dir, "out") + "/"
    os.makedirs(out)
    script = "\n".join(body).replace("WORK/", work).replace("OUT/", out)
    code, said = run(script, clone, env)
    expected = re.search(r"#\s*(.+)$", body[-1]).group(1).strip()
    check(code == 0 and said.strip().split("\n")[-1] == expected,
          "the C road (%r expected):\n%s" % (expected, said))
    program = body[-1].split("#")[0].split()
    run_line = " ".join(w for w in program if not w.startswith("LD_LIBRARY_PATH="))
    bare = {k: v for k, v in env.items() if k != "LD_LIBRARY_PATH"}
    code, said = run(run_line.replace("WORK/", work).replace("OUT/", out + "again/"), clone, bare)
    quoted = [q for q in quotes(section) if "error while loading shared libraries" in q]
    check(code != 0 and quoted and quoted[0] in re.sub(r"\s+", " ", said),
          "the C program without the loader's path:\n" + said)
    missing = " ".join(program).replace("WORK/", run_dir + "/none/").replace("OUT/", out)
    code, said = run(missing, clone, env)
    lines = [line for line in said.split("\n") if line.strip()]
    quoted_last_line("\n".join(lines[:-1]), section, "a missing description file",
                     [(run_dir + "/none/", "WORK/")])
    return out


def programs(clone, body, run_dir, env, section):
    """The compilers' road, as written, in a home of its own: each line's quoted comment is what
    it prints, and the files it names are there. Without InstallDirectory each compiler ends with
    the line the README quotes."""
    env = dict(env, HOME=os.path.join(run_dir, "home"),
               QOV_REGISTRY_MACHINE=os.path.join(run_dir, "machine"))
    commands = [c for c in body if "scripts/build.sh build" not in c]
    script = []
    for i, command in enumerate(commands):
        script += ["echo @@%d" % i, command]
    code, said = run("\n".join(script), clone, env)
    check(code == 0, "the compilers' road:\n" + said)
    printed = {}
    for chunk in said.split("@@")[1:]:
        number, _, rest = chunk.partition("\n")
        printed[int(number)] = [line for line in rest.split("\n") if line.strip()]
    compiled = 0
    for i, command in enumerate(commands):
        comment = command.partition("#")[2]
        m = re.match(r'\s*"([^"]+)"', comment)
        if not m:
            continue
        check(printed.get(i) == [m.group(1)], "%r printed %r" % (command, printed.get(i)))
        for name in re.findall(r";\s*(\S+)", comment):
            check(os.path.exists(os.path.join(clone, name)), "%r wrote no %s" % (command, name))
        compiled += "cuebridge" in command and printed.get(i) == [m.group(1)]
    check(compiled > 0, "the README compiles no ActionScript 3 file with cuebridge")
    for i, command in enumerate(commands):
        if command.startswith(("build/cuecomp", "build/cuebridge")):
            for text in printed.get(i, []):
                check(text in quotes(section), "the README does not quote what %r prints: %s"
                      % (command.split()[0], text))
    # Without the machine value.
    for command in commands:
        if command.startswith(("build/cuecomp", "build/cuebridge")):
            code, said = run(command.split("#")[0], clone,
                             dict(env, QOV_REGISTRY_MACHINE=os.path.join(run_dir, "empty")))
            check(code == 1, "%s without InstallDirectory gave %d" % (command.split()[0], code))
            quoted_last_line(said, section, command.split()[0] + " without InstallDirectory")


def outputs_named(out, part):
    """Every file and folder a conversion wrote is named in the Outputs list."""
    outputs = part.split("\n## Outputs")[1].split("\n## ")[0]
    for name in sorted(os.listdir(out)):
        shown = name + ("/" if os.path.isdir(os.path.join(out, name)) else "")
        check("`%s`" % shown in outputs, "the Outputs list does not name %s" % shown)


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
                check_built(body, section_of(part, first))
                roads["pipehost"] = pipehost(clone, body, os.path.join(top, "pipehost"), env)
                # A client with no server running: the line that says so.
                code, said = run(body[1].split("#")[0].replace("WORK/", top + "/"), clone,
                                 dict(env, QOV_IPC_PREFIX="readme-none%d" % os.getpid()))
                check(code == 1, "a pipehost client without a server gave %d" % code)
                quoted_last_line(said, section_of(part, first), "a pipehost client without a server")
            elif any(line.startswith("build/fake_presentation_app --register") for line in body):
                check_built(body, section_of(part, first))
                roads["qov"] = qov(clone, body, env)
                # Without a registered application: the line that says so.
                code, said = run("build/qov CONVERT examples/deck", clone,
                                 dict(env, QOV_REGISTRY_USER=os.path.join(top, "unregistered")))
                check(code == 1, "qov CONVERT without an application gave %d" % code)
                quoted_last_line(said, section_of(part, first), "qov CONVERT without an application")
            elif first.startswith("cat > prog.c"):
                check_built(body, section_of(part, first))
                roads["c"] = c_program(clone, body, os.path.join(top, "c"), env,
                                       section_of(part, first))
            elif first.startswith("bash scripts/build.sh build --target cuecomp"):
                check_built(body, section_of(part, first))
                roads["compilers"] = True
                programs(clone, body, os.path.join(top, "programs"), env, section_of(part, first))
            elif first.startswith("build/reelrender"):
                # Synopses: each program is there, and built by the demo or as the section says.
                check_built(body, section_of(part, first))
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
            outputs_named(out, part)
            check(signature(out + "show.swf") == b"CWS", "the pipehost road's movie is no CWS")
            # The qov road gives the same files as the pipehost road, as the README says.
            if roads.get("qov") and "same files as the `pipehost` road" in part:
                # (out/scripts/ is the compilers' road's.)
                made = sorted(n.replace("deck", "show") for n in os.listdir(roads["qov"])
                              if n != "scripts")
                check(made == sorted(os.listdir(out) + ["logfile.txt"]),
                      "the qov road's files differ: %s" % made)
                check(signature(os.path.join(roads["qov"], "deck.swf")) == b"CWS",
                      "the qov road's movie is no CWS")

        check("compilers" in roads, "the README gives no road that runs cuecomp and cuebridge")
        # The control bar's and the launcher page's files (the C road's conversion).
        if "c" in roads:
            outputs_named(roads["c"], part)
        else:
            fail("the README gives no C road")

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
