/*
 * Works out where a box starts or ends an off-slide, peek or zoom move, and at what scale. The
 * off-slide and peek functions handle one axis each and keep the coordinate when the word does not
 * concern that axis. The zoom getters each read one field of the row that Zoom picks by build type
 * and subtype, so corner and scales stay matched.
 */
#include "engine/effects/geometry.h"

#include <cmath>

#include "engine/effects/frame.h"

namespace effects {
namespace {

// Keeps the low 16 bits and reads them as signed, so 40000 comes back as -25536.
int16_t Low16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
// The result is unsigned, so x - Quarter(w) may wrap, but Low16 still gets the right bits: x 10
// and w 100 give -15.
uint32_t Quarter(int32_t v) { return static_cast<uint16_t>(v) / 4u; }

struct ZoomRow {
  int16_t left, top;
  double start, end;
};

ZoomRow Zoom(int32_t x, int32_t y, int32_t sw, int32_t sh, int32_t w, int32_t h,
             std::string_view sub, int32_t buildType) {
  const int32_t bottomLeft =
      static_cast<int32_t>(std::trunc(Half(sw) - 1.5 * static_cast<uint16_t>(w)));
  if (buildType == 8) {
    if (sub == "In" || sub == "InSlightly")
      return {Low16(x + Half(w)), Low16(y + Half(h)), 0.0, 1.0};
    if (sub == "InCenter") return {Low16(Half(sw)), Low16(Half(sh)), 0.0, 1.0};
    // At scale 3.0 this corner keeps the box's centre: x - w + 1.5w is x + 0.5w.
    if (sub == "Out") return {Low16(x - w), Low16(y - h), 3.0, 1.0};
    if (sub == "OutBottom") return {Low16(bottomLeft), Low16(sh), 3.0, 1.0};
    if (sub == "OutSlightly") return {Low16(x - Quarter(w)), Low16(y - Quarter(h)), 1.5, 1.0};
  } else if (buildType == 5) {
    if (sub == "Out") return {Low16(x + Half(w)), Low16(y + Half(h)), 1.0, 0.0};
    if (sub == "OutCenter") return {Low16(Half(sw)), Low16(Half(sh)), 1.0, 0.0};
    if (sub == "OutSlightly") {
      // A fifth inward suits scale 0.6: 0.2w + 0.3w is again half the width.
      return {Low16(x + static_cast<uint16_t>(w) / 5), Low16(y + static_cast<uint16_t>(h) / 5), 1.0,
              0.6};
    }
    if (sub == "In") return {Low16(x - w), Low16(y - h), 1.0, 3.0};
    if (sub == "InButtom") return {Low16(bottomLeft), Low16(sh), 1.0, 3.0};
    if (sub == "InSlightly") return {Low16(x - Quarter(w)), Low16(y - Quarter(h)), 1.0, 1.5};
  }
  // An unmatched word gets corner (0, 0), not (x, y), and no scaling.
  return {0, 0, 1.0, 1.0};
}

}  // namespace

int16_t GetOffSlideX(int32_t x, int32_t, int32_t sw, int32_t, int32_t w, int32_t,
                     std::string_view d) {
  // Diagonal words match here and in GetOffSlideY, so both axes move; the 64-bit negation cannot
  // overflow.
  if (d == "Left" || d == "DownLeft" || d == "UpLeft") return Low16(-int64_t{w});
  if (d == "Right" || d == "DownRight" || d == "UpRight") return Low16(sw);
  return Low16(x);
}

int16_t GetOffSlideY(int32_t, int32_t y, int32_t, int32_t sh, int32_t, int32_t h,
                     std::string_view d) {
  if (d == "Down" || d == "DownLeft" || d == "DownRight") return Low16(sh);
  if (d == "Up" || d == "UpLeft" || d == "UpRight") return Low16(-int64_t{h});
  return Low16(y);
}

int16_t GetPeekStartX(int32_t x, int32_t, int32_t, int32_t, int32_t w, int32_t,
                      std::string_view d) {
  if (d == "Left") return Low16(int64_t{x} - w);
  if (d == "Right") return Low16(int64_t{x} + w);
  return Low16(x);
}

int16_t GetPeekStartY(int32_t, int32_t y, int32_t, int32_t, int32_t, int32_t h,
                      std::string_view d) {
  if (d == "Down") return Low16(int64_t{y} + h);
  if (d == "Up") return Low16(int64_t{y} - h);
  return Low16(y);
}

int16_t GetZoomLeft(int32_t x, int32_t y, int32_t sw, int32_t sh, int32_t w, int32_t h,
                    std::string_view sub, int32_t buildType) {
  return Zoom(x, y, sw, sh, w, h, sub, buildType).left;
}
int16_t GetZoomTop(int32_t x, int32_t y, int32_t sw, int32_t sh, int32_t w, int32_t h,
                   std::string_view sub, int32_t buildType) {
  return Zoom(x, y, sw, sh, w, h, sub, buildType).top;
}
double GetZoomStartScale(std::string_view sub, int32_t buildType) {
  // The scales depend on the subtype and build type alone, so zeros do for the geometry.
  return Zoom(0, 0, 0, 0, 0, 0, sub, buildType).start;
}
double GetZoomEndScale(std::string_view sub, int32_t buildType) {
  return Zoom(0, 0, 0, 0, 0, 0, sub, buildType).end;
}

}  // namespace effects
