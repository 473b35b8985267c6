#include "engine/swf/output.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "engine/core/textconv.h"
#include "engine/core/writefailure.h"
#include "engine/swf/placementhold.h"

namespace swf {

namespace {

using platform::fs::File;

// A file that cannot be opened for writing fails the conversion; an existing file opened to be
// patched is only missing when it was never written.
void OpenOutput(OutputFile& out, std::string_view name, File::Mode mode) {
  out.failed = false;
  out.path = name;
  if (!out.file.Open(name, mode) && (mode != File::Mode::ReadWrite || platform::fs::Exists(name))) {
    driver::NoteWriteFailure(name);
  }
}

MovieFilePair OpenPair(std::string_view movieName, File::Mode mode) {
  MovieFilePair pair;
  OpenOutput(pair.movie, movieName, mode);
  // The twin is opened even when the movie failed: callers test only the movie.
  std::string twin = DisplayListName(movieName);
  if (!twin.empty()) OpenOutput(pair.displayList, twin, mode);
  return pair;
}

// Open for writing without truncating, creating the file when missing; positioned at the start
// (not in append mode: callers may patch in place after seeking).
void OpenOrCreate(OutputFile& out, const std::string& name) {
  out.failed = false;
  out.path = name;
  if (out.file.Open(name, File::Mode::ReadWrite)) return;
  if (platform::fs::Exists(name) || !out.file.Open(name, File::Mode::Write)) {
    driver::NoteWriteFailure(name);
  }
}

}  // namespace

// ---- Openers ----

std::string DisplayListName(std::string_view movieName) {
  if (driver::Settings().DisplayListEnabled == 0) return {};
  size_t dot = movieName.rfind('.');
  std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : movieName.substr(dot + 1);
  if (ext == "swf") return {};
  std::string name(movieName);
  name += ".xml";
  return name;
}

MovieFilePair CreateMovieFilePair(std::string_view movieName) {
  return OpenPair(movieName, File::Mode::Write);
}

MovieFilePair OpenOrCreateMovieFilePair(std::string_view movieName) {
  MovieFilePair pair;
  OpenOrCreate(pair.movie, std::string(movieName));
  std::string twin = DisplayListName(movieName);
  if (!twin.empty()) OpenOrCreate(pair.displayList, twin);
  return pair;
}

MovieFilePair OpenExistingMovieFilePair(std::string_view movieName) {
  return OpenPair(movieName, File::Mode::ReadWrite);
}

namespace {

// The movie is registered whether or not it opened; the twin only when it was opened.
void RegisterPair(const MovieFilePair& pair, std::string_view movieName,
                  std::string_view workFolder) {
  const std::string folder(workFolder);
  const std::string movie(movieName);
  if (driver::IsTempFileUnlisted(movie, folder) != 0) driver::RegisterTempFile(movie, folder);
  if (pair.displayList.IsOpen()) {
    const std::string twin = movie + ".xml";
    if (driver::IsTempFileUnlisted(twin, folder) != 0) driver::RegisterTempFile(twin, folder);
  }
}

}  // namespace

MovieFilePair CreateTempMovieFilePair(std::string_view movieName, std::string_view workFolder) {
  MovieFilePair pair = CreateMovieFilePair(movieName);
  RegisterPair(pair, movieName, workFolder);
  return pair;
}

MovieFilePair OpenExistingTempMovieFilePair(std::string_view movieName,
                                            std::string_view workFolder) {
  MovieFilePair pair = OpenExistingMovieFilePair(movieName);
  RegisterPair(pair, movieName, workFolder);
  return pair;
}

void CloseMovieFilePair(MovieFilePair& pair) {
  pair.movie.file.Close();
  if (driver::Settings().DisplayListEnabled != 0 && pair.displayList.IsOpen()) {
    pair.displayList.file.Close();
  }
}

OutputFile CreateHtml5DataFile(std::string_view basePath, int32_t number) {
  OutputFile out;
  OpenOutput(out, std::string(basePath) + Format("%04d.xml", number), File::Mode::Write);
  return out;
}

OutputFile CreateHtml5MainDataFile(std::string_view basePath, int32_t number) {
  OutputFile out;
  OpenOutput(out, std::string(basePath) + Format("%04dmain.xml", number), File::Mode::Write);
  return out;
}

// ---- Byte and bit writers ----

int32_t WriteU8(Bytes& out, uint8_t value) {
  out.push_back(value);
  return 0;
}

int32_t WriteU16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
  return 0;
}

