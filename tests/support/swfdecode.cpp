#include "tests/support/swfdecode.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace swftest {
namespace {

// Thrown inside this file only; every public function turns it into Decoded::error.
struct Failure {
  std::string message;
};

[[noreturn]] void Fail(std::string message) { throw Failure{std::move(message)}; }

std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

// Little-endian bytes and MSB-first bit fields; bit fields share bytes until a byte-aligned
// read, which starts at the next whole byte.
class Reader {
 public:
  explicit Reader(ByteView bytes) : b_(bytes) {}

  size_t pos() const { return pos_ + (bit_ ? 1 : 0); }
  size_t size() const { return b_.size(); }
  size_t remaining() const { return b_.size() - pos(); }
  bool AtEnd() const { return pos() == b_.size(); }

  void Align() {
    if (bit_) {
      bit_ = 0;
      ++pos_;
    }
  }

  uint32_t UB(int n) {
    if (n == 0) return 0;
    size_t have = (b_.size() - pos_) * 8 - bit_;
    if (static_cast<size_t>(n) > have)
      Fail("read past end: " + std::to_string(n) + " bits wanted at byte " + std::to_string(pos_) +
           " bit " + std::to_string(bit_) + " of " + std::to_string(b_.size()) + " bytes");
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      v = (v << 1) | ((b_[pos_] >> (7 - bit_)) & 1u);
      if (++bit_ == 8) {
        bit_ = 0;
        ++pos_;
      }
    }
    return v;
  }

  int32_t SB(int n) {
    if (n == 0) return 0;
    uint32_t v = UB(n);
    if (n < 32 && (v & (1u << (n - 1)))) v |= ~0u << n;
    return static_cast<int32_t>(v);
  }

  ByteView View(size_t n) {
    Align();
    if (n > b_.size() - pos_)
      Fail("read past end: " + std::to_string(n) + " bytes wanted at " + std::to_string(pos_) +
           " of " + std::to_string(b_.size()));
    ByteView v = b_.subspan(pos_, n);
    pos_ += n;
    return v;
  }
  Bytes Take(size_t n) {
    ByteView v = View(n);
    return Bytes(v.begin(), v.end());
  }
  ByteView Rest() { return View(remaining()); }

  uint8_t U8() { return View(1)[0]; }
  uint16_t U16() {
    ByteView v = View(2);
    return static_cast<uint16_t>(v[0] | v[1] << 8);
  }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    ByteView v = View(4);
    return v[0] | v[1] << 8 | v[2] << 16 | static_cast<uint32_t>(v[3]) << 24;
  }

  std::string String() {
    Align();
    auto begin = b_.begin() + static_cast<ptrdiff_t>(pos_);
    auto nul = std::find(begin, b_.end(), uint8_t{0});
    if (nul == b_.end())
      Fail("string at " + std::to_string(pos_) + " has no terminating zero before the end");
    std::string s(begin, nul);
    pos_ += s.size() + 1;
    return s;
  }

  void ExpectEnd(const std::string& what) {
    Align();
    if (pos_ != b_.size())
      Fail(std::to_string(b_.size() - pos_) + " bytes left over after " + what + " (used " +
           std::to_string(pos_) + " of " + std::to_string(b_.size()) + ")");
  }

 private:
  ByteView b_;
  size_t pos_ = 0;
  int bit_ = 0;
};

template <class T, class F>
Decoded<T> Run(const std::string& what, F&& body) {
  Decoded<T> d;
  try {
    d.consumed = body(d.value);
  } catch (const Failure& f) {
    d.error = what + ": " + f.message;
    d.consumed = 0;
  }
  return d;
}

// Inflates a whole zlib stream that must end exactly at the end of `in`.
Bytes Inflate(ByteView in, size_t maxOut) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) Fail("inflateInit failed");
  Bytes out;
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    size_t have = out.size();
    size_t room = std::min<size_t>(maxOut + 1 - have, 1 << 20);
    if (room == 0) break;
    out.resize(have + room);
    zs.next_out = out.data() + have;
    zs.avail_out = static_cast<uInt>(room);
    rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(have + room - zs.avail_out);
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
  }
  std::string msg = zs.msg ? zs.msg : "";
  size_t leftIn = zs.avail_in;
  inflateEnd(&zs);
  if (out.size() > maxOut)
    Fail("compressed data inflates to more than " + std::to_string(maxOut) + " bytes");
  if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
    Fail("corrupt compressed data (" + (msg.empty() ? std::to_string(rc) : msg) + ")");
  if (rc != Z_STREAM_END) Fail("compressed data is truncated");
  if (leftIn != 0) Fail(std::to_string(leftIn) + " bytes after the end of the compressed data");
  return out;
}

void ExpectCode(const Tag& tag, std::initializer_list<uint16_t> codes) {
  if (std::find(codes.begin(), codes.end(), tag.code) == codes.end())
    Fail("tag is " + TagName(tag.code));
  if (tag.body.size() != tag.length)
    Fail("body holds " + std::to_string(tag.body.size()) + " bytes, header declares " +
         std::to_string(tag.length));
}

std::string TagWhat(const char* name, const Tag& tag) {
  return std::string(name) + " at offset " + std::to_string(tag.offset);
}

// ---- Records ----

Rect ReadRect(Reader& r) {
  r.Align();
  Rect rc;
  rc.nBits = static_cast<uint8_t>(r.UB(5));
  rc.xMin = r.SB(rc.nBits);
  rc.xMax = r.SB(rc.nBits);
  rc.yMin = r.SB(rc.nBits);
  rc.yMax = r.SB(rc.nBits);
  r.Align();
  return rc;
}

Matrix ReadMatrix(Reader& r) {
  r.Align();
  Matrix m;
  m.hasScale = r.UB(1);
  if (m.hasScale) {
    m.scaleBits = static_cast<uint8_t>(r.UB(5));
    m.scaleX = r.SB(m.scaleBits);
    m.scaleY = r.SB(m.scaleBits);
  }
  m.hasRotate = r.UB(1);
  if (m.hasRotate) {
    m.rotateBits = static_cast<uint8_t>(r.UB(5));
    m.rotateSkew0 = r.SB(m.rotateBits);
    m.rotateSkew1 = r.SB(m.rotateBits);
  }
  m.translateBits = static_cast<uint8_t>(r.UB(5));
  m.translateX = r.SB(m.translateBits);
  m.translateY = r.SB(m.translateBits);
  r.Align();
  return m;
}

Cxform ReadCxform(Reader& r, bool alpha) {
  r.Align();
  Cxform c;
  c.hasAdd = r.UB(1);
  c.hasMult = r.UB(1);
  c.nBits = static_cast<uint8_t>(r.UB(4));
  if (c.hasMult) {
    c.redMult = r.SB(c.nBits);
    c.greenMult = r.SB(c.nBits);
    c.blueMult = r.SB(c.nBits);
    if (alpha) c.alphaMult = r.SB(c.nBits);
  }
  if (c.hasAdd) {
    c.redAdd = r.SB(c.nBits);
    c.greenAdd = r.SB(c.nBits);
    c.blueAdd = r.SB(c.nBits);
    if (alpha) c.alphaAdd = r.SB(c.nBits);
  }
  r.Align();
  return c;
}

Rgba ReadRgb(Reader& r) {
  Rgba c;
  c.r = r.U8();
  c.g = r.U8();
  c.b = r.U8();
  return c;
}

Rgba ReadRgba(Reader& r) {
  Rgba c = ReadRgb(r);
  c.a = r.U8();
  return c;
}

// ---- Actions ----

struct ActionInfo {
  uint8_t code;
  const char* name;
};

constexpr ActionInfo kActions[] = {
    {0x04, "NextFrame"},
    {0x05, "PreviousFrame"},
    {0x06, "Play"},
    {0x07, "Stop"},
    {0x08, "ToggleQuality"},
    {0x09, "StopSounds"},
    {0x0A, "Add"},
    {0x0B, "Subtract"},
    {0x0C, "Multiply"},
    {0x0D, "Divide"},
    {0x0E, "Equals"},
    {0x0F, "Less"},
    {0x10, "And"},
    {0x11, "Or"},
    {0x12, "Not"},
    {0x13, "StringEquals"},
    {0x14, "StringLength"},
    {0x15, "StringExtract"},
    {0x17, "Pop"},
    {0x18, "ToInteger"},
    {0x1C, "GetVariable"},
    {0x1D, "SetVariable"},
    {0x20, "SetTarget2"},
    {0x21, "StringAdd"},
    {0x22, "GetProperty"},
    {0x23, "SetProperty"},
    {0x24, "CloneSprite"},
    {0x25, "RemoveSprite"},
    {0x26, "Trace"},
    {0x27, "StartDrag"},
    {0x28, "EndDrag"},
    {0x29, "StringLess"},
    {0x2A, "Throw"},
    {0x2B, "CastOp"},
    {0x2C, "ImplementsOp"},
    {0x30, "RandomNumber"},
    {0x31, "MBStringLength"},
    {0x32, "CharToAscii"},
    {0x33, "AsciiToChar"},
    {0x34, "GetTime"},
    {0x35, "MBStringExtract"},
    {0x36, "MBCharToAscii"},
    {0x37, "MBAsciiToChar"},
    {0x3A, "Delete"},
    {0x3B, "Delete2"},
    {0x3C, "DefineLocal"},
    {0x3D, "CallFunction"},
    {0x3E, "Return"},
    {0x3F, "Modulo"},
    {0x40, "NewObject"},
    {0x41, "DefineLocal2"},
    {0x42, "InitArray"},
    {0x43, "InitObject"},
    {0x44, "TypeOf"},
    {0x45, "TargetPath"},
    {0x46, "Enumerate"},
    {0x47, "Add2"},
    {0x48, "Less2"},
    {0x49, "Equals2"},
    {0x4A, "ToNumber"},
    {0x4B, "ToString"},
    {0x4C, "PushDuplicate"},
    {0x4D, "StackSwap"},
    {0x4E, "GetMember"},
    {0x4F, "SetMember"},
    {0x50, "Increment"},
    {0x51, "Decrement"},
    {0x52, "CallMethod"},
    {0x53, "NewMethod"},
    {0x54, "InstanceOf"},
    {0x55, "Enumerate2"},
    {0x60, "BitAnd"},
    {0x61, "BitOr"},
    {0x62, "BitXor"},
    {0x63, "BitLShift"},
    {0x64, "BitRShift"},
    {0x65, "BitURShift"},
    {0x66, "StrictEquals"},
    {0x67, "Greater"},
    {0x68, "StringGreater"},
    {0x69, "Extends"},
    {0x81, "GotoFrame"},
    {0x83, "GetURL"},
    {0x87, "StoreRegister"},
    {0x88, "ConstantPool"},
    {0x8A, "WaitForFrame"},
    {0x8B, "SetTarget"},
    {0x8C, "GotoLabel"},
    {0x8D, "WaitForFrame2"},
    {0x8E, "DefineFunction2"},
    {0x8F, "Try"},
    {0x94, "With"},
    {0x96, "Push"},
    {0x99, "Jump"},
    {0x9A, "GetURL2"},
    {0x9B, "DefineFunction"},
    {0x9D, "If"},
    {0x9E, "Call"},
    {0x9F, "GotoFrame2"},
};

