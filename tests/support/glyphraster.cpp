/*
 * Turns shape records into black-and-white rasters and scores how far two rasters agree. The
 * outline is first flattened into straight segments in shape units; each pixel centre is then
 * mapped back into those units and tested against all segments. The scores work on the finished
 * rasters only, either in place or with their ink moved together.
 */
#include "tests/support/glyphraster.h"

#include <algorithm>

namespace testsupport {
namespace {

struct Segment {
  double x0, y0, x1, y1;
};

// Moves are absolute, edges relative to the pen (x, y), so records must be walked in order.
// Contours are not closed here.
std::vector<Segment> Flatten(const swftest::Shape& shape) {
  std::vector<Segment> out;
  double x = 0, y = 0;
  for (const swftest::ShapeRecord& r : shape.records) {
    if (r.kind == swftest::ShapeRecord::kStyleChange) {
      if (r.hasMove) x = r.moveX, y = r.moveY;
    } else if (r.kind == swftest::ShapeRecord::kStraightEdge) {
      out.push_back({x, y, x + r.dx, y + r.dy});
      x += r.dx;
      y += r.dy;
    } else {
      // The control point is relative to the pen, the anchor to the control point.
      const double cx = x + r.controlX, cy = y + r.controlY;
      const double ax = cx + r.anchorX, ay = cy + r.anchorY;
      double px = x, py = y;
      // Sixteen chords per curve; at i = 16, t is 1 and the last chord ends on the anchor.
      for (int i = 1; i <= 16; ++i) {
        const double t = i / 16.0, u = 1 - t;
        const double qx = u * u * x + 2 * u * t * cx + t * t * ax;
        const double qy = u * u * y + 2 * u * t * cy + t * t * ay;
        out.push_back({px, py, qx, qy});
        px = qx;
        py = qy;
      }
      x = ax;
      y = ay;
    }
  }
  return out;
}

struct Box {
  int x0 = 0, y0 = 0;
};
// A blank raster yields (width, height), so shifted lookups fall outside and read as off.
Box InkBox(const Raster& r) {
  Box b{r.width, r.height};
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      if (r.At(x, y)) b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
  return b;
}

}  // namespace

Raster RasteriseShape(const swftest::Shape& shape, double scale, double originX, double originY,
                      int width, int height) {
  Raster r{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  const std::vector<Segment> segments = Flatten(shape);
  for (int py = 0; py < height; ++py) {
    const double sy = (py + 0.5 - originY) / scale;
    for (int px = 0; px < width; ++px) {
      const double sx = (px + 0.5 - originX) / scale;
      int crossings = 0;
      for (const Segment& s : segments) {
        // Half-open test: for edges 0 to 5 and 5 to 10 at sy = 5, only the second counts, so a
        // shared vertex is crossed once. Horizontal edges drop out too, which keeps the division
        // below from being by zero.
        if ((s.y0 <= sy) == (s.y1 <= sy)) continue;
        const double t = (sy - s.y0) / (s.y1 - s.y0);
        if (s.x0 + t * (s.x1 - s.x0) > sx) ++crossings;
      }
      r.on[static_cast<size_t>(py) * width + px] = crossings % 2;
    }
  }
  return r;
}

double Iou(const Raster& a, const Raster& b) {
  size_t both = 0, either = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      both += a.At(x, y) && b.At(x, y);
      either += a.At(x, y) || b.At(x, y);
    }
  // Two blank rasters count as equal.
  return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

double IouAligned(const Raster& a, const Raster& b) {
  const Box ba = InkBox(a), bb = InkBox(b);
  size_t both = 0, either = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const bool ia = a.At(x + ba.x0, y + ba.y0), ib = b.At(x + bb.x0, y + bb.y0);
      both += ia && ib;
      either += ia || ib;
    }
  return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

}  // namespace testsupport
