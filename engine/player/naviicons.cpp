/*
 * Builds the vector looks of the control bar as DefineShape tags. Each writer starts an
 * IconRecords, sets its fill bit width, adds closed polygons in twips through Path or the small
 * shape helpers, calls End, and hands the bytes to WriteShape, whose result it returns. Paths name
 * fill styles by number, so the order of the colours passed to WriteShape decides what is painted
 * where. The bit width used for the records has to agree with the bits byte given to WriteShape.
 */
#include "engine/player/naviicons.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/core/utils.h"
#include "engine/swf/records.h"
#include "engine/swf/shaperecords.h"

namespace player {
namespace {

constexpr uint16_t kTagDefineShape = 2;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;

// Chooses how Path encodes an edge: V writes only the y difference, H only the x difference, G
// both. An edge marked V or H must therefore join points that share the other coordinate, or the
// pen leaves the listed outline.
enum class Edge { V, H, G };

// The shape records of one icon on one bit state; coordinates in twips.
struct IconRecords {
  swf::Bytes out;
  swf::BitWriterState state;
  // Width of the fill style fields in the records; set it before the first Path. It must hold the
  // highest style number used (2 bits reach 3, 3 bits reach 7) and equal the high four bits of
  // WriteShape's bits byte.
  int32_t fillBits = 0;