double ReadDouble(Reader& r) {
  // Two little-endian words, the high word first.
  uint64_t hi = r.U32();
  uint64_t lo = r.U32();
  return std::bit_cast<double>(hi << 32 | lo);
}

// Decodes the payload of `a` (already holding code and bytes). Returns the byte spans that
// must end on action boundaries, as lengths counted from the end of this record.
std::vector<int64_t> DecodePayload(Action& a) {
  Reader r(a.payload);
  std::vector<int64_t> targets;
  switch (a.code) {
    case 0x81:
    case 0x94:
      a.ints = {r.U16()};
      if (a.code == 0x94) targets.push_back(a.ints[0]);
      break;
    case 0x83:
      a.strings.push_back(r.String());
      a.strings.push_back(r.String());
      break;
    case 0x87:
    case 0x8D:
    case 0x9A:
      a.ints = {r.U8()};
      break;
    case 0x88: {
      uint16_t n = r.U16();
      for (uint16_t i = 0; i < n; ++i) a.strings.push_back(r.String());
      break;
    }
    case 0x8A:
      a.ints.push_back(r.U16());
      a.ints.push_back(r.U8());
      break;
    case 0x8B:
    case 0x8C:
      a.strings.push_back(r.String());
      break;
    case 0x8E: {
      a.strings.push_back(r.String());
      uint16_t n = r.U16();
      uint8_t regs = r.U8();
      uint16_t flags = static_cast<uint16_t>(r.UB(16));
      std::vector<int32_t> paramRegs;
      for (uint16_t i = 0; i < n; ++i) {
        paramRegs.push_back(r.U8());
        a.strings.push_back(r.String());
      }
      uint16_t codeSize = r.U16();
      a.ints = {n, regs, flags, codeSize};
      a.ints.insert(a.ints.end(), paramRegs.begin(), paramRegs.end());
      targets.push_back(codeSize);
      break;
    }
    case 0x8F: {
      uint8_t flags = r.U8();
      uint16_t trySize = r.U16(), catchSize = r.U16(), finallySize = r.U16();
      int32_t reg = 0;
      if (flags & 0x04)
        reg = r.U8();
      else
        a.strings.push_back(r.String());
      if (a.strings.empty()) a.strings.push_back("");
      a.ints = {flags, trySize, catchSize, finallySize, reg};
      targets.push_back(trySize);
      targets.push_back(trySize + catchSize);
      targets.push_back(trySize + catchSize + finallySize);
      break;
    }
    case 0x96:
      if (a.payload.empty()) Fail("Push without values");
      while (!r.AtEnd()) {
        PushValue v;
        v.type = r.U8();
        switch (v.type) {
          case PushValue::kString:
            v.text = r.String();
            break;
          case PushValue::kFloat:
            v.number = std::bit_cast<float>(r.U32());
            break;
          case PushValue::kNull:
          case PushValue::kUndefined:
            break;
          case PushValue::kRegister:
          case PushValue::kBoolean:
          case PushValue::kConstant8:
            v.value = r.U8();
            break;
          case PushValue::kDouble:
            v.number = ReadDouble(r);
            break;
          case PushValue::kInteger:
            v.value = r.U32();
            break;
          case PushValue::kConstant16:
            v.value = r.U16();
            break;
          default:
            Fail("Push value of unknown type " + std::to_string(v.type));
        }
        if (v.type == PushValue::kBoolean && v.value > 1)
          Fail("Push boolean of value " + std::to_string(v.value));
        a.values.push_back(std::move(v));
      }
      break;
    case 0x99:
    case 0x9D:
      a.ints = {r.S16()};
      targets.push_back(a.ints[0]);
      break;
    case 0x9B: {
      a.strings.push_back(r.String());
      uint16_t n = r.U16();
      for (uint16_t i = 0; i < n; ++i) a.strings.push_back(r.String());
      uint16_t codeSize = r.U16();
      a.ints = {n, codeSize};
      targets.push_back(codeSize);
      break;
    }
    case 0x9E:
      break;
    case 0x9F: {
      uint8_t flags = r.U8();
      a.ints = {flags, (flags & 0x02) ? r.U16() : 0};
      break;
    }
    default:
      break;  // codes below 0x80 carry nothing
  }
  r.ExpectEnd(ActionName(a.code) + " payload");
  return targets;
}

std::vector<Action> ReadActions(ByteView bytes) {
  Reader r(bytes);
  std::vector<Action> out;
  std::set<size_t> starts;
  std::vector<std::pair<size_t, int64_t>> checks;  // (action index, target byte offset)
  while (true) {
    if (r.AtEnd()) Fail("action list has no ActionEndFlag");
    Action a;
    a.offset = r.pos();
    a.code = r.U8();
    starts.insert(a.offset);
    if (a.code == 0) break;
    std::string name = ActionName(a.code);
    if (name.empty()) Fail("unknown action " + Hex(a.code) + " at " + std::to_string(a.offset));
    if (a.code >= 0x80) {
      a.length = r.U16();
      if (a.length > r.remaining())
        Fail(name + " at " + std::to_string(a.offset) + " declares " + std::to_string(a.length) +
             " bytes, " + std::to_string(r.remaining()) + " remain");
      a.payload = r.Take(a.length);
    }
    std::vector<int64_t> spans;
    try {
      spans = DecodePayload(a);
    } catch (const Failure& f) {
      Fail(name + " at " + std::to_string(a.offset) + ": " + f.message);
    }
    for (int64_t s : spans) checks.emplace_back(out.size(), static_cast<int64_t>(r.pos()) + s);
    out.push_back(std::move(a));
  }
  if (!r.AtEnd())
    Fail(std::to_string(r.remaining()) + " bytes after ActionEndFlag at " +
         std::to_string(r.pos() - 1));
  for (auto& [index, target] : checks) {
    if (target < 0 || !starts.count(static_cast<size_t>(target)))
      Fail(ActionName(out[index].code) + " at " + std::to_string(out[index].offset) +
           " points to byte " + std::to_string(target) + ", which is not an action boundary");
  }
  return out;
}

// ---- Shapes ----

void ReadGradient(Reader& r, int ver, FillStyle& f) {
  r.Align();
  f.spreadMode = static_cast<uint8_t>(r.UB(2));
  f.interpolationMode = static_cast<uint8_t>(r.UB(2));
  uint32_t n = r.UB(4);
  if (n == 0) Fail("gradient without records");
  if (ver < 3 && n > 8) Fail("gradient with " + std::to_string(n) + " records");
  for (uint32_t i = 0; i < n; ++i) {
    GradientRecord g;
    g.ratio = r.U8();
    g.color = ver >= 3 ? ReadRgba(r) : ReadRgb(r);
    f.gradient.push_back(g);
  }
}

FillStyle ReadFillStyle(Reader& r, int ver) {
  FillStyle f;
  f.type = r.U8();
  switch (f.type) {
    case 0x00:
      f.color = ver >= 3 ? ReadRgba(r) : ReadRgb(r);
      break;
    case 0x10:
    case 0x12:
    case 0x13:
      if (f.type == 0x13 && ver < 4) Fail("focal gradient fill before DefineShape4");
      f.matrix = ReadMatrix(r);
      ReadGradient(r, ver, f);
      if (f.type == 0x13) f.focalPoint = r.S16();
      break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
      f.bitmapId = r.U16();
      f.matrix = ReadMatrix(r);
      break;
    default:
      Fail("unknown fill style type " + Hex(f.type));
  }
  return f;
}

std::vector<FillStyle> ReadFillStyles(Reader& r, int ver) {
  size_t n = r.U8();
  if (n == 0xFF && ver >= 2) n = r.U16();
  std::vector<FillStyle> v;
  for (size_t i = 0; i < n; ++i) v.push_back(ReadFillStyle(r, ver));
  return v;
}

std::vector<LineStyle> ReadLineStyles(Reader& r, int ver) {
  size_t n = r.U8();
  if (n == 0xFF) n = r.U16();
  std::vector<LineStyle> v;
  for (size_t i = 0; i < n; ++i) {
    LineStyle l;
    l.width = r.U16();
    if (ver < 4) {
      l.color = ver >= 3 ? ReadRgba(r) : ReadRgb(r);
    } else {
      l.startCap = static_cast<uint8_t>(r.UB(2));
      l.join = static_cast<uint8_t>(r.UB(2));
      l.hasFill = r.UB(1);
      l.noHScale = r.UB(1);
      l.noVScale = r.UB(1);
      l.pixelHinting = r.UB(1);
      if (r.UB(5) != 0) Fail("reserved line style bits set");
      l.noClose = r.UB(1);
      l.endCap = static_cast<uint8_t>(r.UB(2));
      if (l.startCap > 2 || l.endCap > 2 || l.join > 2) Fail("unknown cap or join style");
      if (l.join == 2) l.miterLimit = r.U16();
      if (l.hasFill)
        l.fill = ReadFillStyle(r, ver);
      else
        l.color = ReadRgba(r);
    }
    v.push_back(l);
  }
  return v;
}

void ReadShapeRecords(Reader& r, int ver, Shape& s, size_t fills, size_t lines);

Shape ReadShape(Reader& r, int ver) {
  if (ver < 1 || ver > 4) Fail("shape version " + std::to_string(ver));
  Shape s;
  s.fills = ReadFillStyles(r, ver);
  s.lines = ReadLineStyles(r, ver);
  ReadShapeRecords(r, ver, s, s.fills.size(), s.lines.size());
  return s;
}

