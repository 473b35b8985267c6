/*
 * Turns a text listing of player actions into a binary object of blocks, in two passes over the
 * same split lines. The first pass encodes lines only to learn their sizes, which give the label
 * offsets and the offset after each line. The second encodes again with real branch distances and
 * writes the non-empty blocks, each behind its length and four selector words. Both passes count
 * PROC lines the same way, because a label is tied to its block by that count. Messages go to the
 * caller's string, and the object is complete only when the result is 0.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "compiler/cuecomp.h"

namespace cuecomp {

namespace {

// The engine's index holds this many blocks.
constexpr size_t kMaxBlocks = 1000;

struct Instruction {
  const char* mnemonic;
  uint8_t code;
};
// Actions of one byte.
constexpr Instruction kSimple[] = {
    {"NEXTFRAME", 0x04},     {"PREVIOUSFRAME", 0x05}, {"PLAY", 0x06},
    {"STOP", 0x07},          {"STOPSOUNDS", 0x09},    {"ADD", 0x0A},
    {"SUBTRACT", 0x0B},      {"MULTIPLY", 0x0C},      {"DIVIDE", 0x0D},
    {"EQUALS", 0x0E},        {"LESS", 0x0F},          {"NOT", 0x12},
    {"STRINGEQUALS", 0x13},  {"STRINGLENGTH", 0x14},  {"STRINGEXTRACT", 0x15},
    {"POP", 0x17},           {"TOINTEGER", 0x18},     {"GETVARIABLE", 0x1C},
    {"SETVARIABLE", 0x1D},   {"SETTARGET2", 0x20},    {"STRINGADD", 0x21},
    {"GETPROPERTY", 0x22},   {"SETPROPERTY", 0x23},   {"TRACE", 0x26},
    {"STARTDRAG", 0x27},     {"ENDDRAG", 0x28},       {"CALLFUNCTION", 0x3D},
    {"ADD2", 0x47},          {"LESS2", 0x48},         {"EQUALS2", 0x49},
    {"TONUMBER", 0x4A},      {"TOSTRING", 0x4B},      {"PUSHDUPLICATE", 0x4C},
    {"STACKSWAP", 0x4D},     {"INCREMENT", 0x50},     {"DECREMENT", 0x51},
    {"BITAND", 0x60},        {"BITOR", 0x61},         {"BITXOR", 0x62},
    {"BITLSHIFT", 0x63},     {"BITRSHIFT", 0x64},
};

struct Line {
  std::string mnemonic;
  std::string operand;
  size_t number = 0;  // 1-based, for messages
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Blank lines stay as entries with an empty mnemonic, so entry i is listing line i + 1 and can be
// matched with places[i]. A final line break adds no entry.
std::vector<Line> SplitLines(std::string_view listing) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string_view::npos) end = listing.size();
    std::string_view text = listing.substr(start, end - start);
    start = end + 1;
    Line line;
    line.number = lines.size() + 1;
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
      line.mnemonic = Trim(text);
    } else {
      line.mnemonic = std::string(text.substr(0, blank));
      line.operand = Trim(text.substr(blank + 1));
      // A quoted operand is exactly the text between its first and last quote.
      const size_t last = line.operand.rfind('"');
      if (!line.operand.empty() && line.operand[0] == '"' && last > 0)
        line.operand = line.operand.substr(1, last - 1);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Leading blanks, a sign, decimal digits; 32 bits, wrapping.
int32_t ReadNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // Unsigned arithmetic makes overflow wrap: "4294967295" gives -1, and "-5" becomes 0 - 5 =
  // 0xFFFFFFFB, which is -5 again. Text without digits gives 0.
  uint32_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = value * 10 + (s[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// The label number of "@12" or "@12:".
int32_t LabelNumber(const std::string& operand) {
  // The '@' is skipped and a ':' ends the digits. The empty operand is caught first because
  // substr(1) would throw on it.
  return operand.empty() ? 0 : ReadNumber(std::string_view(operand).substr(1));
}

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0x12345678 goes out as the bytes 78 56 34 12.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

const Instruction* FindSimple(const std::string& mnemonic) {
  for (const Instruction& i : kSimple)
    if (mnemonic == i.mnemonic) return &i;
  return nullptr;
}

// The selector words of a block from its function's name.
void Selectors(std::string name, uint16_t words[4]) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::string_view n(name);
  // Takes at most `length` characters after the word, and ReadNumber stops at the first non-digit:
  // "SWF12FRAME3" reads "12FR" as 12, then "3" as 3. The word must occur in the name, so each use
  // tests for it first.
  auto after = [&](std::string_view word, size_t length) -> int32_t {
    const size_t at = n.find(word);
    return ReadNumber(n.substr(at + word.size(), length));
  };
  words[0] = words[1] = words[2] = words[3] = 0;
  if (size_t at = n.find("SWF"); at != std::string_view::npos) {
    // The fixed words are tested before the number, since ReadNumber would turn "ALL" or "MAIN"
    // into 0.
    if (n.substr(at, 6) == "SWFALL") words[0] = 0xFFFF;
    else if (n.substr(at, 7) == "SWFMAIN") words[0] = 0xFFFE;
    else if (n.substr(at, 8) == "SWFCHILD") words[0] = 0xFFFD;
    else words[0] = static_cast<uint16_t>(after("SWF", 4));
  }
  if (size_t at = n.find("FRAME"); at != std::string_view::npos) {
    if (n.substr(at, 8) == "FRAMEALL") {
      words[1] = 0xFFFF;
    } else {
      const uint16_t frame = static_cast<uint16_t>(after("FRAME", 5));
      // The upper limit keeps a written number from meeting 0xFFFF, the value of FRAMEALL.
      words[1] = frame > 16000 ? 16000 : frame;
    }
  }
  if (size_t at = n.find("SLIDE"); at != std::string_view::npos)
    words[2] = n.substr(at, 8) == "SLIDEALL" ? 0xFFFF : static_cast<uint16_t>(after("SLIDE", 4));
  if (n.find("FLAG") != std::string_view::npos) words[3] = static_cast<uint16_t>(after("FLAG", 2));
}

// Where a listing line came from: its source place when the listing's places are known.
std::string PlaceOf(const Line& l, const std::vector<std::string>* places) {
  if (places != nullptr && l.number >= 1 && l.number <= places->size()) {
    return (*places)[l.number - 1] + " ";
  }
  return "line " + std::to_string(l.number) + ": ";
}

// Encodes single lines and holds the label table that both passes share. Measure must run before
// branches are encoded for output, because it fills `labels_`. The error string and the place list
// belong to the caller and must outlive this object.
class Assembler {
 public:
  Assembler(std::string& errors, const std::vector<std::string>* places)
      : errors_(errors), places_(places) {}

  // The bytes of one line, appended to `out`; false after an error. `after` is the block offset
  // that follows the line, used for branches.
  bool Encode(const Line& l, std::string& out, int64_t after) {
    if (const Instruction* i = FindSimple(l.mnemonic)) {
      out += static_cast<char>(i->code);
      return true;
    }
    const std::string& m = l.mnemonic;
    if (m == "PUSHSTRING" || m == "SETTARGET") {
      const bool push = m == "PUSHSTRING";
      // The length counts what follows it: the type byte (PUSHSTRING only), the text and its zero
      // terminator. Pushing "AB" gives 2 + 2 = 4 and the bytes 96 04 00 00 41 42 00.
      const size_t length = l.operand.size() + (push ? 2 : 1);
      if (length > 0xFFFF) return Fail(l, "operand too long");
      out += static_cast<char>(push ? 0x96 : 0x8B);
      Put16(out, static_cast<uint32_t>(length));
      if (push) out += '\0';
      out += l.operand;
      out += '\0';
      return true;
    }
    if (m == "PUSHINTEGER" || m == "PUSHFLOAT") {
      out += static_cast<char>(0x96);
      // One type byte and a 32-bit value.
      Put16(out, 5);
      if (m == "PUSHINTEGER") {
        out += static_cast<char>(0x07);
        Put32(out, static_cast<uint32_t>(ReadNumber(l.operand)));
      } else {
        out += static_cast<char>(0x01);
        const float f = std::strtof(l.operand.c_str(), nullptr);
        uint32_t bits;
        // The bit pattern is stored, not a converted number: 1.0 goes out as 0x3F800000.
        std::memcpy(&bits, &f, 4);
        Put32(out, bits);
      }
      return true;
    }
    if (m == "GOTOFRAME") {
      out += static_cast<char>(0x81);
      Put16(out, 2);
      Put16(out, static_cast<uint32_t>(ReadNumber(l.operand)) & 0xFFFF);
      return true;
    }
    if (m == "GETURL2") {
      out += "\x9A\x01";
      // Appending a C string stops at its first zero, so the high byte of the length has to be
      // added as a character.
      out += '\0';
      out += '\x40';
      return true;
    }
    if (m == "GOTOFRAME2") {
      if (l.operand != "PLAY" && l.operand != "STOP") return Fail(l, "GOTOFRAME2 needs PLAY or STOP");
      out += "\x9F\x01";
      out += '\0';
      out += static_cast<char>(l.operand == "PLAY" ? 1 : 0);
      return true;
    }
    // A branch takes five bytes whatever its target, so the sizes found by Measure still hold when
    // the real distance is filled in.
    if (m == "JUMP" || m == "IF") {
      int64_t offset = 0;  // labels ahead are not known while measuring
      if (!measuring_) {
        const auto label = labels_.find(LabelNumber(l.operand));
        // Offsets count from the start of a block, so a label can only be reached from its own
        // block.
        if (label == labels_.end() || label->second.first != block_)
          return Fail(l, "undefined label " + l.operand);
        // The distance counts from the end of the branch: an IF ending at 13 with its label at 18
        // stores 5, and with its label at 0 it stores -13, written as 0xFFF3.
        offset = label->second.second - after;
        if (offset < -32768 || offset > 32767) return Fail(l, "branch beyond 32767 bytes");
      }
      out += static_cast<char>(m == "JUMP" ? 0x99 : 0x9D);
      Put16(out, 2);
      Put16(out, static_cast<uint32_t>(offset) & 0xFFFF);
      return true;
    }
    return Fail(l, "unknown instruction " + m);
  }

  // Sizes of every line; the label offsets of each block are recorded here.
  bool Measure(const std::vector<Line>& lines, std::vector<int64_t>& after) {
    std::string scratch;
    int64_t offset = 0;
    after.assign(lines.size(), 0);
    measuring_ = true;
    bool ok = true;
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      if (l.mnemonic == "PROC") {
        offset = 0;
        ++block_;
      } else if (l.mnemonic == "LABEL") {
        // The key is the number alone, so a label number may occur once in the whole listing, not
        // once per block.
        if (!labels_.try_emplace(LabelNumber(l.operand), block_, offset).second)
          ok = Fail(l, "label defined twice");
      } else if (!l.mnemonic.empty() && l.mnemonic != "ENDP") {
        scratch.clear();
        // Encode stands before `&& ok` so that it still runs after an error and later bad lines
        // get their messages too.
        ok = Encode(l, scratch, 0) && ok;
        offset += static_cast<int64_t>(scratch.size());
      }
      // Set for labels and skipped lines as well, which keeps `after` on the same index as
      // `lines`.
      after[i] = offset;
    }
    measuring_ = false;
    return ok;
  }

  bool Fail(const Line& l, const std::string& why) {
    errors_ += PlaceOf(l, places_) + why + "\r\n";
    return false;
  }

  // Label number -> {block, offset in the block}; `block_` counts the PROC lines seen.
  std::map<int32_t, std::pair<int32_t, int64_t>> labels_;
  // AssembleText sets this back to 0 between the passes.
  int32_t block_ = 0;

 private:
  std::string& errors_;
  const std::vector<std::string>* places_;
  bool measuring_ = false;
};

}  // namespace

int32_t AssembleText(std::string_view listing, std::string& object, std::string& errors,
                     const std::vector<std::string>* places) {
  const std::vector<Line> lines = SplitLines(listing);
  // Places that do not match the listing line for line name nothing.
  if (places != nullptr && places->size() != lines.size()) places = nullptr;
  Assembler as(errors, places);
  std::vector<int64_t> after;
  // Stopping here keeps the second pass from reporting the same lines again.
  if (!as.Measure(lines, after)) return 1;
  as.block_ = 0;

  object.assign("ASO\x01", 4);
  bool inBlock = false;
  size_t blocks = 0;
  const Line* proc = nullptr;  // the PROC line of the open block
  uint16_t words[4] = {};
  std::string body;
  bool ok = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (l.mnemonic.empty() || l.mnemonic == "LABEL") continue;
    if (l.mnemonic == "PROC" || l.mnemonic == "ENDP") {
      // A block without actions is left out: a zero length would end every reader.
      if (inBlock && !body.empty()) {
        if (++blocks > kMaxBlocks) {
          errors += PlaceOf(*proc, places) + "more than 1000 blocks\r\n";
          return 1;
        }
        // The length counts the actions alone, without the eight bytes of selectors.
        Put32(object, static_cast<uint32_t>(body.size()));
        for (uint16_t w : words) Put16(object, w);
        object += body;
      }
      body.clear();
      // A PROC closes an open block just as ENDP does, then opens its own.
      inBlock = l.mnemonic == "PROC";
      proc = &l;
      // Blocks that turn out empty are counted too, as Measure counted them; otherwise branches
      // would look for their labels under the wrong block.
      if (inBlock) ++as.block_;
      if (inBlock) Selectors(l.operand, words);
      continue;
    }
    if (!inBlock) {
      errors += PlaceOf(l, places) + "action outside a PROC block\r\n";
      ok = false;
      continue;
    }
    ok = as.Encode(l, body, after[i]) && ok;
  }
  if (inBlock && !body.empty()) {
    errors += PlaceOf(*proc, places) + "block without ENDP\r\n";
    ok = false;
  }
  if (!ok) return 1;
  // Eight zero bytes end the list. No written block can be taken for this end, because empty ones
  // are left out.
  Put32(object, 0);
  Put32(object, 0);
  return 0;
}

}  // namespace cuecomp
