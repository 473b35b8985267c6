// Wedge and Wipe: the object shows through a wedge opening from 12 o'clock about its centre, or
// through a rectangle growing from (or shrinking to) one edge of its box.
#include <vector>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/effects/geometry.h"
#include "engine/effects/maskframes.h"
#include "engine/transitions/clipmask.h"

namespace effects {

// Two rays leave the centre at 12 o'clock and part by the same angle t on either side, meeting
// again at the bottom when t reaches pi. An entrance masks with the area they have passed over, an
// exit with the remainder.
int32_t WriteEffectWedge(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const MaskWriter shape = [&](swf::MovieFilePair& pair, const UnitBox& b, int32_t k, int32_t last,
                               int32_t id) {
    const int32_t w = static_cast<uint16_t>(b.width), h = static_cast<uint16_t>(b.height);
    // A single step would divide by zero, so t stays 0.
    const double t = last == 0 ? 0.0 : k * transitions::kPi / last;
    int16_t e1x = 0, e1y = 0, e2x = 0, e2y = 0;
    // Only the first ray's edge code is kept: the second ray is its mirror image, so one code
    // settles which corners belong to the polygon.
    uint8_t s = GetRayRectEdgePoint(transitions::kHalfPi - t, w, h, &e1x, &e1y);
    GetRayRectEdgePoint(t + transitions::kHalfPi, w, h, &e2x, &e2y);
    if (s > 3) s = 3;  // the bottom middle belongs to the last half-edge of the right side
    using P = transitions::ClipPoint;
    const P c{w / 2, h / 2}, e1{e1x, e1y}, e2{e2x, e2y};
    const P tl{0, 0}, tr{w, 0}, br{w, h}, bl{0, h};
    std::vector<P> points;
    // Code 0 has e1 on the top edge, 1 and 2 on the right side, 3 on the bottom. Halfway, with the
    // rays level, the entrance takes both top corners and so shows the upper half.
    if (s == 0) {
      points = entrance ? std::vector<P>{c, e1, e2} : std::vector<P>{c, e1, tr, br, bl, tl, e2};
    } else if (s <= 2) {
      points = entrance ? std::vector<P>{c, e1, tr, tl, e2} : std::vector<P>{c, e1, br, bl, e2};
    } else {
      points = entrance ? std::vector<P>{c, e1, br, tr, tl, bl, e2} : std::vector<P>{c, e1, e2};
    }
    // The points were worked out from the box's own corner and move to its place in the object
    // only now.
    for (P& p : points) {
      p.x += b.left;
      p.y += b.top;
    }
    transitions::WriteClipPolygon(pair, points, a.slideWidth, a.slideHeight, id);
  };
  return WriteMaskedReveal(a, MaskSequence::MaskInPlace, shape);
}

// Moves the four edges separately between two rectangles. The direction decides only the far one,
// the start of an entrance or the end of an exit; the other is the whole box.
int32_t WriteEffectWipe(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const MaskWriter shape = [&](swf::MovieFilePair& pair, const UnitBox& b, int32_t k, int32_t last,
                               int32_t id) {
    const WipeRect whole{0, static_cast<int16_t>(b.width), 0, static_cast<int16_t>(b.height)};
    const WipeRect from = entrance ? GetWipeStart(b.width, b.height, a.direction) : whole;
    const WipeRect to = entrance ? whole : GetWipeEnd(b.width, b.height, a.direction);
    // InterpolateInt takes a frame count, one more than the last step's index.
    const auto edge = [&](int32_t s, int32_t e) { return InterpolateInt(s, e, k, last + 1); };
    transitions::WriteClipRectBounded(
        pair, b.left + edge(from.left, to.left), b.left + edge(from.right, to.right),
        b.top + edge(from.top, to.top), b.top + edge(from.bottom, to.bottom), a.slideWidth,
        a.slideHeight, id);
  };
  return WriteMaskedReveal(a, MaskSequence::MaskFromFrameZero, shape);
}

}  // namespace effects