// The style bits and records up to the end record; `fills` and `lines` are the style counts the
// indexes may name.
void ReadShapeRecords(Reader& r, int ver, Shape& s, size_t fills, size_t lines) {
  s.fillBits = static_cast<uint8_t>(r.UB(4));
  s.lineBits = static_cast<uint8_t>(r.UB(4));
  int fillBits = s.fillBits, lineBits = s.lineBits;
  while (true) {
    size_t at = r.pos();
    ShapeRecord rec;
    if (r.UB(1) == 0) {
      uint32_t flags = r.UB(5);
      if (flags == 0) break;
      rec.kind = ShapeRecord::kStyleChange;
      rec.hasNewStyles = flags & 0x10;
      rec.hasLine = flags & 0x08;
      rec.hasFill1 = flags & 0x04;
      rec.hasFill0 = flags & 0x02;
      rec.hasMove = flags & 0x01;
      if (rec.hasMove) {
        rec.moveBits = static_cast<uint8_t>(r.UB(5));
        rec.moveX = r.SB(rec.moveBits);
        rec.moveY = r.SB(rec.moveBits);
      }
      if (rec.hasFill0) rec.fill0 = r.UB(fillBits);
      if (rec.hasFill1) rec.fill1 = r.UB(fillBits);
      if (rec.hasLine) rec.line = r.UB(lineBits);
      if (rec.hasNewStyles) {
        if (ver < 2) Fail("new styles in a DefineShape record near byte " + std::to_string(at));
        rec.newFills = ReadFillStyles(r, ver);
        rec.newLines = ReadLineStyles(r, ver);
        rec.newFillBits = static_cast<uint8_t>(r.UB(4));
        rec.newLineBits = static_cast<uint8_t>(r.UB(4));
        fills = rec.newFills.size();
        lines = rec.newLines.size();
        fillBits = rec.newFillBits;
        lineBits = rec.newLineBits;
      }
      if (rec.fill0 > fills || rec.fill1 > fills)
        Fail("fill style index " + std::to_string(std::max(rec.fill0, rec.fill1)) + " of " +
             std::to_string(fills) + " near byte " + std::to_string(at));
      if (rec.line > lines)
        Fail("line style index " + std::to_string(rec.line) + " of " + std::to_string(lines) +
             " near byte " + std::to_string(at));
    } else {
      bool straight = r.UB(1);
      rec.numBits = static_cast<uint8_t>(r.UB(4) + 2);
      if (straight) {
        rec.kind = ShapeRecord::kStraightEdge;
        rec.general = r.UB(1);
        if (rec.general) {
          rec.dx = r.SB(rec.numBits);
          rec.dy = r.SB(rec.numBits);
        } else {
          rec.vertical = r.UB(1);
          (rec.vertical ? rec.dy : rec.dx) = r.SB(rec.numBits);
        }
      } else {
        rec.kind = ShapeRecord::kCurvedEdge;
        rec.controlX = r.SB(rec.numBits);
        rec.controlY = r.SB(rec.numBits);
        rec.anchorX = r.SB(rec.numBits);
        rec.anchorY = r.SB(rec.numBits);
      }
    }
    s.records.push_back(std::move(rec));
  }
  r.Align();
}

// ---- Tags ----

std::vector<Tag> ReadTags(ByteView bytes, size_t base) {
  Reader r(bytes);
  std::vector<Tag> tags;
  while (true) {
    if (r.AtEnd()) Fail("tag list ends without an End tag");
    Tag t;
    t.offset = base + r.pos();
    if (r.remaining() < 2) Fail("truncated tag header at offset " + std::to_string(t.offset));
    uint16_t cl = r.U16();
    t.code = cl >> 6;
    t.length = cl & 0x3F;
    t.headerSize = 2;
    if (t.length == 0x3F) {
      if (r.remaining() < 4)
        Fail("truncated long tag header at offset " + std::to_string(t.offset));
      t.length = r.U32();
      t.headerSize = 6;
    }
    if (t.length > r.remaining())
      Fail(TagName(t.code) + " at offset " + std::to_string(t.offset) + " declares " +
           std::to_string(t.length) + " bytes, " + std::to_string(r.remaining()) + " remain");
    t.body = r.Take(t.length);
    bool end = t.code == kTagEnd;
    tags.push_back(std::move(t));
    if (end) {
      if (tags.back().length != 0)
        Fail("End tag with a body at offset " + std::to_string(tags.back().offset));
      if (!r.AtEnd())
        Fail(std::to_string(r.remaining()) + " bytes after the End tag at offset " +
             std::to_string(tags.back().offset));
      break;
    }
  }
  return tags;
}

PlaceObject ReadPlaceObject2(const Tag& tag, int swfVersion) {
  Reader r(tag.body);
  PlaceObject p;
  p.version = 2;
  p.flags = r.U8();
  p.hasClipActions = p.flags & 0x80;
  p.hasClipDepth = p.flags & 0x40;
  p.hasName = p.flags & 0x20;
  p.hasRatio = p.flags & 0x10;
  p.hasCxform = p.flags & 0x08;
  p.hasMatrix = p.flags & 0x04;
  p.hasCharacter = p.flags & 0x02;
  p.move = p.flags & 0x01;
  if (!p.move && !p.hasCharacter) Fail("neither Move nor a character");
  p.depth = r.U16();
  if (p.hasCharacter) p.characterId = r.U16();
  if (p.hasMatrix) p.matrix = ReadMatrix(r);
  if (p.hasCxform) p.cxform = ReadCxform(r, true);
  if (p.hasRatio) p.ratio = r.U16();
  if (p.hasName) p.name = r.String();
  if (p.hasClipDepth) p.clipDepth = r.U16();
  if (p.hasClipActions) {
    if (swfVersion < 5) Fail("clip actions before version 5");
    bool wide = swfVersion >= 6;
    auto events = [&]() -> uint32_t { return wide ? r.U32() : r.U16(); };
    if (r.U16() != 0) Fail("clip actions reserved word is not 0");
    p.allEvents = events();
    uint32_t seen = 0;
    while (true) {
      ClipAction c;
      c.events = events();
      if (c.events == 0) break;
      if (c.events & ~p.allEvents) Fail("clip action events not in the movie clip's event flags");
      seen |= c.events;
      uint32_t size = r.U32();
      if (size > r.remaining())
        Fail("clip action record declares " + std::to_string(size) + " bytes, " +
             std::to_string(r.remaining()) + " remain");
      Reader sub(r.View(size));
      if (wide && (c.events & 0x20000)) c.keyCode = sub.U8();
      // The record's length bounds its actions; players accept a record without a closing End.
      const ByteView view = sub.Rest();
      Bytes rest(view.begin(), view.end());
      if (rest.empty() || rest.back() != 0) rest.push_back(0);
      c.actions = ReadActions(rest);
      p.clipActions.push_back(std::move(c));
    }
    if (seen != p.allEvents) Fail("clip event flags name events without actions");
  }
  r.ExpectEnd("PlaceObject2");
  return p;
}

std::vector<ButtonRecord> ReadButtonRecords(Reader& r, bool two) {
  std::vector<ButtonRecord> v;
  while (true) {
    uint8_t flags = r.U8();
    if (flags == 0) break;
    if (flags & 0xF0) Fail("button record with reserved, blend mode or filter flags " + Hex(flags));
    ButtonRecord b;
    b.states = flags;
    b.characterId = r.U16();
    b.depth = r.U16();
    b.matrix = ReadMatrix(r);
    if (two) b.cxform = ReadCxform(r, true);
    v.push_back(b);
  }
  return v;
}

std::string ImageFormat(const Bytes& d) {
  auto starts = [&](std::initializer_list<uint8_t> sig, size_t at = 0) {
    return d.size() >= at + sig.size() && std::equal(sig.begin(), sig.end(), d.begin() + at);
  };
  if (starts({0xFF, 0xD8}) || (starts({0xFF, 0xD9, 0xFF, 0xD8}) && starts({0xFF, 0xD8}, 4)))
    return "jpeg";
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
  if (starts({'G', 'I', 'F', '8', '9', 'a'})) return "gif";
  Fail("image data is neither JPEG, PNG nor GIF89a");
}

SoundInfo ReadSoundInfo(Reader& r) {
  SoundInfo s;
  s.flags = r.U8();
  if (s.flags & 0xC0) Fail("reserved sound info bits set");
  if (s.flags & 0x01) s.inPoint = r.U32();
  if (s.flags & 0x02) s.outPoint = r.U32();
  if (s.flags & 0x04) s.loopCount = r.U16();
  if (s.flags & 0x08) {
    s.envelopePoints = r.U8();
    r.View(8u * s.envelopePoints);
  }
  return s;
}

int ShapeVersion(uint16_t code) {
  switch (code) {
    case kTagDefineShape:
      return 1;
    case kTagDefineShape2:
      return 2;
    case kTagDefineShape3:
      return 3;
    case kTagDefineShape4:
      return 4;
    default:
      return 0;
  }
}

bool IsControlTag(uint16_t code) {
  switch (code) {
    case kTagEnd:
    case kTagShowFrame:
    case kTagPlaceObject:
    case kTagRemoveObject:
    case kTagDoAction:
    case kTagStartSound:
    case kTagSoundStreamHead:
    case kTagSoundStreamBlock:
    case kTagPlaceObject2:
    case kTagRemoveObject2:
    case kTagFrameLabel:
    case kTagSoundStreamHead2:
    case kTagVideoFrame:
    case kTagPlaceObject3:
    case kTagStartSound2:
      return true;
    default:
      return false;
  }
}

