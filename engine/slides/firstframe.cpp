#include "engine/slides/firstframe.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/aso.h"
#include "engine/assembly/clipactions.h"
#include "engine/assembly/fragments.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/movieload.h"
#include "engine/assembly/navigation.h"
#include "engine/assembly/sprites.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/slides/buildsteps.h"
#include "engine/slides/conversion.h"
#include "engine/swf/displaylist.h"

namespace driver {
namespace {

std::string Named(const char* format, unsigned value) { return swf::Format(format, value); }

// The text blocks of the slide as the listing's "TEXT" lines look them up by z-order.
struct ListingTexts {
  std::vector<std::string> texts;
  std::vector<int16_t> zOrders;
  bool filled = false;

  void Fill(const std::vector<TextListText>& blocks) {
    if (filled) return;
    filled = true;
    for (const TextListText& block : blocks) {
      if (texts.size() == 0xFFFF) break;  // the lookup counts in 16 bits
      texts.push_back(block.text);
      zOrders.push_back(static_cast<int16_t>(block.zOrder));
    }
  }
};

// ITEMINFO 1: the object becomes a one-frame sprite placed under its item name.
void PlaceItemSprite(Conversion& c, MovieContext& movie, SlideObject& r, size_t index,
                     int32_t depth, ListingTexts& listing) {
  HeaderOptions& h = c.header;
  const int32_t mode = static_cast<int32_t>(h.extraConv);
  std::string name;
  if (r.itemNumber != 0 && index % 2 == 0) {
    name = Named("S%05u", r.itemNumber);
    assembly::WriteListingLine(mode, &h.listing, "SHAPE " + name);
  } else if (r.itemNumber != 0) {
    name = Named("T%05u", r.itemNumber);
    listing.Fill(c.slides.textListTexts);
    assembly::WriteListingTextLine(mode, &h.listing, "TEXT " + name, listing.texts, listing.zOrders,
                                   static_cast<uint16_t>(listing.texts.size()),
                                   static_cast<int16_t>(index));
  } else {
    // No item number (the background, for one): the z-order names it, which no other instance
    // of the frame uses.
    name = Named("Z%05u", static_cast<unsigned>(index));
  }
  const uint16_t spriteId = movie.nextCharacterId;
  assembly::WriteCharacterSprite(movie.pair, h.workFolder, r.characterId, spriteId);
  r.characterId = spriteId;
  swf::WritePlaceObject2Named(movie.pair, spriteId, depth, r.startX, r.startY, r.startRotation,
                              name);
  ++movie.nextCharacterId;
}

void PlaceObject(Conversion& c, MovieContext& movie, SlideObject& r, size_t index, int32_t depth,
                 ListingTexts& listing) {
  const EngineSettings& s = Settings();
  HeaderOptions& h = c.header;
  swf::MovieFilePair& pair = movie.pair;

  if (r.flashNumber != 0) {
    const std::string name = Named("f%03u", r.flashNumber);
    swf::WritePlaceObject2Named(pair, r.characterId, depth, r.startX, r.startY, r.startRotation,
                                name);
    assembly::WriteLoadMovieScript(h.workFolder, pair, r.flashFileName, name + "/m", 0, "", 0, 0,
                                   movie.frameCounter, &movie.scriptFlags);
    return;
  }
  if (h.itemInfo != 0) {
    PlaceItemSprite(c, movie, r, index, depth, listing);
    return;
  }
  if (s.ScriptMode == 3) {
    if (r.kind == kObjectScriptedSprite) {
      std::string name = Named("S%05u", r.characterId);
      if (r.movieNumber != 0) name = Named("m%u", r.movieNumber);
      if (r.soundNumber != 0) name = Named("s%u", r.soundNumber);
      swf::WritePlaceObject2Named(pair, r.characterId, depth, r.startX, r.startY, r.startRotation,
                                  name);
    } else if (r.kind == kObjectBackgroundButton) {
      swf::WritePlaceObject2Named(pair, r.characterId, depth, r.startX, r.startY, r.startRotation,
                                  Named("S%05u", r.characterId));
    } else if (r.kind == kObjectPlain) {
      swf::WritePlaceObject2(pair, r.characterId, depth, r.startX, r.startY, r.startRotation,
                             r.startAlpha);
    }
    return;
  }
  if (r.kind == kObjectBackgroundButton) {
    const std::string name = Named("S%05u", r.characterId);
    swf::WritePlaceObject2Named(pair, r.characterId, depth, r.startX, r.startY, r.startRotation,
                                name);
    swf::WriteSetMemberBool(pair, name, "useHandCursor", 0);
    return;
  }
  swf::WritePlaceObject2(pair, r.characterId, depth, r.startX, r.startY, r.startRotation,
                         r.startAlpha);
}

void PlaceObjects(Conversion& c, MovieContext& movie) {
  SlideObjectTables& t = c.slides.tables;
  if (t.objects.empty()) return;
  const size_t last = std::min<size_t>(t.highestShapeIndex, t.objects.size() - 1);
  ListingTexts listing;
  uint16_t depthIndex = 1;
  for (size_t i = 0; i <= last; ++i) {
    SlideObject& r = t.objects[i];
    if (r.pieceCount == 0) continue;
    const uint16_t depth = static_cast<uint16_t>(depthIndex + 1);
    PlaceObject(c, movie, r, i, depth, listing);
    // The table refuses (and logs) a depth the arithmetic pushed outside it.
    SetDepthInUse(c.slides.depths, depth);
    depthIndex = AdvanceDepthIndex(depthIndex, r.pieceCount);
  }
}

// Media that play over several slides and start on this one, in the main movie.
void PlaceMediaClips(Conversion& c) {
  SlideObjectTables& t = c.slides.tables;
  const bool divided = c.header.division != 0;
  MovieContext& movie = c.movies.Current();
  const uint16_t slide = static_cast<uint16_t>(c.slideCounter);
  const size_t count = std::min<size_t>({t.mediaCount, kMediaTableSize, t.media.size()});
  for (size_t i = 0; i < count; ++i) {
    const SlideObject& r = t.media[i];
    if (r.firstSlide != slide) continue;
    const int32_t depth = kMediaDepthBase + static_cast<int32_t>(i);
    if (!divided) {
      swf::WritePlaceObject2(movie.pair, r.characterId, depth, r.x, r.y, r.rotation, r.alpha);
      continue;
    }
    // The clips of a divided output follow the main movie's pause through their clip actions
    // (AVM1; ActionScript 3 places none here). An entry holds one character: with a movie and
    // a sound it is the sound's clip, placed once as what it is ("s%d", as a slide object of
    // both is named).
    const std::string& work = c.header.workFolder;
    if (r.soundNumber != 0) {
      assembly::PlaceSoundClipWithActions(movie.pair, work, r.characterId, depth, r.x, r.y, 1.0,
                                          r.rotation, Named("s%u", r.soundNumber));
    } else if (r.movieNumber != 0) {
      assembly::PlaceMovieClipWithActions(movie.pair, work, r.characterId, depth, r.x, r.y, 1.0,
                                          r.rotation, Named("m%u", r.movieNumber));
    }
  }
}

void PlaceHotspots(Conversion& c, MovieContext& movie) {
  const std::vector<TextLinkHotspot>& hotspots = c.slides.hotspots;
  const size_t count = std::min<size_t>(hotspots.size(), kHotspotTableSize);
  for (size_t i = 0; i < count; ++i) {
    const TextLinkHotspot& spot = hotspots[i];
    if (spot.buttonId == 0) continue;  // no button was made for it
    const int32_t depth = 9900 + static_cast<int32_t>(i);
    if (Settings().ScriptMode == 3 && spot.namedSprite == 1) {
      swf::WritePlaceObject2Named(movie.pair, spot.buttonId, depth, spot.x, spot.y, 0,
                                  Named("S%05u", spot.buttonId));
    } else {
      swf::WritePlaceObject2(movie.pair, spot.buttonId, depth, spot.x, spot.y, 0, 255);
    }
  }
}

// The first frame of every animation that sets the slide's initial state. The first frame of any
// other animation is joined where it starts, but the characters it defines (a restyled copy of a
// text, for one) come here: earlier frames may place them.
void AppendInitialStates(Conversion& c, MovieContext& movie) {
  const std::vector<AnimationEntry>& entries = c.slides.entries;
  const std::vector<bool> initial = InitialStateEntries(c.slides.steps, entries);
  for (size_t e = 0; e < entries.size(); ++e) {
    if (initial[e]) {
      AppendAnimationFrame(c, movie, static_cast<uint16_t>(e), 0);
    } else {
      assembly::AppendAnimFrameDefinitions(movie.pair, static_cast<uint16_t>(e), 0,
                                           c.header.workFolder);
    }
  }
}

}  // namespace

namespace {

// The entries that start an object's animations: for each entry with frames (or a paragraph's),
// whether it starts with its object's first entry in the same step.
std::vector<bool> FirstOfTheirObject(std::span<const BuildStep> steps,
                                     std::span<const AnimationEntry> entries) {
  std::vector<size_t> stepOf;
  for (size_t g = 0; g < steps.size(); ++g) {
    for (uint16_t k = 0; k < steps[g].entryCount && stepOf.size() < entries.size(); ++k) {
      stepOf.push_back(g);
    }
  }
  std::vector<bool> first(entries.size(), false);
  for (size_t e = 0; e < entries.size() && e < stepOf.size(); ++e) {
    const AnimationEntry& entry = entries[e];
    const bool paragraph = entry.objectKey % 100 != 0;
    if (entry.frameCount == 0 && !paragraph) continue;
    size_t a = 0;
    while (a < e && entries[a].objectKey != entry.objectKey) ++a;
    first[e] = a == e || (stepOf[a] == stepOf[e] && entries[a].startOffset == entry.startOffset);
  }
  return first;
}

// Whether an entrance is among the first entries of each entry's object.
std::vector<bool> EnteringFirst(std::span<const AnimationEntry> entries,
                                const std::vector<bool>& first) {
  std::vector<bool> entering(entries.size(), false);
  for (size_t e = 0; e < entries.size(); ++e) {
    if (!first[e] || !entries[e].entrance) continue;
    for (size_t o = 0; o < entries.size(); ++o) {
      if (first[o] && entries[o].objectKey == entries[e].objectKey) entering[o] = true;
    }
  }
  return entering;
}

bool FirstOfItsObject(std::span<const AnimationEntry> entries, size_t e) {
  for (size_t o = 0; o < e && o < entries.size(); ++o) {
    if (entries[o].objectKey == entries[e].objectKey && entries[o].frameCount != 0) return false;
  }
  return true;
}

}  // namespace

std::vector<bool> InitialStateEntries(std::span<const BuildStep> steps,
                                      std::span<const AnimationEntry> entries) {
  std::vector<bool> initial = FirstOfTheirObject(steps, entries);
  const std::vector<bool> entering = EnteringFirst(entries, initial);
  for (size_t e = 0; e < entries.size(); ++e) {
    if (entering[e] && !entries[e].entrance && entries[e].frameCount != 0) initial[e] = false;
  }
  return initial;
}

void HideObjectsEnteringFirst(SlideRun& run) {
  const std::vector<bool> first = FirstOfTheirObject(run.steps, run.entries);
  const std::vector<bool> entering = EnteringFirst(run.entries, first);
  std::vector<bool> seen(run.tables.objects.size(), false);
  for (size_t e = 0; e < run.entries.size(); ++e) {
    // The record's first entry: its own animations or a paragraph's.
    const uint32_t record = run.entries[e].objectKey / 100;
    if (!first[e] || record >= seen.size() || seen[record]) continue;
    seen[record] = true;
    if (entering[e]) run.tables.objects[record].visibleAtStart = 0;
  }
}

uint16_t AdvanceDepthIndex(uint16_t depthIndex, uint16_t pieceCount) {
  const uint32_t step = pieceCount == 1 ? 2u : 2u * pieceCount - 2u;
  return static_cast<uint16_t>(depthIndex + step);
}

void AppendAnimationFrame(Conversion& c, MovieContext& movie, uint16_t entry, uint16_t offset,
                          bool definitionsGiven) {
  const std::string& folder = c.header.workFolder;
  // The first frame of an animation that another one of its object went before (started with
  // it, or in the slide's first frame while this one waited for its start) takes over the
  // depths it places anew: it would otherwise place on the other's letters or masks.
  if (offset == 0 && (definitionsGiven || !FirstOfItsObject(c.slides.entries, entry))) {
    for (const uint16_t depth : assembly::AnimFramePlacedDepths(entry, 0, folder))
      swf::WriteRemoveObject2(movie.pair, depth);
  }
  if (definitionsGiven) {
    assembly::AppendAnimFrameWithoutDefinitions(movie.pair, entry, offset, folder);
  } else {
    assembly::AppendAnimFrameFragment(movie.pair, entry, offset, folder);
  }
  if (Settings().ScriptMode != 3) return;
  if (IsAnimScriptOffset(c.slides.animScriptRows, entry, offset) == 0) return;
  const uint16_t frame = movie.frameCounter;
  // Frames past the script table cannot carry a script (the registry refuses them too).
  if (frame >= assembly::kFrameScriptFrames) return;
  if ((movie.scriptFlags[frame] & assembly::kFrameScript) == 0) {
    assembly::CreateFrameScriptFile(folder, frame);
    movie.scriptFlags[frame] |= assembly::kFrameScript;
  }
  assembly::AppendFileToFrameScript(
      folder, folder + assembly::FrameAnimScriptName(entry, offset) + ".ASANIM", frame);
}

void WriteSlideFirstFrame(Conversion& c) {
  const bool divided = c.header.division != 0;
  PlaceObjects(c, c.movies.Current());

  if (divided) SwitchToMainMovie(c.movies);
  PlaceMediaClips(c);
  if (divided) {
    SwitchToSlideMovie(c.movies);
    assembly::WriteFrameLabel(c.movies.Current().pair, "READY");
  }

  MovieContext& movie = c.movies.Current();
  PlaceHotspots(c, movie);
  if (Settings().ScriptMode == 3) {
    assembly::AddBeforeAnimToFrame(c.header.workFolder, movie.frameCounter, &movie.scriptFlags);
  }
  AppendInitialStates(c, movie);
  WriteFirstFrameStepButton(c);
  if (c.header.division == 1 && c.player.avi == 0 && Settings().ScriptMode == 3) {
    assembly::WriteReadyPlayOnScript(c.header.workFolder, movie.frameCounter, &movie.scriptFlags);
  }
  CloseFrame(c, divided ? 0 : 1);
}

}  // namespace driver
