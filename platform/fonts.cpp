#include "platform/fonts.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <hb-ft.h>
#include <hb.h>
#include <sys/stat.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "platform/asciicase.h"
#include "platform/codepage.h"

namespace platform::fonts {
namespace {

// Windows face names (UTF-8) and the installed families that stand in for them. The Japanese
// default faces go to the IPA fonts (proportional to proportional, fixed to fixed), the core
// faces to the metric-compatible Liberation fonts, the Chinese faces (simplified and
// traditional) to WenQuanYi Zen Hei.
struct Alias {
  const char* face;
  const char* family;
};
constexpr Alias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},
    {"メイリオ", "IPAPGothic"},
    {"Meiryo", "IPAPGothic"},
    {"Meiryo UI", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
    {"SimSun", "WenQuanYi Zen Hei"},
    {"NSimSun", "WenQuanYi Zen Hei"},
    {"SimHei", "WenQuanYi Zen Hei"},
    {"Microsoft YaHei", "WenQuanYi Zen Hei"},
    {"PMingLiU", "WenQuanYi Zen Hei"},
    {"MingLiU", "WenQuanYi Zen Hei"},
    {"Microsoft JhengHei", "WenQuanYi Zen Hei"},
    {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Wingdings", "Wingdings"},
    {"Symbol", "Symbol"},
};

// Debian's fonts-wine keeps its faces (Wingdings, Symbol, ...) outside fontconfig's folders.
constexpr const char* kExtraFontFolders[] = {"/usr/share/wine/fonts"};

// A vertical face ("@" + face) uses the font of its face.
std::string_view WithoutVerticalMark(std::string_view faceName) {
  if (!faceName.empty() && faceName.front() == '@') faceName.remove_prefix(1);
  return faceName;
}

// The installed family a face name (ANSI) asks for, UTF-8; false when the name is not ANSI.
bool RequestedFamily(std::string_view faceName, std::string& family) {
  faceName = WithoutVerticalMark(faceName);
  family = AliasFamily(faceName);
  if (!family.empty()) return true;
  return codepage::AnsiToUtf8(faceName, family);
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;
using ObjectSet = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;

// A configuration of our own, freed when the library unloads, so that the process's current
// configuration (which a host program may use) is never touched.
struct Config {
  FcConfig* config = FcInitLoadConfigAndFonts();
  Config() {
    if (config == nullptr) return;
    for (const char* folder : kExtraFontFolders) {
      struct stat st {};
      if (stat(folder, &st) == 0 && S_ISDIR(st.st_mode)) {
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder));
      }
    }
  }
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;
  ~Config() {
    if (config != nullptr) FcConfigDestroy(config);
  }
};
FcConfig* OurConfig() {
  static Config holder;
  return holder.config;
}

const FcChar8* Fc(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

// Glyph outlines are read in their quadratic form, so only TrueType fonts count.
bool IsTrueType(FcPattern* font) {
  FcChar8* format = nullptr;
  return FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
         FcStrCmp(format, Fc("TrueType")) == 0;
}

bool HasFamily(FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
    if (FcStrCmpIgnoreCase(name, Fc(family.c_str())) == 0) return true;
  }
  return false;
}

// The installed TrueType fonts of one family (all when family is null).
FontSet ListTrueType(const char* family) {
  FcConfig* config = OurConfig();
  if (config == nullptr) return nullptr;
  Pattern pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FONTFORMAT, Fc("TrueType"));
  if (family != nullptr) FcPatternAddString(pattern.get(), FC_FAMILY, Fc(family));
  ObjectSet objects(FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_FILE, FC_INDEX, nullptr));
  if (!objects) return nullptr;
  return FontSet(FcFontList(config, pattern.get(), objects.get()));
}

