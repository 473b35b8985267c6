// One placement per depth and frame. The real player builds an ActionScript 3 movie's frame from
// one PlaceObject tag per depth: a second tag of the depth in the same frame is dropped (a move
// that sets the new slide's first transition state, or the move that follows a fresh holder).
// While a hold is on, the PlaceObject2 tags of a frame are kept back, the later ones of a depth
// merged into the first (a field of the later tag replaces the same field), and written when the
// frame's ShowFrame comes; a hold of one frame ends there, one of every frame goes on. A removal
// of a held depth is written after the placement it follows.
#pragma once

#include <cstdint>

#include "engine/swf/output.h"

namespace swf {

// Holds the placements of the pair's current frame.
void HoldPlacementsToFrameEnd(MovieFilePair& pair);
// Holds the placements of every frame from now on: an ActionScript 3 timeline.
void HoldPlacementsEveryFrame(MovieFilePair& pair);

// Writes a stream of whole tags (a fragment) tag by tag, so that a hold takes its placements;
// bytes that do not read as whole tags are written as they are. 0, or the first write error.
int32_t WriteTagStream(MovieFilePair& pair, const Bytes& stream);

// For the tag writer: true when the tag was taken into the hold (nothing to write now); a tag that
// passes may first flush held placements it must follow.
bool TakenByPlacementHold(MovieFilePair& pair, uint16_t code, const Bytes& body);

// The two PlaceObject2 bodies as one: the first's character and fields, each replaced by the
// second's where it has one. Empty when either carries clip actions or cannot be read.
Bytes MergePlaceObject2(const Bytes& first, const Bytes& second);

}  // namespace swf
