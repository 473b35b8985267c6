#!/usr/bin/env python3
"""The layer check passes a tree whose includes go down, and fails on a planted upward include."""
import unittest

from plantedtree import ROOT, PlantedTree

LAYERS = """engine_layer(core)
engine_layer(swf core)
engine_layer(assembly swf)
engine_layer(slides assembly)
"""


class LayerCheck(PlantedTree):
    CHECK = "scripts/check_layers.py"
    FILES = {
        "CMakeLists.txt": LAYERS,
        "engine/core/log.h": "#pragma once\n",
        "engine/swf/output.h": '#include "engine/core/log.h"\n',
        # slides reaches core through assembly and swf: allowed.
        "engine/slides/start.cpp": '#include "engine/slides/start.h"\n#include "engine/core/log.h"\n',
    }

    def test_downward_includes_pass(self):
        r = self.run_check()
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
                r = self.run_check()
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn(message, r.stdout)
                (self.root / rel).unlink()

    def test_the_project_tree_passes(self):
        r = self.run_check(ROOT)
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn("no upward include", r.stdout)


if __name__ == "__main__":
    unittest.main()
