#!/usr/bin/env python3
"""check_type_names.py [ROOT]: no two classes, structs, unions or enums of one name in one namespace.

Reads every .h and .cpp of ROOT/engine and ROOT/platform. Two definitions of one qualified name in
one library break the one-definition rule: the linker keeps either, and code built against the
other reads the wrong layout. Types in an anonymous namespace or inside a class or function are
private to their scope and not counted. Prints each clash and exits 1; prints a summary and exits
0 when all is well.
"""
import pathlib
import re
import sys

FOLDERS = ("engine", "platform")
TOKEN = re.compile(r"[A-Za-z_]\w*|::|\[\[|\]\]|\S")
KEYS = {"struct", "class", "union", "enum"}


def strip(text):
    """The code without comments, literals and preprocessor lines; newlines kept for line numbers."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A directive, with its continuation lines.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        raw = c == "R" and re.match(r'R"([^(\s]*)\(', text[i:i + 20])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i)
            end = n if end < 0 else end + len(raw.group(1)) + 2
            out.append(' "" ' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(' "" ' if c == '"' else " 0 ")
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def tokens(code):
    line = 1
    pos = 0
    for m in TOKEN.finditer(code):
        line += code.count("\n", pos, m.start())
        pos = m.start()
        yield m.group(0), line


def definitions(path, rel):
    """(qualified name, "file:line") of each type defined at namespace scope outside anonymous ones."""
    toks = list(tokens(strip(path.read_text(errors="replace"))))
    found = []
    stack = []  # per open brace: a namespace name, "" for an anonymous one, None for anything else
    pending = None  # names of the namespace whose brace comes next
    i = 0
    while i < len(toks):
        tok, line = toks[i]
        if tok == "namespace":
            j = i + 1
            names = []
            while j < len(toks) and toks[j][0] not in ("{", ";", "="):
                if toks[j][0] not in ("::", "inline"):
                    names.append(toks[j][0])
                j += 1
            if j < len(toks) and toks[j][0] == "{":
                pending = names or [""]
            i = j
            continue
        if tok == "extern" and i + 2 < len(toks) and toks[i + 1][0] == '"' and toks[i + 2][0] == "{":
            pending = []  # extern "C" { ... }: no scope of its own
            i += 2
            continue
        if tok == "{":
            if pending is not None:
                stack.append(pending)
                pending = None
            else:
                stack.append(None)
            i += 1
            continue
        if tok == "}":
            if stack:
                stack.pop()
            i += 1
            continue
        if tok == "template":
            # Skip the parameter list: its "class T" names no type of the namespace.
            j = i + 1
            if j < len(toks) and toks[j][0] == "<":
                depth = 0
                while j < len(toks):
                    if toks[j][0] == "<":
                        depth += 1
                    elif toks[j][0] == ">":
                        depth -= 1
                        if depth == 0:
                            break
                    j += 1
            i = j + 1
            continue
        at_namespace_scope = all(s is not None and "" not in s for s in stack)
        if tok in KEYS and at_namespace_scope:
            j = i + 1
            if tok == "enum" and j < len(toks) and toks[j][0] in ("class", "struct"):
                j += 1
            while j < len(toks) and toks[j][0] in ("[[", "alignas"):
                # Attributes before the name.
                close = "]]" if toks[j][0] == "[[" else ")"
                while j < len(toks) and toks[j][0] != close:
                    j += 1
                j += 1
            if j + 1 < len(toks) and re.match(r"[A-Za-z_]\w*$", toks[j][0]):
                name = toks[j][0]
                k = j + 1
                if k < len(toks) and toks[k][0] == "final":
                    k += 1
                is_def = k < len(toks) and toks[k][0] == "{"
                if k < len(toks) and toks[k][0] == ":":
                    while k < len(toks) and toks[k][0] not in ("{", ";", "(", ")"):
                        k += 1
                    is_def = k < len(toks) and toks[k][0] == "{"
                if is_def:
                    scope = "::".join(n for s in stack for n in s)
                    found.append(((scope + "::" if scope else "") + name, f"{rel}:{toks[j][1]}"))
                    i = j + 1
                    continue
        i += 1
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    where = {}
    files = 0
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            files += 1
            for name, place in definitions(path, path.relative_to(root)):
                where.setdefault(name, []).append(place)
    clashes = sorted((name, places) for name, places in where.items() if len(places) > 1)
    report = [f"{name}: defined {len(places)} times: {', '.join(places)}" for name, places in clashes]
    report.append(f"type name check: {len(clashes)} name(s) defined more than once" if clashes else
                  f"type name check: {files} files, {len(where)} types, no name defined twice")
    print("\n".join(report))
    return 1 if clashes else 0

if __name__ == "__main__":
    sys.exit(main())
