/*
 * Reads stage size, frame rate, background and labels out of an SWF file, and builds a small AVM1
 * movie that loads another movie into level 1 and lets a page query and drive it. ReadMovieFacts
 * takes the inflated body from MovieBody, reads the stage rectangle bit by bit and then walks the
 * tags. ControllerMovie wraps the bytecode of ControllerScript in tags, using the same facts, and
 * Version8Movie puts the file header before them. The bytecode works on a stack, so the order of
 * the pushes in the script helpers matters.
 */
#include "platform/player/controller.h"

#include <zlib.h>

#include <cctype>
#include <cstring>

#include "engine/swf/header.h"
#include "engine/swf/output.h"
#include "engine/swf/records.h"
#include "platform/fs.h"

namespace platform::player {
namespace {

// Larger movies than this are refused rather than inflated.
constexpr uint32_t kMaxBodyBytes = 512u << 20;

// The movie after its 8-byte file header, inflated for "CWS" (as far as it inflates).
bool MovieBody(const std::string& file, std::string& body) {
  if (file.size() < 8) return false;
  if (file.compare(0, 3, "FWS") == 0) {
    body = file.substr(8);
    return true;
  }
  if (file.compare(0, 3, "CWS") != 0) return false;
  // The little-endian length counts the inflated movie with its 8-byte header, so the body gets
  // length - 8 bytes. Byte 7 is made unsigned before its shift, as 128 or more would not fit a
  // signed int there.
  const uint32_t length = static_cast<uint8_t>(file[4]) | static_cast<uint8_t>(file[5]) << 8 |
                          static_cast<uint8_t>(file[6]) << 16 |
                          static_cast<uint32_t>(static_cast<uint8_t>(file[7])) << 24;
  if (length < 8 || length > kMaxBodyBytes) return false;
  body.assign(length - 8, '\0');
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + 8));
  z.avail_in = static_cast<uInt>(file.size() - 8);
  z.next_out = reinterpret_cast<Bytef*>(body.data());
  z.avail_out = static_cast<uInt>(body.size());
  // A stream cut short ends with Z_OK or Z_BUF_ERROR and keeps what came out, total_out trimming
  // the unused zeros; corrupt data is refused.
  const int rc = inflate(&z, Z_SYNC_FLUSH);
  body.resize(z.total_out);
  inflateEnd(&z);
  return rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR;
}

// Reads bit fields, highest bit of each byte first. Read does no bounds check, so Has must be
// asked before it; the string is held by reference and must outlive the reader.
struct BitReader {
  const std::string& bytes;
  size_t bit = 0;
  bool Has(size_t n) const { return bit + n <= bytes.size() * 8; }
  uint32_t Read(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit) {
      v = (v << 1) | ((static_cast<uint8_t>(bytes[bit / 8]) >> (7 - bit % 8)) & 1u);
    }
    return v;
  }
};

// Sign-extends a field: with 5 bits, 31 becomes (31 ^ 16) - 16 = -1 and 15 becomes 31 - 16 = 15.
// Width 0 is caught first, since it would shift by -1.
int32_t Signed(uint32_t v, int bits) {
  if (bits == 0) return 0;
  const uint32_t sign = 1u << (bits - 1);
  return static_cast<int32_t>((v ^ sign) - sign);
}

// Little-endian; the caller must have checked that at + 1 is inside the string.
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

void Push(swf::Bytes& out, std::string_view text) { swf::WriteActionPushString(out, text); }

// The clip named by the argument "t": GetVariable of its path.
void PushTarget(swf::Bytes& out) {
  // The first GetVariable turns the name "t" into the path it holds, the second resolves that path
  // to the clip.
  Push(out, "t");
  swf::WriteActionGetVariable(out);
  swf::WriteActionGetVariable(out);
}