int32_t WriteU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return 0;
}

int32_t WriteBytes(Bytes& out, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (size > 0) out.insert(out.end(), p, p + size);
  return 0;
}

int32_t WriteBits(Bytes& out, int32_t n, uint32_t value, BitWriterState* state) {
  if (n <= 0) return 0;
  if (n > 32) {
    driver::LogError("bit field wider than 32 bits");
    n = 32;
  }
  // Bits above n would spill into the bits already pending.
  uint64_t v = n == 32 ? value : (value & ((uint32_t{1} << n) - 1));
  int32_t c = state->count;
  uint32_t p = static_cast<uint32_t>(state->pending) & 0xFF;
  if (c + n < 8) {
    state->pending = static_cast<int32_t>((p | (v << (8 - c - n))) & 0xFF);
    state->count = c + n;
    return 0;
  }
  int32_t r = c + n - 8;
  out.push_back(static_cast<uint8_t>((p | (v >> r)) & 0xFF));
  v &= (uint64_t{1} << r) - 1;
  while (r >= 8) {
    r -= 8;
    out.push_back(static_cast<uint8_t>((v >> r) & 0xFF));
    v &= (uint64_t{1} << r) - 1;
  }
  state->pending = r == 0 ? 0 : static_cast<int32_t>((v << (8 - r)) & 0xFF);
  state->count = r;
  return 0;
}

int32_t FlushBits(Bytes& out, BitWriterState* state) {
  if (state->count > 0) out.push_back(static_cast<uint8_t>(state->pending & 0xFF));
  state->count = 0;
  state->pending = 0;
  return 0;
}

int32_t WriteRaw(OutputFile& file, const void* data, size_t size) {
  if (file.failed) return 1;
  if (!file.IsOpen() || !file.file.Write(data, size)) {
    // A file that never opened was reported by its opener.
    if (file.IsOpen()) driver::NoteWriteFailure(file.path.empty() ? "an output file" : file.path);
    file.failed = true;
    return 1;
  }
  return 0;
}

int32_t WriteU8(MovieFilePair& pair, uint8_t value) { return WriteRaw(pair.movie, &value, 1); }

int32_t WriteU16(MovieFilePair& pair, uint16_t value) {
  Bytes b;
  WriteU16(b, value);
  return WriteBytes(pair, b);
}

int32_t WriteU32(MovieFilePair& pair, uint32_t value) {
  Bytes b;
  WriteU32(b, value);
  return WriteBytes(pair, b);
}

int32_t WriteBytes(MovieFilePair& pair, const void* data, size_t size) {
  return WriteRaw(pair.movie, data, size);
}

int32_t WriteBytes(MovieFilePair& pair, const Bytes& bytes) {
  return WriteRaw(pair.movie, bytes.data(), bytes.size());
}

int32_t WriteBits(MovieFilePair& pair, int32_t n, uint32_t value, BitWriterState* state) {
  Bytes b;
  WriteBits(b, n, value, state);
  return b.empty() ? 0 : WriteBytes(pair, b);
}

int32_t FlushBits(MovieFilePair& pair, BitWriterState* state) {
  Bytes b;
  FlushBits(b, state);
  return b.empty() ? 0 : WriteBytes(pair, b);
}

// ---- Tag headers ----

int32_t WriteTagHeader(Bytes& out, uint16_t code, uint32_t length) {
  if (length < 63) return WriteU16(out, static_cast<uint16_t>(code * 64 + length));
  return WriteTagHeaderLong(out, code, length);
}

