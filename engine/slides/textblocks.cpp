/*
 * Turns the description file's text keys into glyphs, text blocks, slide object records and link
 * buttons. Most handlers only store a scaled value in the conversion's TextFlow, which also holds
 * the current character and bullet; the end keys then write from it. CHAREND and BULLETEND write
 * glyphs and their boxes, and STRINGEND writes the block, fills the object record at the text's
 * z-order and makes the buttons of its links. STRINGSTART has to come first, and frame keys before
 * character keys, because character positions are stored relative to the frame. Words, boxes and
 * hot-spots run on through the texts of a slide.
 */
#include "engine/slides/textblocks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/assembly/buttons.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/picconvert.h"
#include "engine/assembly/sprites.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/core/utils.h"
#include "engine/input/descriptionlines.h"
#include "engine/input/exportpages.h"
#include "engine/slides/conversion.h"
#include "engine/slides/objectbuttons.h"
#include "engine/slides/slidesound.h"
#include "engine/swf/shaperecords.h"
#include "engine/text/bullets.h"
#include "engine/text/fontmeasure.h"
#include "engine/text/fonttag.h"

namespace driver {
namespace {

TextFlow& Flow(Conversion& c) { return c.slides.text; }
CharacterValues& Char(Conversion& c) { return c.slides.text.character; }
BulletValues& Bullet(Conversion& c) { return c.slides.text.bullet; }

// The scale counts in ten-thousandths, so 10000 leaves a value as it is. The integer division
// drops the remainder: 301 at a scale of 5000 gives 150.
uint32_t Scaled(const Conversion& c, uint32_t value) { return value * c.header.sizeScale / 10000; }
// The fraction is scaled before it is cut off, so 10.5 at a scale of 20000 gives 21 and not 20.
// Results outside 32 bits stop at the nearest limit.
int32_t ScaledReal(const Conversion& c, const std::string& v) {
  const int64_t t = swf::TruncateToInt64(ReadReal(v) * c.header.sizeScale / 10000);
  return static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}
// A signed decimal integer (base 10), saturating at the 32-bit ends.
int32_t ReadSigned(const std::string& v) {
  const long long n = std::strtoll(v.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}
// Sums and differences of description-file values, kept in 32 bits.
int32_t Int32Of(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Saturates instead of wrapping, because the record's positions have 16 bits: 40000 becomes 32767,
// where a plain cast would give a negative position.
int16_t Int16Of(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

void Progress(const std::string& text) {
  if (Settings().SILENTMODE != 0) return;
  ReportProgressText(text.c_str());
  DoEvent();
}

// The pair and the id counter belong to whichever movie is current, so in divided output the
// switch to the slide movie has to come before either is used.
swf::MovieFilePair& Pair(Conversion& c) { return c.movies.Current().pair; }
uint16_t& NextId(Conversion& c) { return c.movies.Current().nextCharacterId; }

// A word without glyphs is not recorded, so a WORDEND directly followed by PARAGRAPH or STRINGEND
// adds one entry and not two. The glyph count restarts even when the table is full.
void CloseWord(TextFlow& f) {
  if (f.wordGlyphs == 0) return;
  if (f.words.size() < kWordTableSize) {
    f.words.push_back(f.wordGlyphs);
  } else if (!f.wordsFullLogged) {
    f.wordsFullLogged = true;
    LogError("word table full: a slide holds at most 2000 words; later words are not counted");
  }
  f.wordGlyphs = 0;
}

// glyphNumber is the number the next glyph will get, so the difference to paragraphStart is the
// paragraph's glyph count: a start of 1 and five glyphs give 6 - 1 = 5, and the next paragraph
// starts at 6. An empty paragraph is kept with a count of 0.
void CloseParagraph(TextFlow& f) {
  const uint32_t glyphs = f.glyphNumber - f.paragraphStart;
  if (f.paragraphs.size() < kMaxParagraphs) {
    f.paragraphs.push_back(static_cast<uint16_t>(std::min<uint32_t>(glyphs, 0xFFFF)));
  } else {
    LogError("paragraph count of a text past 50: its later paragraphs are not kept apart");
    // The glyphs of a paragraph past the limit are added to the last entry, so that the counts
    // still cover the text's glyphs, up to 65535 in that entry.
    if (!f.paragraphs.empty()) {
      f.paragraphs.back() = static_cast<uint16_t>(std::min<uint32_t>(f.paragraphs.back() + glyphs, 0xFFFF));
    }
  }
  // This count goes on past the limit, while the size of the paragraph list stops there.
  ++f.paragraphCount;
  f.paragraphStart = f.glyphNumber;
}

// Closes the current link run. runFirst counts from the text's first glyph, but runLast is an
// index into the slide's boxes: for a text that starts at box 100, a run over its third to fifth
// glyph has runFirst 2, firstGlyph 100 and runLast 104.
void AddRun(Conversion& c) {
  TextFlow& f = Flow(c);
  if (f.run.Empty()) return;
  text::AddTextLinkHotspots(c.slides.hotspots, f.boxes, f.left, f.top, f.runFirst, f.firstGlyph,
                            f.runLast, f.run);
}

// An over action or link replaces the click link, its slide reference and the click sound.
void KeepOverLink(text::LinkStrings& l) {
  // An over sound alone does not count here, and a click action is left as it is.
  if (l.overLink1.empty() && l.overAction.empty() && l.overLink2.empty()) return;
  l.clickLink1.clear();
  l.clickLink2.clear();
  l.clickSound.clear();
}

// The table is shared by the slide's texts, so once full it stays full until StartSlideText
// empties it. The message comes once per text, since STRINGSTART clears the flag.
bool BoxTableFull(TextFlow& f) {
  if (f.boxes.size() < kGlyphBoxTableSize) return false;
  if (!f.glyphsFullLogged) {
    f.glyphsFullLogged = true;
    LogError("glyph table full: a slide holds at most 8000 characters; later characters are not "
             "drawn");
  }
  return true;
}

// One glyph record of the text's table and its box; the glyph counters move on.
void RecordGlyph(Conversion& c, const text::CharGlyph& g, int32_t defines) {
  TextFlow& f = Flow(c);
  swf::GlyphRecord r;
  r.code = static_cast<uint16_t>(g.code);
  r.fontSize = static_cast<int32_t>(g.size);
  r.fontName = g.face;
  r.color = g.color;
  r.style = g.style;
  r.baseline = g.baseline;
  r.defines = defines;
  r.vertical = g.vertical;
  r.escapement = g.rotation;
  r.shadowOn = g.shadow.on;
  r.shadowColor = g.shadow.color;
  r.shadowX = g.shadow.x;
  r.shadowY = g.shadow.y;
  r.shadowTransparency = g.shadow.transparency;
  r.lineOn = g.line.on;
  r.lineWeight = g.line.weight;
  r.lineColor = g.line.color;
  r.lineTransparency = g.line.transparency;
  // The key is the one STRINGSTART created the glyph table under. It is worked out again from the
  // id counter, so the counter must not move while a text is open.
  swf::AppendGlyphRecord(static_cast<uint16_t>(NextId(c) + 1), *f.glyphs, c.header.workFolder, r);
  ++f.glyphNumber;
  // Taken before the box is added, so it is the index of this glyph's own box.
  f.runLast = static_cast<uint32_t>(f.boxes.size());
  ++f.wordGlyphs;
  f.boxes.push_back({g.x, g.y, Int32Of(int64_t{g.x} + g.width), Int32Of(int64_t{g.y} + g.height),
                     g.color});
}

// Has to be called before RecordGlyph, which moves glyphNumber on to the next glyph.
text::CharGlyph GlyphBase(Conversion& c) {
  TextFlow& f = Flow(c);
  text::CharGlyph g;
  g.workFolder = c.header.workFolder;
  g.fileNumber = static_cast<int32_t>(f.glyphNumber);
  g.fontId = NextId(c);
  return g;
}

// ---- Link buttons ----

// What a hot-spot's button does: its action kind with the jump resolved; a jump that leads
// nowhere leaves the sounds of the run, and nothing when it has none.
ButtonAction LinkAction(Conversion& c, text::TextLinkHotspot& h) {
  // The low three bits hold one action kind as a number, not as separate flags; the sound bits are
  // tested on their own further down.
  const uint8_t kind = h.flags & 7;
  const ButtonTrigger trigger = kind == text::kLinkOverAction || kind == text::kLinkOverAddress ||
                                        kind == text::kLinkOverSlide
                                    ? ButtonTrigger::Over
                                    : ButtonTrigger::Click;
  if (kind == text::kLinkClickAction || kind == text::kLinkOverAction ||
      kind == text::kLinkClickSlide || kind == text::kLinkOverSlide) {
    const bool slideReference = kind == text::kLinkClickSlide || kind == text::kLinkOverSlide;
    std::string label = ResolveButtonLabel(c, h.action, slideReference);
    if (!label.empty()) return {ButtonKind::Jump, trigger, std::move(label)};
    // Clearing the kind in the hot-spot itself lets the test below turn a dead jump with sounds
    // into a button that only plays them. The trigger found above still goes with it.
    h.flags &= static_cast<uint8_t>(~7);
  } else if (kind == text::kLinkClickAddress || kind == text::kLinkOverAddress) {
    return {ButtonKind::Link, trigger, h.action};
  }
  const uint8_t sounds =
      h.flags & (text::kLinkClickSound | text::kLinkOverSound | text::kLinkBothSounds);
  if (sounds != 0 && (h.flags & 7) == 0) return {ButtonKind::SoundsOnly, trigger, ""};
  return {};
}

// The run's sounds as DefineSounds (once per conversion) and the button that plays them.
void WriteLinkSounds(Conversion& c, const text::TextLinkHotspot& h, uint16_t button) {
  const uint8_t bits = h.flags & (text::kLinkClickSound | text::kLinkOverSound |
                                  text::kLinkBothSounds);
  if (bits == 0) return;
  // The bit for both sounds stands for click and over together. A trigger without a sound passes
  // id 0.
  const bool both = (bits & text::kLinkBothSounds) != 0;
  const uint16_t click =
      both || (bits & text::kLinkClickSound) ? DefineNamedSound(c, h.clickSound).id : 0;
  const uint16_t over =
      both || (bits & text::kLinkOverSound) ? DefineNamedSound(c, h.overSound).id : 0;
  WriteObjectSoundButtons(c, click, over, button);
}

// A hot-spot whose button is not made keeps id 0 and is never placed; its ids are not taken.
void WriteLinkButtons(Conversion& c) {
  TextFlow& f = Flow(c);
  const EngineSettings& s = Settings();
  MovieContext& movie = c.movies.Current();
  std::vector<text::TextLinkHotspot>& spots = c.slides.hotspots;
  // Starts after the hot-spots that earlier texts of the slide have handled. EndText calls this
  // once the id counter has moved past the text's own ids, so the button ids follow them.
  for (size_t i = f.hotspotsWritten; i < spots.size(); ++i) {
    text::TextLinkHotspot& h = spots[i];
    h.buttonId = 0;
    // With ScriptMode 1 a nonzero AsOption makes no link buttons; the value 1 also clears the
    // hot-spot's flags.
    if (s.ScriptMode == 1 && s.AsOption == 1) h.flags = 0;
    if (s.ScriptMode == 1 && s.AsOption != 0) continue;
    const ButtonAction action = LinkAction(c, h);
    if (action.kind == ButtonKind::None) continue;
    // A button takes two ids and leaves the counter on a third. From 0xFFFD these are 65533 and
    // 65534 with 65535 next; one id higher the counter would wrap to 0.
    if (movie.nextCharacterId > 0xFFFD) {
      LogError("text link left out: no character ids are left");
      continue;
    }
    const uint16_t id = movie.nextCharacterId;
    const uint16_t button = static_cast<uint16_t>(id + 1);
    // A negative size becomes 0 first, as the cast to unsigned would turn -1 into 65535.
    swf::WriteClipHitAreaShape(movie.pair, static_cast<uint16_t>(std::max<int16_t>(h.width, 0)),
                               static_cast<uint16_t>(std::max<int16_t>(h.height, 0)), id);
    bool sprite = false;
    const bool clickSound = (h.flags & (text::kLinkClickSound | text::kLinkBothSounds)) != 0;
    if (WriteObjectButton(c, action, id, button, sprite, clickSound ? h.clickSound : "") != 0) {
      // The writer refused the button (an over-long address, say): only the hit area stands.
      movie.nextCharacterId = static_cast<uint16_t>(id + 1);
      continue;
    }
    h.namedSprite = sprite ? 1 : 0;
    h.buttonId = button;
    // The counter moves past the button before the sounds are written, so that an id taken there
    // cannot be the button's.
    movie.nextCharacterId = static_cast<uint16_t>(id + 2);
    WriteLinkSounds(c, h, button);
  }
  // Hot-spots that got no button are counted as handled too, so the end of the next text does not
  // try them again.
  f.hotspotsWritten = spots.size();
}

// ---- Text blocks ----

void EndText(Conversion& c);

void OnStringStart(Conversion& c, const std::string&) {
  // A text's glyph files go to the work folder; without one they would land wherever the
  // caller stands.
  if (!c.header.workFolderGiven) {
    LogError("text before TEMPDIR: no work folder for its glyph files");
    c.failed = true;
    return;
  }
  TextFlow& f = Flow(c);
  // The open text is ended before any state is reset, since its end still needs the counts, link
  // run and frame. That end also makes the main movie current in divided output, so the switch to
  // the slide movie comes after it.
  if (f.open) EndOpenText(c, "STRINGSTART");
  if (c.header.division != 0) SwitchToSlideMovie(c.movies);
  if (swf::DisplayListOn()) swf::WriteDisplayLine(Pair(c), "<string>");
  f.open = true;
  f.beginX = f.beginY = 0;
  f.rotation = 0;
  f.shapeId = 0;
  f.shadow = text::ShapeShadow{};
  f.vertical = false;
  f.backColor = 0;
  f.type = 0;
  // Numbers start at 1 and name the next glyph, so the text's glyph count is glyphNumber - 1.
  f.glyphNumber = 1;
  // Counts only the glyphs this text defines itself; a reused glyph does not move it.
  f.newGlyphOrdinal = 1;
  f.paragraphStart = 1;
  f.paragraphs.clear();
  f.paragraphCount = 0;
  // The word and box tables go on from the slide's earlier texts, so the text remembers where its
  // own entries begin.
  f.firstWord = static_cast<uint16_t>(f.words.size());
  f.firstGlyph = static_cast<uint16_t>(f.boxes.size());
  f.firstFontName.clear();
  f.wordGlyphs = 0;
  f.run = text::LinkStrings{};
  f.runFirst = 0;
  f.runLast = 0;
  f.multiDigit = false;
  f.digitIndex = 0;
  f.digitOffset = 0;
  f.glyphsFullLogged = false;
  f.collected.clear();
  const std::string& work = c.header.workFolder;
  const uint16_t key = static_cast<uint16_t>(NextId(c) + 1);
  swf::CreateCodeTableFile(work);
  swf::CreateGlyphTable(key, work);
  // The key stays in the list after the text has ended, which is what lets a later text find its
  // glyphs. With the list full the text is still written, but its key is not added.
  if (f.keyCount < swf::kGlyphTableKeys) {
    f.glyphs->keys[f.keyCount] = key;
    f.glyphs->tables[f.keyCount] = swf::LoadedGlyphTable{};
    ++f.keyCount;
  } else if (!f.keysFullLogged) {
    f.keysFullLogged = true;
    LogError("glyph key list full: texts after the 1000th define their own glyphs");
  }
  Progress("TEXT" + std::to_string(f.keyCount));
}

void OnStringEnd(Conversion& c, const std::string&) {
  TextFlow& f = Flow(c);
  // Without an open text, EndText would write a block and take ids from the values the last text
  // left behind.
  if (!f.open) {
    LogError("STRINGEND without an open text ignored");
    return;
  }
  EndText(c);
}

// Finishes the text in a fixed order: link run, paragraph and word are closed, the block is
// written from those counts, the object record is filled, and only then do the ids move on and the
// link buttons follow.
void EndText(Conversion& c) {
  TextFlow& f = Flow(c);
  HeaderOptions& h = c.header;
  f.open = false;
  if (h.itemInfo == 1) ++f.textBlockNumber;
  if (h.extraConv == 1 || h.extraConv == 2) {
    if (c.slides.textListTexts.size() < kCollectedTextsSize) {
      c.slides.textListTexts.push_back({f.zOrder, f.type, f.collected});
    } else {
      LogError("text list full: a slide lists at most 10000 texts");
    }
  }
  uint16_t rotation = static_cast<uint16_t>(
      f.rotation + static_cast<uint16_t>(ReadTextBoxRotation(h.workFolder, h.filesFolder1,
                                                             c.slides.pageNumber,
                                                             static_cast<int32_t>(f.shapeId))));
  // A single subtraction brings the sum below 360 as long as it was below 720: 300 + 90 gives 390,
  // then 30.
  if (rotation >= 360) rotation = static_cast<uint16_t>(rotation - 360);
  KeepOverLink(f.run);
  // A run is otherwise closed by the next character with different links, so the text's last run
  // has to be added here.
  AddRun(c);
  // Closes the last paragraph, which needs no PARAGRAPH key of its own. It has to happen before
  // the block is written, since the paragraph counts are handed over with it.
  CloseParagraph(f);
  swf::MovieFilePair& pair = Pair(c);
  if (swf::DisplayListOn()) {
    swf::WriteDisplayLine(pair, swf::Format("<paragraph>%u</paragraph>", f.paragraphCount));
    std::string counts;
    for (uint16_t n : f.paragraphs) counts += (counts.empty() ? "" : ",") + std::to_string(n);
    swf::WriteDisplayLine(pair, "<paracount>" + counts + "</paracount>");
  }
  CloseWord(f);
  const uint32_t glyphs = f.glyphNumber - 1;
  // A block that could not be written leaves no character to place.
  const bool written = text::WriteFontAndText(pair, static_cast<int32_t>(glyphs), h.workFolder,
                                              f.paragraphs, NextId(c)) == 0;
  const uint16_t textId = static_cast<uint16_t>(NextId(c) + 1);
  if (swf::DisplayListOn()) {
    swf::WriteDisplayLine(pair, swf::Format("<id>%u</id>", static_cast<unsigned>(textId)));
    swf::WriteDisplayLine(pair, "</string>");
  }
  SlideObjectTables& t = c.slides.tables;
  SlideObject& r = t.objects[std::min<size_t>(f.zOrder, t.objects.size() - 1)];
  // Half of the extent plus the begin offset in both directions: the point the text turns about,
  // measured from the frame's top left corner.
  const uint32_t a = (f.width + f.beginX) / 2;
  const uint32_t b = (f.height + f.beginY) / 2;
  const double theta = rotation * 3.1415926535 / 180;
  r.characterId = written ? textId : 0;
  // The piece count is one more than the number of glyphs: five glyphs give 6. A block that was
  // not written gets 0, together with character id 0.
  r.pieceCount = written ? static_cast<uint16_t>(std::min<uint32_t>(f.glyphNumber, 0xFFFF)) : 0;
  r.itemNumber = static_cast<uint16_t>(f.textBlockNumber);
  // The rotation is about the placement point, so that point is shifted to keep (a, b) where it
  // was. With a = 100 and b = 50 at 90 degrees the shift is 100 + 50 = 150 across and -100 + 50 =
  // -50 down, before truncation. At 0 degrees the position is simply left and top.
  r.x = r.startX = Int16Of(static_cast<int32_t>(swf::TruncateToInt64(
      (1 - std::cos(theta)) * a + std::sin(theta) * b + f.left)));
  r.y = r.startY = Int16Of(static_cast<int32_t>(swf::TruncateToInt64(
      f.top - std::sin(theta) * a + (1 - std::cos(theta)) * b)));
  r.textOffsetX = static_cast<int16_t>(f.beginX);
  r.textOffsetY = static_cast<int16_t>(f.beginY);
  r.width = static_cast<int16_t>(f.width);
  r.height = static_cast<int16_t>(f.height);
  r.scaleX = r.scaleY = 1.0;
  r.rotation = r.startRotation = static_cast<int16_t>(rotation);
  r.alpha = r.startAlpha = 255;
  // The first glyph's colour stands for the whole text; a text without glyphs gets 0.
  r.fillColor = f.firstGlyph < f.boxes.size() ? f.boxes[f.firstGlyph].color : 0;
  r.backgroundColor = f.backColor;
  r.lineColor = 0;
  r.firstWord = f.firstWord;
  r.lastWord = static_cast<uint16_t>(f.words.size() - 1);
  r.firstGlyph = f.firstGlyph;
  r.paragraphCount = static_cast<uint16_t>(std::min<size_t>(f.paragraphs.size(), kMaxParagraphs));
  // Entries beyond this text's paragraphs must read as 0. CloseParagraph keeps the list within
  // kMaxParagraphs, which bounds the copy that follows.
  std::fill(std::begin(r.paragraphGlyphs), std::end(r.paragraphGlyphs), 0);
  std::copy(f.paragraphs.begin(), f.paragraphs.end(), r.paragraphGlyphs);
  r.shapeKind = 0;
  // Moves the counter past the ids set aside for the text: one paragraph and five glyphs move it
  // by 1 + 2 * 6 = 13. It comes after the text's id was taken and before the link buttons take
  // theirs.
  NextId(c) = static_cast<uint16_t>(NextId(c) + f.paragraphs.size() + 2 * f.glyphNumber);
  t.highestShapeIndex = std::max<uint16_t>(t.highestShapeIndex, f.zOrder);
  WriteLinkButtons(c);
  if (h.extraConv == 1 || h.extraConv == 2) ++f.textIndex;
  Progress("");
  if (h.division != 0) SwitchToMainMovie(c.movies);
}

void OnCharSpace(Conversion& c, const std::string&) {
  // Empties only the collected copy, so CHAREND adds nothing to the listed text but still writes
  // the glyph. ASCII can set the copy to a space again, so this key works only after it.
  if (c.header.extraConv == 1 || c.header.extraConv == 2) Char(c).collected.clear();
}
void OnWordEnd(Conversion& c, const std::string&) { CloseWord(Flow(c)); }
void OnParagraph(Conversion& c, const std::string&) {
  TextFlow& f = Flow(c);
  CloseWord(f);
  CloseParagraph(f);
  if (c.header.extraConv == 1 || c.header.extraConv == 2) f.collected += '\n';
}

void OnStringTop(Conversion& c, const std::string& v) { Flow(c).top = ScaledReal(c, v); }
void OnStringLeft(Conversion& c, const std::string& v) { Flow(c).left = ScaledReal(c, v); }
void OnStringBeginY(Conversion& c, const std::string& v) { Flow(c).beginY = Scaled(c, ReadUnsigned(v)); }
void OnStringBeginX(Conversion& c, const std::string& v) { Flow(c).beginX = Scaled(c, ReadUnsigned(v)); }
// One is added before scaling: a stated height of 99 becomes 100 at a scale of 10000. The width is
// read the same way.
void OnStringHeight(Conversion& c, const std::string& v) { Flow(c).height = Scaled(c, ReadUnsigned(v) + 1); }
void OnStringWidth(Conversion& c, const std::string& v) { Flow(c).width = Scaled(c, ReadUnsigned(v) + 1); }
void OnStringRotation(Conversion& c, const std::string& v) { Flow(c).rotation = ReadUnsigned(v); }
void OnStringShapeId(Conversion& c, const std::string& v) { Flow(c).shapeId = ReadUnsigned(v); }
void OnShapeShadow(Conversion& c, const std::string& v) { Flow(c).shadow.on = v == "TRUE" ? 1 : 0; }
void OnShapeShadowColor(Conversion& c, const std::string& v) {
  Flow(c).shadow.color = static_cast<int32_t>(ReadUnsigned(v));
}
void OnShapeShadowX(Conversion& c, const std::string& v) { Flow(c).shadow.x = Int16Of(ReadSigned(v)); }
void OnShapeShadowY(Conversion& c, const std::string& v) { Flow(c).shadow.y = Int16Of(ReadSigned(v)); }
void OnShapeShadowTransparency(Conversion& c, const std::string& v) {
  Flow(c).shadow.transparency = ReadReal(v);
}
void OnStringOrientation(Conversion& c, const std::string& v) {
  Flow(c).vertical = v == "Vertical" || v == "VerticalFarEast";
}
void OnStringZOrder(Conversion& c, const std::string& v) {
  Flow(c).zOrder = ClampZOrder(c.slides.tables, ReadUnsigned(v));
}
void OnStringBackColor(Conversion& c, const std::string& v) {
  Flow(c).backColor = static_cast<int32_t>(ReadUnsigned(v));
}
void OnStringType(Conversion& c, const std::string& v) { Flow(c).type = ReadUnsigned(v); }

constexpr KeyHandler kTextKeys[] = {
    {"STRINGSTART", &OnStringStart},
    {"STRINGEND", &OnStringEnd},
    {"CHARSPACE", &OnCharSpace},
    {"WORDEND", &OnWordEnd},
    {"PARAGRAPH", &OnParagraph},
    {"STRINGTOP", &OnStringTop},
    {"STRINGLEFT", &OnStringLeft},
    {"STRINGBEGINY", &OnStringBeginY},
    {"STRINGBEGINX", &OnStringBeginX},
    {"STRINGHEIGHT", &OnStringHeight},
    {"STRINGWIDTH", &OnStringWidth},
    {"STRINGROTATION", &OnStringRotation},
    {"STRINGSHAPEID", &OnStringShapeId},
    {"STRINGSHAPESHADOW", &OnShapeShadow},
    {"STRINGSHAPESHADOWCOLOR", &OnShapeShadowColor},
    {"STRINGSHAPESHADOWX", &OnShapeShadowX},
    {"STRINGSHAPESHADOWY", &OnShapeShadowY},
    {"STRINGSHAPESHADOWTRANSPARENCY", &OnShapeShadowTransparency},
    {"STRINGORIENTATION", &OnStringOrientation},
    {"STRINGZORDER", &OnStringZOrder},
    {"STRINGBACKCOLOR", &OnStringBackColor},
    {"STRINGTYPE", &OnStringType},
};

// ---- Characters ----

void OnChar(Conversion& c, const std::string& value) {
  TextFlow& f = Flow(c);
  CharacterValues& ch = f.character;
  std::string v = value;
  if (v.size() >= 2 && f.digitIndex < v.size() &&
      IsDecimalDigit(std::string_view(v).substr(f.digitIndex, 1)) != 0) {
    f.multiDigit = true;
    v = v.substr(f.digitIndex, 1);
  } else {
    f.multiDigit = false;
    f.digitIndex = 0;
    f.digitOffset = 0;
  }
  ch.text = v;
  // Style, baseline, outline and links start afresh, so their keys must follow CHAR. Font name,
  // size and colour stay from the character before until their own keys come.
  ch.style = 0;
  ch.baseline = 0.0;
  ch.line = text::CharLinePen{};
  ch.links = text::LinkStrings{};
  Progress("CHARACTER" + std::to_string(f.glyphNumber));
  if (c.header.extraConv == 1 || c.header.extraConv == 2) ch.collected = v;
}

void OnAscii(Conversion& c, const std::string& v) {
  TextFlow& f = Flow(c);
  CharacterValues& ch = f.character;
  // For a digit taken out of a longer value the code comes from the digit itself, so "2" gives 50
  // whatever number the key states.
  ch.code = f.multiDigit && !ch.text.empty() ? static_cast<uint8_t>(ch.text[0])
                                             : ReadUnsigned(v) & 0xFFFF;
  if ((c.header.extraConv == 1 || c.header.extraConv == 2) && (ch.code == 0x20 || ch.code == 9)) {
    ch.collected = " ";
  }
}

// Changes the stored code, so it has to come after ASCII. Only a to z and their full-width forms
// are raised, both by 0x20: 0x61 becomes 0x41 and 0xFF41 becomes 0xFF21.
void OnFontAllCaps(Conversion& c, const std::string& v) {
  if (ReadUnsigned(v) != 1) return;
  uint32_t& code = Char(c).code;
  if (code >= 'a' && code <= 'z') code -= 0x20;
  if (code >= 0xFF41 && code <= 0xFF5A) code -= 0x20;
}

void OnFontName(Conversion& c, const std::string& v) {
  TextFlow& f = Flow(c);
  // The face is resolved for the current character code, so ASCII has to be read before the font
  // name.
  f.character.fontName = ResolveCharFontName(v, f.character.code, c.slides.fontLinkNames);
  if (f.firstFontName.empty()) f.firstFontName = f.character.fontName;
}

void OnFontSize(Conversion& c, const std::string& v) { Char(c).fontSize = Scaled(c, ReadUnsigned(v)); }
void OnColor(Conversion& c, const std::string& v) { Char(c).color = static_cast<int32_t>(ReadUnsigned(v)); }
void OnCharTop(Conversion& c, const std::string& v) {
  // The frame's top is subtracted before the fraction is cut off: 150.6 in a frame at 100 gives
  // 50. STRINGTOP must therefore be read before this key.
  Char(c).top = Int32Of(swf::TruncateToInt64(ReadReal(v) * c.header.sizeScale / 10000 - Flow(c).top));
}
void OnCharLeft(Conversion& c, const std::string& v) {
  TextFlow& f = Flow(c);
  // Digits of one value are shifted by the measured width of the digits already written, so that
  // they stand side by side.
  f.character.left = Int32Of(swf::TruncateToInt64(ReadReal(v) * c.header.sizeScale / 10000 - f.left) +
                             (f.multiDigit ? f.digitOffset : 0));
}
void OnCharHeight(Conversion& c, const std::string& v) { Char(c).height = Scaled(c, ReadUnsigned(v)); }
void OnCharWidth(Conversion& c, const std::string& v) { Char(c).width = Scaled(c, ReadUnsigned(v)); }
void OnCharLine(Conversion& c, const std::string& v) { Char(c).line.on = v == "0" ? 0 : 1; }
void OnCharLineWeight(Conversion& c, const std::string& v) { Char(c).line.weight = ReadReal(v); }
void OnCharLineColor(Conversion& c, const std::string& v) {
  Char(c).line.color = static_cast<int32_t>(ReadUnsigned(v));
}
void OnCharLineTransparency(Conversion& c, const std::string& v) {
  Char(c).line.transparency = ReadReal(v);
}
void OnBaseline(Conversion& c, const std::string& v) { Char(c).baseline = ReadReal(v); }

// Style bits add up over the keys of one character until the next CHAR clears them.
template <int32_t Bit>
void OnStyle(Conversion& c, const std::string&) {
  Char(c).style |= Bit;
}

// A link, action or sound underlines the character in the slide's hyperlink colour.
template <std::string text::LinkStrings::*Field, bool Sound>
void OnLink(Conversion& c, const std::string& v) {
  CharacterValues& ch = Char(c);
  // A sound key whose value is not a sound file name leaves the field empty, yet the character is
  // still underlined and coloured.
  ch.links.*Field = (!Sound || IsSoundFileName(v) != 0) ? v : std::string();
  ch.style |= text::kStyleUnderline;
  // A COLOR key read after the link replaces this colour again.
  ch.color = static_cast<int32_t>(c.slides.settings.hyperlinkColor);
}

// Writes the character gathered since CHAR. The link run is settled first, then the glyph is
// reused or defined, and RecordGlyph comes last because it moves the counters the earlier steps
// read.
void OnCharEnd(Conversion& c, const std::string&) {
  TextFlow& f = Flow(c);
  if (!f.open) {
    LogError("CHAREND without an open text ignored");
    return;
  }
  CharacterValues& ch = f.character;
  if (c.header.extraConv == 1 || c.header.extraConv == 2) f.collected += ch.collected;
  KeepOverLink(ch.links);
  // The old run is added while runLast still points at the glyph before this one; the new run then
  // starts at this glyph, counted from 0 within the text.
  if (!(ch.links == f.run)) {
    AddRun(c);
    f.run = ch.links;
    f.runFirst = f.glyphNumber - 1;
  }
  if (BoxTableFull(f)) return;
  text::CharGlyph g = GlyphBase(c);
  g.code = ch.code;
  g.size = ch.fontSize;
  g.face = ch.fontName;
  if (f.vertical) {
    g.rotation = -900;
    g.vertical = 1;
    // The vertical form, once: a name that already is one keeps its single "@".
    if (f.rotation != 270 && text::UsesVerticalFont(ch.code) &&
        (g.face.empty() || g.face.front() != '@')) {
      g.face = "@" + g.face;
    }
  }
  g.color = ch.color;
  g.backColor = f.backColor;
  g.style = ch.style;
  g.x = ch.left;
  g.y = ch.top;
  g.width = static_cast<int32_t>(ch.width);
  g.height = ch.height;
  g.baseline = ch.baseline;
  g.shadow = f.shadow;
  g.line = ch.line;
  // Only code, face, style and direction are asked for; size and colour are not set in the
  // request.
  swf::GlyphRecord wanted;
  wanted.code = static_cast<uint16_t>(g.code);
  wanted.fontName = g.face;
  wanted.style = g.style;
  wanted.vertical = g.vertical;
  wanted.escapement = g.rotation;
  uint16_t foundKey = 0;
  int32_t foundOrdinal = 0;
  const bool reuse =
      c.header.division == 0 &&
      swf::FindReusableGlyph(*f.glyphs, c.header.workFolder, wanted, &foundKey, &foundOrdinal) == 0;
  if (reuse) {
    // A reused glyph takes the key and ordinal of the earlier definition and leaves
    // newGlyphOrdinal alone, so the text's own definitions stay numbered without gaps: after new
    // glyphs 1 and 2 and a reused one, the next new glyph is 3.
    g.fontId = foundKey;
    g.glyphNumber = foundOrdinal;
    text::WriteReusedCharGlyph(Pair(c), g);
  } else {
    g.glyphNumber = f.newGlyphOrdinal++;
    text::WriteCharGlyph(Pair(c), g);
  }
  RecordGlyph(c, g, reuse ? 0 : 1);
  if (f.multiDigit) {
    // Measured from the single digit in ch.text, and added after this digit is written so that it
    // shifts only the next one.
    f.digitOffset = Int32Of(int64_t{f.digitOffset} +
                            text::MeasureTextWidth(ch.text, ch.fontName, static_cast<int32_t>(ch.fontSize)));
    ++f.digitIndex;
  }
  Progress("");
}

void OnBulletType(Conversion& c, const std::string& v) { Bullet(c).type = v; }
void OnBulletFont(Conversion& c, const std::string& v) { Bullet(c).font = v; }
void OnBulletAscii(Conversion& c, const std::string& v) { Bullet(c).character = ReadUnsigned(v); }
void OnBulletNumber(Conversion& c, const std::string& v) { Bullet(c).number = ReadUnsigned(v); }
void OnBulletSize(Conversion& c, const std::string& v) { Bullet(c).size = Scaled(c, ReadUnsigned(v)); }
void OnBulletHeight(Conversion& c, const std::string& v) { Bullet(c).height = Scaled(c, ReadUnsigned(v)); }
void OnBulletWidth(Conversion& c, const std::string& v) { Bullet(c).width = Scaled(c, ReadUnsigned(v)); }
void OnBulletColor(Conversion& c, const std::string& v) {
  Bullet(c).color = static_cast<int32_t>(ReadUnsigned(v));
}
void OnBulletStyle(Conversion& c, const std::string& v) { Bullet(c).style = v; }

// A bullet left of (or above) the frame widens (or lengthens) the frame to take it in.
void ExtendFrame(TextFlow& f, int32_t at, bool alongTop, bool signedCompare) {
  int32_t& edge = alongTop ? f.top : f.left;
  uint32_t& extent = alongTop ? f.height : f.width;
  const bool before = signedCompare ? at < edge : static_cast<uint32_t>(at) < static_cast<uint32_t>(edge);
  if (!before) return;
  extent += static_cast<uint32_t>(int64_t{edge} - at);
  edge = at;
}
void OnBulletBase(Conversion& c, const std::string& v) {
  TextFlow& f = Flow(c);
  ExtendFrame(f, ScaledReal(c, v), f.vertical, false);
}
void OnBulletTop(Conversion& c, const std::string& v) {
  TextFlow& f = Flow(c);
  const int32_t t = ScaledReal(c, v);
  if (f.vertical) ExtendFrame(f, t, true, true);
  // Worked out after the frame may have moved, so a bullet that has just extended the frame gets
  // 0.
  f.bullet.top = Int32Of(int64_t{t} - f.top);
}
void OnBulletLeft(Conversion& c, const std::string& v) {
  TextFlow& f = Flow(c);
  const int32_t l = ScaledReal(c, v);
  if (!f.vertical) ExtendFrame(f, l, false, false);
  f.bullet.left = Int32Of(int64_t{l} - f.left);
}

// Writes the bullet's characters one after the other along the text's direction. They are always
// defined anew, never looked up for reuse, and share the glyph counters and box table with the
// text's characters.
void OnBulletEnd(Conversion& c, const std::string&) {
  TextFlow& f = Flow(c);
  if (!f.open) {
    LogError("BULLETEND without an open text ignored");
    return;
  }
  BulletValues& b = f.bullet;
  // The width and the face the builder gives replace the bullet's own (the next bullet keeps
  // them unless it states its own): the bullet steps by that width and is drawn at its size.
  const text::BulletGlyphs glyphs = text::BuildBulletText(
      b.font, b.type, b.style, static_cast<uint16_t>(b.number), static_cast<int32_t>(b.width),
      static_cast<uint16_t>(b.character), Settings().LANGUAGE);
  b.width = static_cast<uint32_t>(std::max(glyphs.size, 0));
  if (!glyphs.face.empty()) b.font = glyphs.face;
  const int32_t step = glyphs.size;
  int32_t offset = 0;
  for (size_t i = 0; i < glyphs.characters.size(); ++i) {
    const uint16_t code = glyphs.characters[i];
    // An empty entry is skipped without moving the offset, so it leaves no gap.
    if (code == 0) continue;
    // The first code is left in the character values, where FONTNAME reads it until the next
    // ASCII.
    if (i == 0) f.character.code = code;
    if (BoxTableFull(f)) return;
    text::CharGlyph g = GlyphBase(c);
    g.code = code;
    g.size = b.size;
    g.face = glyphs.face;
    g.color = b.color;
    g.shadow.transparency = 1.0;
    int32_t along = step;  // the character's extent along the text
    // With advances given, each character steps by its own: 10 and 6 put the first at 0, the
    // second at 10 and the end at 16. Without them the step is the builder's size, except for
    // codes from 256 up in vertical text, which step by the bullet's height.
    if (glyphs.hasAdvances == 1) {
      along = glyphs.advances[i];
      if (f.vertical) g.rotation = -900;
    } else if (f.vertical) {
      if (code < 256) {
        g.rotation = -900;
      } else {
        g.vertical = 1;
        along = static_cast<int32_t>(b.height);
      }
    }
    // In vertical text the offset runs down the y axis and the extent becomes the height;
    // otherwise it runs along x and becomes the width. A negative extent is raised to 0 for the
    // height, which is unsigned.
    if (f.vertical) {
      g.x = b.left;
      g.y = Int32Of(int64_t{b.top} + offset);
      g.width = static_cast<int32_t>(b.width);
      g.height = static_cast<uint32_t>(std::max(along, 0));
    } else {
      g.x = Int32Of(int64_t{b.left} + offset);
      g.y = b.top;
      g.width = along;
      g.height = b.height;
    }
    offset = Int32Of(int64_t{offset} + along);
    g.glyphNumber = f.newGlyphOrdinal++;
    text::WriteCharGlyphNoLine(Pair(c), g);
    RecordGlyph(c, g, 1);
  }
}

constexpr KeyHandler kCharacterKeys[] = {
    {"CHAR", &OnChar},
    {"ASCII", &OnAscii},
    {"FONTALLCAPS", &OnFontAllCaps},
    {"FONTNAME", &OnFontName},
    {"FONTSIZE", &OnFontSize},
    {"COLOR", &OnColor},
    {"CHARTOP", &OnCharTop},
    {"CHARLEFT", &OnCharLeft},
    {"CHARHEIGHT", &OnCharHeight},
    {"CHARWIDTH", &OnCharWidth},
    {"CHARLINE", &OnCharLine},
    {"CHARLINEWEIGHT", &OnCharLineWeight},
    {"CHARLINECOLOR", &OnCharLineColor},
    {"CHARLINETRANSPARENCY", &OnCharLineTransparency},
    {"BASELINE", &OnBaseline},
    {"BOLD", &OnStyle<text::kStyleBold>},
    {"ITALIC", &OnStyle<text::kStyleItalic>},
    {"UNDERLINE", &OnStyle<text::kStyleUnderline>},
    {"SUBSCRIPT", &OnStyle<text::kStyleSubscript>},
    {"SUPERSCRIPT", &OnStyle<text::kStyleSuperscript>},
    {"SHADOW", &OnStyle<text::kStyleShadow>},
    {"EMBOSS", &OnStyle<text::kStyleEmboss>},
    {"CHARCLICKLINK1", &OnLink<&text::LinkStrings::clickLink1, false>},
    {"CHARCLICKLINK2", &OnLink<&text::LinkStrings::clickLink2, false>},
    {"CHAROVERLINK1", &OnLink<&text::LinkStrings::overLink1, false>},
    {"CHAROVERLINK2", &OnLink<&text::LinkStrings::overLink2, false>},
    {"CHARCLICKSOUND", &OnLink<&text::LinkStrings::clickSound, true>},
    {"CHAROVERSOUND", &OnLink<&text::LinkStrings::overSound, true>},
    {"CHARCLICKACTION", &OnLink<&text::LinkStrings::clickAction, false>},
    {"CHAROVERACTION", &OnLink<&text::LinkStrings::overAction, false>},
    {"CHAREND", &OnCharEnd},
    {"BULLETTYPE", &OnBulletType},
    {"BULLETFONT", &OnBulletFont},
    {"BULLETASCII", &OnBulletAscii},
    {"BULLETNUMBER", &OnBulletNumber},
    {"BULLETSIZE", &OnBulletSize},
    {"BULLETBASE", &OnBulletBase},
    {"BULLETTOP", &OnBulletTop},
    {"BULLETLEFT", &OnBulletLeft},
    {"BULLETHEIGHT", &OnBulletHeight},
    {"BULLETWIDTH", &OnBulletWidth},
    {"BULLETCOLOR", &OnBulletColor},
    {"BULLETSTYLE", &OnBulletStyle},
    {"BULLETEND", &OnBulletEnd},
};

}  // namespace

// The spans point into tables of static storage, so they stay valid for the whole run.
std::span<const KeyHandler> TextKeyHandlers() { return kTextKeys; }
std::span<const KeyHandler> CharacterKeyHandlers() { return kCharacterKeys; }

// Has to run before the slide's first text, as the texts keep indexes into the tables emptied
// here. hotspotsWritten is an index into the slide's hot-spot list, which is not emptied here and
// must start empty along with it.
void StartSlideText(TextFlow& f, bool ownGlyphsPerSlide) {
  f.words.clear();
  f.boxes.clear();
  f.wordGlyphs = 0;
  f.hotspotsWritten = 0;
  f.textIndex = 0;
  f.wordsFullLogged = false;
  // Otherwise the keys and loaded tables stay, and the new slide's texts can reuse glyphs of
  // earlier slides.
  if (ownGlyphsPerSlide) {
    *f.glyphs = swf::GlyphTableCache{};
    f.keyCount = 0;
  }
}

// Resets everything, the glyph keys and the once-only message flags included, which StartSlideText
// partly keeps.
void StartConversionText(TextFlow& f) { f = TextFlow{}; }

// Does nothing when no text is open, so it can be called wherever a text might have been left
// unfinished. EndText clears the open flag, so a second call has no effect.
void EndOpenText(Conversion& c, const char* where) {
  if (!Flow(c).open) return;
  LogError(std::string("text without STRINGEND ended at ") + where);
  // The text's own movie is current again for its end.
  if (c.header.division != 0) SwitchToSlideMovie(c.movies);
  EndText(c);
}

}  // namespace driver
