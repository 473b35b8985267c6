/*
 * Turns a path text into lines and cubic curves in slide coordinates and finds the point at a
 * given fraction of their total length. ParseMotionPath draws tokens from a PathReader and carries
 * the current point from command to command, so each segment starts where the last command ended.
 * GetPathPointAtFraction adds up segment lengths until the target is reached and walks the rest
 * inside that segment, in proportion on a line and by iteration on a curve. Nothing is kept
 * between calls, so a caller can parse once and ask for many points.
 */
#include "engine/effects/motionpath.h"

#include <cmath>
#include <string>

#include "engine/input/exportpages.h"

namespace effects {
namespace {

// Reads the text token by token in the manner the path format was written for: a token is
// known only once the blank after it is seen, except a command's last number.
class PathReader {
 public:
  explicit PathReader(std::string_view text) : text_(text) {}
  bool Done() const { return p_ >= text_.size(); }
  // The next token followed by a blank; false (and done) when there is none.
  bool Next(std::string_view& token) {
    SkipBlanks();
    const size_t q = text_.find(' ', p_);
    // A token that runs to the end of the text without a blank is dropped here, and the reader
    // counts as done.
    if (p_ >= text_.size() || q == std::string_view::npos) {
      p_ = text_.size();
      return false;
    }
    token = text_.substr(p_, q - p_);
    p_ = q + 1;
    return true;
  }
  // A command's last number: to the next blank, or to the end of the text.
  std::string_view Last() {
    SkipBlanks();
    const size_t q = text_.find(' ', p_);
    std::string_view token;
    if (q == std::string_view::npos) {
      // substr throws when its start lies past the end of the text; a start equal to the size
      // gives an empty token.
      token = text_.substr(std::min(p_, text_.size()));
      p_ = text_.size();
    } else {
      token = text_.substr(p_, q - p_);
      p_ = q + 1;
    }
    return token;
  }

