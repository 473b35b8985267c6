// Media of a shape block: a movie (from the package, or an animated GIF of the web-page export),
// a sound clip that streams the shape's sound, its click and mouse-over sounds as DefineSounds,
// the media entry of a clip that plays over several slides, and the masked holder into which an
// embedded Flash movie is loaded at run time.
//
// The shape block calls PrepareShapeMedia before its picture is written, FinishShapeMedia after
// it (with the picture's id and the filled record), WriteFlashHolder when no action, link or
// button sound takes the shape, and ShowVideoClip after the shape's actions. A movie whose frames
// cannot be grabbed gets no clip: its picture is placed as an ordinary picture.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/objecttable.h"
#include "engine/slides/conversion.h"

namespace driver {

// The shape block's keys that its media use.
struct ShapeMediaKeys {
  std::string movie;       // SHAPEMOVIE ("EMBEDED": the package's movie of the shape)
  std::string sound;       // SHAPESOUND ("EMBEDED": the export's sound of the shape)
  std::string clickSound;  // SHAPECLICKSOUND, SHAPEOVERSOUND: sound names
  std::string overSound;
  std::string flash;       // SHAPEFLASH: an embedded Flash movie's path
  std::string shapeName;   // SHAPENAME
  int32_t shapeId = 0;     // SHAPEID
  int32_t shapeAltId = 0;  // SHAPEALTID
  bool movieLoop = false, moviePlayOnEntry = false, movieRewind = false;
  uint32_t movieStopAfter = 0;
  bool soundLoop = false, soundPlayOnEntry = false;
  uint32_t soundStopAfter = 0;
  uint32_t flashScaleMode = 0, flashAlignMode = 0, flashBackColor = 0;  // 0x00RRGGBB
  int32_t x = 0, y = 0;                                                 // the shape's box, pixels
  uint32_t width = 0, height = 0;
};

// What the media of one shape came to.
struct ShapeMedia {
  std::string movie;  // "" none
  bool animatedGif = false;
  int32_t colourKeyFound = 0;
  uint32_t colourKey = 0;
  int32_t movieRepeat = 0;
  uint16_t movieVolume = 100;
  bool movieLoop = false, moviePlayOnEntry = false;
  uint32_t frameCount = 0;
  // The box after the movie's frames were grabbed (a zero side takes the movie's).
  uint32_t width = 0, height = 0;
  std::string soundFile;  // "" none
  bool soundLoop = false;
  uint16_t videoClip = 0, soundClip = 0, lastFramePicture = 0;
  uint16_t clickSoundId = 0, overSoundId = 0;
  // "%08d.wav" numbers of the video's sound track (AVI output): the movie's and the sound's.
  uint16_t movieWav = 0, soundWav = 0;
  bool mainMovie = false;  // a medium of a divided output goes into the main movie
};

// Locating the movie and the sound, the movie's clip (its frames and sound stream) and HTML5
// video, the button sounds; ends in the main movie when the shape's sound plays over several
// slides of a divided output.
void PrepareShapeMedia(Conversion& c, const ShapeMediaKeys& keys, ShapeMedia& media);
// The sound clip (pictureId shown as its icon unless invisible), the record's media fields, its
// media entry, the Flash movie's number and name; back in the slide movie at the end. The record
// holds the shape's placement already; a sound clip of this slide becomes its character.
void FinishShapeMedia(Conversion& c, const ShapeMediaKeys& keys, ShapeMedia& media,
                      uint16_t pictureId, bool invisible, SlideObject& record);
// After the shape's actions: a video clip that plays on this slide only becomes the record's
// character, with the picture as its own picture.
void ShowVideoClip(const ShapeMedia& media, uint16_t pictureId, SlideObject& record);
// The holder of the embedded Flash movie scaled and aligned into the box: 1 written (the
// record's character, at the box's position), 0 when the Flash movie's header cannot be read.
int32_t WriteFlashHolder(Conversion& c, const ShapeMediaKeys& keys, SlideObject& record);

}  // namespace driver