  // A closed sub-path: a move to the first point, then the edges; the last edge returns to the
  // first point. `fill1` selects fill style 1 (leaving fill style 0 as it was).
  void Path(uint32_t fill, std::initializer_list<std::pair<int64_t, int64_t>> points,
            std::initializer_list<Edge> edges, bool fill1 = false) {
    // Copied because an initializer_list has no index operator, and the loop below needs p[k].
    const std::vector<std::pair<int64_t, int64_t>> p(points);
    swf::WriteStyleChange(out, fill1 ? swf::kHeadFill1Move : swf::kHeadFill0Move, p[0].first,
                          p[0].second, fill, fillBits, 0, 0, &state);
    size_t k = 0;
    for (Edge e : edges) {
      const auto& from = p[k];
      // The modulo closes the outline: with three points the third edge runs from p[2] back to
      // p[0]. Give as many edges as points, otherwise the path stays open or runs on past its
      // start.
      const auto& to = p[(k + 1) % p.size()];
      if (e == Edge::G) {
        swf::WriteGeneralEdge(out, from.first, from.second, to.first, to.second, &state);
      } else if (e == Edge::V) {
        swf::WriteAxisEdge(out, true, to.second - from.second, &state);
      } else {
        swf::WriteAxisEdge(out, false, to.first - from.first, &state);
      }
      ++k;
    }
  }
  // Call once, after the last Path and before WriteShape, which copies `out` as it stands; bits
  // still held in `state` would be missing from the tag.
  void End() {
    swf::WriteEndShape(out, &state);
    swf::FlushBits(out, &state);
  }
};

int64_t T(int64_t pixels) { return pixels * 20; }

// The helpers take left and right before top and bottom, in pixels.
void Rect(IconRecords& r, uint32_t fill, int64_t l, int64_t rt, int64_t t, int64_t b) {
  r.Path(fill, {{T(l), T(t)}, {T(l), T(b)}, {T(rt), T(b)}, {T(rt), T(t)}},
         {Edge::V, Edge::H, Edge::V, Edge::H});
}
// The short left side runs from a quarter to three quarters of the height. The factors 15 and 5
// add up to 20, so they weight and convert to twips at once: t = 6, b = 14 gives 160 and 240
// twips, that is 8 and 12 pixels.
void Speaker(IconRecords& r, uint32_t fill, int64_t l, int64_t rt, int64_t t, int64_t b) {
  r.Path(fill, {{T(l), 15 * t + 5 * b}, {T(l), 5 * t + 15 * b}, {T(rt), T(b)}, {T(rt), T(t)}},
         {Edge::V, Edge::G, Edge::V, Edge::G});
}
void TriangleLeft(IconRecords& r, uint32_t fill, int64_t apex, int64_t base, int64_t t,
                  int64_t b) {
  // 10 * t + 10 * b is the middle of the height already in twips, so an odd height keeps its half
  // pixel.
  r.Path(fill, {{T(base), T(t)}, {T(apex), 10 * t + 10 * b}, {T(base), T(b)}},
         {Edge::G, Edge::G, Edge::V});
}
void TriangleRight(IconRecords& r, uint32_t fill, int64_t base, int64_t apex, int64_t t,
                   int64_t b) {
  r.Path(fill, {{T(base), T(t)}, {T(base), T(b)}, {T(apex), 10 * t + 10 * b}},
         {Edge::V, Edge::G, Edge::G});
}
void TriangleUp(IconRecords& r, uint32_t fill, int64_t l, int64_t rt, int64_t t, int64_t b) {
  r.Path(fill, {{T(l), T(b)}, {T(rt), T(b)}, {10 * l + 10 * rt, T(t)}},
         {Edge::H, Edge::G, Edge::G});
}
void TriangleDown(IconRecords& r, uint32_t fill, int64_t l, int64_t rt, int64_t t, int64_t b) {
  r.Path(fill, {{T(l), T(t)}, {10 * l + 10 * rt, T(b)}, {T(rt), T(t)}},
         {Edge::G, Edge::G, Edge::H});
}
// Splits the whole box along the diagonal from bottom left to top right: style 1 takes the top
// left part, style 2 the bottom right. Notched, the dividing line passes through points 2 pixels
// in from both corners, so it leaves them at 45 degrees even when the box is not square. Both
// parts must list the same dividing points, or a gap or overlap appears.
void BevelRecords(IconRecords& r, int64_t w, int64_t h, bool notched) {
  if (notched) {
    r.Path(1, {{0, 0}, {0, T(h)}, {T(2), T(h - 2)}, {T(w - 2), T(2)}, {T(w), 0}},
           {Edge::V, Edge::G, Edge::G, Edge::G, Edge::H});
    r.Path(2, {{T(w), 0}, {T(w - 2), T(2)}, {T(2), T(h - 2)}, {0, T(h)}, {T(w), T(h)}},
           {Edge::G, Edge::G, Edge::G, Edge::H, Edge::V});
  } else {
    r.Path(1, {{0, 0}, {0, T(h)}, {T(w), 0}}, {Edge::V, Edge::G, Edge::H});
    r.Path(2, {{T(w), 0}, {0, T(h)}, {T(w), T(h)}}, {Edge::G, Edge::H, Edge::V});
  }
}

// The inner grid of the two-colour icons (unsigned arithmetic).
struct Grid {
  // The sizes need to be at least 4, since w - 4 and h - 4 are unsigned. The box inside a 2 pixel
  // margin is cut into 16 steps, rounded down to whole pixels: for w = 20, X(k) is k + 2; for w =
  // 30, X(3) is 78 / 16 + 2 = 6.
  uint32_t w, h;
  int64_t X(uint32_t k) const { return (k * (w - 4)) / 16 + 2; }
  int64_t Y(uint32_t k) const { return (k * (h - 4)) / 16 + 2; }
};

void AppendFill(swf::Bytes& body, uint32_t colour) {
  uint8_t r = 0, g = 0, b = 0;
  driver::SplitColorRef(colour, r, g, b);
  swf::WriteU8(body, 0x00);
  swf::WriteU8(body, r);
  swf::WriteU8(body, g);
  swf::WriteU8(body, b);
}

// DefineShape: id, bounds w x h, the solid fills, no line styles, the bits byte, the records.
int32_t WriteShape(swf::MovieFilePair& pair, uint32_t w, uint32_t h, uint16_t id,
                   std::initializer_list<uint32_t> fills, uint8_t bitsByte,
                   const IconRecords& records) {
  swf::Bytes body;
  swf::WriteU16(body, id);
  swf::WriteRect(body, static_cast<int32_t>(w), static_cast<int32_t>(h));
  // Styles are numbered from 1 in the order of `fills`; 0 in a record means no fill.
  swf::WriteU8(body, static_cast<uint8_t>(fills.size()));
  for (uint32_t f : fills) AppendFill(body, f);
  swf::WriteU8(body, 0);
  swf::WriteU8(body, bitsByte);
  body.insert(body.end(), records.out.begin(), records.out.end());
  return swf::WriteTag(pair, kTagDefineShape, body);
}

enum class Icon { Pause, First, Prev, Next, Last, SoundOn, SoundOff };

// Style 1 is the face, inset 2 pixels, and style 2 the glyph. The over form differs only in its
// glyph colour, so both forms have the same geometry. In a 20 x 20 box the pause bars cover x 5 to
// 9 and 11 to 15, y 6 to 14.
int32_t TwoColourIcon(swf::MovieFilePair& pair, uint32_t w, uint32_t h, uint32_t glyph,
                      uint32_t face, uint16_t id, Icon icon, bool over) {
  const Grid g{w, h};
  IconRecords r;
  r.fillBits = 2;
  const int64_t W = w, H = h;
  Rect(r, 1, 2, W - 2, 2, H - 2);
  switch (icon) {
    case Icon::Pause:
      Rect(r, 2, g.X(3), g.X(7), g.Y(4), g.Y(12));
      Rect(r, 2, g.X(9), g.X(13), g.Y(4), g.Y(12));
      break;
    // First and Last mirror each other about grid step 8, so a change to one needs the matching
    // change in the other.
    case Icon::First:
      Rect(r, 2, g.X(2), g.X(4), g.Y(4), g.Y(12));
      TriangleLeft(r, 2, g.X(5), g.X(9), g.Y(4), g.Y(12));
      TriangleLeft(r, 2, g.X(9), g.X(13), g.Y(4), g.Y(12));
      break;
    case Icon::Prev:
      TriangleLeft(r, 2, g.X(4), g.X(8), g.Y(4), g.Y(12));
      TriangleLeft(r, 2, g.X(8), g.X(12), g.Y(4), g.Y(12));
      break;
    case Icon::Next:
      TriangleRight(r, 2, g.X(4), g.X(8), g.Y(4), g.Y(12));
      TriangleRight(r, 2, g.X(8), g.X(12), g.Y(4), g.Y(12));
      break;
    case Icon::Last:
      TriangleRight(r, 2, g.X(3), g.X(7), g.Y(4), g.Y(12));
      TriangleRight(r, 2, g.X(7), g.X(11), g.Y(4), g.Y(12));
      Rect(r, 2, g.X(12), g.X(14), g.Y(4), g.Y(12));
      break;
    case Icon::SoundOn:
    case Icon::SoundOff:
      Speaker(r, 2, g.X(3), g.X(7), g.Y(4), g.Y(12));
      // The three bars to the right of the speaker are the only difference between the two sound
      // icons.
      if (icon == Icon::SoundOn) {
        Rect(r, 2, g.X(9), g.X(13), g.Y(3), g.Y(5));
        Rect(r, 2, g.X(9), g.X(13), g.Y(7), g.Y(9));
        Rect(r, 2, g.X(9), g.X(13), g.Y(11), g.Y(13));
      }
      break;
  }
  r.End();
  return WriteShape(pair, w, h, id, {face, over ? BlendNaviColor(glyph, face) : glyph}, 0x20, r);
}

// The three forms share one set of records and differ only in the fill list: over blends the glyph
// colour, down swaps the two bevel colours so that the frame looks pressed in.
int32_t PlayIcon(swf::MovieFilePair& pair, uint32_t w, uint32_t h, uint32_t glyph, uint32_t face,
                 uint16_t id, int form) {  // 0 normal, 1 over, 2 down
  IconRecords r;
  r.fillBits = 3;
  const int64_t W = w, H = h;
  BevelRecords(r, W, H, false);
  r.Path(4, {{T(2), T(2)}, {T(2), T(H - 2)}, {T(W - 2), T(H - 2)}, {T(W - 2), T(2)}},
         {Edge::V, Edge::H, Edge::V, Edge::H});
  // The factors 5, 10 and 15 are quarters of the box in twips: 20 x 20 gives the points (5,5),
  // (5,15) and (15,10) in pixels. Style 3 goes into fill style 1 while fill style 0 keeps the
  // face's 4, so this path has to follow the face rectangle.
  r.Path(3, {{5 * W, 5 * H}, {5 * W, 15 * H}, {15 * W, 10 * H}}, {Edge::V, Edge::G, Edge::G},
         true);
  r.End();
  const uint32_t glyphFill = form == 1 ? BlendNaviColor(glyph, face) : glyph;
  if (form == 2) return WriteShape(pair, w, h, id, {kBlack, kWhite, glyphFill, face}, 0x30, r);
  return WriteShape(pair, w, h, id, {kWhite, kBlack, glyphFill, face}, 0x30, r);
}

}  // namespace

uint32_t BlendNaviColor(uint32_t glyph, uint32_t face) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t a = (glyph >> shift) & 0xFF;
    const uint32_t b = (face >> shift) & 0xFF;
    // Halving before the shift back keeps a channel's carry out of its neighbour. The result
    // rounds down: 0x00 with 0xFF gives 0x7F. Bits above the low 24 are dropped.
    out |= ((a + b) >> 1) << shift;
  }
  return out;
}

