/*
 * Draws single characters with FreeType onto an RGB bitmap, measures their advances, and scores
 * how closely a region of one bitmap matches another. Drawing and measuring each open their own
 * set of faces, which lasts for that one call. The comparison crops both bitmaps and tolerates a
 * shift of one pixel.
 */
#include "tests/support/fontrender.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/fonts.h"

namespace testsupport {
namespace {

// One FreeType library and its faces, opened by face name, for the whole call.
class Faces {
 public:
  Faces() { ok_ = FT_Init_FreeType(&library_) == 0; }
  ~Faces() {
    // Faces go before the library, because FT_Done_FreeType also destroys the faces still open in
    // it.
    for (auto& [name, face] : faces_) FT_Done_Face(face);
    if (ok_) FT_Done_FreeType(library_);
  }
  Faces(const Faces&) = delete;
  Faces& operator=(const Faces&) = delete;

  // The face at the em; nullptr when it cannot be opened.
  FT_Face At(const std::string& name, double em) {
    if (!ok_) return nullptr;
    auto found = faces_.find(name);
    if (found == faces_.end()) {
      platform::fonts::FaceLocation where;
      FT_Face face = nullptr;
      if (!platform::fonts::ResolveFace(name, false, false, where) ||
          FT_New_Face(library_, where.file.c_str(), where.index, &face) != 0) {
        return nullptr;
      }
      found = faces_.emplace(name, face).first;
    }
    // Set on every call, since a cached face may still have the size of an earlier glyph. Sizes
    // are in 1/64 point and 72 dpi makes a point one pixel: em 12.5 becomes 800.
    FT_Set_Char_Size(found->second, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    return found->second;
  }

 private:
  bool ok_ = false;
  FT_Library library_ = nullptr;
  std::map<std::string, FT_Face> faces_;
};

}  // namespace

// A glyph that fails is skipped and turns the result false; the others are still drawn.
bool DrawGlyphs(Bitmap& onto, const std::vector<DrawnGlyph>& glyphs) {
  Faces faces;
  bool ok = true;
  for (const DrawnGlyph& g : glyphs) {
    FT_Face face = faces.At(g.face, g.em);
    if (face == nullptr) {
      ok = false;
      continue;
    }
    // The origin's fraction of a pixel moves the outline before it is drawn.
    FT_Vector shift{static_cast<FT_Pos>(std::lround((g.x - std::floor(g.x)) * 64)),
                    static_cast<FT_Pos>(-std::lround((g.y - std::floor(g.y)) * 64))};
    // FreeType's y axis points up and the bitmap's down, hence the negated y: an origin of (10.25,
    // 20.5) gives a shift of (16, -32) and whole pixel (10, 20).
    FT_Set_Transform(face, nullptr, &shift);
    const FT_Error error = FT_Load_Char(face, g.code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
    // The transform stays with the cached face, so it is cleared after each load.
    FT_Set_Transform(face, nullptr, nullptr);
    if (error != 0) {
      ok = false;
      continue;
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      for (unsigned col = 0; col < bm.width; ++col) {
        const int px =
            static_cast<int>(std::floor(g.x)) + face->glyph->bitmap_left + static_cast<int>(col);
        // bitmap_top counts upwards from the baseline to the top row, so it is subtracted.
        const int py =
            static_cast<int>(std::floor(g.y)) - face->glyph->bitmap_top + static_cast<int>(row);
        if (px < 0 || py < 0 || px >= onto.width || py >= onto.height) continue;
        // Coverage 0 to 255 becomes the blend weight: 51 gives 0.2, turning 200 under a black
        // glyph into 160.
        const double a = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col] / 255.0;
        uint8_t* p = &onto.rgb[(static_cast<size_t>(py) * onto.width + px) * 3];
        const uint8_t c[3] = {g.r, g.g, g.b};
        for (int k = 0; k < 3; ++k)
          p[k] = static_cast<uint8_t>(std::lround(p[k] * (1 - a) + c[k] * a));
      }
    }
  }
  return ok;
}

Bitmap Crop(const Bitmap& b, int left, int top, int right, int bottom, int dx, int dy) {
  Bitmap out;
  out.width = right - left;
  out.height = bottom - top;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // Samples past the border repeat the edge pixel, so a shifted crop keeps its full size.
      const int sx = std::clamp(x + dx, 0, b.width - 1), sy = std::clamp(y + dy, 0, b.height - 1);
      const uint8_t* p = &b.rgb[(static_cast<size_t>(sy) * b.width + sx) * 3];
      out.rgb.insert(out.rgb.end(), p, p + 3);
    }
  }
  return out;
}

double BestPsnrWithinAPixel(const Bitmap& shown, const Bitmap& expected, int left, int top,
                            int right, int bottom) {
  const Bitmap own = Crop(expected, left, top, right, bottom);
  double best = -1;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      // Only the shown picture shifts; dx = 1 matches one drawn a pixel too far right.
      best = std::max(best, Psnr(Crop(shown, left, top, right, bottom, dx, dy), own));
    }
  }
  return best;
}

double GlyphAdvance(const std::string& face, uint32_t code, double em) {
  Faces faces;
  FT_Face f = faces.At(face, em);
  if (f == nullptr) return -1;
  FT_Fixed advance = 0;
  // A character the face lacks maps to glyph 0, whose advance is then returned; -1 means failure.
  // The advance is 16.16 fixed point, so 65536 is one pixel.
  if (FT_Get_Advance(f, FT_Get_Char_Index(f, code), FT_LOAD_NO_HINTING, &advance) != 0) return -1;
  return advance / 65536.0;
}

}  // namespace testsupport
