/*
 * Keeps the fixed-size tables that hold a slide's objects, the clips that outlast their slide, and
 * the depths in use. StartConversionTables must run before the other table calls, since it gives
 * the vectors their size; StartSlideTables then runs per slide and leaves the media entries
 * standing. A z-order becomes an object index through ClampZOrder, while a clip playing over
 * several slides moves from its shape into a media entry, which the shape's slot leads back to
 * through FindMediaEntry. Values outside a table are clamped or refused, mostly with a log line,
 * so that a conversion can carry on.
 */
#include "engine/core/objecttable.h"

#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/codepage.h"

namespace driver {

void StartConversionTables(SlideObjectTables& tables) {
  tables.objects.assign(size_t{kObjectTableSize} + 1, SlideObject{});
  tables.media.assign(kMediaTableSize, SlideObject{});
  tables.mediaCount = 0;
  tables.highestShapeIndex = 0;
  tables.zOrderWarned = 0;
}

// The media table, its count and the clamp warning stay as they are, because they belong to the
// whole conversion; clearing the count here would hand out entries that are still playing.
void StartSlideTables(SlideObjectTables& tables) {
  ResetSlideObjects(tables.objects);
  tables.highestShapeIndex = 0;
}

SlideObject& InitObjectPlacement(SlideObject& record) {
  record.pieceCount = 1;
  record.x = record.y = 0;
  record.startX = record.startY = 0;
  record.textOffsetX = record.textOffsetY = 0;
  record.scaleX = record.scaleY = 1.0;
  record.rotation = record.startRotation = 0;
  record.alpha = record.startAlpha = 255;
  return record;
}

void ResetSlideObjects(std::span<SlideObject> records) {
  for (SlideObject& r : records) {
    r.ownPictureId = 0;
    r.pieceCount = 0;
    r.itemNumber = 0;
    r.soundNumber = 0;
    r.movieNumber = 0;
    r.wavNumber = 0;
    r.flashNumber = 0;
    // Ending the text at its first byte is enough to empty it; older bytes may remain behind the
    // zero.
    r.flashFileName[0] = '\0';
    r.mediaSeconds = 0.0;
    r.visibleAtStart = 1;
    r.visibleAtEnd = 1;
    r.noEffectYet = 1;
    r.firstWord = r.lastWord = 0xFFFF;
    r.firstGlyph = 0xFFFF;
    r.lastFramePicture = 0;
    r.finalCharacterId = 0;
    r.byParagraph = 0;
    r.paragraphsSplit = r.paragraphsRejoined = 0;
    r.endFillColor = r.endLineColor = -1;
    r.kind = kObjectPlain;
    r.loopFlag = 0;
    r.faceButton = r.buttonFace = 0;
  }
}

uint16_t ClampZOrder(SlideObjectTables& tables, uint32_t zOrder) {
  // The cut to 16 bits comes before the range test: 65541 becomes 5 and passes, while 70000
  // becomes 4464 and is clamped to 1999.
  const auto index = static_cast<uint16_t>(zOrder);
  if (index < kObjectTableSize) return index;
  if (tables.zOrderWarned == 0) {
    tables.zOrderWarned = 1;
    LogError(
        Settings().LANGUAGE != 0
            ? std::string("SLIDE has too many images and texts. So swf conversion become wrong.")
            : platform::codepage::Ansi(
                  "スライドに画像、テキストが多すぎて変換が正しくできません。"));
  }
  return kLastZOrder;
}

namespace {

// Needs a stopAfter of at least 1, which PlaysOverSlides ensures, or the last slide would fall
// before the first. Slide 3 with stopAfter 2 gives the range 3 to 4.
void ApplyClip(SlideObject& entry, const MediaClip& clip, uint16_t slide) {
  entry.characterId = clip.clipId;
  entry.pieceCount = 1;
  entry.firstSlide = slide;
  // A count beyond the 16-bit slide numbers means "to the end", not a wrapped early stop.
  const uint64_t last = uint64_t{slide} + clip.stopAfter - 1;
  entry.lastSlide = static_cast<uint16_t>(last > 0xFFFF ? 0xFFFF : last);
  entry.loopFlag = clip.loop;
}

bool PlaysOverSlides(const MediaClip& clip) { return clip.clipId != 0 && clip.stopAfter >= 2; }

}  // namespace

int32_t AddMediaEntry(SlideObjectTables& tables, SlideObject& shape, uint16_t slide,
                      const MediaClip& movie, const MediaClip& sound) {
  const bool withMovie = PlaysOverSlides(movie);
  const bool withSound = PlaysOverSlides(sound);
  if (!withMovie && !withSound) return -1;
  // The size test also catches a media table that StartConversionTables has not allocated yet,
  // where the count alone would let an empty vector be indexed.
  if (tables.mediaCount >= kMediaTableSize || tables.media.size() < kMediaTableSize) {
    LogError("media table full (" + std::to_string(kMediaTableSize) +
             " entries): the medium plays on its own slide only");
    return -1;
  }
  const uint16_t index = tables.mediaCount;
  SlideObject& entry = tables.media[index];
  entry.x = shape.x;
  entry.y = shape.y;
  entry.width = shape.width;
  entry.height = shape.height;
  entry.fillColor = shape.fillColor;
  entry.backgroundColor = shape.backgroundColor;
  entry.lineColor = shape.lineColor;
  entry.rotation = 0;
  entry.alpha = 255;
  entry.loopFlag = 0;
  entry.wavNumber = shape.wavNumber;
  if (withMovie) {
    ApplyClip(entry, movie, slide);
    entry.movieNumber = movie.number;
  }
  // With both clips present, character, slide range and loop switch come from the sound, yet
  // movieNumber keeps the movie's number.
  if (withSound) {
    ApplyClip(entry, sound, slide);
    entry.soundNumber = sound.number;
  }
  shape.pieceCount = 0;
  // Stored one higher than the index because 0 means no entry: entry 0 is slot 1, and
  // FindMediaEntry subtracts the 1 again.
  shape.mediaSlot = static_cast<uint16_t>(index + 1);
  tables.mediaCount = static_cast<uint16_t>(index + 1);
  return index;
}

// The pointer leads into the media vector, so it must not be kept across StartConversionTables.
SlideObject* FindMediaEntry(SlideObjectTables& tables, uint16_t mediaSlot) {
  if (mediaSlot == 0) return nullptr;
  if (mediaSlot > tables.media.size()) {
    LogError("media slot " + std::to_string(mediaSlot) + " outside the media table; ignored");
    return nullptr;
  }
  return &tables.media[mediaSlot - 1u];
}

int32_t SetFlashFileName(SlideObject& record, std::string_view name) {
  // A name is a C text: what follows a zero byte is not part of it.
  const size_t zero = name.find('\0');
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  int32_t cut = 0;
  // A name of 259 bytes still fits with its zero byte; one of 260 loses its last byte.
  if (name.size() >= kFlashFileNameSize) {
    LogError("Flash movie file name longer than " + std::to_string(kFlashFileNameSize - 1) +
             " bytes; cut");
    name = name.substr(0, kFlashFileNameSize - 1);
    cut = 1;
  }
  std::memcpy(record.flashFileName, name.data(), name.size());
  record.flashFileName[name.size()] = '\0';
  return cut;
}

namespace {

// Depth 0 would pass the size test alone and then index far outside the flags as depth - 1, hence
// the lower bound. Depth 10000 uses the last flag, 9999.
bool DepthInTable(const DepthInUse& table, int32_t depth) {
  return depth >= 1 && static_cast<uint32_t>(depth) <= table.flags.size();
}

int32_t SetDepthFlag(DepthInUse& table, int32_t depth, uint32_t value) {
  if (!DepthInTable(table, depth)) {
    LogError("depth " + std::to_string(depth) + " outside the depth table; not recorded");
    return 1;
  }
  table.flags[static_cast<size_t>(depth - 1)] = value;
  return 0;
}

}  // namespace

// A flag, not a count: setting a depth twice and clearing it once leaves it free.
int32_t SetDepthInUse(DepthInUse& table, int32_t depth) { return SetDepthFlag(table, depth, 1); }

int32_t ClearDepthInUse(DepthInUse& table, int32_t depth) { return SetDepthFlag(table, depth, 0); }

int32_t IsDepthInUse(const DepthInUse& table, int32_t depth) {
  if (!DepthInTable(table, depth)) return 0;
  return table.flags[static_cast<size_t>(depth - 1)] != 0 ? 1 : 0;
}

}  // namespace driver