// Defines the normal and the over writer of one icon. `name` goes into the function names and
// `icon` picks the enumerator, which differ for the slide buttons. Play is not listed because it
// has its own drawing and a third form.
#define NAVI_ICON(name, icon)                                                                    \
  int32_t WriteNavi##name##Icon(swf::MovieFilePair& p, uint32_t w, uint32_t h, uint32_t g,       \
                                uint32_t f, uint16_t id) {                                       \
    return TwoColourIcon(p, w, h, g, f, id, Icon::icon, false);                                  \
  }                                                                                              \
  int32_t WriteNavi##name##IconOver(swf::MovieFilePair& p, uint32_t w, uint32_t h, uint32_t g,   \
                                    uint32_t f, uint16_t id) {                                   \
    return TwoColourIcon(p, w, h, g, f, id, Icon::icon, true);                                   \
  }
NAVI_ICON(Pause, Pause)
NAVI_ICON(FirstSlide, First)
NAVI_ICON(PrevSlide, Prev)
NAVI_ICON(NextSlide, Next)
NAVI_ICON(LastSlide, Last)
NAVI_ICON(SoundOn, SoundOn)
NAVI_ICON(SoundOff, SoundOff)
#undef NAVI_ICON

int32_t WriteNaviPlayIcon(swf::MovieFilePair& p, uint32_t w, uint32_t h, uint32_t g, uint32_t f,
                          uint16_t id) {
  return PlayIcon(p, w, h, g, f, id, 0);
}
int32_t WriteNaviPlayIconOver(swf::MovieFilePair& p, uint32_t w, uint32_t h, uint32_t g,
                              uint32_t f, uint16_t id) {
  return PlayIcon(p, w, h, g, f, id, 1);
}
int32_t WriteNaviPlayIconDown(swf::MovieFilePair& p, uint32_t w, uint32_t h, uint32_t g,
                              uint32_t f, uint16_t id) {
  return PlayIcon(p, w, h, g, f, id, 2);
}

