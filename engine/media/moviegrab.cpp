#include "engine/media/moviegrab.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/assembly/picconvert.h"
#include "engine/assembly/pictures.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/core/tempfiles.h"
#include "engine/core/utils.h"
#include "engine/core/writefailure.h"
#include "engine/stagebuild.h"
#include "engine/swf/bitmaps.h"
#include "platform/fs.h"
#include "platform/media/video.h"

namespace media {
namespace {

namespace pm = platform::media;

constexpr double kUnitsPerSecond = 10000000.0;

struct RoadRow {
  const char* suffix;
  GrabRoad road;
};
// In the order the names are tested.
constexpr std::array<RoadRow, 9> kRoads{{
    {".wmv", GrabRoad::AsfReader},
    {".asf", GrabRoad::AsfReader},
    {".avi", GrabRoad::FileSource},
    {".mpg", GrabRoad::FileSource},
    {".mp4", GrabRoad::FileSource},
    {".m4v", GrabRoad::FileSource},
    {".mov", GrabRoad::FileSource},
    {".mpeg", GrabRoad::FileSource},
    {".gif", GrabRoad::Gif},
}};

bool As3Movie() { return driver::Settings().SwfVersion >= 9 && driver::Settings().ScriptMode == 3; }

bool WriteFile(const std::string& path, const std::string& header, const uint8_t* data,
               size_t size) {
  platform::fs::File file;
  const bool written = file.Open(path, platform::fs::File::Mode::Write) && file.Write(header) &&
                       file.Write(data, size) && file.Flush();
  // A frame left out for want of room would shorten the clip: a write failure.
  if (!written) driver::NoteWriteFailure(path);
  return written;
}

// The GIF road's picture: colour and mask BMPs at the movie's size, the JPEG, the mask at the
// target size and its plane. false when the plane cannot be made.
bool WriteGifFrame(const pm::Picture& frame, const std::string& work, int32_t tw, int32_t th,
                   int32_t quality, const GifOptions& gif) {
  const int32_t silent = driver::Settings().SILENTMODE;
  const size_t row = pm::RowBytes(pm::Layout::Bgr24BottomUp, frame.width);
  const size_t bytes = row * static_cast<size_t>(frame.height);
  std::vector<uint8_t> colour(bytes, 0);
  std::vector<uint8_t> mask(bytes, 0);
  for (int32_t y = 0; y < frame.height; ++y) {
    for (int32_t x = 0; x < frame.width; ++x) {
      const uint8_t* p = &frame.pixels[(static_cast<size_t>(y) * frame.width + x) * 4];
      const size_t at = static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
      colour[at] = p[0];
      colour[at + 1] = p[1];
      colour[at + 2] = p[2];
      const uint32_t rgb = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      const uint8_t alpha = gif.keyTransparent != 0 && rgb == gif.keyColour ? 0 : p[3];
      mask[at] = mask[at + 1] = mask[at + 2] = alpha;
    }
  }
  const std::string header = pm::BmpHeader(frame.width, frame.height, 24, bytes);
  if (!WriteFile(work + "vgrab.bmp", header, colour.data(), bytes) ||
      !WriteFile(work + "vmask.bmp", header, mask.data(), bytes)) {
    return false;
  }
  if (driver::Bmp2JpgNotWritten(
          driver::Bmp2Jpg(work + "vgrab.bmp", work + "video.jpg", tw, th, quality, silent))) {
    driver::NoteWriteFailure(work + "video.jpg");
  }
  if (driver::BmpResize(work + "vmask.bmp", work + "vmask2.bmp", tw, th, silent) ==
      driver::kPicconvNotWritten) {
    driver::NoteWriteFailure(work + "vmask2.bmp");
  }
  return ExtractMaskPlane(work + "vmask2.bmp", work + "vmask.dat", tw, th) == 0;
}

// The HTML5 copy of a GIF picture, its display line and its number in the slide's JPEG list.
void CopyGifPictureForHtml5(swf::MovieFilePair& pair, const std::string& work, uint16_t n,
                            int32_t tw, int32_t th, const GifOptions& gif) {
  driver::EngineSettings& s = driver::Settings();
  char name[32];
  if (gif.slideNumbered != 0) {
    std::snprintf(name, sizeof name, "%04d%08d.jpg", gif.slideNumber, n);
  } else {
    std::snprintf(name, sizeof name, "%08d.jpg", n);
  }
  if (!platform::fs::CopyFile(work + "video.jpg", s.Html5FilesFolder + name, true)) {
    driver::NoteWriteFailure(s.Html5FilesFolder + name);
  }
  char line[64];
  std::snprintf(line, sizeof line, "<jpg>%d,%d,%d</jpg>", n, tw, th);
  swf::WriteDisplayLine(pair, line);
  if (!s.Html5JpgList.empty()) s.Html5JpgList += ",";
  s.Html5JpgList += std::to_string(n);
}

}  // namespace

GrabRoad GrabRoadOf(const std::string& moviePath) {
  for (const RoadRow& row : kRoads) {
    if (driver::EndsWithAnyCase(moviePath, row.suffix)) return row.road;
  }
  return GrabRoad::None;
}

int32_t ExtractMaskPlane(const std::string& bmpPath, const std::string& outPath, int32_t width,
                         int32_t height) {
  std::string bmp;
  if (width < 0 || height < 0 || !platform::fs::ReadFile(bmpPath, bmp) || bmp.size() <= 54) {
    return 1;
  }
  const size_t w = static_cast<size_t>(width);
  const size_t row = (w * 3 + 3) / 4 * 4;
  if (bmp.size() - 54 < row * static_cast<size_t>(height)) return 1;
  std::string plane;
  plane.reserve(w * static_cast<size_t>(height));
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    for (size_t x = 0; x < w; ++x) plane.push_back(bmp[54 + y * row + x * 3]);
  }
  return platform::fs::WriteFile(outPath, plane) ? 0 : 1;
}