// flash.external.ExternalInterface.addCallback(name, null, function (params) { body })
void AddCallback(swf::Bytes& out, std::string_view name,
                 const std::vector<std::string_view>& params, const swf::Bytes& body) {
  // CallMethod takes from the top of the stack the method name, the object, the argument count and
  // the arguments from first to last. So the function, the third argument, is pushed first. Pop
  // drops the result and leaves the stack level.
  swf::WriteActionDefineFunction(out, "", params, static_cast<uint16_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  swf::WriteActionPushNull(out);
  Push(out, name);
  swf::WriteActionPushInteger(out, 3);
  Push(out, "flash");
  swf::WriteActionGetVariable(out);
  Push(out, "external");
  swf::WriteActionGetMember(out);
  Push(out, "ExternalInterface");
  swf::WriteActionGetMember(out);
  Push(out, "addCallback");
  swf::WriteActionCallMethod(out);
  swf::WriteActionPop(out);
}

// Pushes level 1's current frame.
void PushLevelFrame(swf::Bytes& out) {
  Push(out, "_level1");
  swf::WriteActionGetVariable(out);
  Push(out, "_currentframe");
  swf::WriteActionGetMember(out);
}

swf::Bytes ControllerScript(std::string_view movieUrl) {
  swf::Bytes out;
  for (const char* name : {"qticks", "qlast"}) {
    Push(out, name);
    swf::WriteActionPushInteger(out, 0);
    swf::WriteActionSetVariable(out);
  }
  Push(out, "qplaying");
  swf::WriteActionPushBoolean(out, 0);
  swf::WriteActionSetVariable(out);

  // onEnterFrame: qplaying = !(frame == qlast); qlast = frame; qticks++
  swf::Bytes tick;
  // The name goes under its value, as SetVariable expects. qplaying must be worked out before
  // qlast is overwritten, or the frame would be compared with itself.
  Push(tick, "qplaying");
  PushLevelFrame(tick);
  Push(tick, "qlast");
  swf::WriteActionGetVariable(tick);
  swf::WriteActionEquals(tick);
  swf::WriteActionNot(tick);
  swf::WriteActionSetVariable(tick);
  Push(tick, "qlast");
  PushLevelFrame(tick);
  swf::WriteActionSetVariable(tick);
  Push(tick, "qticks");
  Push(tick, "qticks");
  swf::WriteActionGetVariable(tick);
  swf::WriteActionIncrement(tick);
  swf::WriteActionSetVariable(tick);
  Push(out, "onEnterFrame");
  swf::WriteActionDefineFunction(out, "", {}, static_cast<uint16_t>(tick.size()));
  out.insert(out.end(), tick.begin(), tick.end());
  swf::WriteActionSetVariable(out);

  // qget(t, p): return eval(t)[p]
  swf::Bytes get;
  PushTarget(get);
  Push(get, "p");
  swf::WriteActionGetVariable(get);
  swf::WriteActionGetMember(get);
  swf::WriteActionReturn(get);
  AddCallback(out, "qget", {"t", "p"}, get);

  // qcall(t, m, a): return eval(t)[m](a)
  swf::Bytes call;
  Push(call, "a");
  swf::WriteActionGetVariable(call);
  swf::WriteActionPushInteger(call, 1);
  PushTarget(call);
  Push(call, "m");
  swf::WriteActionGetVariable(call);
  swf::WriteActionCallMethod(call);
  swf::WriteActionReturn(call);
  AddCallback(out, "qcall", {"t", "m", "a"}, call);

  swf::WriteActionGetUrl(out, movieUrl, "_level1");
  swf::WriteActionStop(out);
  swf::WriteActionEnd(out);
  return out;
}

}  // namespace

