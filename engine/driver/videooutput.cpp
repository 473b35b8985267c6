#include "engine/driver/videooutput.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "engine/core/utils.h"
#include "engine/driver/progress.h"
#include "engine/media/xtlcapture.h"
#include "engine/media/xtlrender.h"
#include "engine/slides/videomarks.h"
#include "platform/fs.h"

namespace driver {
namespace {

uint32_t VideoSlides(const Conversion& c) {
  return std::min({static_cast<uint32_t>(Settings().SLIDECOUNT), c.slideCounter, kSlideTableSize});
}

// The frames of the video up to the end of slide `stopSlide` (from 1).
int64_t FramesToSlideEnd(const Conversion& c, uint32_t stopSlide) {
  const SlideFrameMarks& m = c.slides.marks;
  const uint32_t last = std::min(stopSlide, kSlideTableSize);
  if (last == 0) return 0;
  if (c.header.division == 0) return m.slideEndFrame[last - 1];
  int64_t frames = 0;
  for (uint32_t k = 0; k < last; ++k) {
    frames += int64_t{m.mainEndFrame[k]} + m.slideEndFrame[k] + m.aviLoaderStartFrame[k] -
              m.aviLoaderEndFrame[k] - m.aviStopFrame[k] - m.slideStartFrame[k] - 1;
  }
  return frames;
}

media::VideoJob MakeVideoJob(Conversion& c, const std::string& frameFolder) {
  const HeaderOptions& h = c.header;
  const PlayerOptions& p = c.player;
  const SlideFrameMarks& m = c.slides.marks;
  media::VideoJob job;
  job.installFolder = h.installDir;
  job.logFolder = CurrentLog().folder;
  job.logSwitch = CurrentLog().enabled;
  job.frameFolder = frameFolder;
  job.moviePath = c.movies.main.path;
  job.outputPath = c.args.outputPath;
  job.sizePreset = static_cast<int32_t>(p.aviSize);
  job.width = static_cast<int32_t>(h.width);
  job.height = static_cast<int32_t>(h.height);
  job.frameRate = h.fps;
  job.timelineFrameRate = h.fps;
  job.pictureType = static_cast<int32_t>(p.aviImageType);
  // Without AVICOMP the pictures go in uncompressed.
  job.compressorName = p.aviComp.empty() ? std::string(media::kUncompressed) : p.aviComp;
  job.quality = p.aviQuality;
  const uint32_t sounds = std::min<uint32_t>(c.slides.videoSoundCount, kVideoSoundCount);
  for (uint32_t i = 0; i < sounds; ++i) {
    const VideoSoundEntry& e = c.slides.videoSounds[i];
    job.soundStart.push_back(static_cast<int32_t>(e.start));
    job.soundLength.push_back(e.length);
    job.soundPlays.push_back(e.repeatCount);
    job.soundInterval.push_back(e.repeatInterval);
    job.soundPlayLength.push_back(e.playLength);
  }
  job.soundCountPlusOne = static_cast<int32_t>(sounds) + 1;
  job.samplingRate = static_cast<int32_t>(h.samplingRate);
  const uint32_t slides = VideoSlides(c);
  job.slideCount = static_cast<int32_t>(slides);
  auto first = [slides](const std::vector<uint16_t>& v) {
    return std::vector<uint16_t>(v.begin(), v.begin() + slides);
  };
  job.slideFirstFrame = first(m.slideStartFrame);
  job.slideEndFrame = first(m.slideEndFrame);
  job.mainStartFrame = first(m.mainStartFrame);
  job.mainEndFrame = first(m.mainEndFrame);
  // A slide's main-timeline part is captured from its stop frame on, without the loader frames.
  job.mainCaptureFrame = first(m.aviStopFrame);
  job.skipFirstFrame = first(m.aviLoaderStartFrame);
  job.skipLastFrame.resize(slides);
  for (uint32_t s = 0; s < slides; ++s) {
    job.skipLastFrame[s] = m.aviLoaderEndFrame[s] > 0
                               ? static_cast<uint16_t>(m.aviLoaderEndFrame[s] - 1)
                               : uint16_t{0};
  }
  job.divided = h.division != 0 ? 1 : 0;
  job.aviMode = static_cast<int32_t>(p.avi);
  return job;
}

}  // namespace

void ComputeVideoPlayLengths(Conversion& c) {
  const uint32_t sounds = std::min<uint32_t>(c.slides.videoSoundCount, kVideoSoundCount);
  for (uint32_t i = 0; i < sounds; ++i) {
    VideoSoundEntry& e = c.slides.videoSounds[i];
    if (e.length == 0) continue;
    if (e.stopSlide == 0) {
      e.playLength = e.length;
    } else {
      const double endTime =
          static_cast<double>(FramesToSlideEnd(c, e.stopSlide)) * 100.0 / c.header.fps;
      const double length = endTime - static_cast<double>(e.start);
      e.playLength = length > 0.0 ? static_cast<uint32_t>(std::min(length, 4294967295.0)) : 0;
    }
    if (e.loops == 0 && e.playLength > e.length) e.playLength = e.length;
  }
}

int32_t FinishVideoOutput(Conversion& c, int32_t result) {
  const HeaderOptions& h = c.header;
  const uint32_t avi = c.player.avi;
  const bool videoOutput = h.outputChoice == OutputChoice::Video;
  if (avi == 0 && !videoOutput) return result;
  if (avi != 1 && avi != 2) {
    LogError("no video written: the output " + c.args.outputPath + " asks for AVI 1 or 2");
    return c.cancelled ? 1 : std::max(result, 1);
  }
  if (!videoOutput) {
    // The movie is the output: a video over it would replace it.
    LogError("no video written: the output " + c.args.outputPath + " is no .avi or .xtl");
    return result;
  }
  if (c.cancelled || result != 0) {
    if (c.cancelled) platform::fs::RemoveFile(c.args.outputPath);
    return c.cancelled ? 1 : result;
  }
  ComputeVideoPlayLengths(c);
  const std::string frames = EnsureVideoFrameFolder(c);
  int32_t rc = 1;
  if (frames.empty()) {
    LogError("cannot make the video's frame folder for " + c.args.outputPath);
  } else {
    rc = media::BuildXtlAndGrabFrames(MakeVideoJob(c, frames));
  }
  if (h.debug == 0) {
    CleanUpVideoWorkFiles(h.workFolder, c.movies.main.path, Settings().SLIDECOUNT,
                          static_cast<int32_t>(h.division));
  }
  if (rc == 3) {
    c.cancelled = true;
    ShowCancelMessage();
    platform::fs::RemoveFile(c.args.outputPath);
    return 1;
  }
  // A timeline or video that was not made is a failed conversion, not a finished one.
  if (rc != 0) {
    c.failed = true;
    return 2;
  }
  return 0;
}

void ReportVideoPhase(int32_t phase) {
  EngineSettings& s = Settings();
  s.SLIDECOUNT = 100;
  if (s.SILENTMODE == 0) {
    SetPass(phase);
    SetProgressPassText(phase == 3 ? "0/100" : "");
    SetProgressPosition(0);
  } else if (s.SILENTMODE == 2) {
    PostProgressRecord(phase, 0);
  }
}

void ReportVideoPhaseProgress(int32_t phase, const char* text, int32_t percent) {
  const EngineSettings& s = Settings();
  if (s.SILENTMODE == 0) {
    SetProgressPassText(text);
    SetProgressPosition(percent);
  } else if (s.SILENTMODE == 2) {
    PostProgressRecord(phase, percent);
  }
}

bool VideoCancelPolled() {
  switch (Settings().SILENTMODE) {
    case 0:
      PumpMessages();
      return CheckProgress() == 0;
    case 2:
      return CheckProgressExt() == 0;
    default:
      return false;
  }
}

}  // namespace driver
