/*
 * Produces a show's timeline file and its frames by running the external framegrab program, and in
 * one mode renders the result to an AVI. BuildXtlAndGrabFrames writes the timeline head, plans the
 * capture runs, starts one grabber process per run in order, and then appends the tail with the
 * sound tracks. The order matters: the file must have its head before the first grabber gets its
 * path, and the tail closes the video group only after the last run. Running totals of files and
 * frames pass from one run to the next, for file numbering and for the overall percentage.
 */
#include "engine/media/xtlcapture.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/media/xtlrender.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace media {
namespace {

constexpr int32_t kCapturePass = 3;
constexpr int32_t kPollMs = 100;

struct Preset {
  int32_t codes[2];
  int32_t width;
  int32_t height;
};
constexpr std::array<Preset, 8> kPresets{{
    {{1, 5}, 320, 240},
    {{2, 6}, 640, 480},
    {{3, 7}, 352, 240},
    {{4, 8}, 720, 480},
    {{9, 10}, 1280, 720},
    {{11, 12}, 640, 360},
    {{13, 14}, 1920, 1080},
    {{15, 16}, 1440, 1080},
}};

// Clamps instead of wrapping: a reversed frame range gives a count of 0, not a huge one, and
// anything above 65535 stays at 65535.
uint16_t Count16(int64_t value) {
  return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF));
}

// An index past the end reads as zero, so the per-slide and per-sound lists of a job may be
// shorter than its counts.
template <typename T>
T At(const std::vector<T>& v, size_t i) {
  return i < v.size() ? v[i] : T{};
}

// Pipes of one run: ours are non-blocking and never inherited; the child's are passed by name.
struct RunPipes {
  int progress[2] = {-1, -1};
  int cancel[2] = {-1, -1};
  // Cleans up on every way out of RunGrabber, including the early returns when a pipe or the
  // process cannot be made.
  ~RunPipes() {
    for (int* fd : {&progress[0], &progress[1], &cancel[0], &cancel[1]}) {
      platform::process::CloseFd(*fd);
    }
  }
};

// Starts framegrab for one run and waits for it, relaying progress and cancel. Its exit code, 2
// when it cannot be started.
int32_t RunGrabber(const VideoJob& job, const std::string& xtlPath, const CaptureRun& run,
                   int64_t filesBefore, int64_t framesDone, int64_t captured) {
  namespace pp = platform::process;
  RunPipes pipes;
  if (!pp::MakePipe(pipes.progress) || !pp::MakePipe(pipes.cancel)) return 2;
  std::vector<std::string> argv{job.installFolder + "framegrab"};
  // The 3 and 4 are the descriptor numbers told to the child for cancel and progress. They must
  // agree with the order of passFds below, cancel first and progress second.
  const std::vector<std::string> parameters =
      GrabberParameters(job, xtlPath, run, filesBefore, 3, 4);
  argv.insert(argv.end(), parameters.begin(), parameters.end());
  pp::Options options;
  options.passFds = {pipes.cancel[0], pipes.progress[1]};
  pp::Child child;
  if (!pp::Start(argv, options, child)) {
    driver::LogError("cannot start " + argv[0]);
    return 2;
  }
  // The child holds its own ends now.
  pp::CloseFd(pipes.cancel[0]);
  pp::CloseFd(pipes.progress[1]);
  std::array<char, 1024> buffer{};
  bool stopSent = false;
  // The wait is also the poll timer: each round lasts up to 100 ms, then progress is relayed and
  // cancel is checked.
  while (!child.Wait(kPollMs)) {
    const size_t got = pp::ReadPipeNow(pipes.progress[0], buffer.data(), buffer.size());
    if (got > 0) {
      // Each byte is a percentage of this run. Only the newest one read matters, so earlier bytes
      // in the buffer are passed over.
      const int32_t p = static_cast<unsigned char>(buffer[got - 1]);
      const int32_t percent =
          OverallPercent(job.divided != 0, p, framesDone, run.frameCount, captured);
      char text[32];
      std::snprintf(text, sizeof text, "%d/100", percent);
      driver::ReportVideoProgress(kCapturePass, text, percent);
    }
    if (driver::VideoCancelRequested() || stopSent) {
      // Repeated at every poll until the grabber ends; a grabber gone already is no fault.
      pp::WritePipeNow(pipes.cancel[1], "S", 1);
      stopSent = true;
    }
  }
  return child.exitCode();
}

