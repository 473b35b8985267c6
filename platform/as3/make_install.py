#!/usr/bin/env python3
"""Assembles the install folder of the ActionScript 3 compiler from Apache Royale's npm package.

    make_install.py ROYALE_LIB STUB_FOLDER OUT_FOLDER [EXTRA_FILE ...]

ROYALE_LIB is the package's royale-asjs/lib folder. OUT_FOLDER receives:
  asc.jar          the ASC client with the member-access fix (see README.md), its Class-Path
                   naming the Royale jars copied into lib/
  lib/             compiler.jar, compiler-common.jar and the jars they name
  builtin.abc      compiled from STUB_FOLDER/builtin.as
  flashglobal.abc  compiled from STUB_FOLDER/flashglobal.as against builtin.abc
  EXTRA_FILE ...   copied as they are (the player files of the install folder)
Exits 1 with a message when a step fails.
"""

import io
import os
import shutil
import struct
import subprocess
import sys
import zipfile

MAIN_CLASS = "org.apache.royale.compiler.clients.ASC"
PATCHED_CLASS = "org/apache/royale/compiler/internal/tree/as/IdentifierNode.class"
PATCHED_METHOD = "resolveMemberRef"
PROJECT_CLASS = "org/apache/royale/compiler/internal/projects/RoyaleProject"
STRICT_XML = ("useStrictXML", "()Z")

# Constant-pool entry sizes after the tag byte (Utf8 is read by its length).
CP_SIZES = {3: 4, 4: 4, 5: 8, 6: 8, 7: 2, 8: 2, 9: 4, 10: 4, 11: 4, 12: 4, 15: 3, 16: 2,
            17: 4, 18: 4, 19: 2, 20: 2}


class Failure(Exception):
    pass


def read_constant_pool(data):
    """Returns (entries indexed from 1, offset after the pool); an entry is (tag, value)."""
    count = struct.unpack_from(">H", data, 8)[0]
    pool = [None] * count
    at = 10
    i = 1
    while i < count:
        tag = data[at]
        if tag == 1:
            n = struct.unpack_from(">H", data, at + 1)[0]
            pool[i] = (1, data[at + 3:at + 3 + n].decode("utf-8", "replace"))
            at += 3 + n
        elif tag in CP_SIZES:
            size = CP_SIZES[tag]
            fmt = {2: ">H", 3: ">BH", 4: ">HH", 8: ">Q"}[size]
            pool[i] = (tag, struct.unpack_from(fmt, data, at + 1))
            at += 1 + size
            if tag in (5, 6):  # long and double take two slots
                i += 1
        else:
            raise Failure("unknown constant-pool tag %d" % tag)
        i += 1
    return pool, at


def utf8(pool, index):
    return pool[index][1]


def class_index(pool, name):
    for i, e in enumerate(pool):
        if e and e[0] == 7 and utf8(pool, e[1][0]) == name:
            return i
    raise Failure("class %s not referenced" % name)


def methodref_index(pool, cls, name, descriptor):
    for i, e in enumerate(pool):
        if e and e[0] == 10 and e[1][0] == cls:
            nat = pool[e[1][1]][1]
            if (utf8(pool, nat[0]), utf8(pool, nat[1])) == (name, descriptor):
                return i
    raise Failure("method %s%s not referenced" % (name, descriptor))


def members(data, at):
    """Reads a fields or methods table: ([(name index, attributes offset)], offset after it)."""
    count = struct.unpack_from(">H", data, at)[0]
    at += 2
    found = []
    for _ in range(count):
        found.append((struct.unpack_from(">H", data, at + 2)[0], at + 6))
        n = struct.unpack_from(">H", data, at + 6)[0]
        at += 8
        for _ in range(n):
            at += 6 + struct.unpack_from(">I", data, at + 2)[0]
    return found, at


def method_code(data, pool, after_pool, method):
    """(start, end) of the bytecode of the one method of that name."""
    at = after_pool + 6  # access flags, this class, super class
    at += 2 + 2 * struct.unpack_from(">H", data, at)[0]  # interfaces
    _, at = members(data, at)  # fields
    methods, _ = members(data, at)
    found = []
    for name, attrs in methods:
        if utf8(pool, name) != method:
            continue
        n = struct.unpack_from(">H", data, attrs)[0]
        a = attrs + 2
        for _ in range(n):
            attr_name, length = struct.unpack_from(">HI", data, a)
            if utf8(pool, attr_name) == "Code":
                code_length = struct.unpack_from(">I", data, a + 10)[0]
                found.append((a + 14, a + 14 + code_length))
            a += 6 + length
    if len(found) != 1:
        raise Failure("%d methods named %s with code" % (len(found), method))
    return found[0]


