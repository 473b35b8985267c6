// The slide transition of a slide end: the picture of the new slide, the layering of the old and
// the new slide by the transition's class, the transition itself and the frames it takes, the
// removal of the pictures, and in a divided output the media clips that leave and the loader
// frames that bring the slide movie into the main movie's holders.
//
// Each step works on the conversion's current state; they run in the order of the slide end.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/objecttable.h"

namespace driver {

struct Conversion;

// A divided ActionScript 1 show loads the next slide while a slide plays: the main movie goes on
// from the slide's rest frame into the next slide's loads and waits there for the slide's end,
// so that a click is answered without a load. The next slide's frames then say which slide
// shows, and take the slide's leaving media away, once the slide has ended.
bool LoadsAhead(const Conversion& c);
// ActionScript 1 cannot move a loaded movie into the holder at depth 6, where a divided slide
// plays: a copy of its own (the lead) plays the slide from where it comes into view until the
// copy there has loaded and takes over at the frame the lead has reached.
bool PlaysALead(const Conversion& c);

// The whole stage as one slide record (piece count 1, at (0, 0), the movie's size, scale 1.0,
// rotation 0, alpha 255): what the transition moves when it moves a slide picture.
SlideObject StageRecord(uint32_t width, uint32_t height);

// The slide's speed code as the transition reads it: 1 "Fast", 2 "Medium", 3 "Slow", else 0.
uint16_t TransitionSpeedCode(const Conversion& c);

// The last object record the slide end walks: the slide's highest z-order, within the table
// (-1 for an empty table).
int16_t SlideLastRecord(const Conversion& c);

// The sprite of the slide at its start: a single movie in the main movie, DIVISION 2 with
// DIVISIONOPTION 1 in the slide movie; its id becomes the slide-start sprite id.
void WriteSlideStartPicture(Conversion& c);
// The previous slide's picture stands at depths 3 and 6.
void MarkOldSlideDepths(Conversion& c);
// Divided output: media clips of the previous slide move out of sight; those whose last slide it
// was are stopped.
void MoveLeavingMedia(Conversion& c);
// The new slide placed (or loaded) at the depths of the transition's class, mask ids reserved
// and the old slide's unused copy taken away.
void LayOutSlides(Conversion& c);
// Divided video output: the main movie stops before the transition and the movie clips that span
// the slide restart at their place on the timeline.
void WriteStopFrameBeforeTransition(Conversion& c);
// Hands the two pictures to the transition dispatcher; sets c.slides.transitionHandled.
void DispatchSlideTransition(Conversion& c);
// The transition's time in the main movie: blank frames when it was not drawn, else the frames it
// drew are counted.
void WriteTransitionFrames(Conversion& c);
// A single movie (or DIVISION 2 with DIVISIONOPTION 1) removes the slide pictures' depths.
void RemoveSlidePictures(Conversion& c);
// Divided output: the slide movie loaded twice more into the holders of depths 3 and 6 (the copy
// at depth 3 stopped at the slide's last state), the new-slide holders removed; ends with the
// slide movie current.
void WriteLoadersAfterTransition(Conversion& c);

// How a loader sequence starts at its holder depth.
enum class HolderStart : uint8_t {
  New,           // a new empty holder, moved out of sight
  NewColorMult,  // the same, moved with a colour multiplier (depth 6 after the transition)
  Existing,      // the holder already there, moved out of sight with a colour multiplier
};
// DIVISION 1: loads the slide movie into the holder at depth (3..7) of the main movie, which
// waits in three frames until the loaded movie reports that it started at startValue ("READY"
// or "START"), then shows the holder at (0, 0).
// With waitForSlideEnd the wait also lasts until the slide before has played to its end (it
// went on ahead, see WriteGoOnAheadScript).
void WriteLoaderSequence(Conversion& c, int32_t depth, std::string_view startValue,
                         HolderStart start, bool waitForSlideEnd = false);

}  // namespace driver
