// Blinds, checkerboard and comb masks: a fixed grid of rectangles over the slide or an object
// box. The records and the display items are computed apart (the items by running sums), as the
// HTML5 player draws from the items.
#include <string>

#include "engine/swf/records.h"
#include "engine/transitions/clipmask.h"

namespace transitions {
namespace {

// Last step of every grid mask here: closes the bit stream and hands it on with the items. It
// needs the same state the AppendClipRect calls used, because the records are packed bit by bit
// and the closing bits continue where the last rectangle stopped.
int32_t WriteGrid(swf::MovieFilePair& pair, const swf::Bytes& bounds, swf::Bytes& records,
                  swf::BitWriterState& state, const std::string& items, int32_t id) {
  EndClipRecords(records, &state);
  return WriteClipMask(pair, id, bounds, records, items);
}

// Six bands, each opening pixels thick, set out downwards when horizontal, else rightwards. With a
// zero opening the records still get six empty rectangles, but no items are added.
int32_t Blinds(swf::MovieFilePair& pair, bool horizontal, int32_t x, int32_t y, int32_t opening,
               int32_t w, int32_t h, const swf::Bytes& bounds, int32_t id) {
  swf::Bytes records;
  swf::BitWriterState state;
  std::string items;
  // The pitch is truncated before it is multiplied, so the loss grows with k: for h = 100 it is 16
  // and the last band starts at 80, while its item below starts at 500 / 6 = 83.
  const int32_t pitch = (horizontal ? h : w) / 6;
  for (int32_t k = 0; k < 6; ++k) {
    const int32_t at = k * pitch;
    if (horizontal) {
      AppendClipRect(records, x, x + w, y + at, y + at + opening, &state);
    } else {
      AppendClipRect(records, x + at, x + at + opening, y, y + h, &state);
    }
  }
  for (int32_t k = 0; k < 6; ++k) {
    if (horizontal && w != 0 && opening != 0) {
      const int32_t at = y + (k * h) / 6;
      // The corner order here is x1, y1, x2, y2, unlike the x1, x2, y1, y2 of AppendClipRect.
      AddClipSquareItem(items, x, at, x + w, at + opening);
    } else if (!horizontal && opening != 0 && h != 0) {
      const int32_t at = x + (k * w) / 6;
      AddClipSquareItem(items, at, y, at + opening, y + h);
    }
  }
  return WriteGrid(pair, bounds, records, state, items, id);
}

// Across: 7 columns x 5 rows, each row an upper pass and a lower pass shifted half a column.
int32_t CheckerboardAcross(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t cell, int32_t w,
                           int32_t h, int32_t itemHeightFloor, const swf::Bytes& bounds,
                           int32_t id) {
  // cell is the current width of each opening. When it reaches w / 7 the openings of a row meet:
  // with w = 140 and cell = 20 the upper pass covers 0..20, 20..40 and so on up to 140.
  swf::Bytes records;
  swf::BitWriterState state;
  for (int32_t j = 0; j < 5; ++j) {
    for (int32_t i = 0; i < 7; ++i) {
      const int32_t left = x + (2 * i * w) / 14;
      // The lower pass computes the shared row edges by equivalent expressions, so the two halves
      // of a row meet whatever remainder h leaves.
      AppendClipRect(records, left, left + cell, y + (2 * j * h) / 10, y + ((2 * j + 1) * h) / 10,
                     &state);
    }
  }
  // Eight columns, since the shift of half a pitch puts the first one partly outside the box: for
  // w = 140 they start at -10, 10 and so on to 130, and with seven the strip 130..140 would stay
  // shut.
  for (int32_t j = 0; j < 5; ++j) {
    for (int32_t i = 0; i < 8; ++i) {
      const int32_t left = x + ((2 * i - 1) * w) / 14;
      AppendClipRect(records, left, left + cell, y + ((2 * j + 1) * h) / 10,
                     y + ((2 * j + 2) * h) / 10, &state);
    }
  }
  std::string items;
  for (int32_t i = 0; i < 7; ++i) {
    for (int32_t j = 0; j < 5; ++j) {
      // The item is h / 10 high, which truncates to nothing below 10.
      if (cell == 0 || h < 10) continue;
      const int32_t x1 = x + (i * w) / 7;
      const int32_t y1 = y + (j * h) / 5;
      AddClipSquareItem(items, x1, y1, x1 + cell, y1 + h / 10);
    }
  }
  for (int32_t i = 0; i < 8; ++i) {
    for (int32_t j = 0; j < 5; ++j) {
      // Two separate truncations, so an item can lie a pixel off its record: for w = 100 the last
      // column is at 100 - 7 = 93 here, but at 1300 / 14 = 92 in the records.
      const int32_t u = (i * w) / 7 - w / 14;
      if (u == 0 || itemHeightFloor < 10) continue;
      const int32_t y1 = y + h / 10 + (j * h) / 5;
      AddClipSquareItem(items, x + u, y1, x + u + cell, y1 + h / 10);
    }
  }
  return WriteGrid(pair, bounds, records, state, items, id);
}

// Down: the same pattern turned, 5 columns x 7 rows, each column a left and a right pass.
int32_t CheckerboardDown(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t cell, int32_t w,
                         int32_t h, int32_t itemHeightFloor, const swf::Bytes& bounds, int32_t id) {
  // Here cell is a height, growing downwards from each top, and the openings of a column meet when
  // it reaches h / 7.
  swf::Bytes records;
  swf::BitWriterState state;
  for (int32_t j = 0; j < 7; ++j) {
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t top = y + (2 * j * h) / 14;
      AppendClipRect(records, x + (2 * i * w) / 10, x + ((2 * i + 1) * w) / 10, top, top + cell,
                     &state);
    }
  }
  // The extra row does what the eighth column does in CheckerboardAcross: for h = 140 the first
  // starts at -10 and the last at 130.
  for (int32_t j = 0; j < 8; ++j) {
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t top = y + ((2 * j - 1) * h) / 14;
      AppendClipRect(records, x + ((2 * i + 1) * w) / 10, x + ((2 * i + 2) * w) / 10, top,
                     top + cell, &state);
    }
  }
  std::string items;
  for (int32_t i = 0; i < 5; ++i) {
    for (int32_t j = 0; j < 7; ++j) {
      if (w < 10 || cell == 0) continue;
      const int32_t x1 = x + (i * w) / 5;
      const int32_t y1 = y + (j * h) / 7;
      AddClipSquareItem(items, x1, y1, x1 + w / 10, y1 + cell);
    }
  }
  for (int32_t i = 0; i < 5; ++i) {
    for (int32_t j = 0; j < 8; ++j) {
      const int32_t u = (i * w) / 5 + w / 10;
      if (u == 0 || itemHeightFloor < 10) continue;
      const int32_t y1 = y + (j * h) / 7 - h / 14;
      AddClipSquareItem(items, x + u, y1, x + u + w / 10, y1 + cell);
    }
  }
  return WriteGrid(pair, bounds, records, state, items, id);
}

