#!/usr/bin/env python3
"""The layer check passes a tree whose includes go down, and fails on a planted upward include."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "check_layers.py"

LAYERS = """engine_layer(core)
engine_layer(swf core)
engine_layer(assembly swf)
engine_layer(slides assembly)
"""


def run(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)
        (self.root / "CMakeLists.txt").write_text(LAYERS)
        self.write("engine/core/log.h", "#pragma once\n")
        self.write("engine/swf/output.h", '#include "engine/core/log.h"\n')
        # slides reaches core through assembly and swf: allowed.
        self.write("engine/slides/start.cpp",
                   '#include "engine/slides/start.h"\n#include "engine/core/log.h"\n')

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, text):
        path = self.root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def test_downward_includes_pass(self):
        r = run(self.root)
        self.assertEqual(r.returncode, 0, r.stdout)

    def test_planted_upward_include_fails(self):
        cases = [
            ("engine/swf/records.cpp", '#include <vector>\n#include "engine/slides/start.h"\n',
             "engine/swf/records.cpp:2: includes engine/slides/"),
            ("engine/core/utils.h", '  #  include "engine/swf/output.h"\n',
             "engine/core/utils.h:1: includes engine/swf/"),
            ("engine/effects/zoom.cpp", '#include "engine/core/log.h"\n',
             "engine/effects is no layer"),
        ]
        for rel, text, message in cases:
            with self.subTest(rel):
                self.write(rel, text)
                r = run(self.root)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn(message, r.stdout)
                (self.root / rel).unlink()

    def test_the_project_tree_passes(self):
        r = run(ROOT)
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn("no upward include", r.stdout)


if __name__ == "__main__":
    unittest.main()
