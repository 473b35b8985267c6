// Fade and slide effects: the opacity changes while the object moves in a straight line and, for
// three of them, stretches horizontally about its centre. An exit runs the entrance backwards.
#include <cmath>

#include "engine/effects/frame.h"
#include "engine/effects/generators.h"
#include "engine/swf/displaylist.h"

namespace effects {
namespace {

// Start and end of one step's state (entrance order); the x' of a step is its base plus
// trunc(c x (1 - s)) when the member keeps its centre.
struct Ends {
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  double s0 = 1.0, s1 = 1.0;
  int32_t o0 = 0, o1 = 0;
  int32_t centre = 0;
  bool keepsCentre = false;

  Ends Reversed() const {
    Ends e = *this;
    std::swap(e.x0, e.x1);
    std::swap(e.y0, e.y1);
    std::swap(e.s0, e.s1);
    std::swap(e.o0, e.o1);
    return e;
  }
};

struct State {
  int32_t x = 0, y = 0;
  double s = 1.0;
  int32_t o = 0;
};

State At(const Ends& e, uint32_t i, uint32_t frames) {
  State st;
  st.s = InterpolateReal(e.s0, e.s1, i, frames);
  st.x = InterpolateInt(e.x0, e.x1, i, frames);
  if (e.keepsCentre) st.x += static_cast<int32_t>(std::trunc(e.centre * (1.0 - st.s)));
  st.y = InterpolateInt(e.y0, e.y1, i, frames);
  st.o = InterpolateInt(e.o0, e.o1, i, frames);
  return st;
}

enum class Slide : uint8_t { Ascend, Descend, Expand, Fold, Glide };

// The centre offset of a box: L + (R - L) / 2 on the low 16 bits of each side.
int32_t BoxCentre(const text::GlyphBox& box) {
  const int32_t l = static_cast<int16_t>(box.left), r = static_cast<int16_t>(box.right);
  return l + (r - l) / 2;
}

// The entrance's ends of a member for the whole object (box == nullptr) or one unit's box.
Ends SlideEnds(const EffectGeneratorArgs& a, Slide kind, const text::GlyphBox* box) {
  Ends e;
  e.x0 = e.x1 = a.x;
  e.y0 = e.y1 = a.y;
  e.o1 = a.alpha;
  e.centre = box == nullptr ? static_cast<uint16_t>(a.width) / 2 : BoxCentre(*box);
  switch (kind) {
    case Slide::Ascend:
      e.y0 = a.y + static_cast<uint16_t>(a.slideHeight) / 10;
      break;
    case Slide::Descend:
      e.y0 = a.y - static_cast<uint16_t>(a.slideHeight) / 10;
      break;
    case Slide::Expand:
      e.s0 = 0.5;
      if (box == nullptr) {
        e.x0 = a.x + static_cast<uint16_t>(a.width) / 4;
      } else {
        const uint16_t l = static_cast<uint16_t>(box->left), r = static_cast<uint16_t>(box->right);
        e.x0 = a.x + static_cast<uint16_t>(r - l) / 4 + l / 2;
      }
      break;
    case Slide::Fold:
      e.s0 = 2.0;
      e.y0 = a.slideHeight;
      e.keepsCentre = true;
      break;
    case Slide::Glide:
      e.s0 = 0.0;
      e.x0 = a.x - static_cast<uint16_t>(a.slideWidth) / 5;
      e.keepsCentre = true;
      break;
  }
  return IsEntrance(a.buildType) ? e : e.Reversed();
}

int32_t WriteSlideEffect(const EffectGeneratorArgs& a, Slide kind) {
  const Ends whole = SlideEnds(a, kind, nullptr);
  const auto write = [](swf::MovieFilePair& pair, uint16_t depth, const State& st) {
    swf::WritePlaceObject2MoveScaleAlpha(pair, depth, st.s, 1.0, st.x, st.y, st.o);
  };
  EffectSteps s;
  s.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    write(pair, ObjectDepth(a), At(whole, i, frames));
  };
  s.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k) {
    const Ends e = SlideEnds(a, kind, &unit.box);
    const State st = At(e, 0, 2);
    int32_t placeX = a.x;
    int32_t startX = st.x;
    if (kind == Slide::Expand &&
        ChooseBuildMode(a.glyphCount, a.textUnit) == BuildMode::ByCharacter) {
      // By character the glyph is placed and started a quarter of its width in.
      const uint16_t l = static_cast<uint16_t>(unit.box.left),
                     r = static_cast<uint16_t>(unit.box.right);
      placeX = startX = IsEntrance(a.buildType) ? a.x + static_cast<uint16_t>(r - l) / 4 : a.x;
    }
    swf::WritePlaceObject2(pair, GlyphCharacter(a, k), GlyphDepth(a, k), placeX, a.y, a.rotation,
                           a.alpha);
    swf::WritePlaceObject2MoveScaleAlpha(pair, GlyphDepth(a, k), st.s, 1.0, startX, st.y, st.o);
  };
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit& unit, uint32_t k, uint32_t j,
                   uint32_t frames) {
    write(pair, GlyphDepth(a, k), At(SlideEnds(a, kind, &unit.box), j, frames));
  };
  return WriteEffectFrames(a, s);
}

}  // namespace

int32_t WriteEffectFade(const EffectGeneratorArgs& a) {
  const bool entrance = IsEntrance(a.buildType);
  const int32_t from = entrance ? 0 : a.alpha, to = entrance ? a.alpha : 0;
  EffectSteps s;
  // A frame of opacity 0 puts the object at the hidden position instead.
  s.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t frames) {
    const int32_t o = InterpolateInt(from, to, i, frames);
    if (o == 0) {
      swf::WritePlaceObject2Move(pair, ObjectDepth(a), HiddenX(a), HiddenY(a), 0, 255, a.scaleX,
                                 a.scaleY);
    } else {
      swf::WritePlaceObject2Move(pair, ObjectDepth(a), a.x, a.y, a.rotation, o, a.scaleX, a.scaleY);
    }
  };
  s.unitStart = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k) {
    const uint16_t id = GlyphCharacter(a, k), depth = GlyphDepth(a, k);
    if (from == 0) {
      swf::WritePlaceObject2(pair, id, depth, HiddenX(a), HiddenY(a), 0, 255);
    } else if (from == 255) {
      swf::WritePlaceObject2(pair, id, depth, a.x, a.y, a.rotation, 255);
    } else {
      swf::WritePlaceObject2(pair, id, depth, a.x, a.y, a.rotation, a.alpha);
      swf::WritePlaceObject2Alpha(pair, depth, from);
    }
  };
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t k, uint32_t j,
                   uint32_t frames) {
    swf::WritePlaceObject2Move(pair, GlyphDepth(a, k), a.x, a.y, a.rotation,
                               InterpolateInt(from, to, j, frames), a.scaleX, a.scaleY);
  };
  return WriteEffectFrames(a, s);
}

int32_t WriteEffectAscend(const EffectGeneratorArgs& a) {
  return WriteSlideEffect(a, Slide::Ascend);
}
int32_t WriteEffectDescend(const EffectGeneratorArgs& a) {
  return WriteSlideEffect(a, Slide::Descend);
}
int32_t WriteEffectExpand(const EffectGeneratorArgs& a) {
  return WriteSlideEffect(a, Slide::Expand);
}
int32_t WriteEffectFold(const EffectGeneratorArgs& a) { return WriteSlideEffect(a, Slide::Fold); }
int32_t WriteEffectGlide(const EffectGeneratorArgs& a) { return WriteSlideEffect(a, Slide::Glide); }

}  // namespace effects
