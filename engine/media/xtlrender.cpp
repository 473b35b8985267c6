#include "engine/media/xtlrender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/media/compressors.h"
#include "platform/fs.h"
#include "platform/media/video.h"

extern "C" {
#include <libavutil/error.h>
}

namespace media {
namespace {

namespace pm = platform::media;

constexpr int32_t kDefaultRate = 44100;
constexpr int32_t kChannels = 2;
constexpr double kDefaultFrameRate = 15.0;  // a video group without a rate
constexpr int32_t kDefaultWidth = 320;
constexpr int32_t kDefaultHeight = 240;
constexpr int32_t kRenderPass = 4;

struct RenderLog {
  const std::string& folder;
  int32_t enabled;
  void Failed(const std::string& step, const std::string& cause) const {
    driver::WriteLog(enabled, folder, "ERRORINFO:REELRENDER");
    driver::WriteLog(enabled, folder, "ERRORINFO:" + step);
    if (!cause.empty()) driver::WriteLog(enabled, folder, "ERRORINFO:" + cause);
  }
};

// One WAV clip while it sounds: its reader and the samples read but not yet mixed.
struct SoundingClip {
  const XtlClip* clip = nullptr;
  int64_t first = 0;  // first sample on the timeline
  int64_t end = 0;    // one past the last
  int64_t next = 0;   // the timeline sample its buffer starts at
  std::unique_ptr<pm::AudioReader> reader;
  std::vector<int16_t> buffer;
  bool dry = false;  // the source has ended (or cannot be read): silence from here
};

// Mixes the audio group block by block, opening each clip's source when it starts.
class SoundMixer {
 public:
  SoundMixer(const XtlGroup& group, int32_t rate) : rate_(rate) {
    for (const auto& track : group.tracks) {
      for (const XtlClip& c : track) clips_.push_back(&c);
    }
    std::stable_sort(clips_.begin(), clips_.end(),
                     [](const XtlClip* a, const XtlClip* b) { return a->start < b->start; });
  }

  // Samples [from, to) of the mix, interleaved stereo.
  void Mix(int64_t from, int64_t to, std::vector<int16_t>& out) {
    const size_t frames = static_cast<size_t>(std::max<int64_t>(0, to - from));
    std::vector<int32_t> sum(frames * kChannels, 0);
    while (nextClip_ < clips_.size() && NearestFrame(clips_[nextClip_]->start, rate_) < to) {
      Start(*clips_[nextClip_++]);
    }
    for (SoundingClip& s : sounding_) {
      const int64_t a = std::max(from, s.first);
      const int64_t b = std::min(to, s.end);
      for (int64_t t = a; t < b; ++t) {
        if (!Fill(s, t)) break;
        const size_t at = static_cast<size_t>(t - s.next) * kChannels;
        const size_t o = static_cast<size_t>(t - from) * kChannels;
        sum[o] += s.buffer[at];
        sum[o + 1] += s.buffer[at + 1];
      }
      Drop(s, b);
    }
    std::erase_if(sounding_, [to](const SoundingClip& s) { return s.end <= to; });
    out.resize(sum.size());
    for (size_t i = 0; i < sum.size(); ++i) {
      out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
    }
  }

 private:
  void Start(const XtlClip& c) {
    SoundingClip s;
    s.clip = &c;
    s.first = NearestFrame(c.start, rate_);
    s.end = NearestFrame(c.stop, rate_);
    s.next = s.first - NearestFrame(c.mstart, rate_);
    s.reader = std::make_unique<pm::AudioReader>();
    if (!s.reader->Open(c.src, rate_, kChannels)) {
      driver::LogError("sound clip left silent: " + c.src + ": " + s.reader->error());
      s.dry = true;
    }
    sounding_.push_back(std::move(s));
  }

