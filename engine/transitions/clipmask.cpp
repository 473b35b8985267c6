/*
 * Builds clip masks as DefineShape tags, together with the text items that describe the same area
 * in the display list. A mask writer collects bounds and edge records in separate buffers, ends
 * the records, and passes both with the item text to one function that assembles the tag. The bit
 * state must run unbroken from the first rectangle to the end of the records.
 */
#include "engine/transitions/clipmask.h"

#include "engine/swf/records.h"
#include "engine/swf/shaperecords.h"

namespace transitions {

std::string ClipSquareItem(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return swf::Format("squ,%d,%d,%d,%d", x1, y1, x2, y2);
}

void AddClipSquareItem(std::string& items, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!items.empty()) items += ";";
  items += ClipSquareItem(x1, y1, x2, y2);
}

swf::Bytes ClipBounds(int32_t width, int32_t height) {
  swf::Bytes bounds;
  swf::WriteRect(bounds, width, height);
  return bounds;
}

std::string ClipOvalItem(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return swf::Format("ova,%d,%d,%d,%d", x1, y1, x2, y2);
}

// The hole's corners come first in the item, then those of the outer box.
std::string ClipOvalHoleItem(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t outerX1,
                             int32_t outerY1, int32_t outerX2, int32_t outerY2) {
  return swf::Format("nova,%d,%d,%d,%d,%d,%d,%d,%d", x1, y1, x2, y2, outerX1, outerY1, outerX2,
                     outerY2);
}

std::string ClipPointsItem(std::span<const ClipPoint> points) {
  std::string item = "pnt";
  for (const ClipPoint& p : points) item += swf::Format(",%d,%d", p.x, p.y);
  return item;
}

std::string ClipDisplayLine(int32_t id, std::string_view items) {
  // The mask keeps the id at 16 bits, matching the tag body: 65537 is written as 1 in both.
  return swf::Format("<clip id=\"%d\">", id & 0xFFFF) + std::string(items) + "</clip>";
}

int32_t WriteClipMask(swf::MovieFilePair& pair, int32_t id, const swf::Bytes& bounds,
                      const swf::Bytes& records, std::string_view items) {
  if (swf::DisplayListOn()) swf::WriteDisplayLine(pair, ClipDisplayLine(id, items));
  swf::Bytes body;
  // 2 bytes for the id and 7 for the style block below.
  body.reserve(2 + bounds.size() + 7 + records.size());
  swf::WriteU16(body, static_cast<uint16_t>(id));
  body.insert(body.end(), bounds.begin(), bounds.end());
  // The fill's colour does not show, because a clipping shape only contributes its area.
  static constexpr uint8_t kStyles[] = {1, 0x00, 0, 0, 0, 0, 0x10};  // one black fill, 1 fill bit
  swf::WriteBytes(body, kStyles, sizeof kStyles);
  body.insert(body.end(), records.begin(), records.end());
  return swf::WriteTag(pair, kTagDefineShape, body);
}

int32_t AppendClipRect(swf::Bytes& out, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                       swf::BitWriterState* state) {
  return swf::WriteRectEdges(out, x1, x2, y1, y2, state);
}

// Flushing pads the last partial byte, so no further rectangle may be appended to these records
// afterwards.
int32_t EndClipRecords(swf::Bytes& out, swf::BitWriterState* state) {
  swf::WriteEndShape(out, state);
  return swf::FlushBits(out, state);
}

int32_t WriteClipRectBounded(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1,
                             int32_t y2, int32_t boundsWidth, int32_t boundsHeight, int32_t id) {
  swf::Bytes bounds;
  swf::WriteRect(bounds, boundsWidth, boundsHeight);
  swf::Bytes records;
  swf::BitWriterState state;
  AppendClipRect(records, x1, x2, y1, y2, &state);
  EndClipRecords(records, &state);
  return WriteClipMask(pair, id, bounds, records, ClipSquareItem(x1, y1, x2, y2));
}

int32_t WriteClipRect(swf::MovieFilePair& pair, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                      int32_t id) {
  // The far corner doubles as the bounds: x 10 to 110 and y 20 to 70 give bounds of 110 by 70.
  return WriteClipRectBounded(pair, x1, x2, y1, y2, x2, y2, id);
}

}  // namespace transitions