 private:
  void SkipBlanks() {
    while (p_ < text_.size() && text_[p_] == ' ') ++p_;
  }
  std::string_view text_;
  size_t p_ = 0;
};

// Reads count numbers of a command; false when the text ends before the command is whole.
bool ReadNumbers(PathReader& reader, double* values, int count) {
  for (int k = 0; k + 1 < count; ++k) {
    std::string_view token;
    // All numbers but the last need a blank behind them and more text after it. "L 0.5 0.2" is
    // whole, while "L 0.5 " ends after its first number and fails.
    if (!reader.Next(token) || reader.Done()) return false;
    values[k] = driver::pagescan::ReadDecimal(token);
  }
  values[count - 1] = driver::pagescan::ReadDecimal(reader.Last());
  return true;
}

bool Near(double v) {
  const double t = std::trunc(v);
  return t >= -1.0 && t <= 1.0;
}

// The first derivative of the cubic Bezier curve, grouped by powers of t. Its norm is the curve's
// speed, which the arc length integrates and the point search divides by.
void Speed(const PathSegment& c, double t, double* vx, double* vy) {
  *vx = 3 * (c.x1 - c.x0) + 2 * t * (3 * c.x0 - 6 * c.x1 + 3 * c.x2) +
        3 * t * t * (-c.x0 + 3 * c.x1 - 3 * c.x2 + c.x3);
  *vy = 3 * (c.y1 - c.y0) + 2 * t * (3 * c.y0 - 6 * c.y1 + 3 * c.y2) +
        3 * t * t * (-c.y0 + 3 * c.y1 - 3 * c.y2 + c.y3);
}

double SpeedNorm(const PathSegment& c, double t) {
  double vx = 0, vy = 0;
  Speed(c, t, &vx, &vy);
  return std::sqrt(vx * vx + vy * vy);
}

double SegmentLength(const PathSegment& s) {
  return s.kind == 1 ? GetLineLength(1.0, s.x0, s.y0, s.x1, s.y1) : GetBezierArcLength(1.0, s);
}

}  // namespace

std::vector<PathSegment> ParseMotionPath(std::string_view path, double ox, double oy, double sw,
                                         double sh) {
  std::vector<PathSegment> out;
  PathReader reader(path);
  double cx = ox, cy = oy;  // a path without "M" starts at the origin
  std::string_view command;
  while (reader.Next(command)) {
    // A command with nothing behind it ends the parse.
    if (reader.Done()) break;
    double v[6] = {};
    if (command == "M" || command == "L" || command == "l") {
      if (!ReadNumbers(reader, v, 2)) break;
      const bool relative = command == "l";
      // Capital letters measure from the origin, small ones from the current point. With origin
      // 100 and width 720, "L" with 0.25 leads to x = 280, and an "l" with 0.25 after it leads to
      // 460.
      const double x = (relative ? cx : ox) + sw * v[0], y = (relative ? cy : oy) + sh * v[1];
      // "M" only moves the current point. Past the segment limit the point still moves, but
      // nothing is stored.
      if (command != "M" && out.size() < kMaxPathSegments) {
        PathSegment s;
        s.kind = 1;
        s.x0 = cx, s.y0 = cy, s.x1 = x, s.y1 = y;
        out.push_back(s);
      }
      cx = x, cy = y;
    } else if (command == "C" || command == "c") {
      if (!ReadNumbers(reader, v, 6)) break;
      const double bx = command == "c" ? cx : ox, by = command == "c" ? cy : oy;
      PathSegment s;
      s.x0 = cx, s.y0 = cy;
      s.x1 = bx + sw * v[0], s.y1 = by + sh * v[1];
      s.x2 = bx + sw * v[2], s.y2 = by + sh * v[3];
      s.x3 = bx + sw * v[4], s.y3 = by + sh * v[5];
      // A control point less than 2 units from its own end on both axes turns the curve into a
      // straight line. A control point lying on the start would give speed 0 at t = 0, where
      // GetBezierPointAtLength begins its search.
      const bool flatStart = Near(s.x0 - s.x1) && Near(s.y0 - s.y1);
      const bool flatEnd = Near((v[2] - v[4]) * sw) && Near((v[3] - v[5]) * sh);
      if (flatStart || flatEnd) {
        s.kind = 1;
        // A line keeps its end in x1, y1, so the curve's end is copied there; x3, y3 stay valid
        // for the current point below.
        s.x1 = s.x3, s.y1 = s.y3;
      } else {
        s.kind = 2;
      }
      if (out.size() < kMaxPathSegments) out.push_back(s);
      cx = s.x3, cy = s.y3;
    }
    if (reader.Done()) break;
  }
  return out;
}

double GetLineLength(double u, double x0, double y0, double x1, double y1) {
  return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)) * u;
}

void GetLinePointAtLength(double length, double x0, double y0, double x1, double y1, double* x,
                          double* y) {
  const double total = GetLineLength(1.0, x0, y0, x1, y1);
  // A line of no length yields its start point instead of dividing zero by zero.
  const double f = total > 0.0 ? length / total : 0.0;
  *x = x0 + f * (x1 - x0);
  *y = y0 + f * (y1 - y0);
}

// Integrates the speed by the trapezoid rule in steps of 0.01. With u = 0.255 it takes 25 steps
// and ignores the rest; u below 0.01 or NaN gives 0.
double GetBezierArcLength(double u, const PathSegment& c) {
  const double scaled = u * 100.0;
  if (!(scaled >= 1.0)) return 0.0;
  const int16_t steps =
      static_cast<int16_t>(static_cast<uint16_t>(driver::pagescan::TruncateToInt32(scaled)));
  double sum = 0.0;
  for (int32_t k = 0; k < steps; ++k) {
    sum += (SpeedNorm(c, k / 100.0) + SpeedNorm(c, (k + 1) / 100.0)) * 0.01 / 2.0;
  }
  return sum;
}

