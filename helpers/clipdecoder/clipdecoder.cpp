#include "helpers/clipdecoder/clipdecoder.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/media/moviesound.h"
#include "platform/media/video.h"

namespace {

constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kFrameListSize = 100000;

// vgrab.bmp of this road: 32-bit pixels, bottom row first.
bool WriteBgraBmp(const std::string& path, const platform::media::Picture& picture) {
  const std::string header =
      platform::media::BmpHeader(picture.width, picture.height, 32, picture.pixels.size());
  platform::fs::File file;
  return file.Open(path, platform::fs::File::Mode::Write) && file.Write(header) &&
         file.Write(picture.pixels.data(), picture.pixels.size()) && file.Flush();
}

}  // namespace

extern "C" int32_t Video2BmpMF(int32_t movieHandle, int32_t displayListHandle,
                               const char* moviePath, const char* workFolder, int32_t* width,
                               int32_t* height, int32_t quality, int32_t speed, double frameRate,
                               uint16_t* frameIds, uint16_t* nextCharacterId,
                               ClipConverter converter, ClipFrameWriter pictureWriter,
                               ClipFrameWriter bitmapWriter, ClipProgressText progressText,
                               uint8_t swfVersion, uint8_t scriptMode, int32_t silent) {
  if (moviePath == nullptr || workFolder == nullptr || width == nullptr || height == nullptr ||
      frameIds == nullptr || nextCharacterId == nullptr || !(frameRate > 0.0)) {
    return 0;
  }
  platform::media::VideoReader reader;
  if (!reader.Open(moviePath)) return 0;
  const double frames =
      static_cast<double>(reader.duration()) * frameRate / static_cast<double>(kUnitsPerSecond);
  const int32_t total =
      static_cast<int32_t>(std::min(std::floor(frames), static_cast<double>(kFrameListSize)));
  const int32_t step = platform::media::FrameStepOfSpeed(speed);
  const std::string bmp = std::string(workFolder) + "vgrab.bmp";
  const std::string jpeg = std::string(workFolder) + "video.jpg";
  const bool as3 = swfVersion >= 9 && scriptMode == 3;
  platform::media::Picture picture;
  while (reader.Next(picture, platform::media::Layout::Bgra32BottomUp)) {
    const double at =
        static_cast<double>(picture.time) * frameRate / static_cast<double>(kUnitsPerSecond);
    if (!(at >= 0.0) || at >= static_cast<double>(kFrameListSize)) continue;
    const int32_t fn = static_cast<int32_t>(at);
    if (silent == 0 && progressText != nullptr) {
      char text[64];
      std::snprintf(text, sizeof text, "grab movie(video) %d/%d", fn, total);
      progressText(text);
    }
    if (fn % step != 0) {
      frameIds[fn] = 0;
      continue;
    }
    if (frameIds[fn] != 0) continue;
    if (!WriteBgraBmp(bmp, picture)) break;
    if (converter != nullptr)
      converter(bmp.c_str(), jpeg.c_str(), *width, *height, quality, silent);
    const uint16_t id = *nextCharacterId;
    if (!as3) {
      if (pictureWriter != nullptr) {
        pictureWriter(movieHandle, displayListHandle, jpeg.c_str(), *width, *height, id);
      }
      frameIds[fn] = static_cast<uint16_t>(id + 1);
      *nextCharacterId = static_cast<uint16_t>(id + 2);
    } else {
      if (bitmapWriter != nullptr) {
        bitmapWriter(movieHandle, displayListHandle, jpeg.c_str(), *width, *height, id);
      }
      frameIds[fn] = id;
      *nextCharacterId = static_cast<uint16_t>(id + 1);
    }
  }
  return total;
}

extern "C" int32_t Video2WavMF(const char* moviePath, const char* wavPath) {
  if (moviePath == nullptr || wavPath == nullptr) return 0;
  const int64_t size = platform::media::SoundTrackToWav(moviePath, wavPath);
  if (size > INT32_MAX) {
    // Its size cannot be told: the result 0 leaves no file.
    platform::fs::RemoveFile(wavPath);
    return 0;
  }
  return static_cast<int32_t>(size);
}