bool ReadMovieFacts(const std::string& moviePath, MovieFacts& out) {
  std::string file;
  if (!fs::ReadFile(moviePath, file, size_t{1} << 30)) return false;
  std::string body;
  if (!MovieBody(file, body)) return false;
  BitReader bits{body};
  if (!bits.Has(5)) return false;
  const int n = static_cast<int>(bits.Read(5));
  if (!bits.Has(4 * static_cast<size_t>(n))) return false;
  const int32_t xmin = Signed(bits.Read(n), n), xmax = Signed(bits.Read(n), n);
  const int32_t ymin = Signed(bits.Read(n), n), ymax = Signed(bits.Read(n), n);
  // The rectangle is padded to a whole byte: with n = 15 it takes 5 + 60 = 65 bits, so (65 + 7) /
  // 8 = 9 bytes.
  size_t at = (bits.bit + 7) / 8;
  if (at + 4 > body.size()) return false;
  MovieFacts facts;
  // Twips to pixels: 11000 / 20 = 550.
  facts.width = (xmax - xmin) / 20;
  facts.height = (ymax - ymin) / 20;
  facts.frameRate = U16(body, at);
  facts.frameCount = U16(body, at + 2);
  at += 4;
  int32_t frame = 0;
  // Each tag is skipped by its length, so labels nested in a sprite's tag are not seen. A tag list
  // cut short only ends the walk; the facts collected so far still count.
  while (at + 2 <= body.size()) {
    const uint16_t head = U16(body, at);
    // Ten bits of code above six bits of length: 0x0243 is code 9 with 3 bytes. A length of 0x3F
    // means that a 32-bit length follows.
    const uint16_t code = head >> 6;
    size_t length = head & 0x3F;
    at += 2;
    if (length == 0x3F) {
      if (at + 4 > body.size()) break;
      length = U16(body, at) | static_cast<size_t>(U16(body, at + 2)) << 16;
      at += 4;
    }
    if (code == 0 || length > body.size() - at) break;  // End, or cut short
    if (code == 1) ++frame;                              // ShowFrame
    if (code == 9 && length >= 3 && frame == 0) {        // SetBackgroundColor
      facts.red = static_cast<uint8_t>(body[at]);
      facts.green = static_cast<uint8_t>(body[at + 1]);
      facts.blue = static_cast<uint8_t>(body[at + 2]);
    }
    if (code == 43 && length > 0) {  // FrameLabel: a zero-ended name
      const std::string name = body.substr(at, length);
      facts.labels.push_back({name.substr(0, name.find('\0')), frame});
    }
    at += length;
  }
  out = facts;
  return true;
}

// The exact pass covers all labels before case is ignored, so "Intro" and "intro" in one movie
// each find their own frame.
int32_t LabelFrame(const MovieFacts& facts, const std::string& label) {
  for (const auto& [name, frame] : facts.labels) {
    if (name == label) return frame;
  }
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const auto& [name, frame] : facts.labels) {
    if (lower(name) == lower(label)) return frame;
  }
  return -1;
}

std::string EncodeUrlSegment(std::string_view utf8) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8) {
    // isalnum depends on the locale, hence the ASCII limit. strchr would match a zero byte with
    // the string's terminator, hence the c != 0 below.
    if (std::isalnum(c) != 0 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (std::strchr("-._~", c) != nullptr && c != 0) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::vector<uint8_t> Version8Movie(int32_t width, int32_t height, uint16_t frameRate,
                                   uint16_t frameCount, const std::vector<uint8_t>& tags) {
  swf::Bytes movie;
  swf::WriteSwfHeader(movie, 0, width, height, frameRate, frameCount);
  movie[3] = 8;  // whatever the engine's setting: ExternalInterface needs 8
  movie.insert(movie.end(), tags.begin(), tags.end());
  // The file length counts the header too, so it can only be patched in, low byte first, once the
  // tags are appended.
  const uint32_t length = static_cast<uint32_t>(movie.size());
  for (int i = 0; i < 4; ++i) movie[4 + i] = static_cast<uint8_t>(length >> (8 * i));
  return movie;
}

std::vector<uint8_t> ControllerMovie(const MovieFacts& facts, std::string_view movieUrl) {
  swf::Bytes tags;
  swf::WriteSetBackgroundColor(tags, facts.red, facts.green, facts.blue);
  swf::WriteTag(tags, 12, ControllerScript(movieUrl));  // DoAction
  swf::WriteTag(tags, 1, {});                             // ShowFrame
  swf::WriteTag(tags, 0, {});                             // End
  return Version8Movie(facts.width, facts.height, facts.frameRate, 1, tags);
}

}  // namespace platform::player
