#!/usr/bin/env python3
"""The type name check passes types that differ by scope, and fails on one name defined twice."""
import unittest

from plantedtree import ROOT, PlantedTree

# Names that repeat without a clash: anonymous namespaces, class members, function locals,
# template parameters, forward declarations and elaborated uses.
DISTINCT = {
    "engine/core/a.cpp": """namespace driver {
namespace {
struct Box { int x; };
}  // namespace
struct Outer { struct Box { int y; }; };
void F() { struct Local { int z; }; }
}  // namespace driver
""",
    "engine/core/b.cpp": """#include <sys/stat.h>
namespace driver {
namespace {
struct Box { long left; };
}  // namespace
struct Local;
template <class Box> struct Holder { Box b; };
bool Stat(struct stat& st) { return true; }
struct Rule final : public Holder<int> {};
}  // namespace driver
// struct Rule { };
const char* kText = "struct Rule { };";
""",
}


class TypeNameCheck(PlantedTree):
    CHECK = "scripts/check_type_names.py"
    FILES = DISTINCT

    def test_names_of_other_scopes_pass(self):
        r = self.run_check()
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn("no name defined twice", r.stdout)

    def test_one_name_defined_twice_fails(self):
        cases = [
            # Two layouts of one struct in two headers of one namespace.
            ("engine/effects/box.h", "namespace effects {\nstruct UnitBox {\n  int x, y;\n};\n}\n",
             "engine/effects/other.h",
             "#pragma once\nnamespace effects {\n\nstruct UnitBox { int left, top; };\n}\n",
             "effects::UnitBox: defined 2 times: engine/effects/box.h:2, engine/effects/other.h:4"),
            # A nested namespace, an enum and a class of one name in a source file.
            ("platform/a.h", "namespace platform::fs {\nenum class Kind : int { A };\n}\n",
             "platform/b.cpp", "namespace platform {\nnamespace fs {\nclass Kind {};\n}\n}\n",
             "platform::fs::Kind: defined 2 times: platform/a.h:2, platform/b.cpp:3"),
        ]
        for first, first_text, second, second_text, message in cases:
            with self.subTest(first):
                self.write(first, first_text)
                self.write(second, second_text)
                r = self.run_check()
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assertIn(message, r.stdout)
                (self.root / first).unlink()
                (self.root / second).unlink()

    def test_the_project_tree_passes(self):
        r = self.run_check(ROOT)
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn("no name defined twice", r.stdout)


if __name__ == "__main__":
    unittest.main()