// Tags whose body starts with the u16 id of the character they define.
bool DefinesCharacter(uint16_t code) {
  switch (code) {
    case kTagDefineShape:
    case kTagDefineShape2:
    case kTagDefineShape3:
    case kTagDefineShape4:
    case kTagDefineBits:
    case kTagDefineBitsJpeg2:
    case kTagDefineBitsJpeg3:
    case kTagDefineBitsJpeg4:
    case kTagDefineBitsLossless:
    case kTagDefineBitsLossless2:
    case kTagDefineButton:
    case kTagDefineButton2:
    case kTagDefineFont:
    case kTagDefineFont2:
    case kTagDefineFont3:
    case kTagDefineFont4:
    case kTagDefineText:
    case kTagDefineText2:
    case kTagDefineEditText:
    case kTagDefineSound:
    case kTagDefineSprite:
    case kTagDefineMorphShape:
    case kTagDefineMorphShape2:
    case kTagDefineVideoStream:
    case kTagDefineBinaryData:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Names ----

std::string TagName(uint16_t code) {
  static const std::map<uint16_t, const char*> names = {
      {0, "End"},
      {1, "ShowFrame"},
      {2, "DefineShape"},
      {4, "PlaceObject"},
      {5, "RemoveObject"},
      {6, "DefineBits"},
      {7, "DefineButton"},
      {8, "JPEGTables"},
      {9, "SetBackgroundColor"},
      {10, "DefineFont"},
      {11, "DefineText"},
      {12, "DoAction"},
      {13, "DefineFontInfo"},
      {14, "DefineSound"},
      {15, "StartSound"},
      {17, "DefineButtonSound"},
      {18, "SoundStreamHead"},
      {19, "SoundStreamBlock"},
      {20, "DefineBitsLossless"},
      {21, "DefineBitsJPEG2"},
      {22, "DefineShape2"},
      {23, "DefineButtonCxform"},
      {24, "Protect"},
      {26, "PlaceObject2"},
      {28, "RemoveObject2"},
      {32, "DefineShape3"},
      {33, "DefineText2"},
      {34, "DefineButton2"},
      {35, "DefineBitsJPEG3"},
      {36, "DefineBitsLossless2"},
      {37, "DefineEditText"},
      {39, "DefineSprite"},
      {43, "FrameLabel"},
      {45, "SoundStreamHead2"},
      {46, "DefineMorphShape"},
      {48, "DefineFont2"},
      {56, "ExportAssets"},
      {57, "ImportAssets"},
      {58, "EnableDebugger"},
      {59, "DoInitAction"},
      {60, "DefineVideoStream"},
      {61, "VideoFrame"},
      {62, "DefineFontInfo2"},
      {64, "EnableDebugger2"},
      {65, "ScriptLimits"},
      {66, "SetTabIndex"},
      {69, "FileAttributes"},
      {70, "PlaceObject3"},
      {71, "ImportAssets2"},
      {72, "DoABCDefine"},
      {73, "DefineFontAlignZones"},
      {74, "CSMTextSettings"},
      {75, "DefineFont3"},
      {76, "SymbolClass"},
      {77, "Metadata"},
      {78, "DefineScalingGrid"},
      {82, "DoABC"},
      {83, "DefineShape4"},
      {84, "DefineMorphShape2"},
      {86, "DefineSceneAndFrameLabelData"},
      {87, "DefineBinaryData"},
      {88, "DefineFontName"},
      {89, "StartSound2"},
      {90, "DefineBitsJPEG4"},
      {91, "DefineFont4"},
  };
  auto it = names.find(code);
  return it != names.end() ? it->second : "Unknown(" + std::to_string(code) + ")";
}

std::string ActionName(uint8_t code) {
  for (const ActionInfo& a : kActions)
    if (a.code == code) return a.name;
  return "";
}

// ---- Records ----

Decoded<Rect> DecodeRect(ByteView bytes) {
  return Run<Rect>("RECT", [&](Rect& v) {
    Reader r(bytes);
    v = ReadRect(r);
    return r.pos();
  });
}

Decoded<Matrix> DecodeMatrix(ByteView bytes) {
  return Run<Matrix>("MATRIX", [&](Matrix& v) {
    Reader r(bytes);
    v = ReadMatrix(r);
    return r.pos();
  });
}

Decoded<Cxform> DecodeCxform(ByteView bytes) {
  return Run<Cxform>("CXFORM", [&](Cxform& v) {
    Reader r(bytes);
    v = ReadCxform(r, false);
    return r.pos();
  });
}

Decoded<Cxform> DecodeCxformWithAlpha(ByteView bytes) {
  return Run<Cxform>("CXFORMWITHALPHA", [&](Cxform& v) {
    Reader r(bytes);
    v = ReadCxform(r, true);
    return r.pos();
  });
}

// ---- Movie ----

Decoded<Movie> ParseMovie(ByteView file) {
  return Run<Movie>("movie", [&](Movie& m) {
    if (file.size() < 8) Fail("file of " + std::to_string(file.size()) + " bytes has no header");
    m.header.signature.assign(file.begin(), file.begin() + 3);
    m.header.version = file[3];
    m.header.fileLength =
        file[4] | file[5] << 8 | file[6] << 16 | static_cast<uint32_t>(file[7]) << 24;
    if (m.header.signature == "FWS") {
      if (file.size() != m.header.fileLength)
        Fail("header declares " + std::to_string(m.header.fileLength) + " bytes, file has " +
             std::to_string(file.size()));
      m.data.assign(file.begin(), file.end());
    } else if (m.header.signature == "CWS") {
      if (m.header.fileLength < 8) Fail("header declares a length below 8");
      Bytes body = Inflate(file.subspan(8), m.header.fileLength - 8);
      if (body.size() + 8 != m.header.fileLength)
        Fail("header declares " + std::to_string(m.header.fileLength) +
             " bytes, compressed body inflates to " + std::to_string(body.size() + 8));
      m.data.assign(file.begin(), file.begin() + 8);
      m.data.insert(m.data.end(), body.begin(), body.end());
    } else {
      Fail("bad signature \"" + m.header.signature + "\"");
    }
    Reader r(m.data);
    r.View(8);
    m.header.frame = ReadRect(r);
    m.header.frameRate = r.U16();
    m.header.frameCount = r.U16();
    m.header.size = r.pos();
    m.tags = ReadTags(ByteView(m.data).subspan(m.header.size), m.header.size);
    return file.size();
  });
}

Decoded<Movie> ParseMovieFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Decoded<Movie> d;
    d.error = "movie: cannot open " + path;
    return d;
  }
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseMovie(bytes);
}

Decoded<std::vector<Tag>> ParseTags(ByteView bytes, size_t baseOffset) {
  return Run<std::vector<Tag>>("tags", [&](std::vector<Tag>& v) {
    v = ReadTags(bytes, baseOffset);
    return bytes.size();
  });
}

// ---- Actions ----

Decoded<std::vector<Action>> DecodeActions(ByteView bytes) {
  return Run<std::vector<Action>>("actions", [&](std::vector<Action>& v) {
    v = ReadActions(bytes);
    return bytes.size();
  });
}

Decoded<std::vector<Action>> DecodeDoAction(const Tag& tag) {
  return Run<std::vector<Action>>(TagWhat("DoAction", tag), [&](std::vector<Action>& v) {
    ExpectCode(tag, {kTagDoAction});
    v = ReadActions(tag.body);
    return tag.body.size();
  });
}

Decoded<InitAction> DecodeDoInitAction(const Tag& tag) {
  return Run<InitAction>(TagWhat("DoInitAction", tag), [&](InitAction& v) {
    ExpectCode(tag, {kTagDoInitAction});
    Reader r(tag.body);
    v.spriteId = r.U16();
    v.actions = ReadActions(r.Rest());
    return tag.body.size();
  });
}

// ---- Shapes ----

Decoded<Shape> DecodeShape(ByteView bytes, int shapeVersion) {
  return Run<Shape>("shape", [&](Shape& v) {
    Reader r(bytes);
    v = ReadShape(r, shapeVersion);
    return r.pos();
  });
}

Decoded<DefineShape> DecodeDefineShape(const Tag& tag) {
  return Run<DefineShape>(TagWhat(TagName(tag.code).c_str(), tag), [&](DefineShape& v) {
    ExpectCode(tag, {kTagDefineShape, kTagDefineShape2, kTagDefineShape3, kTagDefineShape4});
    Reader r(tag.body);
    v.version = ShapeVersion(tag.code);
    v.id = r.U16();
    v.bounds = ReadRect(r);
    if (v.version == 4) {
      v.edgeBounds = ReadRect(r);
      v.shape4Flags = r.U8();
      if (v.shape4Flags & 0xF8) Fail("reserved DefineShape4 flags set");
    }
    v.shape = ReadShape(r, v.version);
    r.ExpectEnd("the shape records");
    return tag.body.size();
  });
}

// ---- Fonts and texts ----

Decoded<Font2> DecodeDefineFont2(const Tag& tag) {
  return Run<Font2>(TagWhat("DefineFont2", tag), [&](Font2& v) {
    ExpectCode(tag, {kTagDefineFont2});
    Reader r(tag.body);
    v.id = r.U16();
    v.flags = r.U8();
    if (v.flags & 0x80) Fail("font layout is not decoded");
    v.language = r.U8();
    const uint8_t nameLength = r.U8();
    ByteView name = r.View(nameLength);
    v.name.assign(name.begin(), name.end());
    const uint16_t count = r.U16();
    // A device font without glyphs may end at its glyph count (players read it so).
    if (count == 0 && r.pos() == tag.body.size()) return tag.body.size();
    const bool wide = v.flags & 0x08;
    const size_t tableStart = r.pos();
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i <= count; ++i) offsets.push_back(wide ? r.U32() : r.U16());
    // Offsets count from the start of the offset table; each glyph ends where the next begins.
    for (uint32_t i = 0; i < count; ++i) {
      if (offsets[i] != r.pos() - tableStart)
        Fail("glyph " + std::to_string(i) + " offset " + std::to_string(offsets[i]) +
             " is not where the previous glyph ends (" + std::to_string(r.pos() - tableStart) +
             ")");
      const size_t end = tableStart + (i + 1 < count ? offsets[i + 1] : offsets[count]);
      if (end < r.pos() || end > r.size()) Fail("glyph " + std::to_string(i) + " runs outside the tag");
      Reader g(r.View(end - r.pos()));
      Shape shape;
      ReadShapeRecords(g, 1, shape, 1, 0);
      g.ExpectEnd("glyph " + std::to_string(i));
      v.glyphs.push_back(std::move(shape));
    }
    if (offsets[count] != r.pos() - tableStart)
      Fail("code table offset " + std::to_string(offsets[count]) + " is not after the glyphs");
    for (uint32_t i = 0; i < count; ++i) v.codes.push_back(v.flags & 0x04 ? r.U16() : r.U8());
    r.ExpectEnd("the code table");
    return tag.body.size();
  });
}

Decoded<Text2> DecodeDefineText2(const Tag& tag) {
  return Run<Text2>(TagWhat(TagName(tag.code).c_str(), tag), [&](Text2& v) {
    ExpectCode(tag, {kTagDefineText, kTagDefineText2});
    Reader r(tag.body);
    v.id = r.U16();
    v.bounds = ReadRect(r);
    v.matrix = ReadMatrix(r);
    v.glyphBits = r.U8();
    v.advanceBits = r.U8();
    while (true) {
      const size_t at = r.pos();
      const uint8_t flags = r.U8();
      if (flags == 0) break;
      if ((flags & 0x80) == 0 || (flags & 0x70) != 0)
        Fail("text record flags " + Hex(flags) + " at byte " + std::to_string(at));
      TextRecord t;
      t.flags = flags;
      t.hasFont = flags & 0x08;
      t.hasColor = flags & 0x04;
      t.hasY = flags & 0x02;
      t.hasX = flags & 0x01;
      if (t.hasFont) t.fontId = r.U16();
      if (t.hasColor) t.color = tag.code == kTagDefineText2 ? ReadRgba(r) : Rgba{r.U8(), r.U8(), r.U8(), 255};
      if (t.hasX) t.x = r.S16();
      if (t.hasY) t.y = r.S16();
      if (t.hasFont) t.height = r.U16();
      const uint8_t count = r.U8();
      for (uint8_t i = 0; i < count; ++i) {
        TextGlyph g;
        g.index = r.UB(v.glyphBits);
        g.advance = r.SB(v.advanceBits);
        t.glyphs.push_back(g);
      }
      r.Align();
      t.size = r.pos() - at;
      v.records.push_back(std::move(t));
    }
    r.ExpectEnd("the text records");
    return tag.body.size();
  });
}

