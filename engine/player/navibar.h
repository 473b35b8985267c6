// The control-bar movie "<movie>_navi.swf": a one-frame player that loads the main movie by
// file name into its holder "w001", fits it into a movie area and lays the controls around it
// (play/pause, first, previous, next, last slide, a slider, sound on/off, and optionally a
// scrolling slide index). Written at the end of a conversion in the main movie's script form.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/swf/output.h"

namespace player {

inline constexpr size_t kNaviPictureCount = 22;
inline constexpr uint32_t kNaviIndexLimit = 1000;

struct NaviBarArgs {
  std::string naviPath;       // where the control bar is written
  std::string mainPath;       // only its file name is used
  std::string installFolder;  // the ActionScript 3 compiler
  std::string workFolder;     // ends with the separator
  std::vector<std::string> titles;  // index texts, slide 1 first
  uint32_t slideCount = 0;
  uint32_t width = 600, height = 320;  // requested (NAVISIZE)
  uint32_t movieWidth = 0, movieHeight = 0;
  uint32_t fontColor = 0, backColor = 0xFFFFFF, buttonColor = 0, windowColor = 0xC0C0C0;
  uint32_t index = 0, indexNumbers = 0, custom = 0, customSlider = 0;
  std::array<std::string, kNaviPictureCount> pictures;  // NAVIIMGPLAYUP first
  uint16_t frameRate = 0x0C00;                          // 8.8
  int32_t logSwitch = 0;
  std::string logFolder;
  uint32_t division = 0;
};

// The layout of a requested size: the preset that fits and the centring offsets.
struct NaviLayout {
  uint32_t frameWidth = 0, frameHeight = 0;
  int32_t areaX = 0, areaY = 0, areaW = 0, areaH = 0;  // the movie area (offsets applied)
  int32_t rowX = 0, rowY = 0, rowW = 0, rowH = 30;     // the control row
  int32_t panelX = 0, panelY = 0, panelW = 0, panelH = 0;
};
NaviLayout ChooseNaviLayout(uint32_t width, uint32_t height, bool withIndex);
// 49152 / the 8.8 frame rate, at least 2.
int32_t NaviScrollStep(uint16_t frameRate);

// 0 written; 1 when the file cannot be created or a write to it failed (logged as "ERRORINFO:",
// the partial file removed), or when its ActionScript 3 failed to compile (logged, the bar kept).
int32_t BuildNavigationBar(const NaviBarArgs& args);

}  // namespace player
