// Fuzzes the glyph-outline walker with arbitrary outline bytes (the font layer's GGO_NATIVE form):
// headers, record counts and points of any value. The first byte also picks the placement
// (mirrored, turned origin, shifted), as vertical text uses them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/swf/output.h"
#include "engine/text/glyphwriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  text::GlyphPlacement placement;
  if (size > 0) {
    placement.mirror = (data[0] & 1) != 0 ? 40.0 : 0.0;
    placement.yOrigin = (data[0] & 2) != 0 ? -40.0 : 0.0;
    placement.xShift = (data[0] & 4) != 0 ? -15.0 : 0.0;
    ++data;
    --size;
  }
  swf::Bytes shape{0x10};
  swf::BitWriterState state;
  std::string path;
  text::WalkGlyphOutline(data, size, placement, shape, state, path);
  swf::WriteBits(shape, 6, 0, &state);
  swf::FlushBits(shape, &state);
  return 0;
}
