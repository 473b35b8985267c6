// Fuzzes the metafile routes of the picture converter: the input is written as a ".wmf" and an
// ".emf" file and drawn by wmf2jpg and emf2jpg (libwmf, libemf2svg and librsvg underneath).
// Inputs over 64 KB are skipped to keep runs fast.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assembly/picconvert.h"
#include "fuzz/scratch.h"

namespace {

const std::string& WorkFolder() {
  static const std::string folder = [] {
    const std::string pattern = fuzzsupport::MakeScratchFolder("fuzzmeta");
    driver::LoadPictureConverter();
    if (driver::BindPictureConverter() != 0) {
      std::fprintf(stderr, "fuzz_metafile: libpicconv.so not found beside the engine\n");
    }
    return pattern + "/";
  }();
  return folder;
}

}  // namespace

// libemf2svg keeps a few bytes of every conversion it never frees; nothing of ours can free them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libemf2svg.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string& w = WorkFolder();
  const std::string jpeg = w + "out.jpg", mask = w + "mask.bmp", colour = w + "colour.bms";
  for (const char* name : {"in.wmf", "in.emf"}) {
    const std::string in = w + name;
    {
      std::ofstream out(in, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    int32_t width = 0, height = 0;
    if (name[3] == 'w') {
      driver::Wmf2Jpg(width, height, in, jpeg, mask, 0, 75, colour, 0);
    } else {
      driver::Emf2Jpg(width, height, in, jpeg, mask, 0, 75, colour, 0);
    }
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(w, ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
  return 0;
}
