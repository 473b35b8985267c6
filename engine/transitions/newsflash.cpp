// "Newsflash": the new slide grows from nothing to full size about the slide centre while it
// turns once, clipped by the movie's stage clip so it never sticks out of the slide area.
#include <cmath>

#include "engine/swf/displaylist.h"
#include "engine/swf/output.h"
#include "engine/transitions/edgepoint.h"
#include "engine/transitions/generators.h"

namespace transitions {

int32_t WriteTransitionNewsflash(swf::MovieFilePair& pair, const TransitionArgs& args) {
  swf::WritePlaceObject2Mask(pair, kStageClipId, args.maskDepth, args.clipDepth, 0, 0);
  const double last = args.frames - 1.0;
  const double w = args.slideWidth;
  const double h = args.slideHeight;
  const double hw = static_cast<double>(static_cast<uint32_t>(args.slideWidth) / 2);
  const double hh = static_cast<double>(static_cast<uint32_t>(args.slideHeight) / 2);
  const auto t = [](double v) { return static_cast<int32_t>(swf::TruncateToInt64(v)); };
  for (uint32_t i = 0; i < args.frames; ++i) {
    const double theta = kTwoPi - (i * kTwoPi) / last;
    const double s = i / last;
    const double c = std::cos(theta);
    const double n = std::sin(theta);
    const int32_t tx = t(hw - (s * w * c / 2 - s * h * n / 2));
    const int32_t ty = t(hh - (s * w * n / 2 + s * h * c / 2));
    const int32_t degrees = t(theta * 180.0 / kPi);
    ForEachPlaced(args.newObjects, args.newLast, args.newDepth,
                  [&](int32_t depth, const driver::SlideObject& r) {
                    const int32_t x = t(s * r.x * c - s * r.y * n) + tx;
                    const int32_t y = t((r.x * n + r.y * c) * s) + ty;
                    swf::WritePlaceObject2MoveMatrix(pair, depth, s * c, s * c, s * n, -s * n, x,
                                                     y);
                    swf::WritePlaceObject2MoveLine(pair, depth, s, s, x, y, degrees);
                  });
    swf::WriteShowFrame(pair);
  }
  swf::WriteRemoveObject2(pair, args.maskDepth);
  return 0;
}

}  // namespace transitions
