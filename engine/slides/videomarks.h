// Where the frames of a slide land on the video timeline. A divided output's timeline is the main
// movie's frames and the slide movies' frames without the frames in which the main movie only
// waits (the stop frame before a transition and the loader frames); the marks recorded per slide
// give those frames back. Times are hundredths of a second, truncated.
#pragma once

#include <cstdint>
#include <string>

#include "engine/slides/conversion.h"
#include "engine/slides/slidestate.h"

namespace driver {

// Timeline frame of a slide-movie frame after the loaders (divided output), for the slide of table
// index `index` with the main and slide movies' frame counters now.
int32_t TimelineFrame(const SlideFrameMarks& marks, uint32_t index, uint32_t mainFrame,
                      uint32_t slideFrame);
// (int)(frames x 100 / frame rate); 0 for a frame rate that is not positive.
int32_t FramesToHundredths(int64_t frames, double frameRate);
// Start of a sound an animation starts: single movie from the main frame, divided output from the
// timeline frame.
int32_t AnimationSoundStart(const SlideFrameMarks& marks, uint32_t index, bool divided,
                            uint32_t mainFrame, uint32_t slideFrame, double frameRate);
// Start of the slide sound, written before the loaders.
int32_t SlideSoundStart(const SlideFrameMarks& marks, uint32_t index, bool divided,
                        uint32_t mainFrame, uint32_t slideFrame, double frameRate);
// The clip frame a movie clip spanning the slide plays from: at the stop frame before the
// transition, and after the slide's last frames. movieNumber counts from 1 (0 or past the table
// gives a start of 0).
int32_t ClipFrameAtStopFrame(const SlideFrameMarks& marks, uint32_t index, uint32_t mainFrame,
                             uint32_t movieNumber);
int32_t ClipFrameAfterSlide(const SlideFrameMarks& marks, uint32_t index, uint32_t mainFrame,
                            uint32_t movieNumber);
// Records the timeline frame at which movie clip movieNumber starts (ignored past the table).
void SetMovieStartFrame(SlideFrameMarks& marks, uint32_t movieNumber, int32_t frame);
// At the slide's last main-movie frame of a divided video output: the running sums grow by the
// slide's own frames and by the main movie's frames that were not waits.
void AddSlideToRunningSums(SlideFrameMarks& marks, uint32_t index);

// The video sound entry of sound number n (from 1); nullptr for 0 or past the table.
VideoSoundEntry* VideoSoundAt(SlideRun& run, uint32_t n);
// With a video output: the sound file copied as the next "%08d.wav" of the video's sound folder
// and its entry (length in hundredths of a second, played once). Its number; 0 without a video
// output, or when the copy fails or every entry is taken (said once per conversion).
uint16_t AddVideoSound(Conversion& c, const std::string& file, uint32_t length);

// The folder of the captured pictures and of the video's "%08d.wav" sounds, ending in "/": the work
// folder's "avi" for an AVI output (AVI 1), the output path with "files" in place of its extension
// for a timeline output (AVI 2). Made when missing; empty when it cannot be.
std::string EnsureVideoFrameFolder(const Conversion& c);

}  // namespace driver