// ---- Display list and control tags ----

Decoded<PlaceObject> DecodePlaceObject2(const Tag& tag, int swfVersion) {
  return Run<PlaceObject>(TagWhat("PlaceObject2", tag), [&](PlaceObject& v) {
    ExpectCode(tag, {kTagPlaceObject2});
    v = ReadPlaceObject2(tag, swfVersion);
    return tag.body.size();
  });
}

Decoded<PlaceObject> DecodePlaceObject(const Tag& tag) {
  return Run<PlaceObject>(TagWhat("PlaceObject", tag), [&](PlaceObject& v) {
    ExpectCode(tag, {kTagPlaceObject});
    Reader r(tag.body);
    v.version = 1;
    v.hasCharacter = v.hasMatrix = true;
    v.characterId = r.U16();
    v.depth = r.U16();
    v.matrix = ReadMatrix(r);
    if (!r.AtEnd()) {
      v.hasCxform = true;
      v.cxform = ReadCxform(r, false);
    }
    r.ExpectEnd("PlaceObject");
    return tag.body.size();
  });
}

Decoded<RemoveObject> DecodeRemoveObject2(const Tag& tag) {
  return Run<RemoveObject>(TagWhat("RemoveObject2", tag), [&](RemoveObject& v) {
    ExpectCode(tag, {kTagRemoveObject2});
    Reader r(tag.body);
    v.depth = r.U16();
    r.ExpectEnd("the depth");
    return tag.body.size();
  });
}

Decoded<RemoveObject> DecodeRemoveObject(const Tag& tag) {
  return Run<RemoveObject>(TagWhat("RemoveObject", tag), [&](RemoveObject& v) {
    ExpectCode(tag, {kTagRemoveObject});
    Reader r(tag.body);
    v.characterId = r.U16();
    v.depth = r.U16();
    r.ExpectEnd("the depth");
    return tag.body.size();
  });
}

Decoded<FrameLabel> DecodeFrameLabel(const Tag& tag) {
  return Run<FrameLabel>(TagWhat("FrameLabel", tag), [&](FrameLabel& v) {
    ExpectCode(tag, {kTagFrameLabel});
    Reader r(tag.body);
    v.name = r.String();
    if (!r.AtEnd()) {
      if (r.U8() != 1) Fail("named anchor flag is not 1");
      v.namedAnchor = true;
    }
    r.ExpectEnd("the label");
    return tag.body.size();
  });
}

Decoded<Rgba> DecodeSetBackgroundColor(const Tag& tag) {
  return Run<Rgba>(TagWhat("SetBackgroundColor", tag), [&](Rgba& v) {
    ExpectCode(tag, {kTagSetBackgroundColor});
    Reader r(tag.body);
    v.r = r.U8();
    v.g = r.U8();
    v.b = r.U8();
    r.ExpectEnd("the colour");
    return tag.body.size();
  });
}

Decoded<Sprite> DecodeDefineSprite(const Tag& tag) {
  return Run<Sprite>(TagWhat("DefineSprite", tag), [&](Sprite& v) {
    ExpectCode(tag, {kTagDefineSprite});
    Reader r(tag.body);
    v.id = r.U16();
    v.frameCount = r.U16();
    v.tags = ReadTags(r.Rest(), tag.offset + tag.headerSize + 4);
    for (const Tag& t : v.tags) {
      if (!IsControlTag(t.code))
        Fail(TagName(t.code) + " inside a sprite at offset " + std::to_string(t.offset));
      if (t.code == kTagShowFrame) ++v.showFrames;
    }
    return tag.body.size();
  });
}

Decoded<Button> DecodeDefineButton(const Tag& tag) {
  return Run<Button>(TagWhat("DefineButton", tag), [&](Button& v) {
    ExpectCode(tag, {kTagDefineButton});
    Reader r(tag.body);
    v.id = r.U16();
    v.records = ReadButtonRecords(r, false);
    v.actions = ReadActions(r.Rest());
    return tag.body.size();
  });
}

Decoded<Button> DecodeDefineButton2(const Tag& tag) {
  return Run<Button>(TagWhat("DefineButton2", tag), [&](Button& v) {
    ExpectCode(tag, {kTagDefineButton2});
    Reader r(tag.body);
    v.id = r.U16();
    uint8_t flags = r.U8();
    if (flags & 0xFE) Fail("reserved button flags set");
    v.trackAsMenu = flags & 1;
    size_t offsetAt = r.pos();
    uint16_t actionOffset = r.U16();
    v.records = ReadButtonRecords(r, true);
    if (actionOffset == 0) {
      r.ExpectEnd("the button records (no actions)");
      return tag.body.size();
    }
    if (r.pos() != offsetAt + actionOffset)
      Fail("action offset " + std::to_string(actionOffset) + " points to byte " +
           std::to_string(offsetAt + actionOffset) + ", the records end at " +
           std::to_string(r.pos()));
    while (true) {
      size_t start = r.pos();
      uint16_t size = r.U16();
      ButtonCondAction c;
      c.conditions = static_cast<uint16_t>(r.UB(16));
      if (size == 0) {
        c.actions = ReadActions(r.Rest());
        v.conds.push_back(std::move(c));
        break;
      }
      if (size < 4 || start + size > r.size())
        Fail("condition action size " + std::to_string(size) + " at byte " + std::to_string(start) +
             " does not fit the tag");
      c.actions = ReadActions(r.View(start + size - r.pos()));
      v.conds.push_back(std::move(c));
      if (r.AtEnd()) Fail("last condition action has a nonzero size");
    }
    return tag.body.size();
  });
}

// ---- Bitmaps ----

Decoded<JpegBits> DecodeDefineBitsJpeg2(const Tag& tag) {
  return Run<JpegBits>(TagWhat("DefineBitsJPEG2", tag), [&](JpegBits& v) {
    ExpectCode(tag, {kTagDefineBitsJpeg2});
    Reader r(tag.body);
    v.id = r.U16();
    v.image = r.Take(r.remaining());
    v.format = ImageFormat(v.image);
    return tag.body.size();
  });
}

Decoded<JpegBits> DecodeDefineBitsJpeg3(const Tag& tag) {
  return Run<JpegBits>(TagWhat("DefineBitsJPEG3", tag), [&](JpegBits& v) {
    ExpectCode(tag, {kTagDefineBitsJpeg3});
    Reader r(tag.body);
    v.id = r.U16();
    uint32_t alphaOffset = r.U32();
    if (alphaOffset > r.remaining())
      Fail("alpha offset " + std::to_string(alphaOffset) + " past the " +
           std::to_string(r.remaining()) + " bytes of image data");
    v.image = r.Take(alphaOffset);
    v.format = ImageFormat(v.image);
    if (!r.AtEnd()) v.alpha = Inflate(r.Rest(), size_t{1} << 28);
    return tag.body.size();
  });
}

Decoded<LosslessBits> DecodeDefineBitsLossless(const Tag& tag) {
  const char* name =
      tag.code == kTagDefineBitsLossless2 ? "DefineBitsLossless2" : "DefineBitsLossless";
  return Run<LosslessBits>(TagWhat(name, tag), [&](LosslessBits& v) {
    ExpectCode(tag, {kTagDefineBitsLossless, kTagDefineBitsLossless2});
    Reader r(tag.body);
    v.withAlpha = tag.code == kTagDefineBitsLossless2;
    v.id = r.U16();
    v.format = r.U8();
    v.width = r.U16();
    v.height = r.U16();
    if (v.width == 0 || v.height == 0) Fail("empty bitmap");
    size_t w = v.width, h = v.height, expected = 0;
    switch (v.format) {
      case 3:
        v.colorTableSize = static_cast<uint16_t>(r.U8() + 1);
        expected = v.colorTableSize * (v.withAlpha ? 4u : 3u) + ((w + 3) & ~size_t{3}) * h;
        break;
      case 4:
        if (v.withAlpha) Fail("15-bit format in DefineBitsLossless2");
        expected = ((w * 2 + 3) & ~size_t{3}) * h;
        break;
      case 5:
        expected = w * h * 4;
        break;
      default:
        Fail("unknown bitmap format " + std::to_string(v.format));
    }
    v.data = Inflate(r.Rest(), expected);
    if (v.data.size() != expected)
      Fail("bitmap data inflates to " + std::to_string(v.data.size()) + " bytes, " +
           std::to_string(w) + "x" + std::to_string(h) + " format " + std::to_string(v.format) +
           " needs " + std::to_string(expected));
    if (v.withAlpha && v.format == 5) {
      for (size_t i = 0; i < expected; i += 4) {
        uint8_t a = v.data[i];
        if (v.data[i + 1] > a || v.data[i + 2] > a || v.data[i + 3] > a)
          Fail("pixel " + std::to_string(i / 4) + " has a colour above its alpha " +
               std::to_string(a) + " (not premultiplied)");
      }
    }
    return tag.body.size();
  });
}

// ---- Sounds ----

Decoded<StartSound> DecodeStartSound(const Tag& tag) {
  return Run<StartSound>(TagWhat("StartSound", tag), [&](StartSound& v) {
    ExpectCode(tag, {kTagStartSound});
    Reader r(tag.body);
    v.soundId = r.U16();
    v.info = ReadSoundInfo(r);
    r.ExpectEnd("the sound info");
    return tag.body.size();
  });
}

Decoded<DefineSound> DecodeDefineSound(const Tag& tag) {
  return Run<DefineSound>(TagWhat("DefineSound", tag), [&](DefineSound& v) {
    ExpectCode(tag, {kTagDefineSound});
    Reader r(tag.body);
    v.id = r.U16();
    v.format = static_cast<uint8_t>(r.UB(4));
    v.rate = static_cast<uint8_t>(r.UB(2));
    v.size = static_cast<uint8_t>(r.UB(1));
    v.type = static_cast<uint8_t>(r.UB(1));
    v.sampleCount = r.U32();
    v.data = r.Take(r.remaining());
    if (v.data.empty()) Fail("sound without data");
    return tag.body.size();
  });
}

