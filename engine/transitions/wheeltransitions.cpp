// Wheel and wedge transitions: sectors of a circle about the slide centre opening clockwise,
// each cut by the slide's border into a polygon mask (the sectors of sweep.h).
#include <vector>

#include "engine/transitions/clipmask.h"
#include "engine/transitions/edgepoint.h"
#include "engine/transitions/generators.h"
#include "engine/transitions/sweep.h"

namespace transitions {
namespace {

SectorBox Slide(const TransitionArgs& a) { return {0, 0, a.slideWidth, a.slideHeight}; }

SectorEdge Ray(double angle, const TransitionArgs& a) { return RayEdge(Slide(a), angle); }

ClipPoint Centre(const TransitionArgs& a) {
  return {static_cast<int32_t>(static_cast<uint32_t>(a.slideWidth) / 2),
          static_cast<int32_t>(static_cast<uint32_t>(a.slideHeight) / 2)};
}

ClipPoint Top(const TransitionArgs& a) { return {Centre(a).x, 0}; }

// The sector about the slide centre from one edge point clockwise to the other.
void SlideSector(std::vector<ClipPoint>& points, const TransitionArgs& a, const SectorEdge& from,
                 const SectorEdge& to) {
  AppendSector(points, Centre(a), Slide(a), from, to);
}

int32_t Spokes(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id,
               int32_t spokes) {
  const double sweep = (kTwoPi / (a.frames - 1)) * i / spokes;
  std::vector<ClipPoint> points;
  for (int32_t k = 0; k < spokes; ++k) {
    const double base = spokes == 2 ? k * kPi : k * kTwoPi / spokes;
    SlideSector(points, a, Ray(kHalfPi - base, a), Ray(kHalfPi - (base + sweep), a));
    points.push_back(kPolygonEnd);
  }
  return WriteClipPolygons(p, points, spokes, a.slideWidth, a.slideHeight, id);
}

int32_t Wheel1Mask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  std::vector<ClipPoint> points;
  SlideSector(points, a, {Top(a), 0}, Ray(kHalfPi - i * (kTwoPi / (a.frames - 1)), a));
  return WriteClipPolygon(p, points, a.slideWidth, a.slideHeight, id);
}
int32_t Wheel2Mask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return Spokes(p, a, i, id, 2);
}
int32_t Wheel3Mask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return Spokes(p, a, i, id, 3);
}
int32_t Wheel4Mask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return Spokes(p, a, i, id, 4);
}
int32_t Wheel8Mask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  return Spokes(p, a, i, id, 8);
}

// Half the angle on each side of 12 o'clock: the right half from T clockwise, the left half
// from its edge point clockwise back to T.
int32_t WedgeMask(swf::MovieFilePair& p, const TransitionArgs& a, uint32_t i, int32_t id) {
  const double half = (kTwoPi / (a.frames - 1)) * i / 2.0;
  std::vector<ClipPoint> points;
  SlideSector(points, a, {Top(a), 0}, Ray(kHalfPi - half, a));
  points.push_back(kPolygonEnd);
  SlideSector(points, a, Ray(kHalfPi - (kTwoPi - half), a), {Top(a), 4});
  points.push_back(kPolygonEnd);
  return WriteClipPolygons(p, points, 2, a.slideWidth, a.slideHeight, id);
}

}  // namespace

int32_t WriteTransitionWheel1Spoke(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, Wheel1Mask);
}
int32_t WriteTransitionWheel2Spoke(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, Wheel2Mask);
}
int32_t WriteTransitionWheel3Spoke(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, Wheel3Mask);
}
int32_t WriteTransitionWheel4Spoke(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, Wheel4Mask);
}
int32_t WriteTransitionWheel8Spoke(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, Wheel8Mask);
}
int32_t WriteTransitionWedge(swf::MovieFilePair& p, const TransitionArgs& a) {
  return WriteMaskTransition(p, a, WedgeMask);
}

}  // namespace transitions
