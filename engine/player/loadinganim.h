// Progress animations of a loading-screen picture: a 101-frame sprite body in the work folder's
// "LOADING.ANI" whose frame k shows the picture k - 1 percent revealed (wiped in from an edge,
// revealed by a growing oval, faded in, or swept in by a clock hand), then wrapped into a
// DefineSprite of the main movie. Masks are definition tags, which a sprite body cannot hold:
// each is defined in the main movie (ids from the caller's counter) and only placed in the
// stream. Depth 1 holds the mask (clip depth 2), depth 2 the picture; the fade has no mask and
// puts the picture at depth 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/swf/output.h"

namespace player {

inline constexpr uint16_t kLoadingAnimationFrames = 101;
inline constexpr const char* kLoadingAnimStreamName = "LOADING.ANI";

// "<work folder>LOADING.ANI", created anew and registered.
swf::MovieFilePair CreateLoadingAnimStream(const std::string& workFolder);

// The writers create, fill and close the stream. 0; 1 when the stream could not be created or a
// write to it failed (the caller then places the still picture).
// Direction word "Up", "Down", "Left" or "Right": the edge the picture grows from. 100 mask ids.
int32_t WriteLoadingWipeAnimation(swf::MovieFilePair& pair, const std::string& workFolder,
                                  uint16_t pictureId, uint16_t width, uint16_t height,
                                  std::string_view direction, uint16_t* nextId);
// An oval growing from the centre; 100 mask ids.
int32_t WriteLoadingShapeRevealAnimation(swf::MovieFilePair& pair, const std::string& workFolder,
                                         uint16_t pictureId, uint16_t width, uint16_t height,
                                         uint16_t* nextId);
// Alpha 255 * i / 100 in frame i; no ids.
int32_t WriteLoadingFadeAnimation(swf::MovieFilePair& pair, const std::string& workFolder,
                                  uint16_t pictureId, uint16_t width, uint16_t height);
// A clock hand from 12 o'clock; 99 mask ids (frames 1 to 99).
int32_t WriteLoadingWheelAnimation(swf::MovieFilePair& pair, const std::string& workFolder,
                                   uint16_t pictureId, uint16_t width, uint16_t height,
                                   uint16_t* nextId);

}  // namespace player
