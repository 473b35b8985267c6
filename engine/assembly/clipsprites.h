// Clip sprites: a movie's grabbed frames, an animated picture's frames or a sound, each a
// DefineSprite whose own timeline carries the pictures and the stream-sound blocks one per frame,
// with the scripts that hold, loop and rewind it and the optional click toggle (an invisible
// button that pauses and resumes the clip; a click handler in ActionScript 3).
//
// Every writer builds the body in the work folder's "movie.dat" (with its display-list twin) and
// then wraps it into the movie, so what the body places is defined before the sprite.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/assembly/as3sections.h"
#include "engine/swf/output.h"
#include "platform/fs.h"

namespace assembly {

// SoundStreamHead (18): 16-bit mono ADPCM at 11025, 22050 or 44100 Hz (low 16 bits compared);
// 1 for any other rate (nothing written).
int32_t WriteSoundStreamHead(swf::MovieFilePair& pair, uint16_t samplesPerFrame, uint32_t rate);
// SoundStreamBlock (19) of n bytes.
int32_t WriteSoundStreamBlock(swf::MovieFilePair& pair, const uint8_t* data, uint32_t n);
// DefineButton (7, 83 bytes, long header) over the hit area at depth 1 whose release toggles the
// clip's variable stop: 1 stops the clip, 0 advances one frame and plays.
int32_t WriteClipToggleButton(swf::MovieFilePair& pair, uint16_t hitAreaId, uint16_t buttonId);
// ActionScript 3 click handler of the clip instance (flagstop); always 0.
int32_t AddClipToggleScript(const std::string& folder, std::string_view clip, uint32_t mainFrame,
                            FrameScriptFlags* table);

// The stream of a clip: the caller's open ADPCM block file (nullptr or closed: none), bytes of
// one block (0: none), samples per frame, the rate; noSound writes no stream tags at all.
struct ClipStream {
  platform::fs::File* sound = nullptr;
  uint16_t blockBytes = 0;
  uint16_t samplesPerFrame = 0;
  uint32_t rate = 22050;
  bool noSound = false;
};

// The frames of an animated picture (0 keeps the previous picture): the sprite id (taken after
// the body) or 0.
uint16_t WritePictureSequenceSprite(swf::MovieFilePair& pair, const std::string& folder,
                                    std::span<const uint16_t> frames, uint16_t& idCounter);

struct VideoClip {
  std::span<const uint16_t> frames;  // one id per frame, 0 keeps the previous picture
  uint16_t clipNumber = 0;           // instance "m%d"
  ClipStream stream;
  uint32_t width = 0, height = 0;  // the click area
  bool playOnEntry = false;
  bool loop = false;  // forces rewind off
  int32_t repeatCount = 0;
  bool rewind = false;
  bool clickToggle = false;
  bool noFirstScript = false;
  bool stopVariant = false;
  bool handlerVariant = false;
  uint16_t mainFrame = 0;             // where the ActionScript 3 registrations go
  FrameScriptFlags* table = nullptr;  // without it no playback scripts
};
// The sprite id (taken before the body) or 0; lastPicture gets the last picture placed before
// the final two frames.
uint16_t WriteVideoClipSprite(swf::MovieFilePair& pair, const std::string& folder,
                              const VideoClip& clip, uint16_t& idCounter, uint16_t& lastPicture);

struct SoundClip {
  uint16_t iconId = 0;       // shown at depth 1 in the first frame when nonzero
  uint16_t soundNumber = 0;  // instance "s%d"
  uint32_t blocks = 0;       // stream blocks; the sprite has one frame more
  ClipStream stream;
  uint32_t width = 0, height = 0;
  bool playOnEntry = false;
  bool loop = false;
  bool stopVariant = false;
  bool handlerVariant = false;
  bool clickToggle = false;
  uint16_t mainFrame = 0;
  FrameScriptFlags* table = nullptr;  // needed only for the ActionScript 3 registrations
};
uint16_t WriteSoundClipSprite(swf::MovieFilePair& pair, const std::string& folder,
                              const SoundClip& clip, uint16_t& idCounter);

}  // namespace assembly
