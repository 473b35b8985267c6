// Fuzzes the effect readers of untrusted text: the motion-path parser and walker (the input as a
// path, walked at several fractions), the HTML colour reader, and both readers of a slide page of
// the web-page export (the input written as the page); and the outline-colour generator's frame
// arithmetic by character or word, its duration and unit delay taken from the input as doubles
// (any value the description file's decimals can give). The first byte picks the reader.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/effects/exportcolors.h"
#include "engine/effects/generators.h"
#include "engine/effects/motionpath.h"
#include "fuzz/scratch.h"

namespace {

const std::string& WorkFolder() {
  static const std::string folder = [] {
    const std::string pattern = fuzzsupport::MakeScratchFolder("fuzzef");
    std::filesystem::create_directories(pattern + "/convert.files");
    return pattern + "/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0] % 4;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (pick == 0) {
    for (double fraction : {-1.0, 0.0, 0.37, 0.5, 1.0, 2.0}) {
      double x = 0, y = 0;
      effects::GetMotionPathPoint(text, fraction, 65526, 50, 720, 540, &x, &y);
    }
  } else if (pick == 1) {
    int32_t first = 0, second = 0;
    effects::ParseHtmlColor(text, &first, &second);
  } else if (pick == 3) {
    if (size < 1 + 2 * sizeof(double) + 2) return 0;
    double duration = 0, unitDelay = 0;
    std::memcpy(&duration, data + 1, sizeof duration);
    std::memcpy(&unitDelay, data + 1 + sizeof duration, sizeof unitDelay);
    static const std::vector<text::GlyphBox> boxes(8);
    static const std::vector<uint16_t> words(8, 1);
    effects::PresetCounters counters{};
    effects::EffectGeneratorArgs a;
    // A folder that cannot be written: the frame arithmetic runs, no fragment is made.
    a.workFolder = WorkFolder() + "absent/";
    a.exportFilesFolder = "convert.files";
    a.slideNumber = 1;
    a.presetCounters = &counters;
    a.glyphBoxTable = boxes;
    a.wordTable = words;
    a.glyphCount = static_cast<uint16_t>(1 + data[1 + 2 * sizeof(double)] % 8);
    a.lastWord = static_cast<uint16_t>(a.glyphCount - 1);
    a.textUnit = static_cast<uint8_t>(1 + data[2 + 2 * sizeof(double)] % 2);
    a.duration = duration;
    a.unitDelay = unitDelay;
    effects::WriteEffectChangeLineColor(a);
  } else {
    {
      std::ofstream page(WorkFolder() + "convert.files/slide0001.htm", std::ios::binary);
      page << text;
    }
    int32_t first = 0, second = 0;
    for (uint16_t n : {0, 1, 2}) {
      effects::ReadEffectTargetColor(WorkFolder(), "convert.files", 1, "ppt_1", "emphasis", n,
                                     &first, &second);
      effects::ReadEffectTargetColor(WorkFolder(), "convert.files", 1, "ppt_7", "entrance", n,
                                     &first, &second);
      effects::ReadEffectPresetSubType(WorkFolder(), "convert.files", 1, "ppt_1", "emphasis", n);
    }
  }
  return 0;
}
