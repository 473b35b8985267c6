// Clips that play over several slides (placed at depth 9800 + their media index as "s<n>" or
// "m<n>"): in AVM1 placed with clip actions that note the parent's frame range on load and, on
// every frame, follow the main timeline's pause (and, in the synchronising forms, its frame);
// and the MediaPlay animation by which a slide starts such a clip again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/utils.h"
#include "engine/swf/output.h"

namespace assembly {

// The CLIPACTIONS bytes (load and enterFrame records) of each placement.
swf::Bytes ClipLoadActions();
swf::Bytes SoundClipActions();
swf::Bytes MovieClipActions();
swf::Bytes SoundClipSyncActions();
swf::Bytes MovieClipSyncActions();
swf::Bytes ClipActionList(const swf::Bytes& enterFrame);

// AVM1 only (nothing and 0 in ScriptMode 3): a named PlaceObject2 with the clip actions, built in
// the work folder's "action.dat". 0, or 1 when the scratch file cannot be created or reopened.
int32_t PlaceSoundClipWithActions(swf::MovieFilePair& pair, const std::string& folder,
                                  uint16_t characterId, int32_t depth, int32_t x, int32_t y,
                                  double scale, int32_t rotation, std::string_view name);
int32_t PlaceMovieClipWithActions(swf::MovieFilePair& pair, const std::string& folder,
                                  uint16_t characterId, int32_t depth, int32_t x, int32_t y,
                                  double scale, int32_t rotation, std::string_view name);
int32_t PlaceSoundClipSync(swf::MovieFilePair& pair, const std::string& folder,
                           uint16_t characterId, int32_t depth, int32_t x, int32_t y, double scale,
                           int32_t rotation, std::string_view name);
int32_t PlaceMovieClipSync(swf::MovieFilePair& pair, const std::string& folder,
                           uint16_t characterId, int32_t depth, int32_t x, int32_t y, double scale,
                           int32_t rotation, std::string_view name);

// The MediaPlay animation of a media entry (its record's values and the effect's).
struct MediaPlay {
  uint16_t characterId = 0;
  uint16_t number = 0;  // sound number or movie number
  int32_t depth = 0;    // where the clip stands (9800 + its media index)
  int32_t x = 0, y = 0, rotation = 0;
  double duration = 0.0;  // seconds
  bool videoClick = false;
  bool loop = false;
  bool dividedInSlideMovie = false;  // DIVISION 1: the clip lives in the main movie
  bool async = false;
  bool appendToFragments = false;  // another clip of the same animation wrote them already
  uint16_t animation = 0;
  driver::AnimScriptRows* rows = nullptr;
  bool* as3DividedLogged = nullptr;  // the conversion's once-only log mark
};
// Fragments of frames 0 .. duration x 12 - 1 of the animation, content only in frame 1, and the
// empty end fragment. In ActionScript 3 with DIVISION 1 the clip of the main movie cannot be
// named from a slide movie's text: that registration is left out (logged once). 0.
int32_t WriteEffectMediaPlaySound(const std::string& folder, const MediaPlay& play);
int32_t WriteEffectMediaPlayMovie(const std::string& folder, const MediaPlay& play);

}  // namespace assembly
