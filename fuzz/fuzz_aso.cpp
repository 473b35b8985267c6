// Fuzzes the compiled action (.ASO) reader: the input is read as an action file; when its index
// reads, the actions of every record are inserted for a few frames of the main and a slide movie.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/assembly/aso.h"
#include "engine/core/engine.h"
#include "engine/swf/output.h"
#include "fuzz/scratch.h"
#include "platform/fs.h"

namespace {

const std::string& WorkFolder() {
  static const std::string folder = [] {
    const std::string pattern = fuzzsupport::MakeScratchFolder("fuzzaso");
    return pattern + "/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string& w = WorkFolder();
  const std::string aso = w + "actions.aso";
  {
    std::ofstream out(aso, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto index = std::make_unique<assembly::AsoIndexArrays>();
  const int32_t count = assembly::ReadAsoIndex(aso, *index);
  if (count <= 0) return 0;

  driver::Settings().ScriptMode = 1;
  platform::fs::File actions;
  if (!actions.Open(aso, platform::fs::File::Mode::Read)) return 0;
  swf::MovieFilePair pair = swf::CreateMovieFilePair(w + "frames.swf");
  for (uint16_t frame = 0; frame < 4; ++frame) {
    assembly::InsertAsoActions(aso, static_cast<uint32_t>(count), pair, actions, 1, 1, frame, 0,
                               0, *index);
    assembly::InsertAsoActions(aso, static_cast<uint32_t>(count), pair, actions, 2, 0, frame, 1,
                               3, *index);
  }
  swf::CloseMovieFilePair(pair);
  return 0;
}
