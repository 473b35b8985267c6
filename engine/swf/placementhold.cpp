/*
 * Delays PlaceObject2 tags until the frame ends and folds those of one depth into a single tag.
 * TakenByPlacementHold keeps a placement in pair.hold.tags, merges it into the one held at its
 * depth, or lets a tag pass after flushing what must precede it. MergePlaceObject2 works on byte
 * ranges cut by ReadPlace, so matrices and colour transforms are copied, not decoded. Tags that
 * pass are written by the caller at once, so a definition in the frame lands ahead of the held
 * placements.
 */
#include "engine/swf/placementhold.h"

#include <optional>

#include "engine/swf/displaylist.h"

namespace swf {
namespace {

constexpr uint8_t kMove = 0x01, kCharacter = 0x02, kMatrix = 0x04, kCxform = 0x08, kRatio = 0x10,
                  kName = 0x20, kClipDepth = 0x40, kClipActions = 0x80;

// The fields of a PlaceObject2 body, as byte ranges of it.
struct PlaceFields {
  uint8_t flags = 0;
  uint16_t depth = 0;
  Bytes character, matrix, cxform, ratio, name, clipDepth;
};

class BitReader {
 public:
  BitReader(const Bytes& b, size_t at) : b_(b), byte_(at) {}
  // Gives nothing when the bytes run out. Above 32 bits the top ones fall out of v, which is
  // harmless because such reads only step over values.
  std::optional<uint32_t> Read(int32_t n) {
    uint32_t v = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (byte_ >= b_.size()) return std::nullopt;
      v = (v << 1) | ((b_[byte_] >> (7 - bit_)) & 1u);
      if (++bit_ == 8) bit_ = 0, ++byte_;
    }
    return v;
  }
  // Records end on a byte boundary, so a partly read byte counts as used.
  size_t End() const { return bit_ == 0 ? byte_ : byte_ + 1; }

 private:
  const Bytes& b_;
  size_t byte_;
  int32_t bit_ = 0;
};

// The end of a MATRIX record starting at `at`.
std::optional<size_t> MatrixEnd(const Bytes& b, size_t at) {
  BitReader r(b, at);
  for (int32_t part = 0; part < 2; ++part) {  // scale, rotate: present flag, size, two values
    const auto present = r.Read(1);
    if (!present) return std::nullopt;
    if (*present == 0) continue;
    const auto n = r.Read(5);
    if (!n || !r.Read(static_cast<int32_t>(*n) * 2)) return std::nullopt;
  }
  // The translation has no present flag. Without scale and rotation, an 11-bit size makes 1 + 1 +
  // 5 + 22 = 29 bits, so the record ends 4 bytes on.
  const auto n = r.Read(5);
  if (!n || !r.Read(static_cast<int32_t>(*n) * 2)) return std::nullopt;
  return r.End();
}

// The end of a CXFORMWITHALPHA record starting at `at`.
std::optional<size_t> CxformEnd(const Bytes& b, size_t at) {
  BitReader r(b, at);
  const auto add = r.Read(1), mult = r.Read(1), n = r.Read(4);
  if (!add || !mult || !n) return std::nullopt;
  // Four channels per part present: both parts with 9-bit values take 6 + 72 = 78 bits, or 10
  // bytes.
  const int32_t values = (*add != 0 ? 4 : 0) + (*mult != 0 ? 4 : 0);
  if (!r.Read(values * static_cast<int32_t>(*n))) return std::nullopt;
  return r.End();
}

// Each field starts where the one before it ended, so the tests below must stay in the order the
// tag format stores the fields.
std::optional<PlaceFields> ReadPlace(const Bytes& b) {
  if (b.size() < 3) return std::nullopt;
  PlaceFields f;
  f.flags = b[0];
  f.depth = static_cast<uint16_t>(b[1] | (b[2] << 8));
  size_t at = 3;
  auto take = [&](Bytes& field, std::optional<size_t> end) {
    if (!end || *end > b.size()) return false;
    field.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                 b.begin() + static_cast<std::ptrdiff_t>(*end));
    at = *end;
    return true;
  };
  if ((f.flags & kClipActions) != 0) return std::nullopt;
  if ((f.flags & kCharacter) != 0 && !take(f.character, at + 2)) return std::nullopt;
  if ((f.flags & kMatrix) != 0 && !take(f.matrix, MatrixEnd(b, at))) return std::nullopt;
  if ((f.flags & kCxform) != 0 && !take(f.cxform, CxformEnd(b, at))) return std::nullopt;
  if ((f.flags & kRatio) != 0 && !take(f.ratio, at + 2)) return std::nullopt;
  if ((f.flags & kName) != 0) {
    size_t end = at;
    while (end < b.size() && b[end] != 0) ++end;
    // The closing zero belongs to the field. A name without one puts end + 1 past the body and is
    // refused.
    if (!take(f.name, end + 1)) return std::nullopt;
  }
  if ((f.flags & kClipDepth) != 0 && !take(f.clipDepth, at + 2)) return std::nullopt;
  // Left-over bytes mean the body was not understood; a merge would lose them.
  if (at != b.size()) return std::nullopt;
  return f;
}

// The entry leaves the list before it is written, so later entries move down by one and an index
// found earlier is stale.
void FlushDepth(MovieFilePair& pair, size_t i) {
  Bytes body = std::move(pair.hold.tags[i].second);
  pair.hold.tags.erase(pair.hold.tags.begin() + static_cast<std::ptrdiff_t>(i));
  // Written past the hold: the hold is off while it writes.
  const bool on = pair.hold.on;
  pair.hold.on = false;
  WriteTag(pair, kTagPlaceObject2, body);
  pair.hold.on = on;
}