// Appends the tail: the end of the video group, the audio group, the end of the timeline.
bool WriteXtlTail(const VideoJob& job, const std::string& xtlPath) {
  platform::fs::File file;
  if (!platform::fs::IsRegularFile(xtlPath) ||
      !file.Open(xtlPath, platform::fs::File::Mode::Append)) {
    return false;
  }
  // After the first failed write the remaining lines are skipped, and the flush must succeed too
  // before the tail counts as written.
  bool ok = WriteXtlLine(file, "</group>");
  // The low 16 bits hold the number of sounds plus one, so 1 means no sound and the audio group is
  // left out entirely.
  if ((job.soundCountPlusOne & 0xFFFF) > 1) {
    ok = ok && WriteXtlLine(file, AudioGroupHead(job.samplingRate));
    for (const std::string& line : SoundTrackLines(job)) ok = ok && WriteXtlLine(file, line);
    ok = ok && WriteXtlLine(file, "</group>");
  }
  ok = ok && WriteXtlLine(file, "</timeline>");
  return ok && file.Flush();
}

}  // namespace

// Two codes share each size; codes 2 and 6 both give 640 by 480. An unknown code leaves the
// caller's width and height as they were.
void ApplySizePreset(int32_t preset, int32_t& width, int32_t& height) {
  for (const Preset& p : kPresets) {
    if (preset == p.codes[0] || preset == p.codes[1]) {
      width = p.width;
      height = p.height;
      return;
    }
  }
}

// An undivided show is one run from the first slide's first frame to the last slide's end frame. A
// divided one gets two runs per slide, main part first and then the slide part, and this order is
// the order of capture. capturedFrames counts what the grabbers go through and is the base for
// progress; videoFrames leaves out skipped frames and gives the film's duration.
CapturePlan PlanCaptureRuns(const VideoJob& job) {
  CapturePlan plan;
  const size_t slides = static_cast<size_t>(std::max(job.slideCount, 0));
  if (job.divided == 0) {
    if (slides == 0) return plan;
    CaptureRun run;
    // Both ends are included: frames 1 to 100 make 100.
    run.frameCount =
        Count16(int64_t{At(job.slideEndFrame, slides - 1)} - At(job.slideFirstFrame, 0) + 1);
    run.target = ".";
    plan.capturedFrames = plan.videoFrames = run.frameCount;
    plan.runs.push_back(run);
    return plan;
  }
  for (size_t s = 0; s < slides; ++s) {
    CaptureRun a;
    a.firstFrame = At(job.mainStartFrame, s);
    a.captureStart = At(job.mainCaptureFrame, s);
    a.frameCount = Count16(int64_t{At(job.mainEndFrame, s)} - At(job.mainCaptureFrame, s));
    a.target = ".";
    a.skipFirst = At(job.skipFirstFrame, s);
    a.skipLast = At(job.skipLastFrame, s);
    CaptureRun b;
    b.firstFrame = At(job.slideFirstFrame, s);
    b.frameCount = Count16(int64_t{At(job.slideEndFrame, s)} - At(job.slideFirstFrame, s) - 1);
    b.target = "slide6";
    // The slide run is given the main part's frame range as its preroll.
    b.prerollFrom = At(job.mainStartFrame, s);
    b.prerollTo = At(job.mainEndFrame, s);
    plan.capturedFrames += a.frameCount + b.frameCount;
    plan.videoFrames += a.frameCount + b.frameCount;
    // The skipped range includes both ends and a skipFirst of 0 means no skip. Skipping 5 to 9
    // adds 5 - 9 - 1 = -5, so five frames fewer.
    if (a.skipFirst != 0) plan.videoFrames += int64_t{a.skipFirst} - a.skipLast - 1;
    plan.runs.push_back(a);
    plan.runs.push_back(b);
  }
  return plan;
}

// Each play of a sound gets a track of its own, and a play longer than the WAV is filled by
// repeating the clip. Times are in hundredths of a second: with start 100, length 300 and play
// length 700, the clips run 1.00 to 4.00, 4.00 to 7.00 and 7.00 to 8.00. Further plays are shifted
// by the sound's interval.
std::vector<std::string> SoundTrackLines(const VideoJob& job) {
  std::vector<std::string> lines;
  const int32_t sounds = (job.soundCountPlusOne & 0xFFFF) - 1;
  for (int32_t n = 1; n <= sounds; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    const uint16_t plays = At(job.soundPlays, i);
    const uint32_t length = At(job.soundLength, i);
    // Besides having nothing to play, a zero length would keep the loop below from ever using up
    // the remaining time.
    if (plays == 0 || length == 0) continue;
    char name[16];
    // File numbers start at 1 while the lists start at 0, and a skipped sound still keeps its
    // number.
    std::snprintf(name, sizeof name, "%08d.wav", n);
    const std::string src = job.frameFolder + name;
    for (uint32_t r = 0; r < plays; ++r) {
      lines.push_back("<track>");
      int64_t remaining = At(job.soundPlayLength, i);
      int64_t offset = 0;
      while (remaining > 0) {
        const int64_t piece = std::min<int64_t>(remaining, length);
        const int64_t start =
            int64_t{At(job.soundStart, i)} + r * int64_t{At(job.soundInterval, i)} + offset;
        lines.push_back(SoundClipLine(src, static_cast<double>(start) / 100.0,
                                      static_cast<double>(start + piece) / 100.0));
        offset += length;
        remaining -= piece;
      }
      lines.push_back("</track>");
    }
  }
  return lines;
}

