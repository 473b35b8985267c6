// One-frame sprites that group a few placed characters (a slide's start and end pictures, button
// faces, empty holders for loaded movies, the masked holder of an embedded movie, the control
// bar's two-layer pictures). The body is built in the work folder's "sprite.dat" (with its
// display-list twin) and wrapped into a DefineSprite of the movie.
//
// Builders take the movie pair, then the work folder, and return 0; 1 when "sprite.dat" cannot
// be created or its writes fail (nothing written to the movie); else the result of
// WriteSpriteFromFile. Sprite ids come from the caller.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/assembly/as3sections.h"
#include "engine/core/objecttable.h"
#include "engine/swf/output.h"

namespace assembly {

// DefineSprite (39) of a body file: header for the body size + 4, u16 id, u16 frame count, the
// body. While the display list is on, "<sprite id=.. count=..>", the body's twin (".xml" in
// place of a ".swf" extension, else appended) and "</sprite>". 1 when the body cannot be read
// (nothing written) or the twin is missing (the tag stays written); else 0 or the write error.
int32_t WriteSpriteFromFile(swf::MovieFilePair& pair, const std::string& bodyPath,
                            uint16_t spriteId, uint16_t frameCount);

// Records 0..lastIndex with a piece count, at depths 1, 2, ...: the character at the current
// placement, recoloured (flat for a text placed in pieces) when an end colour is set. A last
// index of -1 gives an empty frame; one beyond the table is refused (logged, 1).
int32_t WriteObjectsSprite(swf::MovieFilePair& pair, const std::string& folder,
                           std::span<const driver::SlideObject> objects, int16_t lastIndex,
                           uint16_t spriteId);
// The same with the object's own picture when set, at the slide-start placement.
int32_t WriteSlideStartSprite(swf::MovieFilePair& pair, const std::string& folder,
                              std::span<const driver::SlideObject> objects, int16_t lastIndex,
                              uint16_t spriteId);
// The slide-start sprite as the transition's copy of the slide. With a jump label (the slide's
// "%d.END", ActionScript 1) its first frame stops and a second frame under that label passes a
// jump of the copy's buttons on to the parent timeline: when nextlabel is set, it is copied
// there, the parent sent to the label and played, and nextlabel emptied (frame count 2); without
// one it is WriteSlideStartSprite.
int32_t WriteTransitionCopySprite(swf::MovieFilePair& pair, const std::string& folder,
                                  std::span<const driver::SlideObject> objects, int16_t lastIndex,
                                  uint16_t spriteId, std::string_view jumpLabel);
// ActionScript 3: the name the slide-start sprite gives an object, as the slide's first frame
// names it: "S%05d" of a scripted sprite shown as itself (a link, a jump or a sound button),
// whose listeners a copy of the slide can then take; "" for any other object.
std::string SlideStartLinkName(const driver::SlideObject& o);
// Only objects visible at the slide end, own picture when set, current placement.
int32_t WriteSlideEndSprite(swf::MovieFilePair& pair, const std::string& folder,
                            std::span<const driver::SlideObject> objects, int16_t lastIndex,
                            uint16_t spriteId);

// The slide's end picture placed at a depth (3 or 6) as the slide left of the next transition.
// ActionScript 3: named "slide%d" of the depth and armed to take no mouse, so that a click on it
// reaches the new slide's copy beneath, as the AS1 movie's buttons take it (a sprite would catch
// the click there and answer nothing).
int32_t PlaceSlideLeftPicture(swf::MovieFilePair& pair, const std::string& folder,
                              uint16_t spriteId, int32_t depth, uint32_t frame,
                              FrameScriptFlags* flags);

// The character at depth 1, at (0, 0) or (x, y), rotation 0, alpha 255.
int32_t WriteCharacterSprite(swf::MovieFilePair& pair, const std::string& folder,
                             uint16_t characterId, uint16_t spriteId);
int32_t WriteCharacterSpriteAt(swf::MovieFilePair& pair, const std::string& folder,
                               uint16_t characterId, int32_t x, int32_t y, uint16_t spriteId);
// A at depth 1, B at depth 2 (alpha 255, or the given alphas).
int32_t WriteTwoLayerSprite(swf::MovieFilePair& pair, const std::string& folder, uint16_t idA,
                            int32_t xA, int32_t yA, uint16_t idB, int32_t xB, int32_t yB,
                            uint16_t spriteId);
int32_t WriteTwoLayerSpriteAlpha(swf::MovieFilePair& pair, const std::string& folder, uint16_t idA,
                                 int32_t xA, int32_t yA, int32_t alphaA, uint16_t idB, int32_t xB,
                                 int32_t yB, int32_t alphaB, uint16_t spriteId);
// Depth 1 the mask clipping depths up to 3; depth 2 the background; depth 3 the holder at (x, y)
// with the uniform scale, named "m".
int32_t WriteMaskedHolderSprite(swf::MovieFilePair& pair, const std::string& folder,
                                uint16_t holderId, uint16_t maskId, uint16_t backgroundId,
                                int32_t x, int32_t y, double scale, uint16_t spriteId);
// A holder to load a movie into: the body is the End tag alone, frame count 1.
int32_t WriteEmptySprite(swf::MovieFilePair& pair, const std::string& folder, uint16_t spriteId);

}  // namespace assembly