uint32_t ReadU32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool ReadAt(int fd, uint64_t offset, void* buffer, size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t n = pread(fd, out, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    out += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string AliasFamily(std::string_view faceName) {
  std::string utf8;
  if (!codepage::AnsiToUtf8(faceName, utf8)) return {};
  for (const Alias& a : kAliases) {
    if (EqualsIgnoreAsciiCase(utf8, a.face)) return a.family;
  }
  return {};
}

namespace {

// Resolves without the memo below.
bool ResolveFaceNow(std::string_view faceName, bool bold, bool italic, FaceLocation& out) {
  std::string family;
  FcConfig* config = OurConfig();
  if (config == nullptr || !RequestedFamily(faceName, family)) return false;
  Pattern pattern(FcPatternCreate());
  if (!pattern) return false;
  if (!family.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, Fc(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddString(pattern.get(), FC_FONTFORMAT, Fc("TrueType"));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return false;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // Untrimmed: a trimmed sort could drop every TrueType font behind a Type 1 one.
  FontSet sorted(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return false;
  for (int i = 0; i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    if (!IsTrueType(font) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
      continue;
    }
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FcChar8* chosen = nullptr;
    FcPatternGetString(font, FC_FAMILY, 0, &chosen);
    out.file = reinterpret_cast<const char*>(file);
    out.index = index;
    out.exact = !family.empty() && HasFamily(font, family);
    out.family = out.exact ? family : chosen ? reinterpret_cast<const char*>(chosen) : "";
    return true;
  }
  return false;
}

bool IsFaceInstalledNow(std::string_view faceName) {
  std::string family;
  if (WithoutVerticalMark(faceName).empty() || !RequestedFamily(faceName, family)) return false;
  FontSet fonts = ListTrueType(family.c_str());
  if (!fonts) return false;
  // fontconfig's list also lets names pass that differ in blanks; GDI compares whole names.
  for (int i = 0; i < fonts->nfont; ++i) {
    if (HasFamily(fonts->fonts[i], family)) return true;
  }
  return false;
}

// The fonts are read once per process (one fontconfig configuration), so a face resolved once
// resolves the same way again: every text run asks for its face, and a fontconfig sort over all
// installed fonts costs more than drawing the run.
struct FaceMemo {
  std::mutex lock;
  std::map<std::tuple<std::string, bool, bool>, std::optional<FaceLocation>> faces;
  std::map<std::string, bool> installed;
};

FaceMemo& Memo() {
  static FaceMemo memo;
  return memo;
}

}  // namespace

bool ResolveFace(std::string_view faceName, bool bold, bool italic, FaceLocation& out) {
  FaceMemo& memo = Memo();
  auto key = std::make_tuple(std::string(faceName), bold, italic);
  {
    std::lock_guard<std::mutex> hold(memo.lock);
    if (auto found = memo.faces.find(key); found != memo.faces.end()) {
      if (!found->second) return false;
      out = *found->second;
      return true;
    }
  }
  FaceLocation location;
  const bool ok = ResolveFaceNow(faceName, bold, italic, location);
  std::lock_guard<std::mutex> hold(memo.lock);
  memo.faces[key] = ok ? std::optional<FaceLocation>(location) : std::nullopt;
  if (ok) out = location;
  return ok;
}

bool IsFaceInstalled(std::string_view faceName) {
  FaceMemo& memo = Memo();
  const std::string key(faceName);
  {
    std::lock_guard<std::mutex> hold(memo.lock);
    if (auto found = memo.installed.find(key); found != memo.installed.end()) return found->second;
  }
  const bool installed = IsFaceInstalledNow(faceName);
  std::lock_guard<std::mutex> hold(memo.lock);
  memo.installed[key] = installed;
  return installed;
}

std::string FamilyWithCharacter(uint32_t code) {
  FcConfig* config = OurConfig();
  if (config == nullptr) return {};
  Pattern pattern(FcPatternCreate());
  std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> chars(FcCharSetCreate(),
                                                                 &FcCharSetDestroy);
  if (!pattern || !chars || !FcCharSetAddChar(chars.get(), code)) return {};
  FcPatternAddString(pattern.get(), FC_FONTFORMAT, Fc("TrueType"));
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, chars.get());
  ObjectSet objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!objects) return {};
  FontSet fonts(FcFontList(config, pattern.get(), objects.get()));
  std::set<std::string> names;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
    const std::string utf8 = reinterpret_cast<const char*>(name);
    std::string ansi, back;
    if (utf8.empty() || !codepage::Utf8ToAnsi(utf8, ansi)) continue;
    if (codepage::AnsiToUtf8(ansi, back) && back == utf8) names.insert(ansi);
  }
  return names.empty() ? std::string() : *names.begin();
}

std::vector<std::string> TrueTypeFamilies() {
  std::set<std::string> names;
  FontSet fonts = ListTrueType(nullptr);
  if (fonts) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch;
           ++n) {
        const std::string utf8 = reinterpret_cast<const char*>(name);
        std::string ansi, back;
        if (utf8.empty() || !codepage::Utf8ToAnsi(utf8, ansi)) continue;
        if (!codepage::AnsiToUtf8(ansi, back) || back != utf8) continue;
        names.insert(ansi);
      }
    }
  }
  return {names.begin(), names.end()};
}