// The arguments are positional, so their order is a contract with framegrab. The size preset is
// applied here as well as for the timeline head, so both carry the same picture size.
std::vector<std::string> GrabberParameters(const VideoJob& job, const std::string& xtlPath,
                                           const CaptureRun& run, int64_t filesBefore, int cancelFd,
                                           int progressFd) {
  int32_t width = job.width;
  int32_t height = job.height;
  ApplySizePreset(job.sizePreset, width, height);
  // The rate travels as a whole number of tenths, cut toward zero: 12.5 becomes 125.
  const int64_t rate10 = static_cast<int64_t>(job.frameRate * 10.0);
  return {xtlPath,
          job.moviePath,
          std::to_string(width),
          std::to_string(height),
          job.frameFolder,
          std::to_string(run.firstFrame),
          std::to_string(run.captureStart),
          std::to_string(run.frameCount),
          std::to_string(filesBefore),
          run.target,
          std::to_string(run.prerollFrom),
          std::to_string(run.prerollTo),
          std::to_string(run.skipFirst),
          std::to_string(run.skipLast),
          std::to_string(rate10),
          std::to_string(job.pictureType),
          std::to_string(cancelFd),
          std::to_string(progressFd)};
}

// Weights the current run by its frame count. With 100 frames done, a run of 50 at 40 percent and
// 200 in total, it is (100 + 20) * 100 / 200 = 60. An undivided show has a single run, whose own
// percentage is the overall one.
int32_t OverallPercent(bool divided, int32_t runPercent, int64_t framesDone, uint16_t count,
                       int64_t captured) {
  if (!divided) return runPercent;
  if (captured <= 0) return 0;
  return static_cast<int32_t>((framesDone + int64_t{count} * runPercent / 100) * 100 / captured);
}

int32_t BuildXtlAndGrabFrames(const VideoJob& job) {
  int32_t width = job.width;
  int32_t height = job.height;
  if (width == 0 || height == 0) return 1;
  ApplySizePreset(job.sizePreset, width, height);
  // In AVI mode the timeline is an intermediate file in the frame folder; otherwise it is the
  // output itself. That is why the failure paths after capture remove it only in the second case.
  const std::string xtlPath = job.aviMode == 1 ? job.frameFolder + "convert.xtl" : job.outputPath;
  {
    platform::fs::File file;
    if (!file.Open(xtlPath, platform::fs::File::Mode::Write)) {
      driver::LogError("cannot create the timeline " + xtlPath);
      return 1;
    }
    if (!file.Write("\xFF\xFE", 2) || !WriteXtlLine(file, "<timeline>") ||
        !WriteXtlLine(file, VideoGroupHead(job.timelineFrameRate, width, height))) {
      driver::LogError("cannot write the timeline " + xtlPath);
      return 1;
    }
  }
  const CapturePlan plan = PlanCaptureRuns(job);
  driver::ReportVideoPass(kCapturePass);
  int64_t filesBefore = 0;
  int64_t framesDone = 0;
  for (const CaptureRun& run : plan.runs) {
    const int32_t rc = RunGrabber(job, xtlPath, run, filesBefore, framesDone, plan.capturedFrames);
    if (rc != 0) {
      driver::LogError("framegrab ended with " + std::to_string(rc) + " rc=" + std::to_string(rc));
      // A timeline without its tail is no output.
      if (job.aviMode != 1) platform::fs::RemoveFile(xtlPath);
      // Codes 1 and 3 are passed on to the caller as they are; every other failure is reported as
      // 2.
      return rc == 1 || rc == 3 ? rc : 2;
    }
    filesBefore += run.frameCount;
    // Skipped frames leave no files, so the next run's numbering moves back by them: 20 frames
    // with 5 to 9 skipped advance it by 15. framesDone still grows by all 20, to match
    // capturedFrames.
    if (run.skipFirst != 0) filesBefore -= int64_t{run.skipLast} - run.skipFirst + 1;
    framesDone += run.frameCount;
  }
  if (!WriteXtlTail(job, xtlPath)) {
    driver::LogError("cannot finish the timeline " + xtlPath);
    if (job.aviMode != 1) platform::fs::RemoveFile(xtlPath);
    return 1;
  }
  if (job.aviMode != 1) return 0;
  // The duration is in ten-thousandths of a second: 250 frames at 25 per second give 100000. A
  // rate of zero or less gives 0 instead of a division by it, and the value is capped to fit 32
  // bits.
  const int64_t duration =
      job.frameRate > 0.0
          ? static_cast<int64_t>(static_cast<double>(plan.videoFrames) * 10000.0 / job.frameRate)
          : 0;
  return RenderXtlToAvi(job.logFolder, xtlPath, job.outputPath, job.compressorName, job.quality,
                        static_cast<int32_t>(std::min<int64_t>(duration, INT32_MAX)),
                        job.logSwitch);
}

}  // namespace media