int32_t GrabMovieFrames(swf::MovieFilePair& pair, const std::string& moviePath,
                        const std::string& workFolder, int32_t* width, int32_t* height,
                        int32_t quality, int32_t speed, double frameRate, uint16_t* frameIds,
                        uint16_t* nextCharacterId, const GifOptions& gif) {
  const GrabRoad road = GrabRoadOf(moviePath);
  if (road == GrabRoad::None || width == nullptr || height == nullptr || frameIds == nullptr ||
      nextCharacterId == nullptr || !(frameRate > 0.0)) {
    return 0;
  }
  const int32_t step = FrameStepOfSpeed(speed);
  pm::VideoReader reader;
  if (!reader.Open(moviePath)) {
    driver::LogError("cannot decode the movie " + moviePath + ": " + reader.error());
    return 0;
  }
  if (*width == 0) *width = reader.width();
  if (*height == 0) *height = reader.height();
  const double frames = static_cast<double>(reader.duration()) * frameRate / kUnitsPerSecond;
  int32_t count = static_cast<int32_t>(std::min(std::floor(frames), double{kFrameIdListSize}));
  if (road == GrabRoad::Gif && count == 0 && gif.atLeastOneFrame != 0) count = 1;
  // The GIF road's masks are work files whoever asked for the frames.
  if (road == GrabRoad::Gif) {
    driver::RegisterWorkFiles(workFolder, {"vmask.bmp", "vmask2.bmp", "vmask.dat"});
  }

  const driver::EngineSettings& s = driver::Settings();
  const pm::Layout layout =
      road == GrabRoad::Gif ? pm::Layout::Bgra32TopDown : pm::Layout::Bgr24BottomUp;
  const std::string bmp = workFolder + "vgrab.bmp";
  const std::string jpeg = workFolder + "video.jpg";
  const bool as3 = As3Movie();
  std::optional<pm::Picture> current;
  std::optional<pm::Picture> next;
  pm::Picture decoded;
  bool ended = false;
  if (reader.Next(decoded, layout)) {
    next = std::move(decoded);
  } else {
    ended = true;
  }
  // GIF pictures are kept top row first for the mask; BMPs want the bottom row first.
  auto flipRows = [](pm::Picture& p) {
    const size_t row = static_cast<size_t>(p.width) * 4;
    for (int32_t y = 0; y < p.height / 2; ++y) {
      std::swap_ranges(p.pixels.begin() + static_cast<ptrdiff_t>(y * row),
                       p.pixels.begin() + static_cast<ptrdiff_t>((y + 1) * row),
                       p.pixels.begin() + static_cast<ptrdiff_t>((p.height - 1 - y) * row));
    }
  };
  for (int32_t v = 0; v < count; ++v) {
    if (s.SILENTMODE == 0) {
      char text[64];
      std::snprintf(text, sizeof text, "grab movie(video) %d/%d", v, count);
      driver::ReportProgressText(text);
    }
    const int64_t t = static_cast<int64_t>(static_cast<double>(int64_t{v} * 10000000) / frameRate);
    while (next && next->time <= t) {
      current = std::move(next);
      next.reset();
      if (!ended && reader.Next(decoded, layout)) {
        next = std::move(decoded);
      } else {
        ended = true;
      }
    }
    // A GIF's single picture serves the frame it was asked for.
    if (!current && road == GrabRoad::Gif && next) current = next;
    frameIds[v] = 0;
    if (!current || v % step != 0) continue;
    uint16_t& counter = *nextCharacterId;
    if (road == GrabRoad::Gif) {
      pm::Picture upright = *current;
      flipRows(upright);
      if (!WriteGifFrame(upright, workFolder, *width, *height, quality, gif)) continue;
      const uint16_t n = as3 ? counter : static_cast<uint16_t>(counter + 1);
      if (s.DisplayListEnabled != 0)
        CopyGifPictureForHtml5(pair, workFolder, n, *width, *height, gif);
      const std::string plane = workFolder + "vmask.dat";
      if (as3) {
        assembly::WriteJpegAlphaBitmap(pair, jpeg, plane, *width, *height, counter);
      } else {
        assembly::WriteJpegAlphaPicture(pair, jpeg, plane, *width, *height, counter);
      }
      frameIds[v] = n;
      counter = static_cast<uint16_t>(counter + (as3 ? 1 : 2));
      continue;
    }
    const pm::Picture& p = *current;
    if (!WriteFile(bmp, pm::BmpHeader(p.width, p.height, 24, p.pixels.size()), p.pixels.data(),
                   p.pixels.size())) {
      continue;
    }
    if (driver::Bmp2JpgNotWritten(
            driver::Bmp2Jpg(bmp, jpeg, *width, *height, quality, s.SILENTMODE))) {
      driver::NoteWriteFailure(jpeg);
    }
    if (as3) {
      assembly::WriteJpegBitmap(pair, jpeg, *width, *height, counter);
      frameIds[v] = counter;
      counter = static_cast<uint16_t>(counter + 1);
    } else {
      assembly::WriteJpegPictureChecked(pair, jpeg, *width, *height, counter);
      frameIds[v] = static_cast<uint16_t>(counter + 1);
      counter = static_cast<uint16_t>(counter + 2);
    }
  }
  if (s.SILENTMODE == 0) driver::ReportProgressText("");
  // A movie that opened but gave no picture (a GIF cut short) is left out, and says so.
  if (std::all_of(frameIds, frameIds + count, [](uint16_t id) { return id == 0; })) {
    driver::LogError("no frames decoded from the movie " + moviePath);
    return 0;
  }
  return count;
}