int32_t WriteTagHeaderLong(Bytes& out, uint16_t code, uint32_t length) {
  WriteU16(out, static_cast<uint16_t>(code * 64 + 63));
  return WriteU32(out, length);
}

int32_t WriteTagHeader(MovieFilePair& pair, uint16_t code, uint32_t length) {
  Bytes b;
  WriteTagHeader(b, code, length);
  return WriteBytes(pair, b);
}

int32_t WriteTagHeaderLong(MovieFilePair& pair, uint16_t code, uint32_t length) {
  Bytes b;
  WriteTagHeaderLong(b, code, length);
  return WriteBytes(pair, b);
}

int32_t WriteTag(Bytes& out, uint16_t code, const Bytes& body) {
  WriteTagHeader(out, code, static_cast<uint32_t>(body.size()));
  return WriteBytes(out, body.data(), body.size());
}

int32_t WriteTag(MovieFilePair& pair, uint16_t code, const Bytes& body) {
  if (TakenByPlacementHold(pair, code, body)) return 0;
  Bytes tag;
  tag.reserve(body.size() + 6);
  WriteTag(tag, code, body);
  return WriteBytes(pair, tag);
}

int32_t WriteTagLong(MovieFilePair& pair, uint16_t code, const Bytes& body) {
  Bytes tag;
  tag.reserve(body.size() + 6);
  WriteTagHeaderLong(tag, code, static_cast<uint32_t>(body.size()));
  WriteBytes(tag, body.data(), body.size());
  return WriteBytes(pair, tag);
}

int32_t CopyFileToMovie(MovieFilePair& pair, platform::fs::File& src, int64_t expectedBytes) {
  char block[1024];
  int64_t copied = 0;
  for (;;) {
    size_t got = src.Read(block, sizeof block);
    if (got == 0) break;
    if (WriteBytes(pair, block, got) != 0) return 1;
    copied += static_cast<int64_t>(got);
    if (got < sizeof block) break;
  }
  if (copied != expectedBytes) {
    driver::LogError("copied file is shorter or longer than its declared length");
    pair.movie.failed = true;  // the tag length already written no longer holds
    return 1;
  }
  return 0;
}

// ---- Display lines and text ----

bool DisplayListOn() { return driver::Settings().DisplayListEnabled != 0; }

std::string Format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  big.resize(static_cast<size_t>(n));
  return big;
}

int32_t WriteText(OutputFile& file, std::string_view text) {
  if (!file.IsOpen()) return 0;
  return WriteRaw(file, text.data(), text.size());
}

int32_t WriteTextLine(OutputFile& file, std::string_view text) {
  if (!file.IsOpen()) return 0;
  std::string line(text);
  line += "\r\n";
  return WriteRaw(file, line.data(), line.size());
}

int32_t WriteTextLineUtf8(OutputFile& file, std::string_view text) {
  if (!file.IsOpen()) return 0;
  std::string line(text);
  line += "\r\n";
  // The converted line, its CR LF and the terminating zero must fit in 4096 bytes.
  std::vector<char> buffer(4096, '\0');
  int32_t stored = driver::AnsiToUtf8(line.c_str(), buffer.data(), 4096);
  if (stored <= 0) return 1;
  return WriteRaw(file, buffer.data(), static_cast<size_t>(stored - 1));
}

int32_t WriteDisplayLine(MovieFilePair& pair, std::string_view line) {
  return WriteTextLine(pair.displayList, line);
}

int32_t WriteDisplayLineUtf8(MovieFilePair& pair, std::string_view line) {
  return WriteTextLineUtf8(pair.displayList, line);
}

void WriteTagDisplayLine(MovieFilePair& pair, std::string_view line) {
  if (DisplayListOn()) WriteDisplayLine(pair, line);
}

// ---- Memory readers and single-file writers ----

