/*
 * Runs one animation request as up to two passes, first over an object's own record and then over
 * its text's, and stores the results in the object table. EffectDispatch decides which passes run
 * and fills a Pass with the record and its standard arguments; RunPass looks up the effect, lets
 * FormArgs adapt a copy of the arguments, calls the generator and then updates the record. The
 * table is the shared state: the text pass sees the object's record as the whole pass left it, and
 * a later request on the same table starts from what was stored here.
 */
#include "engine/effects/dispatcher.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/effects/aftereffects.h"
#include "engine/effects/args.h"
#include "engine/effects/generators.h"
#include "engine/effects/mediaplay.h"
#include "engine/effects/paragraphs.h"
#include "engine/effects/sound.h"
#include "engine/effects/table.h"
#include "engine/effects/textunits.h"
#include "engine/effects/visibility.h"
#include "engine/input/exportpages.h"

namespace effects {

uint16_t EffectDepthBase(std::span<const driver::SlideObject> table, uint32_t records) {
  uint16_t base = 1;
  const size_t count = std::min<size_t>(records, table.size());
  for (size_t j = 0; j < count; ++j) {
    const uint16_t n = table[j].pieceCount;
    // A record of n pieces has n - 1 glyphs and takes two depths for each, the same stride the
    // paragraph code uses in 2 * before; a lone piece still takes two. Counts of 3, 1 and 0 give 1
    // + 4 + 2 + 0 = 7.
    base = static_cast<uint16_t>(base + (n == 0 ? 0 : n == 1 ? 2 : 2 * n - 2));
  }
  return base;
}

namespace {

using driver::pagescan::TruncateToInt32;

// One pass: its record, its argument list in the standard form and what the forms add from it.
struct Pass {
  uint8_t which = kWholePass;
  uint16_t recordIndex = 0;
  driver::SlideObject* record = nullptr;
  EffectGeneratorArgs args;
  // Copied from the record before the generator runs; the colour forms start from it and so does
  // the Dim after-effect.
  int32_t fillColor = 0;
};

// (int)(size x scale), the size taken as unsigned 16 bits.
int32_t ScaledSize(int16_t size, double scale) {
  return TruncateToInt32(static_cast<uint16_t>(size) * scale);
}

// The box widened to cover another record's box (strict: the edge must pass `from`).
int32_t Widened(int32_t size, int16_t from, int16_t otherPos, int16_t otherSize, bool strict) {
  // Only the right or bottom edge can grow; the position stays. With size 100 at 50 and another
  // box of 80 at 120, reach is 200 and the result 150. A box that ends at 30 lies before 50 and
  // leaves 100.
  const int32_t reach = int32_t{otherPos} + static_cast<uint16_t>(otherSize);
  if (strict ? reach <= from : reach < from) return size;
  const int32_t e = reach - from;
  return static_cast<uint16_t>(e) > static_cast<uint16_t>(size) ? static_cast<uint16_t>(e) : size;
}

// Fills what both passes take alike from the request and the record. The character, glyph and word
// range, depth, box and animation number differ by pass, so EffectDispatch sets them afterwards.
void FillStandard(EffectGeneratorArgs& g, const EffectRequest& r, const driver::SlideObject& rec) {
  g.workFolder = r.workFolder;
  g.wordTable = r.wordTable;
  g.glyphBoxTable = r.glyphBoxTable;
  g.x = rec.x;
  g.y = rec.y;
  g.rotation = rec.rotation;
  g.alpha = static_cast<uint16_t>(rec.alpha);
  g.scaleX = rec.scaleX;
  g.scaleY = rec.scaleY;
  g.slideWidth = r.slideWidth;
  g.slideHeight = r.slideHeight;
  g.direction = r.direction;
  g.buildType = r.buildType;
  g.duration = r.duration;
  g.textUnit = r.textUnit;
  g.unitDelay = r.unitDelay;
}

// The list of a row's form: the standard values with the form's changes and extras.
EffectGeneratorArgs FormArgs(EffectForm form, const Pass& p, const EffectRequest& r,
                             const driver::SlideObject& shape, int16_t* endX, int16_t* endY,
                             int32_t* endColor, uint16_t* finalId) {
  // The form changes a copy: p.args stays in the standard form, which the after-effects in RunPass
  // still read.
  EffectGeneratorArgs g = p.args;
  const auto shortForm = [&g] {
    g.glyphBoxTable = {};
    g.firstGlyph = 0;
  };
  const auto startPosition = [&] {
    g.x = p.record->startX;
    g.y = p.record->startY;
  };
  const auto colour = [&](int32_t start) {
    g.startColor = start;
    g.presetCounters = r.presetCounters;
    g.exportFilesFolder = r.exportFilesFolder;
    g.slideNumber = r.slideNumber;
  };
  const auto restyle = [&] {
    g.backgroundColor = p.record->backgroundColor;
    g.glyphTableKey = p.record->characterId;
    g.direction.clear();
    g.nextCharacterId = r.nextCharacterId;
    // Points at a local of RunPass, which reads it back after the generator returns, so it is good
    // for that call only.
    g.finalCharacterId = finalId;
  };
  switch (form) {
    case EffectForm::Standard:
      break;
    case EffectForm::Short:
      shortForm();
      break;
    case EffectForm::Appear:
      shortForm();
      g.animationTo = r.animationTo;
      // Only the generator gets build type 0; ApplyVisibility still uses the request's own.
      g.buildType = 0;
      break;
    case EffectForm::Size:
      shortForm();
      g.byX = r.byX;
      g.byY = r.byY;
      g.buildType = 0;
      break;
    case EffectForm::Path:
    case EffectForm::Wave:
      if (form == EffectForm::Path) shortForm();
      startPosition();
      g.motionPath = r.motionPath;
      g.endX = endX;
      g.endY = endY;
      break;
    case EffectForm::Rotation:
      startPosition();
      g.animationTo = r.animationTo;
      g.direction.clear();
      break;
    case EffectForm::Opacity:
      g.animationTo = r.animationTo;
      g.direction.clear();
      break;
    case EffectForm::Mask:
      g.nextCharacterId = r.nextCharacterId;
      break;
    case EffectForm::Wheel:
      g.direction.clear();
      g.subType = r.subType;
      g.nextCharacterId = r.nextCharacterId;
      break;
    case EffectForm::Colour:
      colour(p.fillColor);
      break;
    case EffectForm::ColourResult:
      colour(p.fillColor);
      g.endColorOut = endColor;
      break;
    case EffectForm::LineColour:
      colour(shape.lineColor);
      break;
    case EffectForm::FontColour:
      colour(p.fillColor);
      g.unitDelayAbsolute = r.unitDelayAbsolute;
      break;
    case EffectForm::GrowColour:
      colour(p.fillColor);
      g.shapeKind = p.record->shapeKind;
      g.textPass = p.which == kTextPass ? 1 : 0;
      break;
    case EffectForm::Tint:
      g.startColor = p.fillColor;
      break;
    case EffectForm::Restyle:
      restyle();
      break;
    case EffectForm::RestyleFont:
      restyle();
      g.fontName = r.fontName;
      break;
    case EffectForm::RestyleStyle:
      restyle();
      g.styleBits = r.styleBits;
      break;
    case EffectForm::RestylePreset:
      restyle();
      g.presetCounters = r.presetCounters;
      g.exportFilesFolder = r.exportFilesFolder;
      g.slideNumber = r.slideNumber;
      break;
  }
  return g;
}

void ApplyVisibility(EffectVisibility v, const EffectRequest& r, uint16_t index) {
  switch (v) {
    case EffectVisibility::EntranceExit:
      ApplyEntranceExitState(r.objectTable, index, r.buildType);
      break;
    case EffectVisibility::Emphasis:
      ApplyEmphasisState(r.objectTable, index);
      break;
    case EffectVisibility::Transient:
      ApplyTransientState(r.objectTable, index, r.buildType);
      break;
    case EffectVisibility::None:
      break;
  }
}

// The object keeps its centre while it takes byX, byY percent.
void UpdateSize(driver::SlideObject& rec, const EffectRequest& r, const Pass& p) {
  rec.scaleX = r.byX / 100.0;
  rec.scaleY = r.byY / 100.0;
  const uint16_t w = static_cast<uint16_t>(p.args.width), h = static_cast<uint16_t>(p.args.height);
  // The new scale must be set first, as the shift uses it. At x = 100 with a pass width of 200,
  // 150 percent gives 100 - 0.5 * 200 / 2 = 50.
  rec.x = static_cast<int16_t>(TruncateToInt32(rec.x - (rec.scaleX - 1.0) * w / 2.0));
  rec.y = static_cast<int16_t>(TruncateToInt32(rec.y - (rec.scaleY - 1.0) * h / 2.0));
}

// The object turns about its top-left corner: the corner moves so that the turned object keeps
// the centre it had at its start position.
void UpdateRotation(driver::SlideObject& rec, const EffectRequest& r, const Pass& p,
                    const driver::SlideObject& shape) {
  const double a = static_cast<uint16_t>(rec.rotation) + r.animationTo;
  // A negative sum is brought round by one turn: 30 with -90 gives -60, stored as 300. A sum above
  // 360 is kept as it is, since sine and cosine repeat.
  rec.rotation = static_cast<int16_t>(
      a >= 0.0 ? TruncateToInt32(a) : TruncateToInt32(rec.rotation + 360 + r.animationTo));
  const double angle = static_cast<uint16_t>(rec.rotation) * 3.1415926535 / 180.0;
  double hw = 0.0, hh = 0.0;
  if (p.which == kWholePass) {
    hw = static_cast<uint16_t>(shape.width) / 2;
    hh = static_cast<uint16_t>(shape.height) / 2;
  } else {
    hw = (int32_t{rec.width} + rec.textOffsetX) / 2;
    hh = (int32_t{rec.height} + rec.textOffsetY) / 2;
  }
  // The rotation is the total so far, so the shift is taken from the start position and not from x
  // and y, which would add up the shifts of earlier turns. For 90 degrees, start (100, 100) and
  // halves 50 and 20, x comes to about 100 + 20 + 50 = 170 and y to about 100 - 50 + 20 = 70.
  rec.x = static_cast<int16_t>(
      TruncateToInt32(rec.startX + std::sin(angle) * hh + (1.0 - std::cos(angle)) * hw));
  rec.y = static_cast<int16_t>(
      TruncateToInt32(rec.startY - std::sin(angle) * hw + (1.0 - std::cos(angle)) * hh));
}

// The name chain, the no-match rule and the after-effect of one pass.
void RunPass(Pass& p, const EffectRequest& r, driver::SlideObject& shape) {
  driver::SlideObject& rec = *p.record;
  bool matched = false;
  if (p.which == kWholePass && r.effectName == "MediaPlay") {
    matched = PlayMediaRecord(r, shape, p.args.depthBase, false, false);
  }
  const EffectNameRow* row = FindEffectRow(r.effectName, p.which);
  if (row != nullptr && row->generator != nullptr) {
    // These start at the record's present position, so a generator that leaves them alone moves
    // nothing.
    int16_t endX = rec.x, endY = rec.y;
    int32_t endColor = 0;
    uint16_t finalId = 0;
    row->generator(FormArgs(row->form, p, r, shape, &endX, &endY, &endColor, &finalId));
    // A paragraph's copy is not its text's: the rejoin puts the whole text back at the end.
    if (row->update == EffectRecordUpdate::FinalCharacterId && r.paragraph == 0) {
      rec.finalCharacterId = finalId;
    }
    ApplyVisibility(row->visibility, r, p.recordIndex);
    switch (row->update) {
      case EffectRecordUpdate::EndPosition:
        rec.x = endX;
        rec.y = endY;
        break;
      case EffectRecordUpdate::EndFillFromOut:
        // Goes to the object's record even from a text pass, unlike TextEndFill, which writes to
        // the pass's own record.
        shape.endFillColor = endColor;
        break;
      case EffectRecordUpdate::EndLineColor:
        if (p.which == kWholePass) shape.endLineColor = shape.lineColor;
        break;
      case EffectRecordUpdate::TextEndFill:
        rec.endFillColor = rec.fillColor;
        break;
      case EffectRecordUpdate::Size:
        UpdateSize(rec, r, p);
        break;
      case EffectRecordUpdate::Rotation:
        UpdateRotation(rec, r, p, shape);
        break;
      case EffectRecordUpdate::FinalCharacterId:
      case EffectRecordUpdate::None:
        break;
    }
    matched = true;
  }
  if (!matched) {
    // Without a generator for the name, the pass follows the request's motion path if there is one
    // and otherwise holds; either way the record gets the emphasis state.
    if (!r.motionPath.empty()) {
      int16_t endX = rec.x, endY = rec.y;
      WriteEffectMotionPath(
          FormArgs(EffectForm::Path, p, r, shape, &endX, &endY, nullptr, nullptr));
      ApplyEmphasisState(r.objectTable, p.recordIndex);
      rec.x = endX;
      rec.y = endY;
    } else {
      WriteEffectHold(FormArgs(EffectForm::Short, p, r, shape, nullptr, nullptr, nullptr, nullptr));
      ApplyEmphasisState(r.objectTable, p.recordIndex);
    }
  }
  // The after-effect comes last, for matched and fallback passes alike, so that its end colour or
  // hidden state replaces what the updates above stored.
  if (r.afterEffect == "Dim") {
    WriteAfterEffectDim(p.args, p.fillColor, r.dimColor);
    rec.endFillColor = r.dimColor;
  } else if (r.afterEffect == "Hide") {
    WriteAfterEffectHide(p.args, r.unitDelayAbsolute);
    rec.visibleAtEnd = 0;
  } else if (r.afterEffect == "HideOnClick") {
    WriteAfterEffectHideOnClick(p.args);
    rec.visibleAtEnd = 0;
  }
}

}  // namespace

int32_t EffectDispatch(const EffectRequest& r) {
  const size_t s = r.objectIndex;
  if (s >= r.objectTable.size()) return 0;
  driver::SlideObject& shape = r.objectTable[s];
  // The text part is the record after the object; the last z-order has none.
  driver::SlideObject* text =
      s < driver::kLastZOrder && s + 1 < r.objectTable.size() ? &r.objectTable[s + 1] : nullptr;
  const uint16_t p = r.paragraph;
  // Paragraphs count from 1, and 0 means the text as a whole. The limit is checked before
  // paragraphGlyphs[p - 1] is read below.
  const bool paragraphKnown = p <= driver::kMaxParagraphs;

  // Whether the whole-object pass runs.
  bool whole = r.textUnit == 0 || r.animateBackground == "True";
  // The order matters: a paragraph request first turns the whole-object pass off, then MediaPlay
  // with a sound or movie, or ChangeFillColor, turns it back on.
  if (p != 0) whole = false;
  if (r.effectName == "MediaPlay" && (shape.soundNumber != 0 || shape.movieNumber != 0)) {
    whole = true;
  }
  if (r.effectName == "ChangeFillColor") whole = true;
  const bool wholeRuns = shape.pieceCount != 0 && whole;
  // A text marked as animated by paragraph sits out a request that names no paragraph.
  const bool textRuns = text != nullptr && text->pieceCount != 0 && paragraphKnown &&
                        !(text->byParagraph == 1 && p == 0);

  if (wholeRuns) {
    Pass pass;
    pass.which = kWholePass;
    pass.recordIndex = r.objectIndex;
    pass.record = &shape;
    EffectGeneratorArgs& g = pass.args;
    FillStandard(g, r, shape);
    g.characterId = shape.characterId;
    g.glyphCount = static_cast<uint16_t>(shape.pieceCount - 1);
    g.firstWord = shape.firstWord;
    g.lastWord = shape.lastWord;
    g.firstGlyph = shape.firstGlyph;
    g.depthBase = EffectDepthBase(r.objectTable, r.objectIndex);
    g.width = ScaledSize(shape.width, shape.scaleX);
    g.height = ScaledSize(shape.height, shape.scaleY);
    if (textRuns) {
      g.width = Widened(g.width, shape.x, text->x, text->width, false);
      g.height = Widened(g.height, shape.y, text->y, text->height, false);
    }
    g.animationNumber = r.animationNumber;
    pass.fillColor = shape.fillColor;
    RunPass(pass, r, shape);
  }

  // A clip of the media table plays whether or not the pass ran; after it, as the pass's
  // generator made the animation's fragments afresh and the clip's frames join them.
  if (shape.mediaSlot != 0 && r.effectName == "MediaPlay" &&
      size_t{shape.mediaSlot} - 1 < r.mediaTable.size()) {
    // Slots count from 1: slot 1 is entry 0 of the media table and plays with 9799 as its depth
    // base.
    PlayMediaRecord(r, r.mediaTable[shape.mediaSlot - 1],
                    static_cast<uint16_t>(9798 + shape.mediaSlot), true, wholeRuns);
  }

  // The text pass's unit values, also for the closing sound step when it does not run.
  uint16_t textGlyphs = 0, textFirstWord = 0, textLastWord = 0;
  if (text != nullptr) {
    textGlyphs = static_cast<uint16_t>(text->pieceCount - 1);
    textFirstWord = text->firstWord;
    textLastWord = text->lastWord;
  }
  if (textRuns) {
    Pass pass;
    pass.which = kTextPass;
    pass.recordIndex = static_cast<uint16_t>(r.objectIndex + 1);
    pass.record = text;
    EffectGeneratorArgs& g = pass.args;
    FillStandard(g, r, *text);
    g.characterId = text->characterId;
    g.glyphCount = static_cast<uint16_t>(text->pieceCount - 1);
    g.firstWord = text->firstWord;
    g.lastWord = text->lastWord;
    g.firstGlyph = text->firstGlyph;
    g.depthBase = EffectDepthBase(r.objectTable, uint32_t{r.objectIndex} + 1);
    if (p != 0) {
      // Suppose 13 pieces, paragraphs of 5, 0 and 7 glyphs, and p = 3. Then before is 5 and
      // nonEmpty 1, so the character is characterId + 13 + 5 + 1, the first glyph moves by 5 and
      // the depth by 10. The sum implies ids laid out after the text's own pieces, each earlier
      // non-empty paragraph taking one more than its glyph count.
      uint16_t before = 0, nonEmpty = 0;
      for (uint16_t j = 0; j + 1 < p; ++j) {
        before = static_cast<uint16_t>(before + text->paragraphGlyphs[j]);
        if (text->paragraphGlyphs[j] > 0) ++nonEmpty;
      }
      const uint16_t glyphs = text->paragraphGlyphs[p - 1];
      WordRangeOfGlyphs(r.wordTable, text->firstWord, before, glyphs, &g.firstWord, &g.lastWord);
      g.characterId =
          static_cast<uint16_t>(text->characterId + text->pieceCount + before + nonEmpty);
      g.glyphCount = glyphs;
      g.firstGlyph = static_cast<uint16_t>(text->firstGlyph + before);
      g.depthBase = static_cast<uint16_t>(g.depthBase + 2 * before);
      g.glyphTableFirst = before;
    }
    g.width = ScaledSize(text->width, text->scaleX);
    g.height = ScaledSize(text->height, text->scaleY);
    // The whole pass may have moved the object by now, so its box is read here at the updated
    // position.
    if (shape.pieceCount != 0 && whole) {
      g.width = Widened(g.width, text->x, shape.x, shape.width, true);
      g.height = Widened(g.height, text->y, shape.y, shape.height, true);
    }
    // The text pass takes the next number, so its fragments stay apart from those of the
    // whole-object pass; one request can thus use two animation numbers.
    g.animationNumber = static_cast<uint16_t>(r.animationNumber + 1);
    pass.fillColor = text->fillColor;
    textGlyphs = g.glyphCount;
    textFirstWord = g.firstWord;
    textLastWord = g.lastWord;
    RunPass(pass, r, shape);
  }

  // Closing steps.
  if (r.soundCharacterId != 0) WriteEffectSound(r, textGlyphs, textFirstWord, textLastWord);
  if (r.afterEffect != "Dim" && r.afterEffect != "HideOnClick") {
    ClearNextStepFragments(r.workFolder, r.animationNumber);
  }
  // The flags kept in the text's record stop a later request from splitting or rejoining again.
  // The split is tested first, so a request that meets both conditions splits before it rejoins.
  if (text != nullptr && r.firstParagraphAnimation == 1 && text->paragraphsSplit == 0) {
    WriteParagraphSplit(r);
    text->paragraphsSplit = 1;
  }
  if (text != nullptr && p != 0 && text->pieceCount != 0 && text->paragraphsRejoined == 0) {
    WriteParagraphRejoin(r);
    text->paragraphsRejoined = 1;
  }
  return 0;
}

}  // namespace effects
