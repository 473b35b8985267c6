#include "engine/player/loadinganim.h"

#include <array>
#include <functional>

#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/placementhold.h"
#include "engine/transitions/clipmask.h"
#include "engine/transitions/edgepoint.h"
#include "engine/transitions/sweep.h"
#include "platform/fs.h"

namespace player {
namespace {

constexpr int32_t kMaskDepth = 1;
constexpr int32_t kPictureDepth = 2;
constexpr int32_t kLastStep = kLoadingAnimationFrames - 1;  // 100: the whole picture

// Defines the mask of one frame in the main movie with the counter's id.
using MaskWriter = std::function<void(int32_t step, int32_t id)>;

// The common frame: the stream, the picture, the Stop, 101 frames and the End. `frame` writes
// the changes of frame i before its ShowFrame.
int32_t WriteAnimation(const std::string& workFolder, uint16_t pictureId, int32_t pictureDepth,
                       const std::function<void(swf::MovieFilePair&, int32_t)>& frame) {
  swf::MovieFilePair stream = CreateLoadingAnimStream(workFolder);
  if (!stream.MovieOpen()) {
    driver::LogError("loading animation stream cannot be created: " + workFolder +
                     kLoadingAnimStreamName);
    return 1;
  }
  // An ActionScript 3 player keeps one placement per depth in a frame: the picture's placement
  // and the first step's move of it become one.
  if (driver::Settings().ScriptMode == 3) swf::HoldPlacementsEveryFrame(stream);
  swf::WritePlaceObject2(stream, pictureId, pictureDepth, 0, 0, 0, 255);
  assembly::WriteStopAction(stream);
  for (int32_t i = 0; i <= kLastStep; ++i) {
    frame(stream, i);
    swf::WriteShowFrame(stream);
  }
  swf::WriteEndTag(stream);
  const bool failed = stream.Failed();
  swf::CloseMovieFilePair(stream);
  if (failed) {
    driver::LogError("loading animation stream cannot be written: " + workFolder +
                     kLoadingAnimStreamName);
    return 1;
  }
  return 0;
}

// Frame i of a masked animation: the previous mask removed (from `firstMasked` + 1 on), the mask
// of frame i defined in the main movie and placed to clip the picture; the last frame only
// removes the mask.
void MaskedFrame(swf::MovieFilePair& main, swf::MovieFilePair& stream, int32_t i,
                 int32_t firstMasked, uint16_t* nextId, const MaskWriter& mask) {
  if (i > firstMasked) swf::WriteRemoveObject2(stream, kMaskDepth);
  if (i >= kLastStep) return;
  mask(i, *nextId);
  swf::WritePlaceObject2Mask(stream, *nextId, kMaskDepth, kPictureDepth, 0, 0);
  *nextId = static_cast<uint16_t>(*nextId + 1);
}

}  // namespace

swf::MovieFilePair CreateLoadingAnimStream(const std::string& workFolder) {
  return swf::CreateTempMovieFilePair(workFolder + kLoadingAnimStreamName, workFolder);
}

int32_t WriteLoadingWipeAnimation(swf::MovieFilePair& pair, const std::string& workFolder,
                                  uint16_t pictureId, uint16_t width, uint16_t height,
                                  std::string_view direction, uint16_t* nextId) {
  const int32_t w = width;
  const int32_t h = height;
  const transitions::WipeRect start = transitions::GetWipeStart(w, h, direction);
  const int32_t l0 = start.left;
  const int32_t t0 = start.top;
  const int32_t r0 = start.right;
  const int32_t b0 = start.bottom;
  const MaskWriter mask = [&](int32_t i, int32_t id) {
    const int32_t l = l0 + (i * (0 - l0)) / 100;
    const int32_t t = t0 + (i * (0 - t0)) / 100;
    const int32_t r = r0 + (i * (w - r0)) / 100;
    const int32_t b = b0 + (i * (h - b0)) / 100;
    transitions::WriteClipRectBounded(pair, l, r, t, b, w, h, id);
  };
  return WriteAnimation(workFolder, pictureId, kPictureDepth,
                        [&](swf::MovieFilePair& stream, int32_t i) {
                          MaskedFrame(pair, stream, i, 0, nextId, mask);
                        });
}

int32_t WriteLoadingShapeRevealAnimation(swf::MovieFilePair& pair, const std::string& workFolder,
                                         uint16_t pictureId, uint16_t width, uint16_t height,
                                         uint16_t* nextId) {
  const auto cx = static_cast<uint16_t>(width / 2);
  const auto cy = static_cast<uint16_t>(height / 2);
  const MaskWriter mask = [&](int32_t i, int32_t id) {
    const double rx = cx * 1.4142 * i / 100.0;
    const double ry = cy * 1.4142 * i / 100.0;
    const auto x1 = static_cast<int16_t>(static_cast<int32_t>(cx - rx));
    const auto x2 = static_cast<int16_t>(static_cast<int32_t>(rx + cx));
    const auto y1 = static_cast<int16_t>(static_cast<int32_t>(cy - ry));
    const auto y2 = static_cast<int16_t>(static_cast<int32_t>(ry + cy));
    // Frame 0's box is the centre point: a diamond without area hides the picture.
    if (i == 0) {
      transitions::WriteClipDiamond(pair, x1, x2, y1, y2, width, height, id);
    } else {
      transitions::WriteClipOval(pair, x1, x2, y1, y2, width, height, id);
    }
  };
  return WriteAnimation(workFolder, pictureId, kPictureDepth,
                        [&](swf::MovieFilePair& stream, int32_t i) {
                          MaskedFrame(pair, stream, i, 0, nextId, mask);
                          if (i == kLastStep) {
                            swf::WritePlaceObject2Move(stream, kPictureDepth, 0, 0, 0, 255, 1.0,
                                                       1.0);
                          }
                        });
}

int32_t WriteLoadingFadeAnimation(swf::MovieFilePair&, const std::string& workFolder,
                                  uint16_t pictureId, uint16_t, uint16_t) {
  return WriteAnimation(workFolder, pictureId, 1, [&](swf::MovieFilePair& stream, int32_t i) {
    swf::WritePlaceObject2Alpha(stream, 1, (255 * i) / 100);
  });
}

int32_t WriteLoadingWheelAnimation(swf::MovieFilePair& pair, const std::string& workFolder,
                                   uint16_t pictureId, uint16_t width, uint16_t height,
                                   uint16_t* nextId) {
  const MaskWriter mask = [&](int32_t i, int32_t id) {
    std::vector<transitions::ClipPoint> points;
    uint16_t count = 0;
    uint16_t polygons = 0;
    transitions::GetWheelSweepPolygon(points, i, kLoadingAnimationFrames, 0, 0, width, height,
                                      &count, &polygons);
    transitions::WriteClipPolygons(pair, points, polygons, width, height, id);
  };
  return WriteAnimation(workFolder, pictureId, kPictureDepth,
                        [&](swf::MovieFilePair& stream, int32_t i) {
                          if (i == 0) {
                            // The picture waits outside its own area: nothing shows.
                            swf::WritePlaceObject2Move(stream, kPictureDepth, -int32_t{width},
                                                       -int32_t{height}, 0, 255, 1.0, 1.0);
                            return;
                          }
                          if (i == 1) {
                            swf::WritePlaceObject2Move(stream, kPictureDepth, 0, 0, 0, 255, 1.0,
                                                       1.0);
                          }
                          MaskedFrame(pair, stream, i, 1, nextId, mask);
                        });
}

}  // namespace player
