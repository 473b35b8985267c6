// The first frame of a slide: every slide object at its slide-start placement, embedded movies
// loaded, media clips that start here, the hyperlink hot-spots and the animations' first frames.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/slides/slidestate.h"

namespace driver {

struct Conversion;
struct MovieContext;

// Whether frame 0 of each entry goes into the slide's first frame as part of its initial state:
// an entry whose object no earlier entry animates, or one that starts with the object's first
// entry in the same step, unless an entrance starts then and it is none. A paragraph entry
// without frames counts too: its frame 0 exchanges the whole text for its paragraphs. The frame 0
// of any other entry with frames is joined where the entry starts (the build steps).
std::vector<bool> InitialStateEntries(std::span<const BuildStep> steps,
                                      std::span<const AnimationEntry> entries);

// An object an entrance brings in with its first animations stands hidden until then, whatever
// else starts with it: their first frames join where they start (InitialStateEntries), and its
// record is hidden at the slide's start (for the slide's start picture), also when an emphasis
// started with the entrance comes first in the slide's list.
void HideObjectsEnteringFirst(SlideRun& run);

// Writes and closes the slide's first frame into the current movie (the slide movie of a divided
// output, which switches to the main movie for the media clips and back).
void WriteSlideFirstFrame(Conversion& c);

// The depth index after an object of pieceCount pieces: + 2 for one piece, + 2 x pieces - 2
// otherwise, in 16 bits (the object stands at the index before + 1).
uint16_t AdvanceDepthIndex(uint16_t depthIndex, uint16_t pieceCount);

// Appends frame `offset` of animation entry `entry` to the movie's current frame and, in
// ScriptMode 3, the entry's script of that offset to the frame's script (the frame's script file
// made on first use); `definitionsGiven`: the frame's definitions went in before and are left
// out. Used by the first frame and by the build steps.
void AppendAnimationFrame(Conversion& c, MovieContext& movie, uint16_t entry, uint16_t offset,
                          bool definitionsGiven = false);

}  // namespace driver
