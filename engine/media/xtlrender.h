// Rendering an XTL timeline into an AVI file: the video group's picture clips become frames at
// the group's rate and size (black where no clip is), the audio group's WAV clips are mixed into
// 16-bit stereo PCM (silence between them), the video goes through the named encoder
// ("Uncompression": raw pictures). Progress is shown, cancel is polled per frame, every failed step
// is logged; the AVI appears only when it is whole.
#pragma once

#include <cstdint>
#include <string>

#include "engine/media/xtl.h"

namespace media {

inline constexpr int32_t kRenderDone = 0;
inline constexpr int32_t kRenderFailed = 2;
inline constexpr int32_t kRenderCancelled = 3;

// The compressor name that means raw pictures.
inline constexpr const char* kUncompressed = "Uncompression";

// duration: the expected length in ten-thousandths of a second (0 when unknown), used when the
// timeline has no clip. quality 0..1 (clamped). 0 done, 2 failed, 3 cancelled.
int32_t RenderXtlToAvi(const std::string& logFolder, const std::string& xtlPath,
                       const std::string& aviPath, const std::string& compressorName,
                       double quality, int32_t duration, int32_t logSwitch);

// The progress text "%.1f/%.1f" (seconds) of a position and total in 100-nanosecond units, and
// the percent (truncated); total 0 gives percent 0.
std::string RenderProgressText(int64_t position, int64_t total, int32_t& percent);

// First frame of a clip at a frame rate: the nearest frame to the time.
int64_t NearestFrame(double seconds, double frameRate);

}  // namespace media
