// Helpers of the transition and mask tests: a movie pair written in a temporary folder and read
// back (bytes and display lines), the log's ERRORINFO lines, and the tags of a stream described
// as short texts through the independent decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/objecttable.h"
#include "engine/transitions/dispatcher.h"
#include "tests/support/moviecapture.h"
#include "tests/support/swfdecode.h"

namespace transtest {

using Bytes = std::vector<uint8_t>;

using testsupport::Capture;
using testsupport::Captured;
using testsupport::LogCapture;
using testsupport::SplitTags;

inline std::string Px(int32_t twips) {
  return twips % 20 == 0 ? std::to_string(twips / 20) : std::to_string(twips) + "tw";
}

// A shape's records: "M x,y f0/f1" (move in px, the fill indexes set), "V d" and "H d" (axis
// edges), "L dx,dy" (general), "C cx,cy,ax,ay" (curves, twips).
inline std::string Path(const swftest::Shape& shape) {
  std::string out;
  for (const swftest::ShapeRecord& r : shape.records) {
    if (!out.empty()) out += " ";
    if (r.kind == swftest::ShapeRecord::kStyleChange) {
      out += "M" + Px(r.moveX) + "," + Px(r.moveY);
      if (r.hasFill0) out += " f0=" + std::to_string(r.fill0);
      if (r.hasFill1) out += " f1=" + std::to_string(r.fill1);
    } else if (r.kind == swftest::ShapeRecord::kStraightEdge && !r.general) {
      out += (r.vertical ? "V" : "H") + Px(r.vertical ? r.dy : r.dx);
    } else if (r.kind == swftest::ShapeRecord::kStraightEdge) {
      out += "L" + Px(r.dx) + "," + Px(r.dy);
    } else {
      out += "C" + std::to_string(r.controlX) + "," + std::to_string(r.controlY) + "," +
             std::to_string(r.anchorX) + "," + std::to_string(r.anchorY);
    }
  }
  return out;
}

// One mask tag read back: the frame every mask shares checked (one black fill, no lines, one
// fill bit, 17-bit fields), its record bytes R = length - 19 and its path.
struct Mask {
  uint16_t id = 0;
  uint32_t recordBytes = 0;
  uint8_t headerSize = 0;
  swftest::Rect bounds;
  swftest::Shape shape;
  std::string path;
};

inline Mask ReadMask(const swftest::Tag& tag) {
  Mask m;
  EXPECT_EQ(tag.code, swftest::kTagDefineShape);
  const auto shape = swftest::DecodeDefineShape(tag);
  EXPECT_TRUE(shape.ok()) << shape.error;
  const auto& s = shape.value;
  EXPECT_EQ(s.bounds.nBits, 17);
  EXPECT_EQ(s.shape.fills.size(), 1u);
  if (!s.shape.fills.empty()) {
    EXPECT_EQ(s.shape.fills[0].type, 0x00);
    EXPECT_EQ(s.shape.fills[0].color, (swftest::Rgba{0, 0, 0, 255}));
  }
  EXPECT_TRUE(s.shape.lines.empty());
  EXPECT_EQ(s.shape.fillBits, 1);
  EXPECT_EQ(s.shape.lineBits, 0);
  for (const auto& r : s.shape.records) {
    if (r.kind == swftest::ShapeRecord::kStyleChange) {
      EXPECT_EQ(r.moveBits, 17);
    } else {
      EXPECT_EQ(r.numBits, 17);
    }
  }
  m.id = s.id;
  m.recordBytes = tag.length - 19;
  m.headerSize = tag.headerSize;
  m.bounds = s.bounds;
  m.shape = s.shape;
  m.path = Path(s.shape);
  EXPECT_EQ(tag.headerSize, tag.length <= 62 ? 2 : 6);
  return m;
}

// The one mask a writer put into a stream, with its display line.
struct WrittenMask {
  Mask mask;
  std::string line;  // without CR LF
  int32_t result = -1;
};

inline WrittenMask WriteOneMask(const std::function<int32_t(swf::MovieFilePair&)>& write) {
  const Captured out = Capture(write);
  WrittenMask w;
  w.result = out.result;
  const auto tags = SplitTags(out.movie);
  EXPECT_EQ(tags.size(), 1u);
  if (!tags.empty()) w.mask = ReadMask(tags[0]);
  w.line = out.displayList;
  if (w.line.size() >= 2 && w.line.compare(w.line.size() - 2, 2, "\r\n") == 0) {
    w.line.resize(w.line.size() - 2);
  }
  EXPECT_EQ(w.line.find("\r\n"), std::string::npos) << "one line";
  return w;
}

// A tag as a short text: "Shape id", "Mask id depth clip", "Move depth x,y" (px, then " s sx,sy"
// for a scale in 16.16, " r r0,r1" for rotate terms, " m" and the red multiplier of a colour
// transform, else " a" and its alpha multiplier, left out beside a matrix when 256), "Remove
// depth", "Show".
inline std::string Describe(const swftest::Tag& tag) {
  switch (tag.code) {
    case swftest::kTagDefineShape: {
      const auto shape = swftest::DecodeDefineShape(tag);
      return "Shape " + std::to_string(shape.value.id);
    }
    case swftest::kTagShowFrame:
      return "Show";
    case swftest::kTagRemoveObject2:
      return "Remove " + std::to_string(swftest::DecodeRemoveObject2(tag).value.depth);
    case swftest::kTagPlaceObject2: {
      const auto decoded = swftest::DecodePlaceObject2(tag);
      EXPECT_TRUE(decoded.ok()) << decoded.error;
      const swftest::PlaceObject& p = decoded.value;
      if (p.hasClipDepth) {
        return "Mask " + std::to_string(p.characterId) + " " + std::to_string(p.depth) + " " +
               std::to_string(p.clipDepth);
      }
      std::string out = (p.move ? "Move " : "Place ") + std::to_string(p.depth);
      if (p.hasMatrix) {
        out += " " + Px(p.matrix.translateX) + "," + Px(p.matrix.translateY);
        if (p.matrix.hasScale) {
          out += " s" + std::to_string(p.matrix.scaleX) + "," + std::to_string(p.matrix.scaleY);
        }
        if (p.matrix.hasRotate) {
          out += " r" + std::to_string(p.matrix.rotateSkew0) + "," +
                 std::to_string(p.matrix.rotateSkew1);
        }
      }
      if (p.hasCxform && p.cxform.redMult != 256) {
        out += " m" + std::to_string(p.cxform.redMult);
      } else if (p.hasCxform && (!p.hasMatrix || p.cxform.alphaMult != 256)) {
        out += " a" + std::to_string(p.cxform.alphaMult);
      }
      return out;
    }
    default:
      return swftest::TagName(tag.code);
  }
}

inline std::vector<std::string> Describe(const std::vector<swftest::Tag>& tags) {
  std::vector<std::string> out;
  for (const auto& tag : tags) out.push_back(Describe(tag));
  return out;
}

// Display lines of a twin, CR LF removed.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The driver's stage record: the whole slide picture at (0, 0), scale 1, alpha 255.
inline const driver::SlideObject& StageRecord() {
  static const driver::SlideObject stage = [] {
    driver::SlideObject r;
    r.pieceCount = 1;
    r.width = 720;
    r.height = 540;
    return r;
  }();
  return stage;
}

// Generator arguments as the driver lays a class out: class 0 old 3 / new 5 / mask 4 clipping
// 5, class 1 old 6 / new 4 / mask 5 clipping 6, class 2 the comb layout; masks from 100 (and
// 200 for the second set).
inline transitions::TransitionArgs StageArgs(int32_t cls, int32_t width, int32_t height,
                                             uint16_t frames) {
  transitions::TransitionArgs a;
  a.newObjects = std::span(&StageRecord(), 1);
  a.oldObjects = std::span(&StageRecord(), 1);
  a.newLast = 0;
  a.oldLast = 0;
  a.slideWidth = width;
  a.slideHeight = height;
  a.frames = frames;
  a.maskId = 100;
  a.maskId2 = 200;
  if (cls == 1) {
    a.oldDepth = 6, a.newDepth = 4, a.maskDepth = 5, a.clipDepth = 6;
  } else if (cls == 2) {
    a.oldDepth = 3, a.newDepth = 4, a.oldDepth2 = 6, a.newDepth2 = 7;
    a.maskDepth = 2, a.clipDepth = 4, a.maskDepth2 = 5, a.clipDepth2 = 7;
  } else {
    a.oldDepth = 3, a.newDepth = 5, a.maskDepth = 4, a.clipDepth = 5;
  }
  return a;
}

// A generator's tags described, and its display lines.
struct Drawn {
  std::vector<std::string> tags;
  std::vector<swftest::Tag> raw;
  std::vector<std::string> lines;
};

inline Drawn Draw(transitions::TransitionGenerator generator,
                  const transitions::TransitionArgs& args) {
  const Captured out = Capture([&](swf::MovieFilePair& pair) { return generator(pair, args); });
  EXPECT_EQ(out.result, 0);
  Drawn d;
  d.raw = SplitTags(out.movie);
  d.tags = Describe(d.raw);
  d.lines = Lines(out.displayList);
  return d;
}

// The tags of frame `frame` (0-based) of a drawing, up to its Show.
inline std::vector<std::string> FrameTags(const Drawn& d, size_t frame) {
  std::vector<std::string> out;
  size_t at = 0;
  for (const std::string& tag : d.tags) {
    if (at == frame) out.push_back(tag);
    if (tag == "Show") ++at;
  }
  return out;
}

// The display line of the mask with this id.
inline std::string ClipLine(const Drawn& d, int32_t id) {
  const std::string head = "<clip id=\"" + std::to_string(id) + "\">";
  for (const std::string& line : d.lines) {
    if (line.compare(0, head.size(), head) == 0) return line;
  }
  return "";
}

}  // namespace transtest
