/*
 * Swaps a whole text for one character per non-empty paragraph, and back again. The split writes
 * the swap into frame 0 of an animation, ahead of what that frame already held; the rejoin writes
 * the reverse into the fragment for the end of all animations. Both compute ids and depths through
 * ForEachParagraph from the same depth base, so the rejoin removes exactly the depths the split
 * filled.
 */
#include "engine/effects/paragraphs.h"

#include <algorithm>
#include <functional>

#include "engine/assembly/fragments.h"
#include "engine/core/tempfiles.h"
#include "engine/effects/dispatcher.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/shaperecords.h"
#include "platform/fs.h"

namespace effects {
namespace {

// Each non-empty paragraph: its character and depth.
void ForEachParagraph(const driver::SlideObject& t, uint16_t depthBase,
                      const std::function<void(uint16_t id, uint16_t depth)>& visit) {
  // An id skips one character for each earlier non-empty paragraph and one for each earlier glyph;
  // a depth skips two per glyph. With characterId 10, pieceCount 4 and glyph counts 3, 0, 2, the
  // visits are id 14 at base + 1 and id 18 at base + 7.
  uint16_t glyphs = 0, nonEmpty = 0;
  const uint16_t count = std::min<uint16_t>(t.paragraphCount, driver::kMaxParagraphs);
  for (uint16_t j = 0; j < count; ++j) {
    const uint16_t g = t.paragraphGlyphs[j];
    if (g > 0) {
      visit(static_cast<uint16_t>(t.characterId + t.pieceCount + nonEmpty + glyphs),
            static_cast<uint16_t>(depthBase + 2 * glyphs + 1));
      ++nonEmpty;
    }
    glyphs = static_cast<uint16_t>(glyphs + g);
  }
}

// The text part is the table entry right after the object's own. Null means there is no such entry
// or it has no pieces.
const driver::SlideObject* TextPart(const EffectRequest& r) {
  const size_t t = size_t{r.objectIndex} + 1;
  if (t >= r.objectTable.size() || r.objectTable[t].pieceCount == 0) return nullptr;
  return &r.objectTable[t];
}

}  // namespace

int32_t WriteParagraphSplit(const EffectRequest& r) {
  const driver::SlideObject* t = TextPart(r);
  if (t == nullptr) return 0;
  const uint16_t a = static_cast<uint16_t>(r.animationNumber + 1);
  const uint16_t base = EffectDepthBase(r.objectTable, uint32_t{r.objectIndex} + 1);
  const std::string saved = assembly::kTextBackgroundCopy;
  // A paragraph animation whose generator wrote no frame 0: the exchange is all of it, and no
  // earlier text's saved frame may follow it.
  const bool generatorFrame =
      platform::fs::IsRegularFile(r.workFolder + assembly::AnimFrameFragmentName(a, 0));
  // The existing frame is set aside before the fragment is created anew under the same name.
  if (generatorFrame) {
    assembly::CopyAnimFrameFragment(r.workFolder, a, 0, saved);
    driver::RegisterTempFile(r.workFolder + saved, r.workFolder);
    driver::RegisterTempFile(r.workFolder + saved + ".xml", r.workFolder);
  }
  swf::MovieFilePair pair = assembly::CreateAnimFrameFragment(r.workFolder, a, 0);
  // The first non-empty paragraph takes this same depth, so the whole text has to leave first.
  swf::WriteRemoveObject2(pair, static_cast<uint16_t>(base + 1));
  ForEachParagraph(*t, base, [&](uint16_t id, uint16_t depth) {
    swf::WritePlaceObject2(pair, id, depth, t->x, t->y, t->rotation, t->alpha);
  });
  swf::CloseMovieFilePair(pair);
  // Appended only after the pair is closed, so the saved tags act on paragraphs already placed.
  if (generatorFrame) assembly::AppendFileToAnimFrameFragment(r.workFolder, a, 0, saved);
  return 0;
}

int32_t WriteParagraphRejoin(const EffectRequest& r) {
  const driver::SlideObject* t = TextPart(r);
  if (t == nullptr) return 0;
  const uint16_t base = EffectDepthBase(r.objectTable, uint32_t{r.objectIndex} + 1);
  const uint16_t depth = static_cast<uint16_t>(base + 1);
  swf::MovieFilePair pair = assembly::OpenAnimAllEndFragment(r.workFolder);
  ForEachParagraph(*t, base, [&](uint16_t, uint16_t d) { swf::WriteRemoveObject2(pair, d); });
  if (t->visibleAtEnd != 0) {
    swf::WritePlaceObject2(pair, t->characterId, depth, t->x, t->y, t->rotation, t->alpha);
  } else {
    // A text not visible at the end is still placed, but shifted out by its own size.
    swf::WritePlaceObject2(pair, t->characterId, depth, -t->width, -t->height, 0, t->alpha);
  }
  // -1 means no recolouring. The recolour addresses the depth just filled, so it must follow the
  // placement.
  if (t->endFillColor != -1) {
    swf::WritePlaceObject2Recolor(pair, static_cast<uint16_t>(t->pieceCount - 1), depth,
                                  static_cast<uint32_t>(t->fillColor),
                                  static_cast<uint32_t>(t->endFillColor));
  }
  swf::CloseMovieFilePair(pair);
  return 0;
}

}  // namespace effects