// ---- ActionScript 3 ----

Decoded<FileAttributes> DecodeFileAttributes(const Tag& tag) {
  return Run<FileAttributes>(TagWhat("FileAttributes", tag), [&](FileAttributes& v) {
    ExpectCode(tag, {kTagFileAttributes});
    Reader r(tag.body);
    v.flags = r.U8();
    if (v.flags & 0x86) Fail("reserved file attribute bits set in " + Hex(v.flags));
    if (r.U8() || r.U8() || r.U8()) Fail("reserved file attribute bytes are not 0");
    v.actionScript3 = v.flags & 0x08;
    v.hasMetadata = v.flags & 0x10;
    v.useNetwork = v.flags & 0x01;
    r.ExpectEnd("the attributes");
    return tag.body.size();
  });
}

Decoded<DoAbc> DecodeDoAbc(const Tag& tag) {
  return Run<DoAbc>(TagWhat(TagName(tag.code).c_str(), tag), [&](DoAbc& v) {
    ExpectCode(tag, {kTagDoAbc, kTagDoAbcDefine});
    Reader r(tag.body);
    if (tag.code == kTagDoAbc) {
      v.flags = r.U32();
      v.name = r.String();
    }
    v.abc = r.Take(r.remaining());
    if (v.abc.size() < 4 || (v.abc[2] | v.abc[3] << 8) != 46)
      Fail("ABC data does not start with major version 46");
    return tag.body.size();
  });
}

Decoded<std::vector<SymbolEntry>> DecodeSymbolClass(const Tag& tag) {
  return Run<std::vector<SymbolEntry>>(TagWhat("SymbolClass", tag),
                                       [&](std::vector<SymbolEntry>& v) {
                                         ExpectCode(tag, {kTagSymbolClass});
                                         Reader r(tag.body);
                                         uint16_t n = r.U16();
                                         for (uint16_t i = 0; i < n; ++i) {
                                           SymbolEntry e;
                                           e.id = r.U16();
                                           e.name = r.String();
                                           v.push_back(std::move(e));
                                         }
                                         r.ExpectEnd(std::to_string(n) + " symbols");
                                         return tag.body.size();
                                       });
}

// ---- ABC ----

namespace {

uint32_t U30(Reader& r) {
  uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    const uint8_t b = r.U8();
    v |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) return v;
  }
  return v;
}

// Operand layout of each AVM2 instruction: how many variable-length (u30) operands it takes, or
// one of the special forms; -1 for a code the virtual machine does not define.
constexpr int kOpByte = 10, kOpS24 = 11, kOpSwitch = 12, kOpDebug = 13;
constexpr uint8_t kNoOperand[] = {
    0x01, 0x02, 0x03, 0x07, 0x09, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x23, 0x26, 0x27, 0x28, 0x29,
    0x2A, 0x2B, 0x30, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x47, 0x48, 0x50,
    0x51, 0x52, 0x57, 0x64, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x81, 0x82, 0x83,
    0x84, 0x85, 0x87, 0x88, 0x89, 0x90, 0x91, 0x93, 0x95, 0x96, 0x97, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4,
    0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB3, 0xB4, 0xC0,
    0xC1, 0xC4, 0xC5, 0xC6, 0xC7, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xF3};
constexpr uint8_t kOneOperand[] = {
    0x04, 0x05, 0x06, 0x08, 0x25, 0x2C, 0x2D, 0x2E, 0x2F, 0x31, 0x40, 0x41, 0x42, 0x49, 0x53,
    0x55, 0x56, 0x58, 0x59, 0x5A, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x66, 0x67, 0x68,
    0x6A, 0x6C, 0x6D, 0x6E, 0x6F, 0x80, 0x86, 0x92, 0x94, 0xB2, 0xC2, 0xC3, 0xF0, 0xF1, 0xF2};
// hasnext2 (two registers) and the calls (an index and an argument count).
constexpr uint8_t kTwoOperands[] = {0x32, 0x43, 0x44, 0x45, 0x46, 0x4A, 0x4C, 0x4E, 0x4F};

int OperandForm(uint8_t op) {
  auto in = [op](std::span<const uint8_t> codes) {
    return std::find(codes.begin(), codes.end(), op) != codes.end();
  };
  if (in(kNoOperand)) return 0;
  if (in(kOneOperand)) return 1;
  if (in(kTwoOperands)) return 2;
  if (op >= 0x0C && op <= 0x1A) return kOpS24;   // the branches
  if (op == 0x24 || op == 0x65) return kOpByte;  // pushbyte, getscopeobject
  if (op == 0x1B) return kOpSwitch;              // lookupswitch
  if (op == 0xEF) return kOpDebug;
  return -1;
}

}  // namespace

Decoded<Abc> DecodeAbc(ByteView bytes) {
  return Run<Abc>("ABC", [&](Abc& v) {
    Reader r(bytes);
    r.U16();
    if (r.U16() != 46) Fail("major version is not 46");
    auto count = [&](const char* what) {
      const uint32_t n = U30(r);
      if (n > bytes.size()) Fail(std::string(what) + " count " + std::to_string(n) + " too large");
      return n;
    };
    // Constant pool: each count is one more than the entries (index 0 is implied).
    for (uint32_t n = count("int"), i = 1; i < n; ++i) U30(r);
    for (uint32_t n = count("uint"), i = 1; i < n; ++i) U30(r);
    for (uint32_t n = count("double"), i = 1; i < n; ++i) r.View(8);
    std::vector<std::string> strings(1);
    for (uint32_t n = count("string"), i = 1; i < n; ++i) {
      ByteView s = r.View(U30(r));
      strings.emplace_back(s.begin(), s.end());
    }
    auto str = [&](uint32_t i) -> const std::string& {
      if (i >= strings.size()) Fail("string index " + std::to_string(i) + " out of range");
      return strings[i];
    };
    std::vector<std::string> namespaces(1);
    for (uint32_t n = count("namespace"), i = 1; i < n; ++i) {
      r.U8();
      namespaces.push_back(str(U30(r)));
    }
    for (uint32_t n = count("namespace set"), i = 1; i < n; ++i)
      for (uint32_t k = U30(r), j = 0; j < k; ++j) U30(r);
    std::vector<std::string> names(1);  // local name of each multiname ("" for late names)
    std::vector<std::string> qualifiers(1);
    for (uint32_t n = count("multiname"), i = 1; i < n; ++i) {
      const uint8_t kind = r.U8();
      std::string name, ns;
      switch (kind) {
        case 0x07:
        case 0x0D: {
          const uint32_t nsIndex = U30(r);
          if (nsIndex >= namespaces.size()) Fail("namespace index out of range");
          ns = namespaces[nsIndex];
          name = str(U30(r));
          break;
        }
        case 0x0F:
        case 0x10:
          name = str(U30(r));
          break;
        case 0x11:
        case 0x12:
          break;
        case 0x09:
        case 0x0E:
          name = str(U30(r));
          U30(r);
          break;
        case 0x1B:
        case 0x1C:
          U30(r);
          break;
        case 0x1D: {
          U30(r);
          for (uint32_t k = U30(r), j = 0; j < k; ++j) U30(r);
          break;
        }
        default:
          Fail("multiname kind " + Hex(kind));
      }
      names.push_back(std::move(name));
      qualifiers.push_back(std::move(ns));
    }
    auto multiname = [&](uint32_t i) -> const std::string& {
      if (i >= names.size()) Fail("multiname index " + std::to_string(i) + " out of range");
      return names[i];
    };
    const uint32_t methods = count("method");
    for (uint32_t i = 0; i < methods; ++i) {
      const uint32_t params = U30(r);
      for (uint32_t j = 0; j <= params; ++j) U30(r);  // return type, parameter types
      U30(r);
      const uint8_t flags = r.U8();
      if (flags & 0x08)
        for (uint32_t k = U30(r), j = 0; j < k; ++j) {
          U30(r);
          r.U8();
        }
      if (flags & 0x80)
        for (uint32_t j = 0; j < params; ++j) U30(r);
    }
    for (uint32_t n = count("metadata"), i = 0; i < n; ++i) {
      U30(r);
      for (uint32_t k = U30(r), j = 0; j < k; ++j) {
        U30(r);
        U30(r);
      }
    }
    auto traits = [&](std::vector<AbcTrait>* out) {
      for (uint32_t k = U30(r), j = 0; j < k; ++j) {
        AbcTrait t;
        t.name = multiname(U30(r));
        const uint8_t kindByte = r.U8();
        t.kind = kindByte & 0x0F;
        U30(r);
        switch (t.kind) {
          case 0:
          case 6:
            U30(r);
            if (U30(r) != 0) r.U8();
            break;
          case 1:
          case 2:
          case 3:
          case 4:
          case 5:
            t.method = U30(r);
            break;
          default:
            Fail("trait kind " + std::to_string(t.kind));
        }
        if (kindByte & 0x40)
          for (uint32_t m = U30(r), i = 0; i < m; ++i) U30(r);
        if (out != nullptr) out->push_back(std::move(t));
      }
    };
    const uint32_t classes = count("class");
    for (uint32_t i = 0; i < classes; ++i) {
      AbcClass c;
      const uint32_t nameIndex = U30(r);
      c.name = multiname(nameIndex);
      c.package = qualifiers[nameIndex];
      U30(r);
      if (r.U8() & 0x08) U30(r);
      for (uint32_t k = U30(r), j = 0; j < k; ++j) U30(r);
      c.constructor = U30(r);
      traits(&c.traits);
      v.classes.push_back(std::move(c));
    }
    for (uint32_t i = 0; i < classes; ++i) {
      U30(r);
      traits(nullptr);
    }
    for (uint32_t n = count("script"), i = 0; i < n; ++i) {
      U30(r);
      traits(nullptr);
    }
    for (uint32_t n = count("method body"), i = 0; i < n; ++i) {
      const uint32_t method = U30(r);
      if (method >= methods) Fail("method body of method " + std::to_string(method));
      for (int j = 0; j < 4; ++j) U30(r);
      ByteView code = r.View(U30(r));
      Reader c(code);
      std::vector<std::string>& looked = v.scopeNames[method];
      std::string lastRead;
      uint8_t previous = 0;
      while (!c.AtEnd()) {
        const size_t at = c.pos();
        const uint8_t op = c.U8();
        const int form = OperandForm(op);
        if (form < 0)
          Fail("method " + std::to_string(method) + ": unknown instruction " + Hex(op) + " at " +
               std::to_string(at));
        uint32_t index = 0;
        if (form == kOpByte) {
          c.U8();
        } else if (form == kOpS24) {
          c.View(3);
        } else if (form == kOpSwitch) {
          c.View(3);
          for (uint32_t k = U30(c), j = 0; j <= k; ++j) c.View(3);
        } else if (form == kOpDebug) {
          c.U8();
          U30(c);
          c.U8();
          U30(c);
        } else {
          if (form >= 1) index = U30(c);
          if (form == 2) U30(c);
        }
        // Names looked up on the scope chain: getlex, findpropstrict, findproperty, and a
        // property of `this` (getlocal0 then a property access).
        const bool scopeLookup = op == 0x60 || op == 0x5D || op == 0x5E;
        const bool thisProperty = previous == 0xD0 && (op == 0x66 || op == 0x61 || op == 0x68 ||
                                                       op == 0x46 || op == 0x4F);
        if ((scopeLookup || thisProperty) && !multiname(index).empty())
          looked.push_back(multiname(index));
        // setproperty or initproperty right after pushtrue or pushfalse.
        if ((op == 0x61 || op == 0x68) && (previous == 0x26 || previous == 0x27))
          v.flagSets[method].push_back(lastRead + "." + multiname(index) + "=" +
                                       (previous == 0x26 ? "true" : "false"));
        if (op == 0x60 || op == 0x66) lastRead = multiname(index);
        if (op == 0x2C) v.pushedStrings[method].push_back(str(index));  // pushstring
        previous = op;
      }
      for (uint32_t k = U30(r), j = 0; j < k; ++j)
        for (int m = 0; m < 5; ++m) U30(r);
      traits(nullptr);
    }
    r.ExpectEnd("the ABC");
    return bytes.size();
  });
}

