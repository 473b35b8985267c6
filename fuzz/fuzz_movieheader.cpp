// Fuzzes the movie header reader: the input is written as an embedded movie. Inputs that start
// with neither signature get one put in front (the input's first byte picks FWS or CWS), so most
// runs reach the stage rectangle and, for CWS, the inflater.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assembly/picutil.h"
#include "fuzz/scratch.h"

namespace {

const std::string& MoviePath() {
  static const std::string path = [] {
    const std::string pattern = fuzzsupport::MakeScratchFolder("fuzzmov");
    return pattern + "/movie.swf";
  }();
  return path;
}

bool Signed(const uint8_t* data, size_t size) {
  return size >= 3 && (data[0] == 'F' || data[0] == 'C') && data[1] == 'W' && data[2] == 'S';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string& path = MoviePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!Signed(data, size)) out.write((size > 0 && (data[0] & 1)) ? "CWS" : "FWS", 3);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  uint8_t version = 0;
  int32_t width = -1, height = -1;
  driver::ReadMovieHeader(path, version, width, height);
  return 0;
}