std::optional<size_t> HeldAt(const MovieFilePair& pair, int32_t depth) {
  for (size_t i = 0; i < pair.hold.tags.size(); ++i) {
    if (pair.hold.tags[i].first == depth) return i;
  }
  return std::nullopt;
}

// Gives -1 for a body too short. Held depths are 0..65535, so -1 matches none.
int32_t DepthOf(const Bytes& body, size_t at) {
  return body.size() >= at + 2 ? body[at] | (body[at + 1] << 8) : -1;
}

}  // namespace

Bytes MergePlaceObject2(const Bytes& first, const Bytes& second) {
  const auto a = ReadPlace(first);
  const auto b = ReadPlace(second);
  if (!a || !b || a->depth != b->depth) return {};
  // A second tag that brings a character replaces the first's: its fields alone count.
  if ((b->flags & kCharacter) != 0 && (b->flags & kMove) == 0) return second;
  // Example: a placement with flags 0x06 (character, matrix) and a move with 0x05 (matrix) give
  // 0x07 without the move bit, 0x06: still a fresh placement, with the first's character and the
  // second's matrix.
  uint8_t flags = static_cast<uint8_t>((a->flags | b->flags) & ~kMove);
  if ((a->flags & kCharacter) == 0) flags |= kMove;  // two moves stay a move
  if ((b->flags & kCharacter) != 0) flags |= kMove;  // a replacement of the character
  Bytes out{flags, static_cast<uint8_t>(a->depth & 0xFF), static_cast<uint8_t>(a->depth >> 8)};
  auto add = [&out](const Bytes& later, const Bytes& earlier) {
    // Empty stands for absent: a field that is present has at least one byte, as even an empty
    // name keeps its zero.
    const Bytes& field = later.empty() ? earlier : later;
    out.insert(out.end(), field.begin(), field.end());
  };
  add(b->character, a->character);
  add(b->matrix, a->matrix);
  add(b->cxform, a->cxform);
  add(b->ratio, a->ratio);
  add(b->name, a->name);
  add(b->clipDepth, a->clipDepth);
  return out;
}

// Leaves everyFrame alone, so it does not cut short a hold of every frame.
void HoldPlacementsToFrameEnd(MovieFilePair& pair) { pair.hold.on = true; }

void HoldPlacementsEveryFrame(MovieFilePair& pair) {
  pair.hold.on = true;
  pair.hold.everyFrame = true;
}

int32_t WriteTagStream(MovieFilePair& pair, const Bytes& stream) {
  size_t at = 0;
  while (at + 2 <= stream.size()) {
    // The upper 10 bits are the code and the lower 6 the length: 0x0243 is code 9 with 3 bytes. A
    // length of 63 announces the u32 form.
    const uint32_t head = stream[at] | (stream[at + 1] << 8);
    const auto code = static_cast<uint16_t>(head >> 6);
    size_t length = head & 0x3F, start = at + 2;
    if (length == 0x3F) {
      if (start + 4 > stream.size()) break;
      length = stream[start] | (stream[start + 1] << 8) | (stream[start + 2] << 16) |
               (static_cast<size_t>(stream[start + 3]) << 24);
      start += 4;
    }
    // For a cut-off tag, `at` still points to its header, so the tail below goes out whole.
    if (start + length > stream.size()) break;
    const Bytes body(stream.begin() + static_cast<std::ptrdiff_t>(start),
                     stream.begin() + static_cast<std::ptrdiff_t>(start + length));
    if (!TakenByPlacementHold(pair, code, body)) {
      // Written as it came (its own header form), so a fragment's bytes pass unchanged.
      if (int32_t rc = WriteRaw(pair.movie, stream.data() + at, start + length - at); rc != 0)
        return rc;
    }
    at = start + length;
  }
  if (at < stream.size()) return WriteRaw(pair.movie, stream.data() + at, stream.size() - at);
  return 0;
}

bool TakenByPlacementHold(MovieFilePair& pair, uint16_t code, const Bytes& body) {
  if (!pair.hold.on) return false;
  if (code == kTagPlaceObject2) {
    const int32_t depth = DepthOf(body, 1);
    const auto held = HeldAt(pair, depth);
    if (!held) {
      if (!ReadPlace(body)) return false;
      pair.hold.tags.emplace_back(depth, body);
      return true;
    }
    Bytes merged = MergePlaceObject2(pair.hold.tags[*held].second, body);
    if (merged.empty()) {
      // The two cannot be one tag: the held one goes out first and the caller writes the new one
      // after it, which keeps their order.
      FlushDepth(pair, *held);
      return false;
    }
    pair.hold.tags[*held].second = std::move(merged);
    return true;
  }
  // A removal or another kind of placement follows what was placed at its depth before it.
  const int32_t depthAt = code == kTagRemoveObject2 ? 0 : code == kTagPlaceObject3 ? 2 : -1;
  if (depthAt >= 0) {
    if (const auto held = HeldAt(pair, DepthOf(body, static_cast<size_t>(depthAt))))
      FlushDepth(pair, *held);
    return false;
  }
  if (code == kTagShowFrame || code == kTagEnd) {
    while (!pair.hold.tags.empty()) FlushDepth(pair, 0);
    // An end tag stops even a hold of every frame.
    pair.hold.on = pair.hold.everyFrame && code == kTagShowFrame;
  }
  return false;
}

}  // namespace swf