// ---- Whole movie ----

namespace {

// The display list of one timeline (the movie's or a sprite's) as it plays straight through.
struct Timeline {
  struct Instance {
    uint16_t characterId = 0;
    unsigned frame = 0;  // placed in
    std::string name;
  };
  std::map<uint16_t, Instance> depths;
  std::set<uint16_t> placedThisFrame;  // depths placed or moved since the frame began or their
                                       // last removal
  std::set<uint16_t> removedThisFrame;
  unsigned frame = 0;  // of the tags being read, from 0
  bool main = false;
  std::vector<std::set<std::string>> namesAtFrameEnd;  // main timeline: the named instances
  std::vector<std::set<std::string>> namesPlaced;      // main timeline: the names each placed
  std::set<std::string> placedThisFrameNames;
  std::set<std::string> allNames;  // every name it ever placed
  int readyFrame = -1;             // the frame labelled "READY" (a slide movie's)
  std::set<std::string> labels;
  std::set<uint16_t> characters;  // every character it ever placed
};

std::string FrameText(unsigned frame) { return "frame " + std::to_string(frame + 1); }

uint16_t ReadU16At(const Bytes& b, size_t at) {
  return at + 2 <= b.size() ? static_cast<uint16_t>(b[at] | b[at + 1] << 8) : 0;
}

// The OverUpToOverDown (click) sound of a DefineButtonSound body, 0 for none: four slots of a
// sound id, each but 0 followed by its SOUNDINFO.
uint16_t ButtonClickSound(const Bytes& body) {
  size_t at = 2;
  for (int slot = 0; slot < 4 && at + 2 <= body.size(); ++slot) {
    const uint16_t id = ReadU16At(body, at);
    at += 2;
    if (slot == 2) return id;
    if (id == 0 || at >= body.size()) continue;
    const uint8_t flags = body[at++];
    at += (flags & 0x01 ? 4 : 0) + (flags & 0x02 ? 4 : 0) + (flags & 0x04 ? 2 : 0);
    if ((flags & 0x08) != 0 && at < body.size()) at += 1 + 8 * size_t{body[at]};
  }
  return 0;
}

struct Checker {
  int version = 10;
  bool played = false;  // MovieRules::kPlayed
  bool as3 = false;
  std::vector<Abc> scripts;
  std::string mainClass;            // the class bound to character 0
  std::vector<std::string> faults;  // of the player rules; the walk goes on after each
  std::set<uint16_t> defined;
  std::map<uint16_t, size_t> fontGlyphs;  // glyph count of each font
  std::set<uint16_t> boundIds;            // characters a SymbolClass gave a class
  std::set<std::string> boundNames;       // the classes it gave
  // A slide movie that a main movie loads (its timeline reaches "SUBEND" and it sets the main
  // movie's "endwait"): its jumps to its end label unload it, and a button sound it started ends
  // with it.
  bool slideMovie = false, loadedByMain = false;
  std::set<uint16_t> endJumpButtons;                     // buttons whose click goes to "<n>.END"
  std::map<uint16_t, std::string> endJumpLabels;         // each one's label
  std::vector<std::pair<uint16_t, size_t>> clickSounds;  // button, offset of its click sound
  std::string error;

  template <class T>
  bool Ok(const Decoded<T>& d) {
    if (!d.ok() && error.empty()) error = d.error;
    return d.ok();
  }
  void Need(uint16_t id, const Tag& tag, const char* what) {
    if (error.empty() && !defined.count(id))
      error = TagName(tag.code) + " at offset " + std::to_string(tag.offset) + " uses " + what +
              " " + std::to_string(id) + ", which is not defined before it";
  }

  // What a player does with a placement: a new one at a taken depth is refused (the first stays),
  // a move of an empty depth does nothing; an ActionScript 3 player queues one placement per
  // depth per frame (a removal clears the depth's queue).
  void Place(const PlaceObject& p, const Tag& t, Timeline& tl) {
    const std::string where = TagName(t.code) + " at offset " + std::to_string(t.offset) + " (" +
                              FrameText(tl.frame) + ")";
    const bool isNew = p.version == 1 || (p.hasCharacter && !p.move);
    auto taken = tl.depths.find(p.depth);
    // The player goes on without the placement it refuses; so does the check.
    if (isNew && taken != tl.depths.end()) {
      faults.push_back(where + " places character " + std::to_string(p.characterId) + " at depth " +
                       std::to_string(p.depth) + ", which character " +
                       std::to_string(taken->second.characterId) + " holds since " +
                       FrameText(taken->second.frame) + ": a player refuses it");
      return;
    }
    if (p.move && !p.hasCharacter && taken == tl.depths.end()) {
      faults.push_back(where + " moves depth " + std::to_string(p.depth) + ", which is empty");
      return;
    }
    if (as3 && !tl.placedThisFrame.insert(p.depth).second) {
      faults.push_back(where + " is a second placement at depth " + std::to_string(p.depth) +
                       " in one frame with no removal between: an ActionScript 3 player keeps "
                       "one of them");
      // It queues one placement per depth: after a removal in the frame the later one takes
      // the earlier one's place (a move then finds the depth empty), else it is dropped.
      if (!tl.removedThisFrame.count(p.depth)) return;
      tl.depths.erase(p.depth);
      if (!isNew) return;
    }
    Timeline::Instance& at = tl.depths[p.depth];
    if (p.hasCharacter || p.version == 1) {
      at.characterId = p.characterId;
      at.frame = tl.frame;
      tl.characters.insert(p.characterId);
    }
    if (p.hasName) {
      at.name = p.name;
      tl.allNames.insert(p.name);
      tl.placedThisFrameNames.insert(p.name);
    }
  }
  void Remove(uint16_t depth, Timeline& tl) {
    tl.depths.erase(depth);
    tl.placedThisFrame.erase(depth);
    tl.removedThisFrame.insert(depth);
  }
  void EndFrame(Timeline& tl) {
    if (tl.main) {
      std::set<std::string>& names = tl.namesAtFrameEnd.emplace_back();
      for (const auto& [depth, instance] : tl.depths)
        if (!instance.name.empty()) names.insert(instance.name);
      tl.namesPlaced.push_back(tl.placedThisFrameNames);
    }
    tl.placedThisFrameNames.clear();
    tl.placedThisFrame.clear();
    tl.removedThisFrame.clear();
    ++tl.frame;
  }

  // A frame script of the main timeline's class (the method "frame%05d" of the frame's index, as
  // its constructor's addFrameScript names it) runs once the frame's placements are done: an
  // instance of the timeline it names must stand in that frame, else it is null there.
  void CheckFrameScripts(const Timeline& tl) {
    // A slide movie that a main movie loads reads its start label's name (startlabelname); one
    // that plays on its own (DIVISION 2) starts at its first frame like any movie.
    bool loadedCopy = false;
    for (const Abc& abc : scripts)
      for (const auto& [method, names] : abc.scopeNames)
        loadedCopy = loadedCopy ||
                     std::find(names.begin(), names.end(), "startlabelname") != names.end();
    for (const Abc& abc : scripts) {
      for (const AbcClass& c : abc.classes) {
        if ((c.package.empty() ? c.name : c.package + "." + c.name) != mainClass) continue;
        for (const AbcTrait& trait : c.traits) {
          if (trait.kind != 1 || trait.name.size() != 10 ||
              trait.name.compare(0, 5, "frame") != 0 ||
              !std::all_of(trait.name.begin() + 5, trait.name.end(),
                           [](char ch) { return ch >= '0' && ch <= '9'; }))
            continue;
          const unsigned frame = static_cast<unsigned>(std::stoul(trait.name.substr(5)));
          auto looked = abc.scopeNames.find(trait.method);
          if (frame >= tl.namesAtFrameEnd.size() || looked == abc.scopeNames.end()) continue;
          std::set<std::string> missing;
          // A slide movie's copy starts to play into the frame after "READY": the player
          // constructs what that frame places only after the frame's script has run.
          const bool startFrame = loadedCopy && tl.readyFrame >= 0 &&
                                  frame == static_cast<unsigned>(tl.readyFrame) + 1;
          for (const std::string& name : looked->second) {
            if (tl.allNames.count(name) && !tl.namesAtFrameEnd[frame].count(name) &&
                missing.insert(name).second)
              faults.push_back("frame script " + trait.name + " uses instance " + name +
                               ", which is not on the stage in " + FrameText(frame));
            if (startFrame && tl.namesPlaced[frame].count(name) && missing.insert(name).second)
              faults.push_back("frame script " + trait.name + " uses instance " + name +
                               ", which " + FrameText(frame) +
                               " places: a copy starts to play there after its READY frame, "
                               "and the player constructs the instance after the script");
          }
        }
      }
    }
  }

