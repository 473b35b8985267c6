#!/usr/bin/python3
"""Lays out the characters of the example's description file as the add-in does: each
character's left edge and width from its font's advances.

    python3 examples/deck/layout.py [work/convert.txt]

Within a text, the characters of one line (the same CHARTOP) follow one another from the first
one's CHARLEFT, each CHARWIDTH its advance; a word end followed by more of the line stands for a
space. The faces are the ones the engine draws: a Windows face name goes through the alias table
of platform/fonts.cpp, the family to its TrueType file through fontconfig (fc-match), and the
advances come from FreeType, unhinted, at the em the player draws a character of FONTSIZE n
(n x 1060 / 1024 pixels: outlines taken at a 53-pixel em in a font whose em square is 1024
units). The file is rewritten in place, in the ANSI code page (CP932) with CR LF line ends.
"""

import ctypes
import ctypes.util
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
EM_PER_SIZE = 1060 / 1024
FT_LOAD_NO_HINTING = 2


def aliases():
    """The engine's table of Windows face names and the families that stand in for them."""
    source = open(os.path.join(TOP, "platform", "fonts.cpp"), encoding="utf-8").read()
    table = source[source.index("kAliases[]"):]
    table = table[:table.index("};")]
    return dict(re.findall(r'\{"([^"]+)", "([^"]+)"\}', table))


class Fonts:
    def __init__(self):
        self.ft = ctypes.CDLL(ctypes.util.find_library("freetype") or "libfreetype.so.6")
        self.library = ctypes.c_void_p()
        if self.ft.FT_Init_FreeType(ctypes.byref(self.library)) != 0:
            sys.exit("FreeType does not start")
        self.aliases = aliases()
        self.faces = {}

    def face(self, name):
        if name not in self.faces:
            family = self.aliases.get(name, name)
            found = subprocess.run(
                ["fc-match", "-f", "%{file}|%{index}", family + ":fontformat=TrueType"],
                capture_output=True, text=True, check=True).stdout
            path, index = found.rsplit("|", 1)
            face = ctypes.c_void_p()
            if self.ft.FT_New_Face(self.library, path.encode(), int(index),
                                   ctypes.byref(face)) != 0:
                sys.exit("FreeType cannot open " + path)
            self.faces[name] = face
        return self.faces[name]

    def advance(self, name, code, size):
        """The advance in pixels of the character in the face at FONTSIZE size."""
        face = self.face(name)
        em = round(size * EM_PER_SIZE * 64)
        self.ft.FT_Set_Char_Size(face, 0, ctypes.c_long(em), 72, 72)
        glyph = self.ft.FT_Get_Char_Index(face, ctypes.c_ulong(code))
        advance = ctypes.c_long()
        if self.ft.FT_Get_Advance(face, glyph, FT_LOAD_NO_HINTING, ctypes.byref(advance)) != 0:
            sys.exit("no advance for U+%04X in %s" % (code, name))
        return advance.value / 65536


def lay_out(lines, fonts):
    """Sets CHARLEFT and CHARWIDTH of every character block of the lines."""
    line_top = None  # CHARTOP of the line being laid out
    pen = 0.0  # where the next character of that line starts
    space = 0.0  # the space a word end leaves, in the last character's font
    word_ended = False
    block = {}
    for i, line in enumerate(lines):
        key, _, value = line.partition(":")
        if line in ("STRINGSTART", "STRINGEND", "PARAGRAPH"):
            line_top = None
        elif line == "WORDEND":
            word_ended = True
        elif key == "CHAR":
            block = {}
        elif key in ("ASCII", "FONTNAME", "FONTSIZE", "CHARTOP", "CHARLEFT", "CHARWIDTH"):
            block[key] = (i, value)
        elif line == "CHAREND":
            code, face = int(block["ASCII"][1]), block["FONTNAME"][1]
            size = int(block["FONTSIZE"][1])
            top = block["CHARTOP"][1]
            if top != line_top:
                line_top, pen = top, float(block["CHARLEFT"][1])
            elif word_ended:
                pen += space
            word_ended = False
            width = fonts.advance(face, code, size)
            lines[block["CHARLEFT"][0]] = "CHARLEFT:%d" % round(pen)
            lines[block["CHARWIDTH"][0]] = "CHARWIDTH:%d" % round(width)
            pen += width
            space = fonts.advance(face, 0x20, size)
    return lines


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "work", "convert.txt")
    text = open(path, "rb").read().decode("cp932")
    lines = lay_out(text.split("\r\n"), Fonts())
    open(path, "wb").write("\r\n".join(lines).encode("cp932"))


if __name__ == "__main__":
    main()