// Ten bars at a pitch of two bar widths, the first at offset. Offset 0 gives one set and length /
// 20 the set between them, so together the two masks cover the slide.
int32_t Comb(swf::MovieFilePair& pair, bool horizontal, int32_t offset, int32_t width,
             int32_t height, int32_t id) {
  const int32_t length = horizontal ? height : width;
  const int32_t other = horizontal ? width : height;
  const int32_t bar = length / 20;
  swf::Bytes records;
  swf::BitWriterState state;
  std::string items;
  uint16_t at = 0;  // the pitch accumulates in 16 bits
  for (int32_t k = 0; k < 10; ++k) {
    const int32_t start = offset + static_cast<int16_t>(at);
    // Twenty truncated bars can fall short of the slide, so the last one is stretched to the edge:
    // for length = 610, bar is 30 and it runs 570..610 instead of 570..600. The comparison is
    // exact, so the offset must be length / 20 truncated in the same way.
    const bool reachesEdge = k == 9 && offset == bar;
    const int32_t end = reachesEdge ? length : start + bar;
    if (horizontal) {
      AppendClipRect(records, 0, width, start, end, &state);
    } else {
      AppendClipRect(records, start, end, 0, height, &state);
    }
    // Must come before the continue below, or a skipped item would leave the next record in the
    // same place.
    at = static_cast<uint16_t>(at + 2 * bar);
    if (other == 0 || length < 20) continue;
    // Divided anew for each k, so items drift from the records: for length = 610 and offset = 30,
    // k = 8 gives 30 + 488 = 518 here and 510 there.
    const int32_t itemStart = offset + (k * length) / 10;
    const int32_t itemEnd = reachesEdge ? length : itemStart + length / 20;
    if (horizontal) {
      AddClipSquareItem(items, 0, itemStart, width, itemEnd);
    } else {
      AddClipSquareItem(items, itemStart, 0, itemEnd, height);
    }
  }
  return WriteGrid(pair, ClipBounds(width, height), records, state, items, id);
}

}  // namespace

