// Small operations shared by the conversion driver and the writers: file-name kinds, path pieces,
// the slide selection, text lines and lists, the converted-sound table, registry and system
// queries, colours, the navigation size text and the font name of one character.
// Texts are ANSI (CP932); "any case" ignores the case of ASCII letters only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/fs.h"

namespace driver {

// ---- File-name kinds (1 or 0; the extension is the last 4 characters, ".mpeg" the last 5) ----
int32_t IsShapeMovieFileName(std::string_view name);
int32_t IsMovieFileName(std::string_view name);
int32_t IsWindowsMediaFileName(std::string_view name);
int32_t IsGifFileName(std::string_view name);
int32_t IsMp4FileName(std::string_view name);
int32_t IsSwfFileName(std::string_view name);
// ".wav", ".mp3", ".wma", or a non-empty name without any ".".
int32_t IsSoundFileName(std::string_view name);
int32_t IsWmaFileName(std::string_view name);
// The text from the last "." on equals extension (which includes its dot), any case.
int32_t HasExtension(std::string_view name, std::string_view extension);
// The name's last extension.size() characters equal the extension, any case.
bool EndsWithAnyCase(std::string_view name, std::string_view extension);

// ---- Path and name pieces ----
std::string GetFileNamePart(std::string_view path);  // after the last separator
std::string GetUrlNamePart(std::string_view url);    // after the last "/"
std::string GetFolderPart(std::string_view path);    // up to and including the last separator
std::string GetExtension(std::string_view name);     // after the last "."
std::string StripExtension(std::string_view name);   // before the last "."
std::string ReplaceExtension(std::string_view name, std::string_view extension);
// The path when that file exists, else the reference file's folder + the path's file name when
// that exists, else "" (logged when something that is no file stands at either).
std::string ResolveMediaPath(std::string_view referenceFile, std::string_view path);
// "QOV_" + two letters per byte: 'A' + high 4 bits, 'A' + low 4 bits.
std::string MakePackageName(std::string_view name);

// ---- Texts and lists ----
// n 0: the whole text; else line n (from 1) of the text split at line feeds (one is appended
// first); past the last line the whole text with that line feed.
std::string GetTextLine(std::string_view text, uint32_t n);
// "%d,%d,%d,\"text\"\r\n" with a signed and b, c as unsigned 16-bit numbers; 1 when the write
// fails.
int32_t WriteTextListLine(platform::fs::File& file, int32_t a, uint16_t b, uint16_t c,
                          std::string_view text);
// The selection is groups of four characters, each a decimal slide number, "0000" the main movie;
// an empty selection selects everything.
int32_t IsSlideSelected(uint32_t slide, std::string_view selection);
int32_t IsMainMovieSelected(std::string_view selection);
int32_t IsDecimalDigit(std::string_view text);  // exactly one of "0" .. "9"

// Rows of the animations' AS3 frame marks: the first 20 of a row hold frame offset + 1.
inline constexpr size_t kAnimScriptRowCount = 500;
inline constexpr size_t kAnimScriptRowWidth = 40;
using AnimScriptRows = std::array<std::array<uint16_t, kAnimScriptRowWidth>, kAnimScriptRowCount>;
int32_t IsAnimScriptOffset(const AnimScriptRows& rows, uint32_t row, uint32_t offset);

// Sounds already converted into the movie during a conversion; an empty path is a free record.
struct ConvertedSound {
  uint16_t soundId = 0;
  std::string path;
  bool inPlayList = false;  // handed to the HTML5 play list
};
inline constexpr size_t kConvertedSoundCount = 1000;
using ConvertedSoundTable = std::array<ConvertedSound, kConvertedSoundCount>;
uint16_t FindConvertedSound(std::string_view path, const ConvertedSoundTable& table);
// The file's record; nullptr when it was not converted.
ConvertedSound* ConvertedSoundRecord(std::string_view path, ConvertedSoundTable& table);
// Stores both in the first free record; 1 when the table is full (nothing stored).
int32_t AddConvertedSound(uint16_t soundId, std::string_view path, ConvertedSoundTable& table);

// Html5PngList := number, or list + "," + number.
void AppendHtml5PngNumber(std::string_view number);
// Html5JpgList likewise.
void AppendHtml5JpgNumber(std::string_view number);

// ---- Registry and system ----
// The machine-wide value "Language" under "SOFTWARE\Vantrel\QOV"; 0 when missing.
uint32_t ReadRegistryLanguage();
// 0 when .NET Framework 2.0 is installed, else 1.
int32_t IsDotNet20Missing();
// The Windows version class the engine branches on (0 not NT, 1 up to 5.0, 2 for 5.1 to 6.0,
// 3 for 6.1 and later), as the system layer reports it.
int32_t GetWindowsVersionClass();
// 1 when the file can be opened for reading (a folder is no file), else 0.
int32_t FileExists(std::string_view path);
// Handles the calling thread's pending messages (nothing waits in a headless build).
void PumpMessages();

// ---- Numbers, colours and sizes ----
// The C library's strtoul of the engine's 32-bit platform: leading white space, a sign, the base
// from the prefix when base is 0; saturates at 4294967295; "-1" reads as 4294967295.
uint32_t StrToUl(std::string_view text, int base, size_t* consumed = nullptr);
// colour 0x00BBGGRR.
void SplitColorRef(uint32_t colour, uint8_t& red, uint8_t& green, uint8_t& blue);
// value 0x00RRGGBB.
void SplitRgbValue(uint32_t value, uint8_t& red, uint8_t& green, uint8_t& blue);
// "<width>x<height>" (lower-case x, bases by prefix); at least 600 x 320; no "x" gives 600 x 320.
void ParseSizeText(std::string_view text, uint32_t& width, uint32_t& height);

// ---- White space: ' ' and '\t' .. '\r' ----
bool IsSpace(char c);
std::string_view TrimSpace(std::string_view s);  // without white space at both ends

// ---- Font name of one character ----
// True when the name equals one of the names, both sides trimmed of white space at both ends;
// the comparison is exact (case kept).
bool IsNameInList(std::string_view name, std::span<const std::string> names);

// The face without its surrounding double quotes; the default face for a backslash (the yen sign)
// in Japanese, and for a character the face lacks (asked of glyphmap's GetGlyphIndicesX when it
// is bound and the face is neither the default face nor one of the font-link names).
std::string ResolveCharFontName(std::string_view faceName, uint32_t charCode,
                                std::span<const std::string> fontLinkNames);

}  // namespace driver
