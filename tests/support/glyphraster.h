// A test rasteriser for glyph shapes: the contours of decoded shape records (straight and
// curved edges, curves flattened) filled as the player fills one fill style, by the even-odd
// rule, sampled at pixel centres. Shares nothing with the writer or the font layer.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/swfdecode.h"

namespace testsupport {

struct Raster {
  int width = 0, height = 0;
  std::vector<uint8_t> on;  // row-major, 1 = inside
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && on[y * width + x] != 0;
  }
};

// Pixel (px, py) of the raster samples the shape at unit ((px + 0.5 - originX) / scale,
// (py + 0.5 - originY) / scale).
Raster RasteriseShape(const swftest::Shape& shape, double scale, double originX, double originY,
                      int width, int height);

// Intersection over union of two rasters of the same size.
double Iou(const Raster& a, const Raster& b);
// The same after moving each raster's inked bounding box to the top-left corner.
double IouAligned(const Raster& a, const Raster& b);

}  // namespace testsupport
