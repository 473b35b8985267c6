#include "tools/framegrab/framegrab.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "helpers/picconv/raster.h"
#include "platform/codepage.h"
#include "platform/markup.h"
#include "platform/player/controller.h"
#include "platform/process.h"

namespace framegrab {
namespace {

using Clock = std::chrono::steady_clock;
namespace player = platform::player;

bool Number(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
  if (text.empty() || text.size() > 12) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

template <typename T>
bool Read(const std::string& text, int64_t lo, int64_t hi, T& out) {
  int64_t v = 0;
  if (!Number(text, lo, hi, v)) return false;
  out = static_cast<T>(v);
  return true;
}

bool EndsWithSeparator(const std::string& folder) {
  return !folder.empty() && platform::fs::LastSeparator(folder) == folder.size() - 1;
}

// A text line as the XTL holds it: UTF-16LE with CR LF.
bool WriteXtlLine(platform::fs::File& xtl, const std::string& ansi) {
  std::u16string text;
  if (!platform::codepage::AnsiToUtf16(ansi + "\r\n", text)) return false;
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return xtl.Write(bytes);
}

bool AppendTrack(platform::fs::File& xtl, const std::string& src, int32_t h, int32_t l,
                 int32_t rateTimesTen) {
  return WriteXtlLine(xtl, "<track>") && WriteXtlLine(xtl, ClipLine(src, h, l, rateTimesTen)) &&
         WriteXtlLine(xtl, "</track>");
}

// The picture file's bytes: a 24-bit BMP, or a JPEG at quality 100.
bool Encode(const player::Bitmap& frame, bool bmp, std::string& out) {
  picconv::Image image;
  if (!picconv::AllocImage(frame.width, frame.height, image)) return false;
  const size_t pixels = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  if (frame.rgb.size() != pixels * 3) return false;
  for (size_t i = 0; i < pixels; ++i) {
    image.rgba[i * 4] = frame.rgb[i * 3];
    image.rgba[i * 4 + 1] = frame.rgb[i * 3 + 1];
    image.rgba[i * 4 + 2] = frame.rgb[i * 3 + 2];
    image.rgba[i * 4 + 3] = 255;
  }
  if (bmp) {
    out = picconv::EncodeBmp24(image);
    return !out.empty();
  }
  return picconv::EncodeJpeg(image, 100, out);
}

// A byte waits on the cancel pipe.
bool StopAsked(const Parameters& p) {
  char buf[256];
  return platform::process::ReadPipeNow(p.cancelFd, buf, sizeof buf) > 0;
}

// Lets the movie play from `from` until its main timeline reaches `to` (or passes it: the player
// may run more than one frame in one tick). A stop on the way is played past; a stop at `to`
// holds: whether the movie plays is asked before where it stands, so a movie that came to `to`
// and stopped between the two answers is not played on past it. Where the player's clock can be
// held, the movie moves a frame at a time and stands at `to` until it is stopped there (with
// `stop`) and the clock goes on: on a busy machine a movie playing in real time could pass `to`
// between the look and the stop. Bounded: twice the span in the movie's time plus 5 s (a held
// clock's steps also take real time: their own bound is looser).
// A step is one of the movie's frames (movieRate, 8.8 fixed point; 0: the capture's rate).
int32_t PreRoll(const Parameters& p, player::Control& movie, uint16_t from, uint16_t to,
                uint16_t movieRate, bool stop) {
  const bool held = movie.HoldClock(true);
  const auto done = [&] {
    if (stop && !movie.Stop()) return kFailed;
    return held && !movie.HoldClock(false) ? kFailed : kDone;
  };
  if (!movie.GotoFrame(from) || !movie.Play()) return kFailed;
  const int64_t span = to >= from ? to - from + 1 : from - to + 1;
  const double stepMs = movieRate != 0 ? 256000.0 / movieRate : 10000.0 / p.rateTimesTen;
  const auto limitMs = static_cast<int64_t>(2.0 * static_cast<double>(span) * stepMs) + 5000;
  double steppedMs = 0;
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(held ? 4 * limitMs + 30000 : limitMs);
  // The player tells that a movie plays again a frame or two after Play.
  const auto twoFrames = std::chrono::milliseconds(std::min(20000 / p.rateTimesTen, 500));
  for (;;) {
    const int32_t playing = movie.IsPlaying();
    const int32_t frame = movie.CurrentFrame();
    if (frame < 0 || playing < 0) return kFailed;
    if (frame == to || (from <= to && frame > to)) return done();
    if (playing == 0) {
      if (!movie.Play()) return kFailed;
      if (!held) std::this_thread::sleep_for(twoFrames);
    }
    if (held) {
      if (!movie.Step(stepMs)) return kFailed;
      steppedMs += stepMs;
    }
    if (StopAsked(p)) return kStopped;
    if (Clock::now() > deadline || steppedMs > static_cast<double>(limitMs)) {
      std::fprintf(stderr, "framegrab: the movie did not reach frame %d in time\n", to);
      return kFailed;
    }
  }
}

}  // namespace

bool ParseParameters(const std::vector<std::string>& a, Parameters& p) {
  if (a.size() != kParameterCount) return false;
  p = Parameters{};
  p.xtlPath = a[0];
  p.moviePath = a[1];
  p.frameFolder = a[4];
  p.target = a[9];
  if (p.xtlPath.empty() || p.moviePath.empty() || p.frameFolder.empty()) return false;
  if (!EndsWithSeparator(p.frameFolder)) p.frameFolder += '/';
  if (!player::ValidTarget(p.target)) return false;
  constexpr int64_t kFrame = 65535;
  const bool numbers =
      Read(a[2], 1, 8192, p.width) && Read(a[3], 1, 8192, p.height) &&
      Read(a[5], 0, kFrame, p.firstFrame) && Read(a[6], 0, kFrame, p.captureStart) &&
      Read(a[7], 0, kFrame, p.frameCount) && Read(a[8], 0, 99999999, p.filesBefore) &&
      Read(a[10], 0, kFrame, p.prerollFrom) && Read(a[11], 0, kFrame, p.prerollTo) &&
      Read(a[12], 0, kFrame, p.skipFirst) && Read(a[13], 0, kFrame, p.skipLast) &&
      Read(a[14], 1, 10000, p.rateTimesTen) && Read(a[15], INT32_MIN, INT32_MAX, p.pictureType);
  if (!numbers) return false;
  // Descriptors that are not open pipes of the right direction (or are 0-2) count as absent.
  p.cancelFd = platform::process::AdoptInheritedPipe(a[16], true);
  p.progressFd = platform::process::AdoptInheritedPipe(a[17], false);
  return true;
}

std::string ClipLine(const std::string& src, int32_t h, int32_t l, int32_t rateTimesTen) {
  const double start = h * 10.0 / rateTimesTen;
  const double stop = (static_cast<double>(h) + l) * 10.0 / rateTimesTen;
  char times[128];
  std::snprintf(times, sizeof times, "\" start=\"%.2f\" stop=\"%.2f\"/>", start, stop);
  return "<clip src=\"" + platform::EscapeMarkup(src, "&apos;") + times;
}

int32_t Run(const std::vector<std::string>& args, const PlayerFactory& startPlayer) {
  Parameters p;
  if (!ParseParameters(args, p)) return kBadParameters;
  platform::fs::File xtl;
  if (!xtl.Open(p.xtlPath, platform::fs::File::Mode::ReadWrite) || !xtl.Seek(0, SEEK_END)) {
    return kBadParameters;
  }
  std::unique_ptr<player::Control> movie = startPlayer(p);
  if (!movie) return kFailed;
  return Capture(p, xtl, *movie);
}

int32_t Capture(const Parameters& p, platform::fs::File& xtl, player::Control& movie) {
  if (!movie.Load(p.moviePath)) {
    std::fprintf(stderr, "framegrab: the movie does not load: %s\n", p.moviePath.c_str());
    return kFailed;
  }
  player::Bitmap frame;
  if (!movie.Stop() || !movie.GotoFrame(0) || !movie.Stop() || !movie.Paint(frame)) {
    return kFailed;
  }

  const bool clip = p.target != ".";
  // The main timeline is grabbed up to its last frame at most, however many frames are asked for
  // (a clip's own length is not known here).
  player::MovieFacts facts;
  // Its frame rate paces the pre-roll's steps (0 when unknown).
  const int32_t frameLimit =
      player::ReadMovieFacts(p.moviePath, facts) && !clip ? facts.frameCount : INT32_MAX;
  uint16_t start = p.firstFrame;
  int32_t result = kDone;
  if (clip) {
    // The main timeline stays on the slide's part while its clip is stepped: played on, it
    // would go to the next slide's part and load that slide into the clip under the capture.
    result = PreRoll(p, movie, p.prerollFrom, p.prerollTo, facts.frameRate, true);
    // The clip is loaded while the pre-roll plays, and a busy player may not have it yet: wait
    // for it (a while at most) rather than grab the empty holder; a clip that never comes fails
    // the run, as its pictures would all be wrong.
    for (int i = 0; result == kDone && movie.TCurrentFrame(p.target) < 0; ++i) {
      if (i * 50 >= p.clipWaitMs) {
        std::fprintf(stderr, "framegrab: %s did not load\n", p.target.c_str());
        result = kFailed;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  } else if (p.captureStart != 0) {
    result = PreRoll(p, movie, p.firstFrame, static_cast<uint16_t>(p.captureStart - 1),
                     facts.frameRate, false);
    start = p.captureStart;
  }
  if (result != kDone) return result;

  const bool bmp = p.pictureType != 0;
  const std::string work = p.frameFolder + (bmp ? "temp.bmp" : "temp.jpg");
  std::string lastPath;   // the last saved picture
  std::string lastBytes;  // and its bytes
  int32_t h = 0, l = 0, leftOut = 0, lastPercent = 0;
  for (int32_t w = 0; w < p.frameCount && start + w < frameLimit; ++w) {
    const int32_t b = start + w;
    const bool skipped = p.skipFirst != 0 && p.skipFirst <= b && b <= p.skipLast;
    if (skipped) ++leftOut;
    if (StopAsked(p)) {
      result = kStopped;
      break;
    }
    if (p.progressFd >= 0) {
      const int32_t percent = w * 100 / p.frameCount;
      if (percent != lastPercent) {
        const auto byte = static_cast<uint8_t>(percent);
        platform::process::WritePipe(p.progressFd, &byte, 1);
        lastPercent = percent;
      }
    }
    if (skipped) continue;

    const bool moved = clip ? movie.TGotoFrame(p.target, b) : movie.GotoFrame(b);
    if (!moved || !movie.Paint(frame)) {
      result = kFailed;
      break;
    }
    const int32_t now = clip ? movie.TCurrentFrame(p.target) : movie.CurrentFrame();
    if (now != b) {
      std::fprintf(stderr, "framegrab: asked for frame %d of %s, the movie stands on %d\n", b,
                   p.target.c_str(), now);
    }
    const int32_t i = p.filesBefore + w - leftOut;
    char number[16];
    std::snprintf(number, sizeof number, "%08d", i + 1);
    const std::string name = p.frameFolder + number + (bmp ? ".bmp" : ".jpg");
    std::string bytes;
    if (!Encode(frame, bmp, bytes) || !platform::fs::WriteFile(work, bytes)) {
      std::fprintf(stderr, "framegrab: the picture cannot be written: %s\n", work.c_str());
      result = kFailed;
      break;
    }
    if (!lastPath.empty() && bytes == lastBytes) {
      ++l;
      continue;
    }
    if (l > 0 && !AppendTrack(xtl, lastPath, h, l, p.rateTimesTen)) {
      result = kFailed;
      l = 0;
      break;
    }
    if (!platform::fs::WriteFile(name, bytes)) {
      std::fprintf(stderr, "framegrab: the picture cannot be written: %s\n", name.c_str());
      result = kFailed;
      l = 0;
      break;
    }
    lastPath = name;
    lastBytes = std::move(bytes);
    h = i;
    l = 1;
  }
  if (l > 0 && !AppendTrack(xtl, lastPath, h, l, p.rateTimesTen)) result = kFailed;
  if (!xtl.Flush()) result = kFailed;
  xtl.Close();
  return result;
}

}  // namespace framegrab
