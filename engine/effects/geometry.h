// Effect geometry: direction and subtype words turned into positions, rectangles and scales.
// Pure functions; a word that matches no row takes the row for any other word. Positions come
// back as signed 16-bit values (sums in 32 bits, low 16 bits kept).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/transitions/edgepoint.h"

namespace effects {

// The ray/box edge point and the wipe rectangles are the transitions' own (one copy for both).
using transitions::GetRayRectEdgePoint;
using transitions::GetWipeEnd;
using transitions::GetWipeStart;
using transitions::WipeRect;

// The box just outside the slide on the named side.
int16_t GetOffSlideX(int32_t x, int32_t y, int32_t slideWidth, int32_t slideHeight, int32_t width,
                     int32_t height, std::string_view direction);
int16_t GetOffSlideY(int32_t x, int32_t y, int32_t slideWidth, int32_t slideHeight, int32_t width,
                     int32_t height, std::string_view direction);
// The box one own width or height beside itself.
int16_t GetPeekStartX(int32_t x, int32_t y, int32_t slideWidth, int32_t slideHeight, int32_t width,
                      int32_t height, std::string_view direction);
int16_t GetPeekStartY(int32_t x, int32_t y, int32_t slideWidth, int32_t slideHeight, int32_t width,
                      int32_t height, std::string_view direction);

// The zoomed box's corner and scales at the far end of a zoom (start of an entrance, end of an
// exit); the other end is the object's own box at scale 1.0.
int16_t GetZoomLeft(int32_t x, int32_t y, int32_t slideWidth, int32_t slideHeight, int32_t width,
                    int32_t height, std::string_view subType, int32_t buildType);
int16_t GetZoomTop(int32_t x, int32_t y, int32_t slideWidth, int32_t slideHeight, int32_t width,
                   int32_t height, std::string_view subType, int32_t buildType);
double GetZoomStartScale(std::string_view subType, int32_t buildType);
double GetZoomEndScale(std::string_view subType, int32_t buildType);

}  // namespace effects