uint8_t ReadBufU8(const uint8_t* buffer, uint32_t* position, uint32_t limit) {
  if (*position >= limit) return 0;
  return buffer[(*position)++];
}

uint16_t ReadBufU16(const uint8_t* buffer, uint32_t* position, uint32_t limit) {
  uint32_t p = *position;
  if (uint64_t{p} + 1 >= limit) return 0;
  *position = p + 2;
  return static_cast<uint16_t>(buffer[p] | (buffer[p + 1] << 8));
}

uint32_t ReadBufU32(const uint8_t* buffer, uint32_t* position, uint32_t limit) {
  uint32_t p = *position;
  if (uint64_t{p} + 3 >= limit) return 0;
  *position = p + 4;
  return uint32_t{buffer[p]} | (uint32_t{buffer[p + 1]} << 8) | (uint32_t{buffer[p + 2]} << 16) |
         (uint32_t{buffer[p + 3]} << 24);
}

int32_t StoreBufU8(uint8_t* buffer, uint8_t value, uint32_t* position, uint32_t limit) {
  if (*position < limit) buffer[(*position)++] = value;
  return 0;
}

int32_t PutFileU8(OutputFile& file, uint8_t value) {
  return WriteRaw(file, &value, 1) == 0 ? 1 : 0;
}

int32_t PutFileU16(OutputFile& file, uint16_t value) {
  Bytes b;
  WriteU16(b, value);
  return WriteRaw(file, b.data(), b.size()) == 0 ? 1 : 0;
}

int32_t PutFileU32(OutputFile& file, uint32_t value) {
  Bytes b;
  WriteU32(b, value);
  return WriteRaw(file, b.data(), b.size()) == 0 ? 1 : 0;
}

// ---- Numbers and files ----

uint32_t SignedField(int64_t value, int32_t bits, std::string_view what) {
  if (bits <= 0) return 0;
  if (bits > 32) bits = 32;
  const int64_t lo = -(int64_t{1} << (bits - 1));
  const int64_t hi = (int64_t{1} << (bits - 1)) - 1;
  if (value < lo || value > hi) {
    driver::LogError(std::string(what) + " " + std::to_string(value) + " does not fit " +
                     std::to_string(bits) + " bits; clamped");
    value = value < lo ? lo : hi;
  }
  uint64_t mask = bits == 32 ? 0xFFFFFFFFull : ((uint64_t{1} << bits) - 1);
  return static_cast<uint32_t>(static_cast<uint64_t>(value) & mask);
}

uint32_t EncodeDelta16(int32_t a, int32_t b) {
  int64_t d = int64_t{a} - b;
  // Callers may pass 16-bit samples as unsigned values (0..65535); those keep their bits.
  if (d < -32768 || d > 65535) {
    driver::LogError("16-bit delta " + std::to_string(d) + " out of range; masked");
  }
  return static_cast<uint32_t>(static_cast<uint64_t>(d) & 0xFFFF);
}

uint32_t EncodeDelta17(int32_t a, int32_t b) {
  return SignedField(int64_t{a} - b, 17, "17-bit delta");
}

std::string_view UpToZero(std::string_view text) {
  size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

int64_t TruncateToInt64(double value) {
  constexpr double kLimit = 9007199254740992.0;  // 2^53
  if (std::isnan(value)) return 0;
  if (value > kLimit) return static_cast<int64_t>(kLimit);
  if (value < -kLimit) return -static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(value);
}

uint32_t CompressBound(uint32_t n) {
  double bound = std::ceil(static_cast<double>(n) * 1.01) + 12.0;
  return static_cast<uint32_t>(bound);
}

uint32_t GetFileSizeOrZero(std::string_view name) {
  File f;
  if (!f.Open(name, File::Mode::Read)) return 0;
  int64_t size = f.Size();
  return size < 0 ? 0 : static_cast<uint32_t>(size);
}

uint32_t GetFileSizeByName(std::string_view name) { return GetFileSizeOrZero(name); }

}  // namespace swf
