#include "engine/swf/glyphtables.h"

#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace swf {
namespace {

// Field offsets of the 168-byte record; the zero gaps keep every double on an 8-byte boundary.
constexpr size_t kCode = 0;
constexpr size_t kFontSize = 4;
constexpr size_t kFontName = 8;
constexpr size_t kColor = 88;
constexpr size_t kStyle = 92;
constexpr size_t kBaseline = 96;
constexpr size_t kDefines = 104;
constexpr size_t kVertical = 108;
constexpr size_t kEscapement = 112;
constexpr size_t kShadowOn = 116;
constexpr size_t kShadowColor = 120;
constexpr size_t kShadowX = 124;
constexpr size_t kShadowY = 126;
constexpr size_t kShadowTransparency = 128;
constexpr size_t kLineOn = 136;
constexpr size_t kLineWeight = 144;
constexpr size_t kLineColor = 152;
constexpr size_t kLineTransparency = 160;

constexpr uint16_t kTab = 9;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutDouble(uint8_t* p, double d) {
  uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
double GetDouble(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t{p[i]} << (8 * i);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

// The stored name: the bytes before the first zero of the 80-byte field.
std::string_view StoredName(const uint8_t* record) {
  const char* field = reinterpret_cast<const char*>(record + kFontName);
  const void* zero = std::memchr(field, 0, kGlyphFontNameField);
  const size_t length =
      zero != nullptr ? static_cast<const char*>(zero) - field : kGlyphFontNameField;
  return std::string_view(field, length);
}

bool Matches(const uint8_t* record, const GlyphRecord& wanted, std::string_view name) {
  return Get16(record + kCode) == wanted.code &&
         static_cast<int32_t>(Get32(record + kStyle)) == wanted.style &&
         StoredName(record) == name &&
         static_cast<int32_t>(Get32(record + kVertical)) == wanted.vertical &&
         static_cast<int16_t>(Get16(record + kEscapement)) == wanted.escapement;
}

void CreateEmptyTracked(const std::string& path, std::string_view folder) {
  platform::fs::File file =
      driver::CreateTrackedFile(path, platform::fs::File::Mode::Write, std::string(folder));
  if (!file.IsOpen()) driver::LogError("work file cannot be created: " + path);
}

}  // namespace

std::string GlyphFontName(std::string_view name) {
  const size_t zero = name.find('\0');
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  constexpr size_t kLimit = kGlyphFontNameField - 1;
  if (name.size() <= kLimit) return std::string(name);
  size_t end = 0;
  while (end < name.size()) {
    const size_t step =
        platform::codepage::IsLeadByte(static_cast<unsigned char>(name[end])) ? 2 : 1;
    if (end + step > kLimit) break;
    end += step;
  }
  return std::string(name.substr(0, end));
}

void EncodeGlyphRecord(const GlyphRecord& r, uint8_t out[kGlyphRecordSize]) {
  std::memset(out, 0, kGlyphRecordSize);
  Put16(out + kCode, r.code);
  Put32(out + kFontSize, static_cast<uint32_t>(r.fontSize));
  const std::string name = GlyphFontName(r.fontName);
  std::memcpy(out + kFontName, name.data(), name.size());  // at most 79 bytes; zero follows
  Put32(out + kColor, static_cast<uint32_t>(r.color));
  Put32(out + kStyle, static_cast<uint32_t>(r.style));
  PutDouble(out + kBaseline, r.baseline);
  Put32(out + kDefines, static_cast<uint32_t>(r.defines));
  Put32(out + kVertical, static_cast<uint32_t>(r.vertical));
  Put16(out + kEscapement, static_cast<uint16_t>(r.escapement));
  Put32(out + kShadowOn, static_cast<uint32_t>(r.shadowOn));
  Put32(out + kShadowColor, static_cast<uint32_t>(r.shadowColor));
  Put16(out + kShadowX, static_cast<uint16_t>(r.shadowX));
  Put16(out + kShadowY, static_cast<uint16_t>(r.shadowY));
  PutDouble(out + kShadowTransparency, r.shadowTransparency);
  Put32(out + kLineOn, static_cast<uint32_t>(r.lineOn));
  PutDouble(out + kLineWeight, r.lineWeight);
  Put32(out + kLineColor, static_cast<uint32_t>(r.lineColor));
  PutDouble(out + kLineTransparency, r.lineTransparency);
}

GlyphRecord DecodeGlyphRecord(const uint8_t in[kGlyphRecordSize]) {
  GlyphRecord r;
  r.code = Get16(in + kCode);
  r.fontSize = static_cast<int32_t>(Get32(in + kFontSize));
  r.fontName = std::string(StoredName(in));
  r.color = static_cast<int32_t>(Get32(in + kColor));
  r.style = static_cast<int32_t>(Get32(in + kStyle));
  r.baseline = GetDouble(in + kBaseline);
  r.defines = static_cast<int32_t>(Get32(in + kDefines));
  r.vertical = static_cast<int32_t>(Get32(in + kVertical));
  r.escapement = static_cast<int16_t>(Get16(in + kEscapement));
  r.shadowOn = static_cast<int32_t>(Get32(in + kShadowOn));
  r.shadowColor = static_cast<int32_t>(Get32(in + kShadowColor));
  r.shadowX = static_cast<int16_t>(Get16(in + kShadowX));
  r.shadowY = static_cast<int16_t>(Get16(in + kShadowY));
  r.shadowTransparency = GetDouble(in + kShadowTransparency);
  r.lineOn = static_cast<int32_t>(Get32(in + kLineOn));
  r.lineWeight = GetDouble(in + kLineWeight);
  r.lineColor = static_cast<int32_t>(Get32(in + kLineColor));
  r.lineTransparency = GetDouble(in + kLineTransparency);
  return r;
}

std::string GlyphTableFileName(std::string_view folder, uint16_t key) {
  char name[16];
  std::snprintf(name, sizeof name, "S%07u.TBL", static_cast<unsigned>(key));
  return std::string(folder) + name;
}

int32_t CreateCodeTableFile(std::string_view folder) {
  CreateEmptyTracked(std::string(folder) + kCodeTableName, folder);
  return 0;
}

int32_t CreateGlyphTable(uint16_t key, std::string_view folder) {
  CreateEmptyTracked(GlyphTableFileName(folder, key), folder);
  return 0;
}

int32_t FindReusableGlyph(GlyphTableCache& cache, std::string_view folder,
                          const GlyphRecord& wanted, uint16_t* foundKeyIndex,
                          int32_t* foundOrdinal) {
  if (wanted.code == kTab) return 1;
  const std::string name = GlyphFontName(wanted.fontName);
  for (size_t i = 0; i < kGlyphTableKeys && cache.keys[i] != 0; ++i) {
    const uint16_t key = cache.keys[i];
    LoadedGlyphTable& table = cache.tables[i];
    if (!table.loaded) {
      const std::string path = GlyphTableFileName(folder, key);
      std::string data;
      if (!platform::fs::ReadFile(path, data)) {
        driver::LogError("glyph table cannot be read: " + path);
        return 1;
      }
      table.block.assign(data.begin(), data.end());
      table.loaded = true;
    }
    // Whole records only: a partial record at the end is ignored.
    const size_t records = table.block.size() / kGlyphRecordSize;
    int32_t defined = 0;
    for (size_t r = 0; r < records; ++r) {
      const uint8_t* record = table.block.data() + r * kGlyphRecordSize;
      if (Get32(record + kDefines) == 1) ++defined;
      if (Matches(record, wanted, name)) {
        *foundKeyIndex = static_cast<uint16_t>(key - 1);
        *foundOrdinal = defined;
        return 0;
      }
    }
  }
  return 1;
}

int32_t AppendGlyphRecord(uint16_t key, GlyphTableCache& cache, std::string_view folder,
                          const GlyphRecord& record) {
  uint8_t bytes[kGlyphRecordSize];
  EncodeGlyphRecord(record, bytes);
  const std::string path = GlyphTableFileName(folder, key);
  platform::fs::File file;
  const bool written = file.Open(path, platform::fs::File::Mode::ReadWrite) &&
                       file.Seek(0, SEEK_END) && file.Write(bytes, sizeof bytes);
  if (!written) driver::LogError("glyph record cannot be appended: " + path);
  // A loaded table takes the record as the file did, so searches need not read the file again;
  // after a failed write the next search reads what the file holds.
  for (size_t i = 0; i < kGlyphTableKeys; ++i) {
    if (cache.keys[i] != key) continue;
    LoadedGlyphTable& table = cache.tables[i];
    if (!written || table.block.size() % kGlyphRecordSize != 0) {
      table = LoadedGlyphTable{};
    } else if (table.loaded) {
      table.block.insert(table.block.end(), bytes, bytes + sizeof bytes);
    }
    break;
  }
  return 0;
}

}  // namespace swf