  // Makes sample t of the clip available in its buffer; false when the source has ended.
  bool Fill(SoundingClip& s, int64_t t) {
    std::vector<int16_t> more;
    while (!s.dry && t >= s.next + static_cast<int64_t>(s.buffer.size() / kChannels)) {
      if (!s.reader->Next(more)) {
        s.dry = true;
        break;
      }
      s.buffer.insert(s.buffer.end(), more.begin(), more.end());
      Drop(s, t);  // the part before the clip's offset or already mixed
    }
    return t >= s.next && t < s.next + static_cast<int64_t>(s.buffer.size() / kChannels);
  }

  // Forgets the samples before timeline sample t.
  static void Drop(SoundingClip& s, int64_t t) {
    const int64_t n =
        std::min<int64_t>(t - s.next, static_cast<int64_t>(s.buffer.size() / kChannels));
    if (n <= 0) return;
    s.buffer.erase(s.buffer.begin(), s.buffer.begin() + static_cast<ptrdiff_t>(n * kChannels));
    s.next += n;
  }

  int32_t rate_;
  std::vector<const XtlClip*> clips_;
  size_t nextClip_ = 0;
  std::vector<SoundingClip> sounding_;
};

}  // namespace

int64_t NearestFrame(double seconds, double frameRate) {
  return static_cast<int64_t>(std::llround(seconds * frameRate));
}

std::string RenderProgressText(int64_t position, int64_t total, int32_t& percent) {
  percent =
      total > 0
          ? static_cast<int32_t>(static_cast<double>(position) * 100.0 / static_cast<double>(total))
          : 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f/%.1f", static_cast<double>(position) / 10000000.0,
                static_cast<double>(total) / 10000000.0);
  return text;
}

