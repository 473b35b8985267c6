// Vector looks of the control-bar movie: the button icons (play, pause, first, previous, next,
// last slide, sound on and off; normal and highlighted forms, play also pressed), the slider
// knob, and the outline records of button frames, the slider scale and the index scroll arrows.
// Solid-fill polygons on a w x h pixel box (20 x 20 for buttons), every coordinate field 17 bits
// wide, so a tag's length does not depend on its size or colours. Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>

#include "engine/swf/output.h"

namespace player {

// One icon look: glyph and face colour, id. 0 or the first write error.
using NaviIconWriter = int32_t (*)(swf::MovieFilePair& pair, uint32_t w, uint32_t h,
                                   uint32_t glyph, uint32_t face, uint16_t id);

int32_t WriteNaviPlayIcon(swf::MovieFilePair&, uint32_t w, uint32_t h, uint32_t glyph,
                          uint32_t face, uint16_t id);
int32_t WriteNaviPlayIconOver(swf::MovieFilePair&, uint32_t w, uint32_t h, uint32_t glyph,
                              uint32_t face, uint16_t id);
int32_t WriteNaviPlayIconDown(swf::MovieFilePair&, uint32_t w, uint32_t h, uint32_t glyph,
                              uint32_t face, uint16_t id);
int32_t WriteNaviPauseIcon(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t, uint16_t);
int32_t WriteNaviPauseIconOver(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                               uint16_t);
int32_t WriteNaviFirstSlideIcon(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                                uint16_t);
int32_t WriteNaviFirstSlideIconOver(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                                    uint16_t);
int32_t WriteNaviPrevSlideIcon(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                               uint16_t);
int32_t WriteNaviPrevSlideIconOver(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint16_t);
int32_t WriteNaviNextSlideIcon(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                               uint16_t);
int32_t WriteNaviNextSlideIconOver(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint16_t);
int32_t WriteNaviLastSlideIcon(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                               uint16_t);
int32_t WriteNaviLastSlideIconOver(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint16_t);
int32_t WriteNaviSoundOnIcon(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint16_t);
int32_t WriteNaviSoundOnIconOver(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                                 uint16_t);
int32_t WriteNaviSoundOffIcon(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                              uint16_t);
int32_t WriteNaviSoundOffIconOver(swf::MovieFilePair&, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint16_t);
// The knob: one triangle in the colour.
int32_t WriteNaviSliderKnob(swf::MovieFilePair& pair, uint32_t w, uint32_t h, uint32_t colour,
                            uint16_t id);

// Shapes with two solid fills (DefineShape): the plain bevelled frame (59 bytes; raised: fill 1
// white, fill 2 black; sunken: reversed), the notched frame behind the index arrows (79), the
// slider scale in one colour (245) and the index scroll faces (62: face colour, arrow colour).
int32_t WriteNaviFrameShape(swf::MovieFilePair& pair, uint32_t w, uint32_t h, bool raised,
                            bool notched, uint16_t id);
int32_t WriteNaviScaleShape(swf::MovieFilePair& pair, uint32_t w, uint32_t h, uint32_t colour,
                            uint16_t id);
int32_t WriteNaviScrollFace(swf::MovieFilePair& pair, uint32_t w, uint32_t h, uint32_t arrow,
                            uint32_t face, bool up, uint16_t id);

// The blended over-colour: per channel (glyph + face) >> 1.
uint32_t BlendNaviColor(uint32_t glyph, uint32_t face);

}  // namespace player
