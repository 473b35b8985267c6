// The "MediaPlay" animation: a slide starts the sound or movie clip of an object again.
#pragma once

#include <cstdint>

#include "engine/core/objecttable.h"
#include "engine/effects/request.h"

namespace effects {

// Plays the clips of record m (its sound, then its movie) with the clip lying at depthBase + 1.
// A record of the media table plays over several slides: in a divided show its clip lives in the
// main movie. With a video the soundtrack tables take the record's sound file, and movieNumbers
// the movie of a media-table record. Every clip of one animation shares its frame fragments:
// append when an earlier clip of the animation wrote them. Returns whether m has a sound or a
// movie.
bool PlayMediaRecord(const EffectRequest& r, const driver::SlideObject& m, uint16_t depthBase,
                     bool mediaTableRecord, bool append);

}  // namespace effects