  // Returns the ShowFrame count of the list.
  unsigned Walk(const std::vector<Tag>& tags, Timeline& tl) {
    unsigned frames = 0;
    for (const Tag& t : tags) {
      if (!error.empty()) break;
      if (DefinesCharacter(t.code) && t.body.size() >= 2) {
        uint16_t id = static_cast<uint16_t>(t.body[0] | t.body[1] << 8);
        if (!defined.insert(id).second)
          error = TagName(t.code) + " at offset " + std::to_string(t.offset) +
                  " defines character " + std::to_string(id) + " again";
      }
      switch (t.code) {
        case kTagShowFrame:
        case kTagEnd:
          if (t.length != 0)
            error = TagName(t.code) + " at offset " + std::to_string(t.offset) + " has a body";
          frames += t.code == kTagShowFrame;
          if (t.code == kTagShowFrame) EndFrame(tl);
          break;
        case kTagDefineShape:
        case kTagDefineShape2:
        case kTagDefineShape3:
        case kTagDefineShape4: {
          auto d = DecodeDefineShape(t);
          if (!Ok(d)) break;
          auto bitmaps = [&](const std::vector<FillStyle>& fills) {
            for (const FillStyle& f : fills)
              if (f.type >= 0x40 && f.bitmapId != 0xFFFF) Need(f.bitmapId, t, "bitmap");
          };
          bitmaps(d.value.shape.fills);
          for (const ShapeRecord& rec : d.value.shape.records) bitmaps(rec.newFills);
          break;
        }
        case kTagPlaceObject2: {
          auto d = DecodePlaceObject2(t, version);
          if (Ok(d) && d.value.hasCharacter) Need(d.value.characterId, t, "character");
          if (played && d.ok() && error.empty()) Place(d.value, t, tl);
          break;
        }
        case kTagPlaceObject: {
          auto d = DecodePlaceObject(t);
          if (Ok(d)) Need(d.value.characterId, t, "character");
          if (played && d.ok() && error.empty()) Place(d.value, t, tl);
          break;
        }
        case kTagRemoveObject2:
        case kTagRemoveObject: {
          auto d = t.code == kTagRemoveObject2 ? DecodeRemoveObject2(t) : DecodeRemoveObject(t);
          if (Ok(d)) Remove(d.value.depth, tl);
          break;
        }
        case kTagFrameLabel: {
          auto d = DecodeFrameLabel(t);
          if (Ok(d)) tl.labels.insert(d.value.name);
          if (Ok(d) && tl.main && as3 && tl.readyFrame < 0 && d.value.name == "READY")
            tl.readyFrame = static_cast<int>(tl.frame);
          if (Ok(d) && tl.main && d.value.name == "SUBEND") slideMovie = true;
          break;
        }
        case kTagSetBackgroundColor:
          Ok(DecodeSetBackgroundColor(t));
          break;
        case kTagDoAction: {
          auto d = DecodeDoAction(t);
          if (!Ok(d) || !tl.main) break;
          for (const Action& a : d.value) {
            for (const PushValue& v : a.values) loadedByMain |= v.text == "endwait";
          }
          break;
        }
        case kTagDoInitAction:
          Ok(DecodeDoInitAction(t));
          break;
        case kTagDefineSprite: {
          auto d = DecodeDefineSprite(t);
          if (!Ok(d)) break;
          Timeline own;
          unsigned inner = Walk(d.value.tags, own);
          // An empty holder sprite declares one frame and has no ShowFrame; players accept it.
          const bool emptyHolder = inner == 0 && d.value.frameCount == 1;
          if (error.empty() && inner != d.value.frameCount && !emptyHolder)
            error = "DefineSprite " + std::to_string(d.value.id) + " at offset " +
                    std::to_string(t.offset) + " declares " + std::to_string(d.value.frameCount) +
                    " frames and shows " + std::to_string(inner);
          // A button's GotoLabel acts on the timeline that holds it.
          for (const uint16_t id : own.characters) {
            const auto jump = endJumpLabels.find(id);
            if (!played || jump == endJumpLabels.end() || own.labels.count(jump->second)) continue;
            faults.push_back("DefineSprite " + std::to_string(d.value.id) + " at offset " +
                             std::to_string(t.offset) + " holds button " + std::to_string(id) +
                             ", whose click goes to \"" + jump->second +
                             "\", a label the sprite lacks: the click jumps nowhere");
          }
          break;
        }
        case kTagDefineButton:
        case kTagDefineButton2: {
          auto d = t.code == kTagDefineButton ? DecodeDefineButton(t) : DecodeDefineButton2(t);
          if (!Ok(d)) break;
          for (const ButtonRecord& b : d.value.records) Need(b.characterId, t, "character");
          for (const Action& a : d.value.actions) {
            const std::string label = a.code == 0x8C && !a.strings.empty() ? a.strings[0] : "";
            if (label.size() > 4 && label.ends_with(".END")) {
              endJumpButtons.insert(d.value.id);
              endJumpLabels[d.value.id] = label;
            }
          }
          break;
        }
        case kTagDefineButtonSound: {
          const uint16_t click = ButtonClickSound(t.body);
          if (click != 0) clickSounds.push_back({ReadU16At(t.body, 0), t.offset});
          break;
        }
        case kTagDefineFont2: {
          auto d = DecodeDefineFont2(t);
          if (Ok(d)) fontGlyphs[d.value.id] = d.value.glyphs.size();
          break;
        }
        case kTagDefineText:
        case kTagDefineText2: {
          auto d = DecodeDefineText2(t);
          if (!Ok(d)) break;
          uint16_t font = 0;
          bool haveFont = false;
          for (const TextRecord& rec : d.value.records) {
            if (rec.hasFont) {
              font = rec.fontId;
              haveFont = true;
              Need(font, t, "font");
            }
            if (!error.empty()) break;
            if (!haveFont && !rec.glyphs.empty()) {
              error = TagName(t.code) + " at offset " + std::to_string(t.offset) +
                      " draws glyphs before it names a font";
              break;
            }
            auto known = fontGlyphs.find(font);
            for (const TextGlyph& g : rec.glyphs) {
              if (known != fontGlyphs.end() && g.index >= known->second && error.empty())
                error = TagName(t.code) + " at offset " + std::to_string(t.offset) +
                        " uses glyph " + std::to_string(g.index) + " of font " +
                        std::to_string(font) + ", which has " + std::to_string(known->second);
            }
          }
          break;
        }
        case kTagDefineBitsJpeg2:
          Ok(DecodeDefineBitsJpeg2(t));
          break;
        case kTagDefineBitsJpeg3:
          Ok(DecodeDefineBitsJpeg3(t));
          break;
        case kTagDefineBitsLossless:
        case kTagDefineBitsLossless2:
          Ok(DecodeDefineBitsLossless(t));
          break;
        case kTagStartSound: {
          auto d = DecodeStartSound(t);
          if (Ok(d)) Need(d.value.soundId, t, "sound");
          break;
        }
        case kTagDefineSound:
          Ok(DecodeDefineSound(t));
          break;
        case kTagFileAttributes: {
          auto d = DecodeFileAttributes(t);
          if (Ok(d)) as3 = d.value.actionScript3;
          break;
        }
        case kTagDoAbc:
        case kTagDoAbcDefine: {
          auto d = DecodeDoAbc(t);
          if (!Ok(d) || !played) break;
          auto abc = DecodeAbc(d.value.abc);
          if (Ok(abc)) scripts.push_back(std::move(abc.value));
          break;
        }
        case kTagSymbolClass: {
          // The decoder refuses a count that differs from the entries; a character or a class
          // bound twice is a second class declaration the compiler never accepted.
          auto d = DecodeSymbolClass(t);
          if (!Ok(d)) break;
          for (const SymbolEntry& e : d.value) {
            // A class bound before its character's definition is bound to nothing, and the
            // definition then collides with it.
            if (e.id != 0 && error.empty() && !defined.count(e.id))
              error = "SymbolClass at offset " + std::to_string(t.offset) + " binds class " +
                      e.name + " to character " + std::to_string(e.id) +
                      ", which is not defined before it";
            if (e.id == 0) mainClass = e.name;
            if (error.empty() && !boundIds.insert(e.id).second)
              error = "SymbolClass at offset " + std::to_string(t.offset) + " binds character " +
                      std::to_string(e.id) + " again";
            if (error.empty() && !boundNames.insert(e.name).second)
              error = "SymbolClass at offset " + std::to_string(t.offset) + " binds class " +
                      e.name + " again";
          }
          break;
        }
        default:
          break;
      }
    }
    return frames;
  }
};

}  // namespace

std::vector<std::string> CheckMoviesBelow(const std::string& folder, MovieRules rules) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".swf") continue;
    const std::string path = it->path().string();
    // A header that still declares no length is the placeholder of a movie no conversion
    // finished (a test that stopped feeding lines): nothing to check yet.
    std::ifstream head(path, std::ios::binary);
    char bytes[8] = {};
    if (head.read(bytes, sizeof bytes) && bytes[4] == 0 && bytes[5] == 0 && bytes[6] == 0 &&
        bytes[7] == 0)
      continue;
    auto movie = ParseMovieFile(path);
    const std::string error = movie.ok() ? CheckMovie(movie.value, rules) : movie.error;
    if (!error.empty()) out.push_back(path + ": " + error);
  }
  return out;
}

std::vector<std::string> MovieFaults(const Movie& movie, MovieRules rules) {
  Checker c;
  c.version = movie.header.version;
  c.played = rules == MovieRules::kPlayed;
  Timeline main;
  main.main = true;
  unsigned frames = c.Walk(movie.tags, main);
  if (c.error.empty() && c.played && c.as3) c.CheckFrameScripts(main);
  for (const auto& [button, offset] : c.clickSounds) {
    if (!c.played || !c.slideMovie || !c.loadedByMain || !c.endJumpButtons.count(button)) continue;
    c.faults.push_back("DefineButtonSound at offset " + std::to_string(offset) + " gives button " +
                       std::to_string(button) +
                       " a click sound, and the button jumps out of this slide movie, which its "
                       "main movie then unloads: the sound ends with it before it is heard");
  }
  if (c.error.empty() && frames != movie.header.frameCount)
    c.error = "header declares " + std::to_string(movie.header.frameCount) +
              " frames, the movie shows " + std::to_string(frames);
  if (!c.error.empty()) c.faults.insert(c.faults.begin(), c.error);
  return c.faults;
}

std::string CheckMovie(const Movie& movie, MovieRules rules) {
  const std::vector<std::string> faults = MovieFaults(movie, rules);
  return faults.empty() ? std::string() : faults.front();
}

}  // namespace swftest
