// glyphmap: whether a face has a glyph for a character, asked of a 6-point font of the face.
#pragma once

#include <cstdint>

extern "C" {

// 0 when the face (ANSI, at most its first 31 bytes, cut on a character boundary) has a glyph
// for the low 16 bits of ch; 1 when it lacks it or the query fails.
int32_t GetGlyphIndicesX(const char* faceName, uint32_t ch);
}