int32_t WriteClipSlideBlindsHorizontal(swf::MovieFilePair& pair, int32_t bandHeight, int32_t width,
                                       int32_t height, int32_t id) {
  return Blinds(pair, true, 0, 0, bandHeight, width, height, ClipBounds(width, height), id);
}

// The box may lie anywhere; the bounds are given apart from it, where the slide form above uses
// one size for both.
int32_t WriteClipBlindsHorizontal(swf::MovieFilePair& pair, int32_t x, int32_t y,
                                  int32_t bandHeight, int32_t w, int32_t h, int32_t boundsWidth,
                                  int32_t boundsHeight, int32_t id) {
  return Blinds(pair, true, x, y, bandHeight, w, h, ClipBounds(boundsWidth, boundsHeight), id);
}

int32_t WriteClipSlideBlindsVertical(swf::MovieFilePair& pair, int32_t bandWidth, int32_t width,
                                     int32_t height, int32_t id) {
  return Blinds(pair, false, 0, 0, bandWidth, width, height, ClipBounds(width, height), id);
}

int32_t WriteClipBlindsVertical(swf::MovieFilePair& pair, int32_t x, int32_t y, int32_t bandWidth,
                                int32_t w, int32_t h, int32_t boundsWidth, int32_t boundsHeight,
                                int32_t id) {
  return Blinds(pair, false, x, y, bandWidth, w, h, ClipBounds(boundsWidth, boundsHeight), id);
}

int32_t WriteClipSlideCheckerboardAcross(swf::MovieFilePair& pair, int32_t cellWidth, int32_t width,
                                         int32_t height, int32_t id) {
  return CheckerboardAcross(pair, 0, 0, cellWidth, width, height, height, ClipBounds(width, height),
                            id);
}

int32_t WriteClipCheckerboardAcross(swf::MovieFilePair& pair, int32_t x, int32_t y,
                                    int32_t cellWidth, int32_t w, int32_t h, int32_t boundsWidth,
                                    int32_t boundsHeight, int32_t id) {
  // Only the low 16 bits of the position count, read as signed: 65530 becomes -6.
  return CheckerboardAcross(pair, static_cast<int16_t>(x), static_cast<int16_t>(y), cellWidth, w, h,
                            boundsHeight, ClipBounds(boundsWidth, boundsHeight), id);
}

int32_t WriteClipSlideCheckerboardDown(swf::MovieFilePair& pair, int32_t cellHeight, int32_t width,
                                       int32_t height, int32_t id) {
  return CheckerboardDown(pair, 0, 0, cellHeight, width, height, height, ClipBounds(width, height),
                          id);
}

int32_t WriteClipCheckerboardDown(swf::MovieFilePair& pair, int32_t x, int32_t y,
                                  int32_t cellHeight, int32_t w, int32_t h, int32_t boundsWidth,
                                  int32_t boundsHeight, int32_t id) {
  // Unlike the other grid masks, this one takes its bounds from WriteCenteredRect, with both sizes
  // cut to 16 bits.
  swf::Bytes bounds;
  swf::WriteCenteredRect(bounds, static_cast<uint16_t>(boundsWidth),
                         static_cast<uint16_t>(boundsHeight));
  return CheckerboardDown(pair, static_cast<int16_t>(x), static_cast<int16_t>(y), cellHeight, w, h,
                          boundsHeight, bounds, id);
}

int32_t WriteClipSlideCombHorizontal(swf::MovieFilePair& pair, int32_t offset, int32_t width,
                                     int32_t height, int32_t id) {
  return Comb(pair, true, offset, width, height, id);
}

int32_t WriteClipSlideCombVertical(swf::MovieFilePair& pair, int32_t offset, int32_t width,
                                   int32_t height, int32_t id) {
  return Comb(pair, false, offset, width, height, id);
}

}  // namespace transitions