int32_t WriteNaviSliderKnob(swf::MovieFilePair& pair, uint32_t w, uint32_t h, uint32_t colour,
                            uint16_t id) {
  IconRecords r;
  r.fillBits = 1;
  const int64_t W = w, H = h;
  // Points down: the full top edge, with the tip at half the width on the bottom edge.
  r.Path(1, {{0, 0}, {10 * W, 20 * H}, {20 * W, 0}}, {Edge::G, Edge::G, Edge::H}, true);
  r.End();
  return WriteShape(pair, w, h, id, {colour}, 0x10, r);
}

int32_t WriteNaviFrameShape(swf::MovieFilePair& pair, uint32_t w, uint32_t h, bool raised,
                            bool notched, uint16_t id) {
  IconRecords r;
  r.fillBits = 3;
  BevelRecords(r, w, h, notched);
  r.End();
  // Swapping the two colours turns raised into sunken; the outline is the same.
  return WriteShape(pair, w, h, id, {raised ? kWhite : kBlack, raised ? kBlack : kWhite}, 0x30, r);
}

int32_t WriteNaviScaleShape(swf::MovieFilePair& pair, uint32_t w, uint32_t h, uint32_t colour,
                            uint16_t id) {
  IconRecords r;
  r.fillBits = 2;
  // The bar fills the middle half of the height: h = 20 gives y 5 to 15.
  Rect(r, 1, 0, w, h / 4, (3 * h) / 4);
  for (uint32_t k = 0; k <= 10; ++k) {
    // Multiplying before dividing spreads the rounding over the eleven marks: w = 205 puts them at
    // 0, 20, 41 and so on, the last exactly at 205.
    const int64_t x = (k * w) / 10;
    Rect(r, 2, x, x + w / 100, 0, h);
  }
  r.End();
  return WriteShape(pair, w, h, id, {colour, colour}, 0x20, r);
}

int32_t WriteNaviScrollFace(swf::MovieFilePair& pair, uint32_t w, uint32_t h, uint32_t arrow,
                            uint32_t face, bool up, uint16_t id) {
  IconRecords r;
  r.fillBits = 2;
  const int64_t W = w, H = h;
  Rect(r, 1, 2, W - 2, 2, H - 2);
  // Centres an arrow 12 pixels wide: W = 20 gives x 4 to 16. Its y range of 4 to 16 is fixed and
  // does not follow h.
  const int64_t l = (W - 12) / 2;
  if (up) {
    TriangleUp(r, 2, l, l + 12, 4, 16);
  } else {
    TriangleDown(r, 2, l, l + 12, 4, 16);
  }
  r.End();
  // The face comes first because it is style 1 above, the reverse of the parameter order.
  return WriteShape(pair, w, h, id, {face, arrow}, 0x20, r);
}

}  // namespace player
