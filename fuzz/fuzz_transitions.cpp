// Fuzzes the transition dispatcher: the input picks a name of the table (or an unknown one), a
// speed code, a frame rate and a slide size, and every frame is drawn into a movie pair in a
// temporary folder. The display list is on, so both outputs are written.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/objecttable.h"
#include "engine/swf/output.h"
#include "engine/transitions/dispatcher.h"
#include "engine/transitions/generators.h"
#include "fuzz/scratch.h"

namespace {

const std::string& MoviePath() {
  static const std::string path = [] {
    const std::string pattern = fuzzsupport::MakeScratchFolder("fuzztr");
    return pattern + "/movie.dat";
  }();
  return path;
}

template <typename T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto table = transitions::TransitionTable();
  const uint8_t pick = Take<uint8_t>(data, size);
  const uint16_t speed = Take<uint16_t>(data, size) % 6;
  // Rates the driver allows (6 to 255), with fractions.
  const double rate = 6.0 + Take<uint16_t>(data, size) % 24900 / 100.0;
  // Slides up to 5000 px a side, zero included.
  const int32_t width = Take<uint16_t>(data, size) % 5001;
  const int32_t height = Take<uint16_t>(data, size) % 5001;
  const uint16_t maskId = Take<uint16_t>(data, size);
  transitions::SetTransitionRandomSeed(Take<uint32_t>(data, size));

  driver::SlideObject stage;
  stage.pieceCount = 1;
  stage.width = static_cast<int16_t>(width);
  stage.height = static_cast<int16_t>(height);
  transitions::TransitionRequest r;
  r.name = pick < table.size() ? table[pick].name : "Unknown";
  r.newObjects = std::span(&stage, 1);
  r.oldObjects = std::span(&stage, 1);
  r.newLast = 0;
  r.oldLast = 0;
  r.newDepth = 5, r.oldDepth = 3, r.maskDepth = 4, r.clipDepth = 5;
  r.newDepth2 = 7, r.oldDepth2 = 6, r.maskDepth2 = 5, r.clipDepth2 = 7;
  r.maskId = maskId;
  r.maskId2 = maskId + 300;
  r.speedCode = speed;
  r.frameRate = rate;
  r.slideWidth = width;
  r.slideHeight = height;
  int32_t handled = 0;
  r.handled = &handled;

  driver::Settings().DisplayListEnabled = 1;
  swf::MovieFilePair pair = swf::CreateMovieFilePair(MoviePath());
  if (!pair.MovieOpen()) abort();
  transitions::TransitionDispatch(pair, r);
  swf::CloseMovieFilePair(pair);
  if (handled != (pick < table.size() ? 1 : 0)) abort();
  return 0;
}