// ---- FreeType ----

namespace {

FT_Library FreeType() {
  struct Holder {
    FT_Library library = nullptr;
    Holder() {
      if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() {
      if (library != nullptr) FT_Done_FreeType(library);
    }
  };
  static Holder holder;
  return holder.library;
}

}  // namespace

struct DeviceContext::OutlineFace {
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;  // for the vertical forms of "@" faces
  bool symbol = false;          // a symbol character map: U+0020..U+00FF also at U+F0xx
  bool emboldened = false;      // bold asked for and not in the face
  bool slanted = false;         // italic asked for and not in the face
  bool vertical = false;        // "@" face
  int32_t escapement = 0;

  OutlineFace() = default;
  OutlineFace(const OutlineFace&) = delete;
  OutlineFace& operator=(const OutlineFace&) = delete;
  ~OutlineFace() {
    if (shaper != nullptr) hb_font_destroy(shaper);
    if (face != nullptr) FT_Done_Face(face);
  }
};

namespace {

// Opens the file's face at the logical font's height: a negative height is the em in pixels, a
// positive one the cell (win ascent + descent), 0 GDI's default of 16 pixels.
std::unique_ptr<DeviceContext::OutlineFace> OpenOutlineFace(const std::string& file,
                                                            int32_t index,
                                                            const LogicalFont& font) {
  FT_Library library = FreeType();
  if (library == nullptr) return nullptr;
  auto out = std::make_unique<DeviceContext::OutlineFace>();
  if (FT_New_Face(library, file.c_str(), index, &out->face) != 0) {
    out->face = nullptr;
    return nullptr;
  }
  FT_Face face = out->face;
  if (!FT_IS_SCALABLE(face)) return nullptr;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 &&
      FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0) {
    return nullptr;
  }
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) out->symbol = true;
  }
  int64_t em64 = 16 * 64;  // 26.6 pixels
  if (font.height < 0) {
    em64 = -static_cast<int64_t>(font.height) * 64;
  } else if (font.height > 0) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    int64_t cell = os2 != nullptr ? int64_t(os2->usWinAscent) + os2->usWinDescent
                                  : int64_t(face->ascender) - face->descender;
    if (cell <= 0) cell = face->units_per_EM;
    em64 = static_cast<int64_t>(font.height) * 64 * face->units_per_EM / cell;
  }
  em64 = std::clamp<int64_t>(em64, 1, 0x7FFF * 64);
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em64), 72, 72) != 0) return nullptr;
  out->emboldened = font.weight >= 600 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
  out->slanted = font.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
  out->vertical = !font.faceName.empty() && font.faceName.front() == '@';
  out->escapement = font.escapement;
  if (out->vertical) out->shaper = hb_ft_font_create_referenced(face);
  return out;
}

