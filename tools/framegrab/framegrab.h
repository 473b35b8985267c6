// The frame grabber: steps through a range of a movie's frames in the player, saves each frame
// that differs from the last saved one as a numbered picture, and appends one video track per
// picture to the XTL timeline; reports progress and obeys a stop request over two inherited
// pipes. Exit codes: 0 done, 1 bad parameters or the XTL file not opened, 2 the player cannot
// start, the movie does not load, the pre-roll does not end, a player operation fails, or a
// picture or an XTL line cannot be written, 3 stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/player/player.h"

namespace framegrab {

constexpr int32_t kDone = 0;
constexpr int32_t kBadParameters = 1;
constexpr int32_t kFailed = 2;
constexpr int32_t kStopped = 3;
constexpr size_t kParameterCount = 18;

struct Parameters {
  std::string xtlPath;      // ANSI
  std::string moviePath;    // ANSI
  int32_t width = 0;        // the view
  int32_t height = 0;
  std::string frameFolder;  // ANSI, ends with a separator
  uint16_t firstFrame = 0;
  uint16_t captureStart = 0;
  uint16_t frameCount = 0;
  int32_t filesBefore = 0;  // pictures written by earlier runs
  std::string target;       // "." or a clip path
  uint16_t prerollFrom = 0;
  uint16_t prerollTo = 0;
  uint16_t skipFirst = 0;   // 0: nothing left out
  uint16_t skipLast = 0;
  int32_t rateTimesTen = 0;
  int32_t pictureType = 0;  // nonzero BMP, 0 JPEG
  int cancelFd = -1;        // -1: absent
  int progressFd = -1;
  int32_t clipWaitMs = 30000;  // how long a target clip may take to load after the pre-roll
};

// The 18 parameters (ANSI texts, without the program name); false for another count or a value
// that is not a number in its range, an empty path, a bad target or a frame rate of 0.
bool ParseParameters(const std::vector<std::string>& args, Parameters& out);

// "<clip src=\"...\" start=\"%.2f\" stop=\"%.2f\"/>": src XML-escaped, times of the run of l
// pictures from index h at the frame rate (x 10), C locale.
std::string ClipLine(const std::string& src, int32_t h, int32_t l, int32_t rateTimesTen);

// Starts the player for a capture: nullptr when it cannot start.
using PlayerFactory =
    std::function<std::unique_ptr<platform::player::Control>(const Parameters& parameters)>;

// The whole run: parameters, the XTL file, the player, the capture. Its exit code.
int32_t Run(const std::vector<std::string>& args, const PlayerFactory& startPlayer);

// The capture on an open XTL file (positioned at its end) and a started player.
int32_t Capture(const Parameters& p, platform::fs::File& xtl, platform::player::Control& player);

}  // namespace framegrab
