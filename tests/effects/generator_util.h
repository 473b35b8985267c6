// Helpers of the generator tests: one generator called with a chosen argument list into a fresh
// work folder, and its fragments read back tag by tag through the independent decoder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assembly/fragments.h"
#include "engine/core/engine.h"
#include "engine/core/tempfiles.h"
#include "engine/effects/args.h"
#include "engine/swf/glyphtables.h"
#include "tests/support/files.h"
#include "tests/transitions/trans_util.h"

namespace effecttest {

// A 100 x 60 object at (100, 50), character 7, depth base 1 (object at depth 2), an entrance of
// one second (12 frames) on a 720 x 540 slide, mask ids from 500.
struct GeneratorRun {
  testsupport::TempFolder work{"gen"};
  uint16_t counter = 500;
  effects::EffectGeneratorArgs a;
  std::vector<text::GlyphBox> boxes;
  std::vector<uint16_t> words;

  GeneratorRun() {
    a.workFolder = work.folder();
    driver::CreateTempFileList(a.workFolder);
    a.characterId = 7;
    a.depthBase = 1;
    a.x = 100;
    a.y = 50;
    a.width = 100;
    a.height = 60;
    a.slideWidth = 720;
    a.slideHeight = 540;
    a.buildType = 8;
    a.duration = 1.0;
    a.nextCharacterId = &counter;
  }
  // Glyph boxes and words for the glyph modes (call before the generator).
  void Glyphs(std::vector<text::GlyphBox> b, uint8_t unit, std::vector<uint16_t> w = {}) {
    boxes = std::move(b);
    words = std::move(w);
    a.glyphBoxTable = boxes;
    a.wordTable = words;
    a.glyphCount = static_cast<uint16_t>(boxes.size());
    a.textUnit = unit;
    a.lastWord = words.empty() ? 0 : static_cast<uint16_t>(words.size() - 1);
  }
  bool Has(uint16_t frame) const {
    return std::filesystem::exists(work / assembly::AnimFrameFragmentName(0, frame));
  }
  std::vector<std::string> Tags(uint16_t frame) const {
    return Describe(assembly::AnimFrameFragmentName(0, frame));
  }
  std::vector<std::string> End() const { return Describe(assembly::AnimEndFragmentName(0)); }
  std::vector<std::string> Describe(const std::string& name) const {
    return transtest::Describe(testsupport::SplitTags(testsupport::ReadBytes(work / name)));
  }
  // Display lines of a frame's twin (the display list must be on).
  std::vector<std::string> Lines(uint16_t frame) const {
    return transtest::Lines(
        testsupport::ReadAll(work / (assembly::AnimFrameFragmentName(0, frame) + ".xml")));
  }
  // Every tag of a frame, decoded.
  std::vector<swftest::Tag> Raw(uint16_t frame) const {
    return testsupport::SplitTags(
        testsupport::ReadBytes(work / assembly::AnimFrameFragmentName(0, frame)));
  }
};

// Turns the display list on for a test's lifetime.
struct DisplayOn {
  DisplayOn() { driver::Settings().DisplayListEnabled = 1; }
  ~DisplayOn() { driver::Settings().DisplayListEnabled = 0; }
};

// Glyph table of text 7: n records of 20-pixel characters "A", "B", ... with the style bits.
inline void WriteTable(const GeneratorRun& run, int n, int32_t style = 0) {
  std::string bytes;
  for (int k = 0; k < n; ++k) {
    swf::GlyphRecord g;
    g.code = static_cast<uint16_t>('A' + k);
    g.fontSize = 20;
    g.fontName = "DejaVu Sans";
    g.style = style;
    uint8_t record[swf::kGlyphRecordSize];
    swf::EncodeGlyphRecord(g, record);
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  testsupport::WriteAll(swf::GlyphTableFileName(run.a.workFolder, 7), bytes);
}

}  // namespace effecttest