def patch_strict_xml(data):
    """The member-access fix: in resolveMemberRef, `((RoyaleProject) project).useStrictXML()`
    (aload_1; checkcast; invokevirtual) fails for the ASC client's ASCProject. The seven bytes
    become iconst_0 and six nops: the test reads as "not strict XML", the ActionScript 3 rule.
    The stack holds one int afterwards either way and no branch lands inside the bytes, so the
    stack maps stay valid."""
    pool, after_pool = read_constant_pool(data)
    cls = class_index(pool, PROJECT_CLASS)
    ref = methodref_index(pool, cls, *STRICT_XML)
    old = bytes([0x2B, 0xC0]) + struct.pack(">H", cls) + bytes([0xB6]) + struct.pack(">H", ref)
    new = bytes([0x03]) + bytes(6)
    start, end = method_code(data, pool, after_pool, PATCHED_METHOD)
    code = data[start:end]
    if code.count(old) != 1:
        raise Failure("the cast to RoyaleProject occurs %d times in %s, not once"
                      % (code.count(old), PATCHED_METHOD))
    at = start + code.index(old)
    return data[:at] + new + data[at + len(old):]


def manifest_class_path(jar):
    with zipfile.ZipFile(jar) as z:
        text = z.read("META-INF/MANIFEST.MF").decode("utf-8")
    joined = text.replace("\r\n", "\n").replace("\n ", "")
    for line in joined.split("\n"):
        if line.startswith("Class-Path:"):
            return line[len("Class-Path:"):].split()
    return []


def copy_libraries(royale_lib, out):
    """Copies compiler.jar, compiler-common.jar and the jars their manifests name into out/lib;
    returns the paths for asc.jar's Class-Path, relative to out."""
    lib = os.path.join(out, "lib")
    wanted = ["compiler.jar", "compiler-common.jar"]
    for name in list(wanted):
        for entry in manifest_class_path(os.path.join(royale_lib, name)):
            if entry.endswith(".jar") and entry not in wanted:
                wanted.append(entry)
    for name in wanted:
        source = os.path.join(royale_lib, name)
        if not os.path.isfile(source):
            raise Failure("missing " + source)
        target = os.path.join(lib, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
    return ["lib/" + name for name in wanted[:2]]


def write_asc_jar(royale_lib, out, class_path):
    with zipfile.ZipFile(os.path.join(royale_lib, "compiler.jar")) as z:
        patched = patch_strict_xml(z.read(PATCHED_CLASS))
    manifest = ("Manifest-Version: 1.0\r\nMain-Class: %s\r\nClass-Path: %s\r\n\r\n"
                % (MAIN_CLASS, " ".join(class_path)))
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("META-INF/MANIFEST.MF", manifest)
        # Entries of asc.jar come before its Class-Path: this class replaces compiler.jar's.
        z.writestr(PATCHED_CLASS, patched)
    with open(os.path.join(out, "asc.jar"), "wb") as f:
        f.write(buf.getvalue())


def compile_stub(out, source, imports):
    name = os.path.splitext(os.path.basename(source))[0] + ".abc"
    target = os.path.join(out, name)
    if os.path.exists(target):
        os.remove(target)
    cmd = ["java", "-jar", os.path.join(out, "asc.jar"), "-AS3"]
    for i in imports:
        cmd += ["-import", os.path.join(out, i)]
    cmd += ["-outdir", out, source]
    run = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0 or not os.path.isfile(target):
        raise Failure("%s did not compile:\n%s" % (source, run.stdout))


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    royale_lib, stubs, out = argv[1:4]
    try:
        os.makedirs(out, exist_ok=True)
        write_asc_jar(royale_lib, out, copy_libraries(royale_lib, out))
        compile_stub(out, os.path.join(stubs, "builtin.as"), [])
        compile_stub(out, os.path.join(stubs, "flashglobal.as"), ["builtin.abc"])
        for extra in argv[4:]:
            shutil.copyfile(extra, os.path.join(out, os.path.basename(extra)))
    except (Failure, OSError, zipfile.BadZipFile) as e:
        print("make_install.py: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
