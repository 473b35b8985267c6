// The mask-reveal effects' mask shapes read back edge by edge with the independent decoder: the
// outlines each frame's mask draws (in pixels of the object's box), and Dissolve's cells per mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/effects/dissolve.h"
#include "engine/effects/generators.h"
#include "tests/effects/generator_util.h"

namespace {

using effects::EffectGeneratorArgs;
using effecttest::GeneratorRun;

// The bounds of each closed outline of a shape (anchor points, whole pixels: "l,t-r,b"), in
// drawing order.
std::vector<std::string> Outlines(const swftest::Shape& shape) {
  std::vector<std::string> out;
  int32_t x = 0, y = 0;
  int32_t l = 0, t = 0, r = 0, b = 0;
  bool open = false;
  const auto close = [&] {
    if (open) {
      out.push_back(std::to_string(l / 20) + "," + std::to_string(t / 20) + "-" +
                    std::to_string(r / 20) + "," + std::to_string(b / 20));
    }
    open = false;
  };
  const auto reach = [&] {
    if (!open) {
      l = r = x;
      t = b = y;
      open = true;
    }
    l = std::min(l, x);
    r = std::max(r, x);
    t = std::min(t, y);
    b = std::max(b, y);
  };
  for (const swftest::ShapeRecord& rec : shape.records) {
    if (rec.kind == swftest::ShapeRecord::kStyleChange) {
      if (!rec.hasMove) continue;
      close();
      x = rec.moveX;
      y = rec.moveY;
      reach();
    } else if (rec.kind == swftest::ShapeRecord::kStraightEdge) {
      x += rec.dx;
      y += rec.dy;
      reach();
    } else {
      x += rec.controlX + rec.anchorX;
      y += rec.controlY + rec.anchorY;
      reach();
    }
  }
  close();
  return out;
}

// The mask shapes of a frame fragment, each as its outlines.
std::vector<std::vector<std::string>> Masks(const GeneratorRun& run, uint16_t frame) {
  std::vector<std::vector<std::string>> out;
  for (const swftest::Tag& tag : run.Raw(frame)) {
    if (tag.code != swftest::kTagDefineShape) continue;
    const auto shape = swftest::DecodeDefineShape(tag);
    EXPECT_TRUE(shape.ok()) << shape.error;
    out.push_back(Outlines(shape.value.shape));
  }
  return out;
}

TEST(MaskGeometry, OutlinesOfTheMaskRevealFamily) {
  struct Case {
    const char* what;
    int32_t (*generate)(const EffectGeneratorArgs&);
    int width, height, frames;
    const char* direction;
    int frame;
    std::vector<std::string> outlines;  // of the frame's one mask
  };
  const std::vector<Case> cases = {
      {"Box In 100 x 60, frame 3 of 11: the hole (15,9)-(85,51)", effects::WriteEffectBox, 100,
       60, 11, "In", 3, {"0,0-100,60", "15,9-85,51"}},
      {"Circle Out 100 x 80, frame 10 of 21: the oval (14,11)-(85,68)", effects::WriteEffectCircle,
       100, 80, 21, "Out", 10, {"14,11-85,68"}},
      {"Circle Out 100 x 80, frame 0: a point at the centre", effects::WriteEffectCircle, 100, 80,
       21, "Out", 0, {"50,40-50,40"}},
      {"Diamond Out 100 x 60, frame 5 of 11: through the edge mid-points",
       effects::WriteEffectDiamond, 100, 60, 11, "Out", 5, {"0,0-100,60"}},
      {"Diamond Out 100 x 60, frame 0: collapsed to the centre", effects::WriteEffectDiamond, 100,
       60, 11, "Out", 0, {"50,30-50,30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeneratorRun run;
    run.a.width = c.width;
    run.a.height = c.height;
    run.a.duration = c.frames / 12.0 + 0.0001;
    run.a.direction = c.direction;
    c.generate(run.a);
    const auto masks = Masks(run, static_cast<uint16_t>(c.frame));
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0], c.outlines);
  }
}

TEST(MaskGeometry, DissolveCellsPerMask) {
  effects::SetDissolveSeed(11);
  GeneratorRun run;  // 100 x 60: 375 cells of 4 px; entrance over 11 frames
  run.a.duration = 11 / 12.0 + 0.0001;
  effects::WriteEffectDissolve(run.a);
  effects::SetDissolveSeed(std::nullopt);
  struct Step {
    int frame;
    size_t cells;
  };
  std::vector<std::string> seen;
  for (const Step& s : std::vector<Step>{{0, 0}, {3, 112}, {9, 337}}) {
    const auto masks = Masks(run, static_cast<uint16_t>(s.frame));
    ASSERT_EQ(masks.size(), 1u) << s.frame;
    EXPECT_EQ(masks[0].size(), s.cells) << s.frame;
    for (const std::string& cell : masks[0]) {  // every cell a 4 x 4 square of the grid
      int l = 0, t = 0, r = 0, b = 0;
      ASSERT_EQ(std::sscanf(cell.c_str(), "%d,%d-%d,%d", &l, &t, &r, &b), 4) << cell;
      EXPECT_TRUE(r - l == 4 && b - t == 4 && l % 4 == 0 && t % 4 == 0 && r <= 100 && b <= 60)
          << cell;
    }
    seen = masks[0];
  }
  // Frame 9's cells are distinct squares of the grid.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_TRUE(Masks(run, 10).empty());
}

}  // namespace
