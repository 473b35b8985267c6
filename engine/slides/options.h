// The options a conversion reads from the description file's header, player, page and video
// keys: stored by the driver's key handlers, read by the slide flow and the end of the conversion.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assembly/aso.h"
#include "engine/swf/output.h"
#include "platform/fs.h"

namespace driver {

// What the output path's last three characters chose (case-sensitive).
enum class OutputChoice : uint8_t {
  Unknown,  // none of "swf", "avi", "xtl" (or no TEMPDIR yet)
  Movie,    // "swf": the movie is the output
  Video,    // "avi" or "xtl": the movie is the work folder's "convert.swf"
};

// Option values of one conversion; every conversion starts from these defaults.
struct HeaderOptions {
  double fps = 12.0;              // FPS: 6..255, times the slide durations
  uint16_t frameRate = 3072;      // the header's 8.8 frame rate
  uint32_t sizeScale = 10000;     // SIZESCALE, hundredths of a percent
  uint32_t samplingRate = 11025;  // SAMPLINGRATE in Hz
  uint32_t division = 0;          // DIVISION 0, 1, 2
  uint32_t divisionOption = 0;
  uint32_t pptVersion = 0;  // PPTVERSION; 0 while the key is missing
  bool pptVersionGiven = false;
  uint32_t itemInfo = 0;
  uint32_t asOutput = 0;   // ASOUTPUT, handed to the AS3 splice
  uint32_t extraConv = 0;  // EXTRACONV 1 text list, 2 script listing
  uint32_t slideShowAdvanceMode = 1;
  uint32_t emf2Jpeg = 0;
  uint32_t hqJpegQuality = 75;  // HQJPEG as a JPEG quality
  uint32_t imageType = 0;
  uint32_t addStop = 0;
  std::string installDir;   // INSTALLDIR, ends in a separator
  uint32_t slideCount = 0;  // SLIDECOUNT as read
  bool slideCountGiven = false;
  uint32_t debug = 0;
  uint32_t protect = 0;
  uint32_t backgroundTransparent = 0;
  uint32_t backgroundMonochrome = 0;
  uint32_t disableBackgroundClick = 0;
  std::string hyperlinkTarget = "_blank";
  std::string originalFileName;
  uint32_t width = 0, height = 0;  // SIZEWIDTH, SIZEHEIGHT scaled by SIZESCALE
  bool widthGiven = false, heightGiven = false;
  uint32_t firstSlideNumber = 1;
  std::string title;
  std::string slideSelection;  // SLIDENUMSTR

  // TEMPDIR and what it sets.
  std::string workFolder;
  bool workFolderGiven = false;
  OutputChoice outputChoice = OutputChoice::Unknown;
  std::string moviePath;
  std::string filesFolder1;  // named by convert.htm
  std::string filesFolder2;  // named by convert2.htm (convert.htm's unless PPTVERSION 120 or 140)

  // ASOFILENAME: the action object file, its record count and index, open for the conversion.
  std::string asoFileName;
  int32_t asoCount = 0;
  platform::fs::File asoFile;

  // EXTRACONV: the text list or the script listing.
  platform::fs::File listing;

  // ScriptMode 3: the main movie's AS3 splice point (-1 none) and its first-frame stream.
  int64_t as3SplicePoint = -1;
  swf::MovieFilePair frame1Stream;
};

struct LoadingImage {
  std::string file;
  uint32_t x = 0, y = 0;
  uint32_t type = 0;
};
inline constexpr size_t kLoadingImageCount = 5;

// The custom control bar's pictures, in the order of their keys (NAVIIMGPLAYUP first).
inline constexpr size_t kNavigationImageCount = 22;
using NavigationImages = std::array<std::string, kNavigationImageCount>;

// The slide list of the slide index: entries 1 .. 1000, each a title and a slide id.
inline constexpr uint32_t kSlideListSize = 1000;
struct SlideList {
  std::vector<std::string> titles = std::vector<std::string>(kSlideListSize);
  std::vector<uint16_t> ids = std::vector<uint16_t>(kSlideListSize);
  uint32_t current = 0;    // entry being filled, 1 .. 1000; 0 none
  bool codeAdded = false;  // a title code was added since SLIDELISTINDEX
};

struct PlayerOptions {
  // Loading screen.
  uint32_t loading = 0;
  uint32_t loadingFontColor = 0;
  uint32_t loadingBackColor = 0xFFFFFF;
  uint32_t loadingFontSize = 36;
  uint32_t loadingCustom = 0;
  std::array<LoadingImage, kLoadingImageCount> loadingImages;
  uint32_t loadingMsgType = 0;
  uint32_t loadingMsgPosType = 0;
  uint32_t loadingMsgX = 0, loadingMsgY = 0;

  // Control-bar movie.
  uint32_t navi = 0;
  std::string naviMoviePath;  // the movie path without its last 4 characters + "_navi.swf"
  uint32_t naviIndex = 0;
  uint32_t naviIndexSlideNumber = 0;
  uint32_t naviFontColor = 0;
  uint32_t naviBackColor = 0xFFFFFF;
  uint32_t naviBtnColor = 0;
  uint32_t naviWindowColor = 0xC0C0C0;
  uint32_t naviWidth = 600, naviHeight = 320;
  uint32_t naviCustom = 0;
  uint32_t naviCustomSlider = 0;
  NavigationImages navigationImages;

  // Video output.
  uint32_t avi = 0;
  uint32_t aviSize = 0;
  uint32_t aviImageType = 0;
  std::string aviComp;
  double aviQuality = 1.0;  // AVIQUALITY / 100

  // Status bar.
  uint32_t statusBar = 0;
  uint32_t statusBarHeight = 40;
  std::string statusBarStopImg, statusBarEndImg, statusBarNormalImg;

  // Movies and host pages.
  uint32_t videoClick = 0;
  uint32_t async = 0;
  uint32_t htmlNoMargin = 0;
  uint32_t html100Percent = 0;
  uint32_t htmlFixedSize = 0;
  uint32_t menuOff = 0;

  SlideList slideList;
};

}  // namespace driver
