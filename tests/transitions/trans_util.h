// Helpers of the transition and mask tests: a movie pair written in a temporary folder and read
// back (bytes and display lines), the log's ERRORINFO lines, and the tags of a stream described
// as short texts through the independent decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
// for a scale in 16.16, " r r0,r1" for rotate terms, " a alpha" or " m red multiplier" for a
// colour transform), "Remove depth", "Show".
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
      if (p.hasCxform && p.cxform.redMult != 256) out += " m" + std::to_string(p.cxform.redMult);
      if (p.hasCxform && p.cxform.redMult == 256) {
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

}  // namespace transtest
