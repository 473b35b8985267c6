"""A temporary source tree for the checks over the engine's files: a test writes the files it
plants and runs the check's script on the tree."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]


class PlantedTree(unittest.TestCase):
    CHECK = None  # the script, relative to the project
    FILES = {}  # what every tree holds, by path relative to it

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)
        for rel, text in self.FILES.items():
            self.write(rel, text)

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, text):
        path = self.root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def run_check(self, root=None):
        return subprocess.run([sys.executable, str(ROOT / self.CHECK), str(root or self.root)],
                              capture_output=True, text=True)
