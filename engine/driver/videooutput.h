// The end of a video conversion: the play lengths of the video's sounds, the timeline and its
// capture, the AVI, and the clean-up of the video work files. And the progress of the video path's
// phases (frame capture, AVI encoding) in the dialog or the record channel.
#pragma once

#include <cstdint>

#include "engine/slides/conversion.h"

namespace driver {

// playLength of every sound with a length: its length without a stop slide, else up to the end of
// that slide on the video timeline (capped at its length unless it loops).
void ComputeVideoPlayLengths(Conversion& c);

// Runs the video path of a finished (or cancelled) conversion and gives the entry's result: 1
// cancelled, 2 failed, else `result` (a conversion already failed keeps its result).
int32_t FinishVideoOutput(Conversion& c, int32_t result);

// The progress hooks of the video path.
void ReportVideoPhase(int32_t phase);
void ReportVideoPhaseProgress(int32_t phase, const char* text, int32_t percent);
bool VideoCancelPolled();

}  // namespace driver