int32_t GrabMovieClipFrames(swf::MovieFilePair& pair, const std::string& moviePath,
                            const std::string& workFolder, int32_t* width, int32_t* height,
                            int32_t quality, int32_t speed, double frameRate, uint16_t* frameIds,
                            uint16_t* nextCharacterId, const GifOptions& gif) {
  const driver::HelperDllEntries& e = driver::PictureDlls().entries;
  const bool mp4 =
      driver::EndsWithAnyCase(moviePath, ".mp4") || driver::EndsWithAnyCase(moviePath, ".m4v");
  if (e.Video2BmpMF == nullptr || !mp4) {
    return GrabMovieFrames(pair, moviePath, workFolder, width, height, quality, speed, frameRate,
                           frameIds, nextCharacterId, gif);
  }
  std::fill(frameIds, frameIds + kFrameIdListSize, uint16_t{0});
  const driver::EngineSettings& s = driver::Settings();
  swf::VideoFrameTarget target(pair);
  const int32_t count = e.Video2BmpMF(
      target.movieHandle(), target.displayListHandle(), moviePath.c_str(), workFolder.c_str(),
      width, height, quality, speed, frameRate, frameIds, nextCharacterId, e.picconvBmp2jpg,
      &VideoFramePictureCallback, &VideoFrameBitmapCallback, &SetProgressMessage, s.SwfVersion,
      s.ScriptMode, s.SILENTMODE);
  if (count == 0) driver::LogError("no frames decoded from the movie " + moviePath);
  return count;
}

}  // namespace media