int32_t RenderXtlToAvi(const std::string& logFolder, const std::string& xtlPath,
                       const std::string& aviPath, const std::string& compressorName,
                       double quality, int32_t duration, int32_t logSwitch) {
  const RenderLog log{logFolder, logSwitch};
  driver::ReportVideoPass(kRenderPass);
  std::string bytes;
  XtlTimeline timeline;
  std::string error;
  if (!platform::fs::ReadFile(xtlPath, bytes)) {
    log.Failed("ReadXMLFile Error", "cannot read " + xtlPath);
    return kRenderFailed;
  }
  if (!ParseXtl(bytes, timeline, error)) {
    log.Failed("ReadXMLFile Error", error);
    return kRenderFailed;
  }
  std::string encoder = "rawvideo";
  if (compressorName != kUncompressed) {
    const auto& names = VideoCompressorNames();
    if (std::find(names.begin(), names.end(), compressorName) == names.end()) {
      log.Failed("GetCompressor Error", "");
      return kRenderFailed;
    }
    encoder = compressorName;
  }
  if (timeline.groups.empty()) {
    log.Failed("ConnectOutpurFile Error", pm::ErrorText(AVERROR(EINVAL)));
    return kRenderFailed;
  }
  // The first group of each kind is rendered.
  const XtlGroup* videoGroup = nullptr;
  const XtlGroup* audioGroup = nullptr;
  for (const XtlGroup& g : timeline.groups) {
    if (g.video && videoGroup == nullptr) videoGroup = &g;
    if (!g.video && audioGroup == nullptr) audioGroup = &g;
  }
  pm::VideoStream video;
  double frameRate = kDefaultFrameRate;
  if (videoGroup != nullptr) {
    if (videoGroup->frameRate > 0.0) frameRate = videoGroup->frameRate;
    // Rates like 29.97 are kept as thousandths.
    video.encoder = encoder;
    video.width = videoGroup->width > 0 ? videoGroup->width : kDefaultWidth;
    video.height = videoGroup->height > 0 ? videoGroup->height : kDefaultHeight;
    video.rateNum = static_cast<int32_t>(std::llround(frameRate * 1000.0));
    video.rateDen = 1000;
    video.quality = std::clamp(quality, 0.0, 1.0);
  }
  pm::AudioStream audio;
  audio.encoder = "pcm_s16le";
  audio.rate = audioGroup != nullptr && audioGroup->samplingRate > 0 ? audioGroup->samplingRate
                                                                     : kDefaultRate;
  audio.channels = kChannels;
  const double seconds = timeline.Length() > 0.0 ? timeline.Length() : duration / 10000.0;
  const int64_t total = static_cast<int64_t>(seconds * 10000000.0);
  const int64_t frames = NearestFrame(seconds, frameRate);

  pm::MediaWriter writer;
  if (!writer.Open(aviPath, "avi", videoGroup != nullptr ? &video : nullptr,
                   audioGroup != nullptr ? &audio : nullptr)) {
    log.Failed("ConnectOutpurFile Error", writer.error());
    return kRenderFailed;
  }
  // Which clip each frame shows: later tracks over earlier ones.
  std::vector<const XtlClip*> shown;
  if (videoGroup != nullptr) {
    shown.assign(static_cast<size_t>(std::max<int64_t>(frames, 0)), nullptr);
    for (const auto& track : videoGroup->tracks) {
      for (const XtlClip& c : track) {
        const int64_t a = std::clamp<int64_t>(NearestFrame(c.start, frameRate), 0, frames);
        const int64_t b = std::clamp<int64_t>(NearestFrame(c.stop, frameRate), 0, frames);
        for (int64_t f = a; f < b; ++f) shown[static_cast<size_t>(f)] = &c;
      }
    }
  }
  std::optional<SoundMixer> mixer;
  if (audioGroup != nullptr) mixer.emplace(*audioGroup, audio.rate);
  const std::vector<uint8_t> black(static_cast<size_t>(video.width) * video.height * 3, 0);
  std::string shownSrc;
  pm::Picture picture;
  bool havePicture = false;
  std::vector<int16_t> samples;
  int64_t soundDone = 0;
  const int64_t soundTotal = NearestFrame(seconds, audio.rate);
  int32_t lastPercent = -1;
  const int64_t steps = videoGroup != nullptr ? frames : (soundTotal + audio.rate - 1) / audio.rate;
  for (int64_t f = 0; f < steps; ++f) {
    if (driver::VideoCancelRequested()) return kRenderCancelled;
    const double until =
        videoGroup != nullptr ? static_cast<double>(f + 1) / frameRate : static_cast<double>(f + 1);
    if (mixer) {
      const int64_t to = std::min(soundTotal, NearestFrame(until, audio.rate));
      if (to > soundDone) {
        mixer->Mix(soundDone, to, samples);
        if (!writer.WriteAudio(samples.data(), samples.size() / kChannels)) {
          log.Failed("Run Error", writer.error());
          return kRenderFailed;
        }
        soundDone = to;
      }
    }
    if (videoGroup != nullptr) {
      const XtlClip* clip = shown[static_cast<size_t>(f)];
      if (clip != nullptr && clip->src != shownSrc) {
        shownSrc = clip->src;
        std::string why;
        havePicture = pm::ReadPicture(clip->src, video.width, video.height,
                                      pm::Layout::Bgr24TopDown, picture, &why);
        if (!havePicture) driver::LogError("picture clip shown black: " + clip->src + ": " + why);
      }
      const uint8_t* pixels = clip != nullptr && havePicture ? picture.pixels.data() : black.data();
      if (!writer.WriteVideo(pixels)) {
        log.Failed("Run Error", writer.error());
        return kRenderFailed;
      }
    }
    int32_t percent = 0;
    const int64_t position = std::min(total, static_cast<int64_t>(until * 10000000.0));
    const std::string text = RenderProgressText(position, total, percent);
    if (percent != lastPercent) {
      lastPercent = percent;
      driver::ReportVideoProgress(kRenderPass, text.c_str(), percent);
    }
  }
  if (!writer.Finish()) {
    log.Failed("Run Error", writer.error());
    return kRenderFailed;
  }
  return kRenderDone;
}

}  // namespace media
