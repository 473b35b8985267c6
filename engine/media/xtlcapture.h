// The video path of a conversion: the show's movie becomes an XTL timeline (the engine writes its
// head, the frame grabber "framegrab" appends one video track per distinct picture in one or more
// capture runs, the engine writes the sound tracks and the tail) and, for an AVI output, the
// timeline is rendered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/media/xtl.h"

namespace media {

struct VideoJob {
  std::string installFolder;  // ends with a separator: the folder of framegrab
  std::string logFolder;
  std::string frameFolder;  // pictures and the "%08d.wav" sounds; ends with a separator
  std::string moviePath;    // the show's movie
  std::string outputPath;   // the .avi or .xtl output
  int32_t sizePreset = 0;   // AVISIZE
  int32_t width = 0;
  int32_t height = 0;
  double frameRate = 0.0;
  double timelineFrameRate = 0.0;
  int32_t pictureType = 0;  // nonzero BMP, 0 JPEG
  std::string compressorName;
  double quality = 1.0;
  // Per sound (index = sound number - 1), hundredths of a second.
  std::vector<int32_t> soundStart;
  std::vector<uint32_t> soundLength;
  std::vector<uint16_t> soundPlays;
  std::vector<uint16_t> soundInterval;
  std::vector<uint32_t> soundPlayLength;
  int32_t soundCountPlusOne = 1;
  int32_t samplingRate = 44100;
  int32_t slideCount = 0;
  // Per slide (index = slide number - 1).
  std::vector<uint16_t> slideFirstFrame;
  std::vector<uint16_t> slideEndFrame;
  std::vector<uint16_t> mainStartFrame;
  std::vector<uint16_t> mainCaptureFrame;
  std::vector<uint16_t> mainEndFrame;
  std::vector<uint16_t> skipFirstFrame;
  std::vector<uint16_t> skipLastFrame;
  int32_t divided = 0;
  int32_t logSwitch = 0;
  int32_t aviMode = 1;  // 1 render to AVI, 2 the timeline only
};

struct CaptureRun {
  uint16_t firstFrame = 0;
  uint16_t captureStart = 0;
  uint16_t frameCount = 0;
  std::string target;  // "." or "slide6"
  uint16_t prerollFrom = 0;
  uint16_t prerollTo = 0;
  uint16_t skipFirst = 0;
  uint16_t skipLast = 0;
};

struct CapturePlan {
  std::vector<CaptureRun> runs;
  int64_t capturedFrames = 0;  // the progress total
  int64_t videoFrames = 0;     // the length of the video, frames
};

// The size a preset code gives (1, 5: 320 x 240 ... 15, 16: 1440 x 1080); other codes keep the
// size. Applied to width and height.
void ApplySizePreset(int32_t preset, int32_t& width, int32_t& height);

// One run for an undivided movie, two per slide for a divided one; a count below 0 is 0.
CapturePlan PlanCaptureRuns(const VideoJob& job);

// The sound tracks of the audio group (without its head and tail): one per play of each sound.
std::vector<std::string> SoundTrackLines(const VideoJob& job);

// framegrab's 18 parameters for a run.
std::vector<std::string> GrabberParameters(const VideoJob& job, const std::string& xtlPath,
                                           const CaptureRun& run, int64_t filesBefore, int cancelFd,
                                           int progressFd);

// The overall percent of a run's percent: the run's own when undivided, else
// (framesDone + count x p / 100) x 100 / captured (0 when nothing is captured).
int32_t OverallPercent(bool divided, int32_t runPercent, int64_t framesDone, uint16_t count,
                       int64_t captured);

// 0 done; 1 nothing done (size 0), the XTL file not made or not reopened, or framegrab ended with
// 1; 2 framegrab not started or failed, or the render failed; 3 cancelled. A run that fails leaves
// no tail-less timeline: the XTL file of an XTL output is removed then.
int32_t BuildXtlAndGrabFrames(const VideoJob& job);

}  // namespace media
