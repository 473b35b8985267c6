// One picture file chosen by the user (not slide content) as movie characters: the loading
// pictures, the control bar's pictures and the status bar's. The kind comes from the last four
// characters of the name (case ignored): ".jpg" is copied into a DefineBitsJPEG2, ".bmp" and
// ".png" go through the picture converter (bmp24bit, png2jpg2) into lossless bitmaps; each
// picture takes the bitmap id b and the shape id b + 1, which is the result. A nonzero loading
// type then wraps the shape into a 101-frame progress animation sprite (its id the result).
//
// The user's file is read where it lies: never registered for deletion. Work files
// ("LOADING.B24", "LOADING.BMD", "loading.bmp", "loading.jpg", "loading.alp", "LOADING.ANI") are
// registered. Result 0 with an "ERRORINFO:" line naming the file when it is missing, not a
// regular file, of another kind, a path of 260 bytes or more, a JPEG whose size reads 0 x 0, or
// a step fails. Movies and animated GIF files (".avi", ".mpg", ".gif") become a looping clip
// sprite of their frames (at the movie's size) with the movie's sound stream; the work files of
// the frames and the sound ("vgrab.bmp", "video.jpg", "movie.wav", "movie2.wav", "moviewav.dat")
// are registered too.
#pragma once

#include <cstdint>
#include <string>

#include "engine/swf/output.h"

namespace player {

struct MediaInsertArgs {
  std::string workFolder;  // ends with the separator
  std::string file;        // the user's picture
  // In: the LoadingPictureType (0 still; 1 "Up", 2 "Down", 3 "Left", 4 "Right" wipe; 5 oval;
  // 6 fade; 7 wheel). Out: 0 when the still picture is the result (a type outside 0..7 or an
  // animation that could not be written, logged), so the caller places it unnamed.
  int32_t type = 0;
  // Movies only: frame rate, JPEG quality, picture scale (33, 50, 100: every third, second or
  // frame kept), frame list (100,000 entries; nullptr: one of the call's own), sampling rate.
  double frameRate = 0.0;
  int32_t quality = 0;
  int32_t scale = 0;
  uint16_t* frameList = nullptr;
  uint32_t samplingRate = 0;
};

// The character to place, or 0. Ids come from *nextId, left at the next free id.
uint16_t InsertMediaFile(swf::MovieFilePair& pair, MediaInsertArgs& args, uint16_t* nextId);
// The same; when the result is nonzero the picture's width and height are stored (else they are
// left unchanged).
uint16_t InsertMediaFileWithSize(swf::MovieFilePair& pair, MediaInsertArgs& args,
                                 uint16_t* nextId, int32_t* width, int32_t* height);

}  // namespace player
