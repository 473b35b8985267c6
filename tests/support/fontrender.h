// FreeType's own rendering of characters, the reference the player's text is compared with:
// unhinted outlines at a given em, placed at their origins, blended over a picture in their
// colour, and the comparison of a part of the pictures. The faces are found through the
// platform's font mapping (Windows face names, ANSI).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/playercheck.h"

namespace testsupport {

// A character to draw: its code, its face, the origin of its baseline and its em (pixels).
struct DrawnGlyph {
  uint32_t code = 0;
  std::string face;
  double x = 0, y = 0, em = 0;
  uint8_t r = 0, g = 0, b = 0;
};

// Draws the glyphs onto the picture; false when a face cannot be opened or a glyph loaded.
bool DrawGlyphs(Bitmap& onto, const std::vector<DrawnGlyph>& glyphs);

// The picture's part left..right x top..bottom, moved by (dx, dy) first (edges repeated).
Bitmap Crop(const Bitmap& b, int left, int top, int right, int bottom, int dx = 0, int dy = 0);

// The PSNR of the shown picture's part against the expected one's, the best over moves of the
// shown part by up to a pixel each way (the player rounds text origins its own way).
double BestPsnrWithinAPixel(const Bitmap& shown, const Bitmap& expected, int left, int top,
                            int right, int bottom);

// The unhinted advance of the character in the face at the em (pixels); -1 on failure.
double GlyphAdvance(const std::string& face, uint32_t code, double em);

}  // namespace testsupport
