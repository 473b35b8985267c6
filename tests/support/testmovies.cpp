/*
 * Builds small SWF files in memory from a plain description of their frames. BuildTestMovie
 * appends the tags frame by frame to one buffer, taking shape and placement bodies from RectShape
 * and Place, and wraps the result in a file header at the end. Character ids come from one running
 * counter, and depth 1 holds the colour while depth 2 holds the holder clip above it.
 */
#include "tests/support/testmovies.h"

#include "engine/swf/output.h"
#include "engine/swf/records.h"
#include "platform/player/controller.h"

namespace testsupport {
namespace {

constexpr uint16_t kDefineShape = 2, kPlaceObject2 = 26, kDoAction = 12, kFrameLabel = 43,
                   kDefineSprite = 39, kShowFrame = 1, kEnd = 0;

// DefineShape: one solid fill, a width x height rectangle from the origin.
swf::Bytes RectShape(uint16_t id, int32_t width, int32_t height, Rgb c) {
  swf::Bytes b;
  swf::WriteU16(b, id);
  swf::WriteRect(b, width, height);
  swf::WriteU8(b, 1);  // one fill style: solid
  swf::WriteU8(b, 0x00);
  swf::WriteU8(b, c.r);
  swf::WriteU8(b, c.g);
  swf::WriteU8(b, c.b);
  swf::WriteU8(b, 0);  // no line styles
  swf::BitWriterState s;
  // One bit is enough for a fill index of 0 or 1, so the style change below writes its fill index
  // in a single bit.
  swf::WriteBits(b, 4, 1, &s);  // fill bits
  swf::WriteBits(b, 4, 0, &s);  // line bits
  // Style change: fill style 1 = 1, move to (0, 0).
  swf::WriteBits(b, 6, 0b000011, &s);
  swf::WriteBits(b, 5, 1, &s);
  swf::WriteBits(b, 1, 0, &s);
  swf::WriteBits(b, 1, 0, &s);
  swf::WriteBits(b, 1, 1, &s);
  // Shape coordinates are twips, 20 to a pixel: a width of 64 becomes 1280.
  const int32_t w = width * 20, h = height * 20;
  // Straight edges of 17-bit deltas: right, down, left, up.
  const struct {
    bool vertical;
    int32_t delta;
  } edges[] = {{false, w}, {true, h}, {false, -w}, {true, -h}};
  for (const auto& e : edges) {
    swf::WriteBits(b, 2, 0b11, &s);
    // The edge record stores its bit count less 2, here 15. A signed 17-bit delta ends at 65535
    // twips, so a side can be at most 3276 pixels.
    swf::WriteBits(b, 4, 17 - 2, &s);
    swf::WriteBits(b, 1, 0, &s);  // not general
    swf::WriteBits(b, 1, e.vertical ? 1 : 0, &s);
    swf::WriteBits(b, 17, static_cast<uint32_t>(e.delta), &s);
  }
  swf::WriteBits(b, 6, 0, &s);  // end of shape
  swf::FlushBits(b, &s);
  return b;
}

// PlaceObject2 of a character (replacing what stands at the depth when move is set).
swf::Bytes Place(uint16_t id, uint16_t depth, bool move, const std::string& name) {
  swf::Bytes b;
  // 0x02 says a character id follows, 0x01 changes what is at the depth, 0x20 says a name follows.
  // No matrix is written, so the character stands at the origin, unscaled.
  swf::WriteU8(b, static_cast<uint8_t>(0x02 | (move ? 0x01 : 0) | (name.empty() ? 0 : 0x20)));
  swf::WriteU16(b, depth);
  swf::WriteU16(b, id);
  if (!name.empty()) {
    swf::WriteBytes(b, name.data(), name.size());
    swf::WriteU8(b, 0);
  }
  return b;
}

}  // namespace

std::string BuildTestMovie(const TestMovie& movie) {
  swf::Bytes tags;
  swf::WriteSetBackgroundColor(tags, movie.background.r, movie.background.g, movie.background.b);
  uint16_t nextId = 1;
  bool placed = false;
  for (size_t f = 0; f < movie.frames.size(); ++f) {
    const TestFrame& frame = movie.frames[f];
    if (f == 0 && !movie.holder.empty()) {
      swf::Bytes sprite;
      swf::WriteU16(sprite, nextId);
      // The holder has a single frame, so the wait loop's test 1 < _framesloaded stays false until
      // a movie with more frames has been loaded into it.
      swf::WriteU16(sprite, 1);
      swf::WriteTag(sprite, kShowFrame, {});
      swf::WriteTag(sprite, kEnd, {});
      swf::WriteTag(tags, kDefineSprite, sprite);
      swf::WriteTag(tags, kPlaceObject2, Place(nextId++, 2, false, movie.holder));
    }
    if (frame.colour) {
      const uint16_t id = nextId++;
      swf::WriteTag(tags, kDefineShape, RectShape(id, movie.width, movie.height, *frame.colour));
      // The first colour is a new placement; later ones carry the move flag and replace the shape
      // at depth 1. A frame without a colour keeps the last one.
      swf::WriteTag(tags, kPlaceObject2, Place(id, 1, placed, ""));
      placed = true;
    }
    if (!frame.label.empty()) {
      swf::Bytes label(frame.label.begin(), frame.label.end());
      label.push_back(0);
      swf::WriteTag(tags, kFrameLabel, label);
    }
    if (frame.stop || !frame.loadUrl.empty() || frame.waitForHolder) {
      swf::Bytes actions;
      // The first frame has no frame before it: f - 1 would wrap around.
      if (frame.waitForHolder && f > 0) {
        // if (!(1 < holder._framesloaded)) gotoAndPlay(previous frame)
        swf::WriteActionPushInteger(actions, 1);
        swf::WriteActionPushString(actions, movie.holder);
        swf::WriteActionGetVariable(actions);
        swf::WriteActionPushString(actions, "_framesloaded");
        swf::WriteActionGetMember(actions);
        swf::WriteActionLess(actions);
        // The jump skips the 6 bytes of the two actions below: GotoFrame takes 5 (code, length,
        // frame number) and Play 1. Changing either action means changing this offset.
        swf::WriteActionIf(actions, 6);
        swf::WriteActionGotoFrame(actions, static_cast<uint16_t>(f - 1));
        swf::WriteActionPlay(actions);
      }
      if (!frame.loadUrl.empty()) {
        swf::WriteActionPushString(actions, frame.loadUrl);
        swf::WriteActionPushString(actions, movie.holder);
        swf::WriteActionGetUrl2(actions);
      }
      if (frame.stop) swf::WriteActionStop(actions);
      swf::WriteActionEnd(actions);
      swf::WriteTag(tags, kDoAction, actions);
    }
    swf::WriteTag(tags, kShowFrame, {});
  }
  swf::WriteTag(tags, kEnd, {});
  const std::vector<uint8_t> out = platform::player::Version8Movie(
      movie.width, movie.height, movie.frameRate, static_cast<uint16_t>(movie.frames.size()), tags);
  return std::string(out.begin(), out.end());
}

TestMovie ColourFrames(int32_t width, int32_t height, const std::vector<Rgb>& colours) {
  TestMovie m;
  m.width = width;
  m.height = height;
  for (const Rgb& c : colours) {
    TestFrame frame;
    frame.colour = c;
    m.frames.push_back(frame);
  }
  return m;
}

}  // namespace testsupport