// Newton's method on the arc length: each round moves t by the missing length divided by the speed
// at t. It stops once the measured length is within one hundredth of the curve's length, or after
// 1000 rounds. A length already within that tolerance of 0 returns the start: on a curve 100 long,
// 0.5 takes no round at all.
void GetBezierPointAtLength(double length, const PathSegment& c, double* x, double* y) {
  const double tolerance = 0.01 * GetBezierArcLength(1.0, c);
  double t = 0.0, measured = 0.0;
  for (int k = 0; std::fabs(measured - length) > tolerance && k < 1000; ++k) {
    const double v = SpeedNorm(c, t);
    measured = GetBezierArcLength(t, c);
    if (!(v > 0.0)) break;  // a cusp: no step to take
    const double next = t + (length - measured) / v;
    // Keeps the last finite t, so the point computed below stays usable.
    if (!std::isfinite(next)) break;
    t = next;
  }
  *x = c.x0 + t * (3 * (c.x1 - c.x0) +
                   t * (3 * (c.x0 + c.x2) - 6 * c.x1 + t * (3 * (c.x1 - c.x2) - c.x0 + c.x3)));
  *y = c.y0 + t * (3 * (c.y1 - c.y0) +
                   t * (3 * (c.y0 + c.y2) - 6 * c.y1 + t * (3 * (c.y1 - c.y2) - c.y0 + c.y3)));
}

double GetPathLength(const std::vector<PathSegment>& segments) {
  double total = 0.0;
  for (const PathSegment& s : segments) total += SegmentLength(s);
  return total;
}

void GetPathPointAtFraction(const std::vector<PathSegment>& segments, double fraction,
                            double startX, double startY, double* x, double* y) {
  if (segments.empty()) {
    *x = startX, *y = startY;
    return;
  }
  // Written as a negated test so that NaN also counts as 0.
  if (!(fraction > 0.0)) fraction = 0.0;
  const double target = GetPathLength(segments) * fraction;
  // Gives the start of the first segment, which an "M" may have moved away from startX, startY.
  // Past this test the loop below runs at least once, so `chosen` is set.
  if (target == 0.0) {
    *x = segments.front().x0, *y = segments.front().y0;
    return;
  }
  double sum = 0.0, length = 0.0;
  const PathSegment* chosen = nullptr;
  for (const PathSegment& s : segments) {
    // With lengths 30 and 70 and fraction 0.5 the target is 50: the first segment brings the sum
    // to 30, the second to 100, and the remainder is 50 - (100 - 70) = 20 along the second.
    if (sum >= target) break;
    length = SegmentLength(s);
    sum += length;
    chosen = &s;
  }
  // At fraction 1 the sum meets the target, because the same lengths were added in the same order;
  // a larger fraction ends here, at the path's last point.
  if (sum < target) {
    const PathSegment& last = segments.back();
    *x = last.kind == 1 ? last.x1 : last.x3;
    *y = last.kind == 1 ? last.y1 : last.y3;
    return;
  }
  const double rem = target - (sum - length);
  if (chosen->kind == 1) {
    GetLinePointAtLength(rem, chosen->x0, chosen->y0, chosen->x1, chosen->y1, x, y);
  } else {
    GetBezierPointAtLength(rem, *chosen, x, y);
  }
}

// For many points on one path, parsing once and calling GetPathPointAtFraction saves repeated
// parsing, as WriteEffectArcUp does.
void GetMotionPathPoint(std::string_view path, double fraction, uint32_t originX, uint32_t originY,
                        uint32_t scaleWidth, uint32_t scaleHeight, double* x, double* y) {
  const std::vector<PathSegment> segments =
      ParseMotionPath(path, originX, originY, scaleWidth, scaleHeight);
  GetPathPointAtFraction(segments, fraction, originX, originY, x, y);
}

}  // namespace effects
