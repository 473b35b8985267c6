// Movies and pictures through the FFmpeg libraries, in place of DirectShow and Media Foundation:
// one reader that decodes any file FFmpeg opens forward, frame by frame (movies, animated GIFs,
// single BMP or JPEG pictures), one reader of a file's first sound track, and one writer that
// encodes pictures and sound into a container (AVI, MP4). Paths are ANSI. Errors come back as
// false with a text (FFmpeg's own error text where there is one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

// FFmpeg's text for one of its error codes.
std::string ErrorText(int code);

// How a decoded picture's pixels are laid out.
enum class Layout {
  Bgr24TopDown,    // rows of blue, green, red, top row first, no padding
  Bgr24BottomUp,   // rows of blue, green, red, bottom row first, each padded to 4 bytes (BMP)
  Bgra32TopDown,   // rows of blue, green, red, alpha, top row first
  Bgra32BottomUp,  // the same, bottom row first
};

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  int64_t time = 0;  // start, 100-nanosecond units from the start of the file
  std::vector<uint8_t> pixels;
};

// Bytes of one row of a layout at a width.
size_t RowBytes(Layout layout, int32_t width);

// The 54 bytes before the pixels of a BMP file: "BM", file size = imageBytes + 54, offset 54, and
// a BITMAPINFOHEADER of the size (height positive: bottom row first), one plane, the bit count.
std::string BmpHeader(int32_t width, int32_t height, int32_t bitCount, size_t imageBytes);

class VideoReader {
 public:
  VideoReader();
  ~VideoReader();
  VideoReader(const VideoReader&) = delete;
  VideoReader& operator=(const VideoReader&) = delete;

  // Opens the file and the decoder of its first video stream.
  bool Open(const std::string& ansiPath);
  int32_t width() const;
  int32_t height() const;
  // Length of the file in 100-nanosecond units; 0 when unknown.
  int64_t duration() const;
  // The next decoded picture, scaled to width x height (0 keeps the movie's own size) in the
  // layout; false at the end of the stream or on an error (error() then says which).
  bool Next(Picture& out, Layout layout, int32_t width = 0, int32_t height = 0);
  const std::string& error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A picture file (BMP, JPEG, PNG...) scaled to width x height; false when it cannot be decoded.
bool ReadPicture(const std::string& ansiPath, int32_t width, int32_t height, Layout layout,
                 Picture& out, std::string* error = nullptr);

class AudioReader {
 public:
  AudioReader();
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  // Opens the first sound track of the file. rate and channels of the samples handed out: 0 keeps
  // the track's own.
  bool Open(const std::string& ansiPath, int32_t rate = 0, int32_t channels = 0);
  int32_t rate() const;      // of the samples handed out
  int32_t channels() const;  // of the samples handed out
  // The next block of interleaved signed 16-bit samples; false at the end or on an error.
  bool Next(std::vector<int16_t>& samples);
  const std::string& error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct VideoStream {
  std::string encoder;  // FFmpeg encoder name ("rawvideo" for uncompressed pictures)
  int32_t width = 0;
  int32_t height = 0;
  int32_t rateNum = 0;  // frames per second as a fraction
  int32_t rateDen = 1;
  int64_t bitRate = 0;    // 0: the encoder's default
  double quality = -1.0;  // 0 (worst) .. 1 (best); below 0: the encoder's default
  std::string profile;    // encoder profile name ("baseline"); empty: default
  // The shape of a pixel, width to height (0 / 0: square): pictures of another shape than the
  // frame's show it undistorted.
  int32_t aspectNum = 0;
  int32_t aspectDen = 0;
};

struct AudioStream {
  std::string encoder;  // "pcm_s16le", "aac"
  int32_t rate = 44100;
  int32_t channels = 2;
  int64_t bitRate = 0;
};

// Encodes into a new file, written under a temporary name beside the path and renamed over it by
// Finish: a failed or abandoned writer leaves nothing at the path.
class MediaWriter {
 public:
  MediaWriter();
  ~MediaWriter();
  MediaWriter(const MediaWriter&) = delete;
  MediaWriter& operator=(const MediaWriter&) = delete;

  // container: an FFmpeg muxer name ("avi", "mp4", "ipod"). Either stream may be null.
  bool Open(const std::string& ansiPath, const std::string& container, const VideoStream* video,
            const AudioStream* audio);
  // One picture (Bgr24TopDown, the stream's size) for the next frame.
  bool WriteVideo(const uint8_t* pixels);
  // Interleaved 16-bit samples at the stream's rate and channels.
  bool WriteAudio(const int16_t* samples, size_t frames);
  // Drains the encoders, writes the trailer and puts the file in place.
  bool Finish();
  const std::string& error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True when FFmpeg has an encoder of that name.
bool HasEncoder(const std::string& name);

// The video speed setting as the step between a movie's grabbed frames: 50 -> 2, 100 -> 1,
// anything else (33 among them) 3; a frame v becomes a picture when v % step == 0.
constexpr int32_t FrameStepOfSpeed(int32_t speed) { return speed == 50 ? 2 : speed == 100 ? 1 : 3; }

}  // namespace platform::media
