/*
 * Turns command arguments into one encoding pass. Run reads the size and mode, ChooseProfile maps
 * them to an index into kH264Profiles, and TranscodeToMp4 opens the readers, describes the streams
 * it found to a writer and feeds that writer picture by picture, with the sound due before each.
 * The readers come first because the writer must know at opening which streams it will get, and
 * Finish comes last. A failure travels up as false with a text, which Run prints.
 */
#include "tools/clipencoder/clipencoder.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <numeric>
#include <optional>

#include "platform/media/video.h"

namespace clipencoder {
namespace {

namespace pm = platform::media;

// The reader is asked for this rate too, so a count of sound frames is also a time: 44100 of them
// are one second.
constexpr int32_t kAacRate = 44100;
constexpr int32_t kAacChannels = 2;
constexpr int64_t kAacBitRate = 128000;

// The answer rests on the last four characters alone, in either case: "A.AVI" gives "AVI file". A
// shorter name gives an empty text, for which Run prints no line.
std::string KindOf(const std::string& input) {
  if (input.size() < 4) return "";
  std::string tail = input.substr(input.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (tail == ".avi") return "AVI file";
  if (tail == ".mpg") return "MPG file";
  if (tail == ".wmv") return "WMV file";
  return "unknown file";
}

// Prints the percentage each time it has grown by 5 or more.
struct Percent {
  FILE* console;
  int64_t last = 0;
  void Show(int64_t done, int64_t total) {
    // An unknown length arrives as -1 and prints nothing.
    if (total <= 0 || console == nullptr) return;
    const int64_t p = done * 100 / total;
    // With 30 frames, frame 1 is 3% and stays silent, frame 2 prints 6%, frame 3 is 10%, only 4
    // more, and frame 4 prints 13%.
    if (p - last < 5) return;
    last = p;
    std::fprintf(console, "%" PRId64 "%% .. ", p);
    std::fflush(console);
  }
};

}  // namespace

// ChooseProfile returns positions in this table, so the order of the entries must not change. The
// rate is a fraction: 29970 / 1000 is 29.97 frames a second.
const H264Profile kH264Profiles[7] = {
    {66, 15, 1, 176, 144, 128000},   {66, 15, 1, 352, 288, 384000},
    {66, 30, 1, 352, 288, 384000},   {66, 29970, 1000, 320, 240, 528560},
    {66, 15, 1, 720, 576, 4000000},  {77, 25, 1, 720, 576, 10000000},
    {77, 30, 1, 352, 288, 10000000},
};

int32_t ChooseProfile(int32_t width, int32_t height, int32_t mode) {
  // Later tests overrule earlier ones, so they must stay in rising order of size: 640 x 480 passes
  // through 3 and 1 and ends at 4, while 320 x 240 stays at 3. One side over the limit is enough.
  int32_t entry = 0;
  if (width > 176 || height > 144) entry = 3;
  if (width > 320 || height > 240) entry = 1;
  if (width > 352 || height > 288) entry = 4;
  if (mode == 2) entry = -1;
  return entry;
}

int32_t ReadNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Stopping at 2^31 after each digit keeps the product from overflowing however long the text
    // is. The one above INT32_MAX lets "-2147483648" come out exactly; without a minus the clamp
    // below takes it off again.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
  }
  value = negative ? -value : value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool TranscodeToMp4(const std::string& input, const std::string& output, int32_t profile,
                    const std::string& silence, std::string& error, FILE* console) {
  // Stays empty for profile -1; the code below asks it whether there is a picture track at all.
  std::optional<pm::VideoReader> video;
  pm::VideoStream videoSpec;
  if (profile >= 0) {
    if (profile > 6) {
      error = "no such profile";
      return false;
    }
    const H264Profile& p = kH264Profiles[profile];
    video.emplace();
    if (!video->Open(input)) {
      error = video->error();
      return false;
    }
    videoSpec.encoder = "libx264";
    videoSpec.width = p.width;
    videoSpec.height = p.height;
    videoSpec.rateNum = p.rateNum;
    videoSpec.rateDen = p.rateDen;
    videoSpec.bitRate = p.bitRate;
    videoSpec.profile = p.profile == 77 ? "main" : "baseline";
    // The profile's frame size stays; the pixels take the shape that shows the movie's own.
    const int64_t num = int64_t{video->width()} * p.height;
    // Pixel shape = movie shape / frame shape. A 640 x 480 movie in a 720 x 576 frame gives 640 *
    // 576 : 480 * 720, which gcd reduces to 16 : 15. Equal products need no entry.
    const int64_t den = int64_t{video->height()} * p.width;
    if (num > 0 && den > 0 && num != den) {
      const int64_t g = std::gcd(num, den);
      if (num / g <= INT32_MAX && den / g <= INT32_MAX) {
        videoSpec.aspectNum = static_cast<int32_t>(num / g);
        videoSpec.aspectDen = static_cast<int32_t>(den / g);
      }
    }
  }
  pm::AudioReader sound;
  bool hasSound = sound.Open(input, kAacRate, kAacChannels);
  // The silence file is only a fallback. A movie without either sound is still encoded, with
  // pictures alone; without a picture track it is an error.
  if (!hasSound && !silence.empty()) hasSound = sound.Open(silence, kAacRate, kAacChannels);
  if (!video && !hasSound) {
    error = sound.error().empty() ? "no sound track" : sound.error();
    return false;
  }
  pm::AudioStream audioSpec;
  audioSpec.encoder = "aac";
  audioSpec.rate = kAacRate;
  audioSpec.channels = kAacChannels;
  audioSpec.bitRate = kAacBitRate;
  pm::MediaWriter writer;
  if (!writer.Open(output, "mp4", video ? &videoSpec : nullptr, hasSound ? &audioSpec : nullptr)) {
    error = writer.error();
    return false;
  }
  Percent percent{console};
  std::vector<int16_t> samples;
  int64_t samplesWritten = 0;
  bool soundLeft = hasSound;
  // Sound up to a time (samples at 44100 Hz) goes in before the picture of that time.
  auto soundUpTo = [&](int64_t until) {
    // Whole blocks are written, so the sound may run past the asked time; the running count makes
    // the next call ask for that much less. One frame is a pair of samples.
    while (soundLeft && samplesWritten < until) {
      if (!sound.Next(samples)) {
        soundLeft = false;
        break;
      }
      const size_t frames = samples.size() / kAacChannels;
      if (!writer.WriteAudio(samples.data(), frames)) return false;
      samplesWritten += static_cast<int64_t>(frames);
    }
    return true;
  };
  if (video) {
    // Times are in 100 ns, rounded to the nearest as a picture's time is when read: a picture
    // that starts with an output frame is shown in it, and a source of the profile's rate is
    // copied frame for frame. The length in frames is rounded too (a length read in whole
    // microseconds may fall a hair short of the last frame's end).
    constexpr int64_t kSecond = 10000000;
    const int64_t length = video->duration();
    // Example: 9999990 units at 15 frames a second is 14.99999 frames and gives 15, where plain
    // division would drop the last one. -1 marks an unknown length.
    const int64_t total = length > 0
                              ? (2 * length * videoSpec.rateNum + kSecond * videoSpec.rateDen) /
                                    (2 * kSecond * videoSpec.rateDen)
                              : -1;
    // current is the picture on show, next the one decoded ahead, whose time tells when to change.
    std::optional<pm::Picture> current;
    std::optional<pm::Picture> next;
    pm::Picture decoded;
    bool ended = !video->Next(decoded, pm::Layout::Bgr24TopDown, videoSpec.width, videoSpec.height);
    if (!ended) next = std::move(decoded);
    if (!next) {
      error = video->error().empty() ? "no picture" : video->error();
      return false;
    }
    // With a known length exactly total frames are written, the last picture repeating if the
    // source runs out early. Otherwise the source's end stops the loop.
    for (int64_t k = 0; total < 0 ? (next.has_value() || !ended) : k < total; ++k) {
      // Computed from k each time, so rounding does not add up: frame 1 at 15 a second is 666667.
      const int64_t t =
          (2 * k * videoSpec.rateDen * kSecond + videoSpec.rateNum) / (2 * videoSpec.rateNum);
      // A faster source passes several pictures here and only the last is shown; a slower one
      // passes none and current is written again.
      while (next && next->time <= t) {
        current = std::move(next);
        // An optional that was moved from still holds a value. Without the reset, a source that
        // has ended would leave next looking like a waiting picture.
        next.reset();
        if (!ended &&
            video->Next(decoded, pm::Layout::Bgr24TopDown, videoSpec.width, videoSpec.height)) {
          next = std::move(decoded);
        } else {
          ended = true;
        }
      }
      if (!current) current = next;  // a movie whose first picture starts late
      // For an unknown length: the last picture began before this output time, so no further frame
      // is added. k > 0 ensures at least one is written.
      if (total < 0 && !next && ended && k > 0 && current->time < t) break;
      if (!soundUpTo(t * kAacRate / 10000000)) {
        error = writer.error();
        return false;
      }
      if (!writer.WriteVideo(current->pixels.data())) {
        error = writer.error();
        return false;
      }
      percent.Show(k + 1, total);
    }
  }
  // Writes the sound left after the last picture, or all of it when there is no picture track.
  if (!soundUpTo(INT64_MAX)) {
    error = writer.error();
    return false;
  }
  if (console != nullptr) std::fprintf(console, "\n");
  if (!writer.Finish()) {
    error = writer.error();
    return false;
  }
  return true;
}

int32_t Run(const std::vector<std::string>& args, FILE* console) {
  if (args.size() != kArgumentCount) {
    std::fprintf(console, "arg error\n");
    return 1;
  }
  const int32_t width = ReadNumber(args[3]);
  const int32_t height = ReadNumber(args[4]);
  const int32_t mode = ReadNumber(args[5]);
  const int32_t profile = ChooseProfile(width, height, mode);
  std::string error;
  bool ok = true;
  if (mode == 0 || mode == 2) {
    // In mode 2 the profile is -1, so the same call writes sound only. The empty name means no
    // silence file is used.
    ok = TranscodeToMp4(args[0], args[2], profile, "", error, console);
  } else if (mode == 1) {
    std::fprintf(console, "Avi2wmv\n");
    const std::string kind = KindOf(args[0]);
    if (!kind.empty()) std::fprintf(console, "%s\n", kind.c_str());
    ok = TranscodeToMp4(args[0], args[2], profile, args[6], error, console);
  }
  if (ok) {
    std::fprintf(console, "Done.\n");
    return 0;
  }
  std::fprintf(console, "Error: %s\n", error.c_str());
  return 2;
}

}  // namespace clipencoder
