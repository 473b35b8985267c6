// Frames of an embedded movie (or an animated GIF) as pictures of the slide movie: one picture per
// slide-movie frame that the video speed keeps, each converted to a JPEG of the target size and
// defined in the movie, with the list of which character each frame of the clip shows.
#pragma once

#include <cstdint>
#include <string>

#include "engine/swf/output.h"
#include "platform/media/video.h"

namespace media {

// Entries of the frame-id list, and the most frames a clip covers.
inline constexpr int32_t kFrameIdListSize = 100000;

using platform::media::FrameStepOfSpeed;

// How a movie file's frames are read, by the end of its name (compared without regard to case).
enum class GrabRoad { None, AsfReader, FileSource, Gif };
GrabRoad GrabRoadOf(const std::string& moviePath);

// The GIF road's extras (the driver passes all zero; loading pictures one frame at least).
struct GifOptions {
  int32_t atLeastOneFrame = 0;  // a GIF whose length gives no frame still gives one
  int32_t keyTransparent = 0;   // pixels of keyColour (0xRRGGBB) get alpha 0
  uint32_t keyColour = 0;
  int32_t slideNumbered = 0;  // the HTML5 copies carry the slide number in their names
  int32_t slideNumber = 0;
};

// Decodes the movie forward; the picture of frame v is the last movie frame starting by
// v / frameRate seconds. A target size of 0 takes the movie's and is handed back. Every entry of
// the count gets an id or 0. Returns the count of slide-movie frames the clip covers (the movie's
// length x frameRate, truncated, at most 100,000), 0 for a name no road reads or a file that
// cannot be decoded (logged as an ERRORINFO line naming it).
int32_t GrabMovieFrames(swf::MovieFilePair& pair, const std::string& moviePath,
                        const std::string& workFolder, int32_t* width, int32_t* height,
                        int32_t quality, int32_t speed, double frameRate, uint16_t* frameIds,
                        uint16_t* nextCharacterId, const GifOptions& gif = GifOptions{});

// The driver's choice of road for a movie shape: ".mp4"/".m4v" through the bound decoder library
// (the list zeroed first; a result of 0 logged as an ERRORINFO line), anything else through
// GrabMovieFrames with the GIF road's extras.
int32_t GrabMovieClipFrames(swf::MovieFilePair& pair, const std::string& moviePath,
                            const std::string& workFolder, int32_t* width, int32_t* height,
                            int32_t quality, int32_t speed, double frameRate, uint16_t* frameIds,
                            uint16_t* nextCharacterId, const GifOptions& gif = GifOptions{});

// The alpha plane of a 24-bit BMP: the first byte of each of width x height pixels, rows in the
// file's order, padding dropped. 0, or 1 when the BMP is missing, too short or a write fails.
int32_t ExtractMaskPlane(const std::string& bmpPath, const std::string& outPath, int32_t width,
                         int32_t height);

}  // namespace media
