// A media file opened for the demuxer through the file layer: only a regular file is read (never
// a device or a pipe, and the open never waits), and the demuxer reads the very file that was
// checked.
#pragma once

#include <string>

#include "platform/fs.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::media {

class MediaInput {
 public:
  MediaInput() = default;
  MediaInput(const MediaInput&) = delete;
  MediaInput& operator=(const MediaInput&) = delete;
  ~MediaInput();

  // Opens the file and the demuxer on it; the name also gives the demuxer its extension hint.
  // A negative FFmpeg error code on failure (AVERROR(EINVAL) for what is not a regular file).
  int Open(const std::string& ansiPath);
  AVFormatContext* format() const { return format_; }

 private:
  fs::File file_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
};

}  // namespace platform::media
