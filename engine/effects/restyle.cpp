/*
 * Rebuilds a text from its stored glyph table with one aspect changed, and runs the effect that
 * shows the copy in place of the text. WriteRestyleEffect fills one RestyleRequest, asks
 * CanRestyleText first so that the ids can be settled before anything is written, and passes
 * callbacks to WriteEffectFrames. Those callbacks define the copy through WriteRestyledText, then
 * swap characters depth by depth. Both halves work out ids from the counter behind
 * nextCharacterId, so nothing else may take an id between the check and the write.
 */
#include "engine/effects/restyle.h"

#include <string>

#include "engine/core/log.h"
#include "engine/effects/frame.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/glyphtables.h"
#include "engine/text/fonttag.h"
#include "engine/text/glyphwriter.h"
#include "platform/fs.h"

namespace effects {

namespace {

// The table's first n records, or false (logged) when no copy can be made.
bool ReadRecords(const RestyleRequest& r, std::string& table) {
  // Without a counter there are no ids to give out; this exit logs nothing.
  if (r.nextCharacterId == nullptr) return false;
  const uint32_t font = *r.nextCharacterId;
  // The counter itself must still fit 16 bits after the copy. From 65000, 533 records end at 65535
  // and pass, 534 are refused. The sum is made in 32 bits, so it cannot wrap past the test.
  if (font == 0 || font + r.records + 2u > 0xFFFFu) {
    driver::LogError("restyled text past character id 65535 is left out");
    return false;
  }
  // The records before the text's own count too, since reading starts at the head of the file:
  // firstRecord 5 with 3 records needs 8. A longer table is accepted.
  const size_t wanted = (size_t{r.firstRecord} + r.records) * swf::kGlyphRecordSize;
  if (!platform::fs::ReadFile(swf::GlyphTableFileName(r.workFolder, r.tableKey), table) ||
      table.size() < wanted) {
    driver::LogError("glyph table of text " + std::to_string(r.tableKey) +
                     " is missing or short; no restyled copy");
    return false;
  }
  return true;
}

}  // namespace

// Reads the table and drops it, so a copy that is made reads the file twice. The answer holds for
// the later write only while the file and the counter stay as they are.
bool CanRestyleText(const RestyleRequest& request) {
  std::string table;
  return ReadRecords(request, table);
}

bool WriteRestyledText(swf::MovieFilePair& pair, const RestyleRequest& r) {
  std::string table;
  if (!ReadRecords(r, table)) return false;
  // Every id below derives from this one value; the counter moves on only after the whole copy is
  // written.
  const uint32_t font = *r.nextCharacterId;
  swf::CreateCodeTableFile(r.workFolder);
  // The HTML5 player knows a text, its characters after it, by its block: the copy is one too.
  if (swf::DisplayListOn()) swf::WriteDisplayLine(pair, "<string>");
  // k counts from 1 for the file and glyph numbers, so the record and box indexes take one off:
  // with firstRecord 4, k = 1 reads record 4.
  for (uint32_t k = 1; k <= r.records; ++k) {
    const swf::GlyphRecord g =
        swf::DecodeGlyphRecord(reinterpret_cast<const uint8_t*>(table.data()) +
                               (size_t{r.firstRecord} + k - 1) * swf::kGlyphRecordSize);
    text::CharGlyph c;
    c.code = g.code;
    c.size = static_cast<uint32_t>(g.fontSize);
    c.face = r.change == RestyleChange::Font ? r.fontName : g.fontName;
    c.color = r.change == RestyleChange::BoldItalicUnderline ? r.color : g.color;
    c.backColor = r.backgroundColor;
    switch (r.change) {
      case RestyleChange::Bold:
        // The bits are added, so a glyph that is already bold, or has other styles, keeps them.
        c.style = g.style | swf::kGlyphBold;
        break;
      case RestyleChange::BoldItalicUnderline:
        c.style = g.style | swf::kGlyphBold | swf::kGlyphItalic | swf::kGlyphUnderline;
        break;
      case RestyleChange::Underline:
        c.style = g.style | swf::kGlyphUnderline;
        break;
      case RestyleChange::Style:
        // Bits 3 to 6 of the record survive and the low three are replaced: style 0x09 with
        // styleBits 2 gives 0x0A, so bold goes and italic comes.
        c.style = (g.style & 0x78) | r.styleBits;
        break;
      case RestyleChange::Font:
        c.style = g.style;
        break;
    }
    // Boxes have their own offset, apart from firstRecord. A glyph past the view gets an empty box
    // but is still written, which keeps the ids in step with the records.
    const size_t index = size_t{r.firstGlyph} + k - 1;
    const text::GlyphBox box = index < r.glyphBoxTable.size() ? r.glyphBoxTable[index]
                                                              : text::GlyphBox{};
    c.x = static_cast<int16_t>(box.left);
    c.y = static_cast<int16_t>(box.top);
    c.width = static_cast<int16_t>(box.right) - static_cast<int16_t>(box.left);
    c.height = static_cast<uint32_t>(static_cast<int16_t>(box.bottom) - static_cast<int16_t>(box.top));
    c.baseline = g.baseline;
    c.workFolder = r.workFolder;
    c.fileNumber = static_cast<int32_t>(k);
    c.glyphNumber = static_cast<int32_t>(k);
    c.rotation = g.escapement;
    c.vertical = g.vertical;
    c.shadow = {g.shadowOn, g.shadowColor, g.shadowX, g.shadowY, g.shadowTransparency};
    c.line = {g.lineOn, g.lineWeight, g.lineColor, g.lineTransparency};
    c.fontId = static_cast<uint16_t>(font);
    text::WriteCharGlyph(pair, c);
  }
  text::WriteFontAndText(pair, r.records, r.workFolder, {}, static_cast<uint16_t>(font));
  if (swf::DisplayListOn()) {
    for (const char* line : {"<paragraph>0</paragraph>", "<paracount></paracount>"})
      swf::WriteDisplayLine(pair, line);
    // Names the whole text's character, one past the font.
    swf::WriteDisplayLine(pair,
                          swf::Format("<id>%u</id>", static_cast<unsigned>((font + 1) & 0xFFFF)));
    swf::WriteDisplayLine(pair, "</string>");
  }
  *r.nextCharacterId = static_cast<uint16_t>(font + r.records + 2u);
  return true;
}

int32_t WriteRestyleEffect(const EffectGeneratorArgs& a, const RestyleEffectPlan& plan) {
  const bool zeroRule = !plan.keepCopy && a.duration == 0.0;
  const uint16_t frames = EffectFrameCount(a.duration);
  BuildMode mode = ChooseBuildMode(a.glyphCount, a.textUnit);
  if (plan.wholeOnlyForWholeUnits && a.glyphCount == 0 && a.textUnit != 0 && a.textUnit != 3)
    mode = BuildMode::Nothing;
  RestyleRequest request;
  // A text without a separate table key is looked up under its own character id.
  request.tableKey = a.glyphTableKey != 0 ? a.glyphTableKey : a.characterId;
  request.firstRecord = a.glyphTableFirst;
  request.nextCharacterId = a.nextCharacterId;
  request.workFolder = a.workFolder;
  request.records = a.glyphCount;
  request.glyphBoxTable = a.glyphBoxTable;
  request.firstGlyph = a.firstGlyph;
  request.change = plan.change;
  request.color = plan.color;
  request.styleBits = a.styleBits;
  request.fontName = a.fontName;
  request.backgroundColor = a.backgroundColor;
  // A whole text without frames makes no copy (a copy nothing shows would still take ids, and an
  // id handed back for it would name nothing the movie defines); by character or word the copy
  // goes into frame 0 and the end fragment places it, frames or not.
  const bool made = mode != BuildMode::Nothing && (frames > 0 || mode != BuildMode::WholeObject) &&
                    CanRestyleText(request);
  // The counter's present value goes to the font, so the text gets the next one: from 40 the font
  // is 40, the text 41 and glyph 0 is 42. It has to be read here, as writing the copy advances the
  // counter. When made is true, CanRestyleText has already ruled out a null counter.
  const uint16_t copy = made ? static_cast<uint16_t>(*a.nextCharacterId + 1) : a.characterId;
  const uint16_t after = made && (plan.keepCopy || zeroRule) ? copy : a.characterId;
  // Set ahead of the early return, so the caller gets a valid id even when no frames are written.
  if (a.finalCharacterId != nullptr) *a.finalCharacterId = after;
  if (mode == BuildMode::Nothing) return 0;

  const uint32_t last = frames - 1u;  // used only for frames > 0
  // A depth holds one character, so the old one is removed before the other is placed. Position,
  // rotation and alpha are the same for both, which leaves only the look to change.
  const auto swap = [&](swf::MovieFilePair& pair, uint16_t depth, uint16_t character) {
    swf::WriteRemoveObject2(pair, depth);
    swf::WritePlaceObject2(pair, character, depth, a.x, a.y, a.rotation, a.alpha);
  };
  EffectSteps s;
  s.frames = frames;
  s.unitSpacing = plan.unitSpacing;
  // With 5 frames the copy is defined at step 0, shown at step 1, and the final character placed
  // at step 4. With 2 frames step 1 is also the last, so only the final swap is written.
  s.whole = [&](swf::MovieFilePair& pair, uint32_t i, uint32_t) {
    if (!made) return;
    if (i == 0) WriteRestyledText(pair, request);
    if (i == 1 && frames != 2) swap(pair, ObjectDepth(a), copy);
    if (i == last) swap(pair, ObjectDepth(a), after);
  };
  s.firstFrameLead = [&](swf::MovieFilePair& pair) {
    if (made) WriteRestyledText(pair, request);
  };
  // Glyph ids follow the whole text's id in the copy and in the original alike, so the same offset
  // 1 + g serves both.
  s.unitStep = [&](swf::MovieFilePair& pair, const EffectUnit&, uint32_t g, uint32_t k,
                   uint32_t) {
    if (!made) return;
    if (k == 1 && frames != 2) swap(pair, GlyphDepth(a, g), static_cast<uint16_t>(copy + 1 + g));
    if (k == last) swap(pair, GlyphDepth(a, g), static_cast<uint16_t>(after + 1 + g));
  };
  s.endX = a.x;
  s.endY = a.y;
  s.endCharacter = after;
  return WriteEffectFrames(a, s);
}

}  // namespace effects
