// Motion paths: a text of blank-separated commands ("M", "L", "l", "C", "c") with coordinates as
// fractions of the slide, parsed into lines and cubic curves and walked by arc length. Each call
// parses the text anew. A malformed path never fails: incomplete commands are dropped, unknown
// tokens skipped, a path without "M" starts at the origin and a path without a segment stays there.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace effects {

inline constexpr size_t kMaxPathSegments = 999;

struct PathSegment {
  uint8_t kind = 0;  // 1 line, 2 cubic
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

// The segments of a path (at most 999; later ones are ignored). An empty list means no segment.
std::vector<PathSegment> ParseMotionPath(std::string_view path, double originX, double originY,
                                         double scaleWidth, double scaleHeight);

double GetLineLength(double u, double x0, double y0, double x1, double y1);
void GetLinePointAtLength(double length, double x0, double y0, double x1, double y1, double* x,
                          double* y);
// Arc length from 0 to u, in steps of 0.01 (u quantised down to hundredths).
double GetBezierArcLength(double u, const PathSegment& c);
void GetBezierPointAtLength(double length, const PathSegment& c, double* x, double* y);
double GetPathLength(const std::vector<PathSegment>& segments);
// The point at a fraction of the length (a negative fraction counts as 0; above 1 the end).
// Without segments: (startX, startY).
void GetPathPointAtFraction(const std::vector<PathSegment>& segments, double fraction,
                            double startX, double startY, double* x, double* y);

// Parses and walks in one call.
void GetMotionPathPoint(std::string_view path, double fraction, uint32_t originX, uint32_t originY,
                        uint32_t scaleWidth, uint32_t scaleHeight, double* x, double* y);

}  // namespace effects