// Loads a glyph unhinted, with the synthesised bold and italic; false when it cannot be loaded.
bool LoadGlyph(const DeviceContext::OutlineFace& f, uint32_t glyph) {
  if (FT_Load_Glyph(f.face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (f.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (f.emboldened) FT_GlyphSlot_Embolden(f.face->glyph);
  if (f.slanted) FT_GlyphSlot_Oblique(f.face->glyph);
  return true;
}

int32_t Round26(FT_Pos v) { return static_cast<int32_t>((v + 32) >> 6); }

// The vertical form (GSUB "vert") of a code in the face; the nominal glyph when it has none.
uint32_t VerticalGlyph(const DeviceContext::OutlineFace& f, uint32_t code, uint32_t nominal) {
  if (f.shaper == nullptr) return nominal;
  hb_buffer_t* buffer = hb_buffer_create();
  const hb_codepoint_t cp = code;
  hb_buffer_add_codepoints(buffer, &cp, 1, 0, 1);
  hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(f.shaper, buffer, nullptr, 0);
  unsigned int count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const uint32_t glyph = count == 1 && info[0].codepoint != 0 ? info[0].codepoint : nominal;
  hb_buffer_destroy(buffer);
  return glyph;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}
// A 26.6 coordinate as GDI's FIXED (16.16).
void PutFixed(std::vector<uint8_t>& out, FT_Pos v) {
  PutU32(out, static_cast<uint32_t>(static_cast<int32_t>(v * 1024)));
}

struct OutlinePoint {
  FT_Pos x = 0, y = 0;
  bool on = true;
};

// One contour as a polygon header and its line and spline records. The contour starts on an
// on-curve point (the midpoint of two off-curve ones when it has none); a run of off-curve points
// with the on-curve point that ends it is one spline record; the closing line is implied.
void AppendContour(std::vector<OutlinePoint> pts, std::vector<uint8_t>& out) {
  if (pts.empty()) return;
  auto firstOn = std::find_if(pts.begin(), pts.end(), [](const OutlinePoint& p) { return p.on; });
  if (firstOn == pts.end()) {
    const OutlinePoint mid{(pts.back().x + pts.front().x) / 2, (pts.back().y + pts.front().y) / 2,
                           true};
    pts.insert(pts.begin(), mid);
  } else {
    std::rotate(pts.begin(), firstOn, pts.end());
  }
  const OutlinePoint start = pts.front();
  pts.push_back(start);  // the walk ends back at the start
  struct Record {
    uint16_t type;
    std::vector<OutlinePoint> points;
  };
  std::vector<Record> records;
  size_t i = 1;
  while (i < pts.size()) {
    if (pts[i].on) {
      if (records.empty() || records.back().type != kPrimLine) records.push_back({kPrimLine, {}});
      records.back().points.push_back(pts[i]);
      ++i;
      continue;
    }
    Record spline{kPrimQSpline, {}};
    while (i < pts.size() && !pts[i].on) spline.points.push_back(pts[i++]);
    spline.points.push_back(i < pts.size() ? pts[i] : start);
    ++i;
    records.push_back(std::move(spline));
  }
  if (!records.empty() && records.back().type == kPrimLine) {
    records.back().points.pop_back();  // the line back to the start
    if (records.back().points.empty()) records.pop_back();
  }
  size_t cb = 16;
  for (const Record& r : records) cb += 4 + 8 * r.points.size();
  PutU32(out, static_cast<uint32_t>(cb));
  PutU32(out, kPolygonType);
  PutFixed(out, start.x);
  PutFixed(out, start.y);
  for (const Record& r : records) {
    PutU16(out, r.type);
    PutU16(out, static_cast<uint32_t>(r.points.size()));
    for (const OutlinePoint& p : r.points) {
      PutFixed(out, p.x);
      PutFixed(out, p.y);
    }
  }
}

}  // namespace

// ---- Device context ----

struct DeviceContext::Impl {
  struct Table {
    uint32_t tag = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  LogicalFont font;
  FaceLocation location;
  int fd = -1;
  uint64_t fileSize = 0;
  std::vector<Table> tables;
  std::unique_ptr<OutlineFace> outline;
  bool outlineTried = false;

  void Close() {
    outline.reset();
    outlineTried = false;
    if (fd >= 0) close(fd);
    fd = -1;
    fileSize = 0;
    tables.clear();
    location = FaceLocation{};
  }

  // Opens the file and reads the face's table directory (a collection's face by index).
  bool Open(const std::string& path, int32_t faceIndex) {
    Close();
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      Close();
      return false;
    }
    fileSize = static_cast<uint64_t>(st.st_size);
    unsigned char head[12];
    uint64_t base = 0;
    if (!ReadAt(fd, 0, head, sizeof head)) return Fail();
    if (ReadU32(head) == Tag("ttcf")) {
      const uint32_t count = ReadU32(head + 8);
      if (faceIndex < 0 || static_cast<uint32_t>(faceIndex) >= count) return Fail();
      unsigned char at[4];
      if (!ReadAt(fd, 12 + 4 * static_cast<uint64_t>(faceIndex), at, 4)) return Fail();
      base = ReadU32(at);
      if (!ReadAt(fd, base, head, sizeof head)) return Fail();
    } else if (faceIndex != 0) {
      return Fail();
    }
    const uint16_t count = ReadU16(head + 4);
    std::vector<unsigned char> records(16 * static_cast<size_t>(count));
    if (!ReadAt(fd, base + 12, records.data(), records.size())) return Fail();
    for (uint16_t i = 0; i < count; ++i) {
      const unsigned char* r = records.data() + 16 * static_cast<size_t>(i);
      Table t{ReadU32(r), ReadU32(r + 8), ReadU32(r + 12)};
      // A table reaching past the file is taken as missing.
      if (uint64_t(t.offset) + t.length <= fileSize) tables.push_back(t);
    }
    location.file = path;
    location.index = faceIndex;
    return true;
  }

  bool Fail() {
    Close();
    return false;
  }
};

DeviceContext::DeviceContext() : impl_(std::make_unique<Impl>()) {}
DeviceContext::~DeviceContext() { impl_->Close(); }

bool DeviceContext::SelectFont(const LogicalFont& font) {
  FaceLocation where;
  if (!ResolveFace(font.faceName, font.weight >= 600, font.italic, where) ||
      !impl_->Open(where.file, where.index)) {
    DeselectFont();
    return false;
  }
  impl_->location = where;
  impl_->font = font;
  return true;
}

bool DeviceContext::SelectFontFile(const std::string& nativePath, int32_t faceIndex) {
  if (!impl_->Open(nativePath, faceIndex)) {
    DeselectFont();
    return false;
  }
  impl_->font = LogicalFont{};
  return true;
}

void DeviceContext::DeselectFont() {
  impl_->Close();
  impl_->font = LogicalFont{};
}

bool DeviceContext::HasFont() const { return impl_->fd >= 0; }
const LogicalFont& DeviceContext::font() const { return impl_->font; }
const FaceLocation& DeviceContext::location() const { return impl_->location; }

DeviceContext::OutlineFace* DeviceContext::outlineFace() const {
  if (impl_->fd < 0) return nullptr;
  if (!impl_->outlineTried) {
    impl_->outlineTried = true;
    impl_->outline = OpenOutlineFace(impl_->location.file, impl_->location.index, impl_->font);
  }
  return impl_->outline.get();
}

uint32_t DeviceContext::GetFontData(uint32_t table, uint32_t offset, void* buffer,
                                    uint32_t size) const {
  if (impl_->fd < 0) return kGdiError;
  uint64_t start = 0, length = 0;
  if (table == 0) {
    length = std::min<uint64_t>(impl_->fileSize, 0xFFFFFFFEu);  // the whole file
  } else {
    auto it = std::find_if(impl_->tables.begin(), impl_->tables.end(),
                           [&](const Impl::Table& t) { return t.tag == table; });
    if (it == impl_->tables.end()) return kGdiError;
    start = it->offset;
    length = it->length;
  }
  if (offset >= length) return kGdiError;
  const uint64_t available = length - offset;
  if (buffer == nullptr || size == 0) return static_cast<uint32_t>(available);
  const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(size, available));
  if (!ReadAt(impl_->fd, start + offset, buffer, n)) return kGdiError;
  return n;
}

// ---- Outlines and metrics ----

uint32_t GlyphIndexOf(const DeviceContext& dc, uint32_t code) {
  const DeviceContext::OutlineFace* f = dc.outlineFace();
  if (f == nullptr) return 0;
  uint32_t glyph = FT_Get_Char_Index(f->face, code);
  if (glyph == 0 && f->symbol && code >= 0x20 && code <= 0xFF) {
    glyph = FT_Get_Char_Index(f->face, 0xF000 + code);
  }
  return glyph;
}

uint32_t GetGlyphOutline(const DeviceContext& dc, uint32_t code, uint32_t glyphIndex,
                         std::vector<uint8_t>& out) {
  out.clear();
  const DeviceContext::OutlineFace* f = dc.outlineFace();
  if (f == nullptr) return kGdiError;
  uint32_t glyph = glyphIndex != 0 ? glyphIndex : GlyphIndexOf(dc, code);
  // In an "@" face a character of two ANSI bytes (a full-width one) is drawn in its vertical
  // form and stands upright in the turned text; the others lie on their side.
  bool upright = false;
  if (f->vertical && f->escapement != 0) {
    std::string ansi;
    const std::u16string unit(1, static_cast<char16_t>(code));
    upright = codepage::Utf16ToAnsi(unit, ansi) && ansi.size() == 2;
    if (upright) glyph = VerticalGlyph(*f, code, glyph);
  }
  if (glyph >= static_cast<uint32_t>(f->face->num_glyphs)) return kGdiError;
  if (!LoadGlyph(*f, glyph)) return kGdiError;
  FT_Outline& outline = f->face->glyph->outline;
  if (upright) {
    int32_t ascent = 0, descent = 0;
    GetFontAscentDescent(dc, ascent, descent);
    FT_Outline_Translate(&outline, -FT_Pos(descent) * 64, -FT_Pos(ascent) * 64);
  } else if (f->escapement != 0) {
    const double angle = f->escapement / 10.0 * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(std::lround(c * 65536.0));
    m.xy = static_cast<FT_Fixed>(std::lround(-s * 65536.0));
    m.yx = static_cast<FT_Fixed>(std::lround(s * 65536.0));
    m.yy = m.xx;
    FT_Outline_Transform(&outline, &m);
  }
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    std::vector<OutlinePoint> pts;
    for (int i = first; i <= last && i < outline.n_points; ++i) {
      pts.push_back({outline.points[i].x, outline.points[i].y,
                     FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON});
    }
    AppendContour(std::move(pts), out);
    first = last + 1;
  }
  return static_cast<uint32_t>(out.size());
}

