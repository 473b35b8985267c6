// The output file pair (movie + HTML5 display-list twin) and the primitive writers that every
// SWF writer goes through: bytes, little-endian integers, bit fields, tag headers, display lines.
//
// Every writer has two forms of the same name: one appends to an in-memory tag body (`Bytes&`,
// always succeeds, returns 0) and one writes to the pair's movie file (returns 0, or 1 on a failed
// write). Tag writers build their body in memory and write the header from its real size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fs.h"

namespace swf {

using Bytes = std::vector<uint8_t>;

// One output file. A failed write is sticky: once set, every later write to the file is refused
// (returns 1) so a file never continues past a gap, and the conversion can report it.
struct OutputFile {
  platform::fs::File file;
  bool failed = false;
  std::string path;  // as opened by the openers below (for the failure's log line)
  bool IsOpen() const { return file.IsOpen(); }
};

// A movie (or sprite body, or tag stream) and its display-list twin. The twin is closed (not
// open) when there is none. Writers take the pair by reference; it owns both files.
// Placements kept back until the frame ends, one per depth (see placementhold.h).
struct PlacementHold {
  bool on = false;
  bool everyFrame = false;                      // on again after each ShowFrame
  std::vector<std::pair<int32_t, Bytes>> tags;  // depth, PlaceObject2 body; in order
};

struct MovieFilePair {
  OutputFile movie;
  OutputFile displayList;
  PlacementHold hold;
  bool MovieOpen() const { return movie.IsOpen(); }
  bool Failed() const { return movie.failed; }
};

// Pending bits of a bit-packed record: count 0..7, the bits left-aligned in pending (bit 7 first).
struct BitWriterState {
  int32_t count = 0;
  int32_t pending = 0;
};

// ---- Openers (never fail as a whole: test MovieOpen()) ----

// Name of the display-list twin of a movie name ("" when none): only while DisplayListEnabled is
// set and the text after the last "." is not exactly "swf"; the twin is the name + ".xml".
std::string DisplayListName(std::string_view movieName);

MovieFilePair CreateMovieFilePair(std::string_view movieName);  // create or truncate
// Open, creating when missing, without truncating; positioned at the start.
MovieFilePair OpenOrCreateMovieFilePair(std::string_view movieName);
// Open an existing movie (and twin) for writing without truncating.
MovieFilePair OpenExistingMovieFilePair(std::string_view movieName);
// As above, registering the movie and its twin in the work folder's temporary-file list.
MovieFilePair CreateTempMovieFilePair(std::string_view movieName, std::string_view workFolder);
MovieFilePair OpenExistingTempMovieFilePair(std::string_view movieName,
                                            std::string_view workFolder);
// Closes the movie; closes the twin when DisplayListEnabled is set.
void CloseMovieFilePair(MovieFilePair& pair);

// "%s%04d.xml" / "%s%04dmain.xml" of (base path, number), created or truncated.
OutputFile CreateHtml5DataFile(std::string_view basePath, int32_t number);
OutputFile CreateHtml5MainDataFile(std::string_view basePath, int32_t number);

// ---- Byte and bit writers ----

int32_t WriteU8(Bytes& out, uint8_t value);
int32_t WriteU16(Bytes& out, uint16_t value);
int32_t WriteU32(Bytes& out, uint32_t value);
int32_t WriteBytes(Bytes& out, const void* data, size_t size);
// The low n bits (1..32) of value, most significant first; bits above n are masked off.
int32_t WriteBits(Bytes& out, int32_t n, uint32_t value, BitWriterState* state);
int32_t FlushBits(Bytes& out, BitWriterState* state);

int32_t WriteU8(MovieFilePair& pair, uint8_t value);
int32_t WriteU16(MovieFilePair& pair, uint16_t value);
int32_t WriteU32(MovieFilePair& pair, uint32_t value);
int32_t WriteBytes(MovieFilePair& pair, const void* data, size_t size);
int32_t WriteBytes(MovieFilePair& pair, const Bytes& bytes);
int32_t WriteBits(MovieFilePair& pair, int32_t n, uint32_t value, BitWriterState* state);
int32_t FlushBits(MovieFilePair& pair, BitWriterState* state);

// Builds bytes with build(Bytes&) and writes them to the movie in one write.
template <typename Build>
int32_t WriteBuilt(MovieFilePair& pair, Build&& build) {
  Bytes bytes;
  build(bytes);
  return WriteBytes(pair, bytes);
}

// Raw write to one output file (sticky failure); 0 or 1.
int32_t WriteRaw(OutputFile& file, const void* data, size_t size);

// ---- Tag headers ----

// u16 code*64 + length below 63, else u16 code*64 + 63 and a u32 length.
int32_t WriteTagHeader(Bytes& out, uint16_t code, uint32_t length);
int32_t WriteTagHeader(MovieFilePair& pair, uint16_t code, uint32_t length);
// Always the long form (tags whose readers expect it, e.g. bitmap definitions).
int32_t WriteTagHeaderLong(Bytes& out, uint16_t code, uint32_t length);
int32_t WriteTagHeaderLong(MovieFilePair& pair, uint16_t code, uint32_t length);
// Header from the body's real size (short or long), then the body.
int32_t WriteTag(Bytes& out, uint16_t code, const Bytes& body);
int32_t WriteTag(MovieFilePair& pair, uint16_t code, const Bytes& body);
int32_t WriteTagLong(MovieFilePair& pair, uint16_t code, const Bytes& body);

// Copies src from its position to its end into the movie in 1024-byte blocks; 1 when a read or
// write fails or the bytes copied differ from expectedBytes (the length already declared).
int32_t CopyFileToMovie(MovieFilePair& pair, platform::fs::File& src, int64_t expectedBytes);

// ---- Display lines and text ----

// True while the display-list twin lines are written (EngineSettings::DisplayListEnabled).
bool DisplayListOn();
// The text and CR LF to the twin (ANSI); nothing and 0 when the pair has none.
int32_t WriteDisplayLine(MovieFilePair& pair, std::string_view line);
// The same converted to UTF-8.
int32_t WriteDisplayLineUtf8(MovieFilePair& pair, std::string_view line);
// A tag writer's line: written only while DisplayListOn(); the result never fails the tag.
void WriteTagDisplayLine(MovieFilePair& pair, std::string_view line);
// printf in the C locale (display lines and labels).
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

int32_t WriteTextLine(OutputFile& file, std::string_view text);      // text + CR LF
int32_t WriteTextLineUtf8(OutputFile& file, std::string_view text);  // as UTF-8
int32_t WriteText(OutputFile& file, std::string_view text);          // no line end

// ---- Memory readers and single-file writers ----

uint8_t ReadBufU8(const uint8_t* buffer, uint32_t* position, uint32_t limit);
uint16_t ReadBufU16(const uint8_t* buffer, uint32_t* position, uint32_t limit);
uint32_t ReadBufU32(const uint8_t* buffer, uint32_t* position, uint32_t limit);
int32_t StoreBufU8(uint8_t* buffer, uint8_t value, uint32_t* position, uint32_t limit);
// Nonzero when written (the sense of the system's write call).
int32_t PutFileU8(OutputFile& file, uint8_t value);
int32_t PutFileU16(OutputFile& file, uint16_t value);
int32_t PutFileU32(OutputFile& file, uint32_t value);

// ---- Numbers and files ----

// Field value of a signed difference a - b in 16 bits (two's complement; masked to 16 bits).
uint32_t EncodeDelta16(int32_t a, int32_t b);
// The same in 17 bits; a difference beyond -65536..65535 is clamped and logged.
uint32_t EncodeDelta17(int32_t a, int32_t b);
// A signed value as an n-bit two's complement field (n 1..32); values beyond the field are
// clamped to its range and logged with `what`.
uint32_t SignedField(int64_t value, int32_t bits, std::string_view what);
// A C text held in a string_view: the bytes before its first zero.
std::string_view UpToZero(std::string_view text);
// A double truncated toward zero (NaN 0; beyond +-2^53 clamped), for twips and fixed point.
int64_t TruncateToInt64(double value);
// ceil(n * 1.01) + 12: output size for a zlib compression of n bytes.
uint32_t CompressBound(uint32_t n);
// Size of a file; 0 when it cannot be opened.
uint32_t GetFileSizeOrZero(std::string_view name);
uint32_t GetFileSizeByName(std::string_view name);

}  // namespace swf
