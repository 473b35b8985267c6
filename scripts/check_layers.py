#!/usr/bin/env python3
"""check_layers.py [ROOT]: every engine file includes only its own folder and the layers below it.

The layers and what each may use are the engine_layer(...) lines of ROOT/CMakeLists.txt; a folder
of engine/ without such a line, or an include of a folder that its layer does not name, is an
error. Prints each offending include and exits 1; prints a summary and exits 0 when all is well.
"""
import pathlib
import re
import sys

LAYER = re.compile(r"^\s*engine_layer\(\s*(\w+)((?:\s+\w+)*)\s*\)", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"engine/([^/"]+)/', re.M)


def layers(root):
    text = (root / "CMakeLists.txt").read_text()
    table = {m.group(1): set(m.group(2).split()) for m in LAYER.finditer(text)}
    # A layer may use what the layers it names may use.
    changed = True
    while changed:
        changed = False
        for name, uses in table.items():
            more = set().union(*(table.get(u, set()) for u in uses)) - uses
            if more:
                uses |= more
                changed = True
    return table


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    table = layers(root)
    errors = []
    files = 0
    for path in sorted((root / "engine").glob("*/*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        files += 1
        folder = path.parent.name
        rel = path.relative_to(root)
        if folder not in table:
            errors.append(f"{rel}: folder engine/{folder} is no layer of CMakeLists.txt")
            continue
        for m in INCLUDE.finditer(path.read_text(errors="replace")):
            used = m.group(1)
            if used != folder and used not in table[folder]:
                line = path.read_text(errors="replace").count("\n", 0, m.start()) + 1
                errors.append(f"{rel}:{line}: includes engine/{used}/, above or beside {folder}")
    for e in errors:
        print(e)
    if errors:
        print(f"layer check: {len(errors)} upward include(s)")
        return 1
    print(f"layer check: {files} files in {len(table)} layers, no upward include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