bool GetFontAscentDescent(const DeviceContext& dc, int32_t& ascent, int32_t& descent) {
  const DeviceContext::OutlineFace* f = dc.outlineFace();
  if (f == nullptr) return false;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
  const FT_Long up = os2 != nullptr ? FT_Long(os2->usWinAscent) : FT_Long(f->face->ascender);
  const FT_Long down = os2 != nullptr ? FT_Long(os2->usWinDescent) : -FT_Long(f->face->descender);
  const FT_Fixed scale = f->face->size->metrics.y_scale;
  ascent = Round26(FT_MulFix(up, scale));
  descent = Round26(FT_MulFix(down, scale));
  return true;
}

namespace {

// Advance of a code's glyph in pixels (rounded), the missing glyph's for a code the font lacks.
int32_t AdvanceOf(const DeviceContext& dc, const DeviceContext::OutlineFace& f, uint32_t code) {
  if (!LoadGlyph(f, GlyphIndexOf(dc, code))) return 0;
  return Round26(f.face->glyph->advance.x);
}

}  // namespace

bool GetTextExtent(const DeviceContext& dc, std::string_view ansi, TextExtent& out) {
  const DeviceContext::OutlineFace* f = dc.outlineFace();
  if (f == nullptr) return false;
  int32_t ascent = 0, descent = 0;
  GetFontAscentDescent(dc, ascent, descent);
  out.cy = ascent + descent;
  out.cx = 0;
  std::u16string text;
  if (!codepage::AnsiToUtf16(ansi, text)) return true;
  for (char16_t u : text) out.cx += AdvanceOf(dc, *f, u == 9 ? 0x20 : u);  // a tab as a space
  return true;
}

bool GetCharAbcWidths(const DeviceContext& dc, uint32_t ansiCode, AbcWidths& out) {
  const DeviceContext::OutlineFace* f = dc.outlineFace();
  if (f == nullptr) return false;
  std::string bytes;
  if (ansiCode > 0xFF) bytes.push_back(static_cast<char>(ansiCode >> 8));
  bytes.push_back(static_cast<char>(ansiCode & 0xFF));
  std::u16string text;
  const uint32_t code = codepage::AnsiToUtf16(bytes, text) && text.size() == 1 ? text[0] : 0x20;
  if (!LoadGlyph(*f, GlyphIndexOf(dc, code))) return false;
  const FT_Glyph_Metrics& m = f->face->glyph->metrics;
  out.a = Round26(m.horiBearingX);
  out.b = Round26(m.horiBearingX + m.width) - out.a;
  out.c = Round26(f->face->glyph->advance.x) - out.a - out.b;
  return true;
}

}  // namespace platform::fonts
