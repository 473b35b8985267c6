#include "engine/slides/videomarks.h"

#include "engine/core/log.h"
#include "engine/swf/output.h"
#include "platform/fs.h"

namespace driver {
namespace {

uint32_t MovieStart(const SlideFrameMarks& marks, uint32_t movieNumber) {
  if (movieNumber == 0 || movieNumber > marks.movieStartFrames.size()) return 0;
  return marks.movieStartFrames[movieNumber - 1];
}

}  // namespace

int32_t TimelineFrame(const SlideFrameMarks& marks, uint32_t index, uint32_t mainFrame,
                      uint32_t slideFrame) {
  const int32_t s = marks.slideStartFrame[index], m = marks.mainStartFrame[index];
  const int32_t l = marks.aviStopFrame[index];
  const int32_t a = marks.aviLoaderStartFrame[index], b = marks.aviLoaderEndFrame[index];
  return static_cast<int32_t>(slideFrame) + static_cast<int32_t>(mainFrame) + a + m +
         marks.slideFramesBefore - b - l - s - marks.mainFramesBefore - 1;
}

int32_t FramesToHundredths(int64_t frames, double frameRate) {
  if (!(frameRate > 0.0)) return 0;
  return static_cast<int32_t>(static_cast<double>(frames) * 100.0 / frameRate);
}

int32_t AnimationSoundStart(const SlideFrameMarks& marks, uint32_t index, bool divided,
                            uint32_t mainFrame, uint32_t slideFrame, double frameRate) {
  if (!divided) return FramesToHundredths(mainFrame, frameRate);
  return FramesToHundredths(TimelineFrame(marks, index, mainFrame, slideFrame), frameRate);
}

int32_t SlideSoundStart(const SlideFrameMarks& marks, uint32_t index, bool divided,
                        uint32_t mainFrame, uint32_t slideFrame, double frameRate) {
  if (!divided) return FramesToHundredths(mainFrame, frameRate);
  const int64_t frames = static_cast<int64_t>(slideFrame) + mainFrame + marks.slideFramesBefore +
                         marks.mainStartFrame[index] - marks.aviStopFrame[index] -
                         marks.mainFramesBefore - marks.slideStartFrame[index];
  return FramesToHundredths(frames, frameRate);
}

int32_t ClipFrameAtStopFrame(const SlideFrameMarks& marks, uint32_t index, uint32_t mainFrame,
                             uint32_t movieNumber) {
  return static_cast<int32_t>(mainFrame) + marks.slideFramesBefore + marks.mainStartFrame[index] -
         marks.aviStopFrame[index] - marks.mainFramesBefore -
         static_cast<int32_t>(MovieStart(marks, movieNumber)) + 1;
}

int32_t ClipFrameAfterSlide(const SlideFrameMarks& marks, uint32_t index, uint32_t mainFrame,
                            uint32_t movieNumber) {
  return static_cast<int32_t>(mainFrame) + marks.slideFramesBefore +
         marks.aviLoaderStartFrame[index] + marks.mainStartFrame[index] -
         marks.aviLoaderEndFrame[index] - marks.aviStopFrame[index] - marks.mainFramesBefore -
         static_cast<int32_t>(MovieStart(marks, movieNumber));
}

void SetMovieStartFrame(SlideFrameMarks& marks, uint32_t movieNumber, int32_t frame) {
  if (movieNumber == 0 || movieNumber > marks.movieStartFrames.size()) return;
  marks.movieStartFrames[movieNumber - 1] = static_cast<uint32_t>(frame);
}

void AddSlideToRunningSums(SlideFrameMarks& marks, uint32_t index) {
  marks.slideFramesBefore += marks.slideEndFrame[index] - marks.slideStartFrame[index] - 1;
  marks.mainFramesBefore += marks.aviStopFrame[index] + marks.aviLoaderEndFrame[index] -
                            marks.aviLoaderStartFrame[index] - marks.mainStartFrame[index] + 3;
}

}  // namespace driver

namespace driver {

VideoSoundEntry* VideoSoundAt(SlideRun& run, uint32_t n) {
  if (n == 0 || n > run.videoSounds.size()) return nullptr;
  return &run.videoSounds[n - 1];
}

uint16_t AddVideoSound(Conversion& c, const std::string& file, uint32_t length) {
  SlideRun& run = c.slides;
  if (c.player.avi == 0 || run.videoFrameFolder.empty()) return 0;
  const uint32_t n = run.videoSoundCount + 1;
  VideoSoundEntry* e = VideoSoundAt(run, n);
  if (e == nullptr) {
    if (!run.videoSoundsFullLogged) {
      run.videoSoundsFullLogged = true;
      LogError("sounds past " + std::to_string(kVideoSoundCount) +
               " are left off the video's sound track");
    }
    return 0;
  }
  if (!platform::fs::CopyFile(file, run.videoFrameFolder + swf::Format("%08u.wav", n), true)) {
    LogError("sound not copied for the video's sound track: " + file);
    return 0;
  }
  *e = VideoSoundEntry{};
  e->length = length;
  e->repeatCount = 1;
  run.videoSoundCount = n;
  return static_cast<uint16_t>(n);
}

std::string EnsureVideoFrameFolder(const Conversion& c) {
  std::string folder;
  if (c.player.avi == 1) {
    if (!c.header.workFolderGiven) return std::string();
    folder = c.header.workFolder + "avi";
  } else {
    const std::string& out = c.args.outputPath;
    const size_t dot = out.rfind('.');
    const size_t slash = platform::fs::LastSeparator(out);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
      return std::string();
    }
    folder = out.substr(0, dot + 1) + "files";
  }
  if (!platform::fs::MakeDirs(folder)) return std::string();
  return folder + "/";
}

}  // namespace driver
