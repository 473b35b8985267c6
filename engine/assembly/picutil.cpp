#include "engine/assembly/picutil.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/tempfiles.h"
#include "engine/core/utils.h"
#include "engine/core/writefailure.h"
#include "platform/asciicase.h"
#include "platform/fs.h"

namespace driver {
namespace {

using platform::fs::File;

// Truncation toward zero to 16 bits, as the engine's 32-bit conversion does it: out-of-range
// values (and NaN) become the integer indefinite 0x80000000, whose low 16 bits are 0.
int16_t TruncateToInt16(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  return static_cast<int16_t>(static_cast<int32_t>(v));
}

int64_t SignExtend(uint32_t value, uint32_t bits) {
  if (bits == 0) return 0;
  const uint64_t sign = uint64_t{1} << (bits - 1);
  return static_cast<int64_t>((value ^ sign)) - static_cast<int64_t>(sign);
}

// The frame rectangle takes 5 + 4 * 31 bits at most.
constexpr size_t kRectBytes = (5 + 4 * 31 + 7) / 8;
// No deflate stream expands by more than this factor.
constexpr uint64_t kMaxInflateRatio = 1032;

// Inflates the start of the zlib stream that follows in the file into out; the number of bytes
// produced, or -1 when the stream is damaged or ends before `want` bytes and before its end.
int64_t InflateStart(File& file, uint8_t* out, size_t want) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return -1;
  std::array<uint8_t, 4096> in{};
  z.next_out = out;
  z.avail_out = static_cast<uInt>(want);
  int rc = Z_OK;
  while (z.avail_out > 0) {
    if (z.avail_in == 0) {
      const size_t n = file.Read(in.data(), in.size());
      if (n == 0) break;  // the file ends inside the stream
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
    }
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR only asks for more input; with input left it is a stall.
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_in == 0)) break;
  }
  const size_t produced = want - z.avail_out;
  inflateEnd(&z);
  if (rc == Z_STREAM_END || produced == want) return static_cast<int64_t>(produced);
  return -1;
}

bool EndsWithBmp(std::string_view name) { return platform::EndsWithIgnoreAsciiCase(name, ".bmp"); }

std::string Join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (!out.empty() && platform::fs::LastSeparator(out) != out.size() - 1) out += '/';
  out += name;
  return out;
}

}  // namespace

void RotatedRectBounds(int16_t& x, int16_t& y, uint32_t& width, uint32_t& height,
                       uint16_t rotation) {
  const double theta = rotation * 3.1415926535 / 180;
  const double cosT = std::cos(theta);
  const double sinT = std::sin(theta);
  // The centre uses the integer halves, the corners the exact ones.
  const double cx = static_cast<double>(int64_t{x} + width / 2);
  const double cy = static_cast<double>(int64_t{y} + height / 2);
  const double hw = width / 2.0;
  const double hh = height / 2.0;
  const double offsets[4][2] = {{hw, -hh}, {hw, hh}, {-hw, hh}, {-hw, -hh}};

  int minX = INT16_MAX, maxX = INT16_MIN, minY = INT16_MAX, maxY = INT16_MIN;
  for (const auto& d : offsets) {
    const int px = TruncateToInt16(cx + d[0] * cosT - d[1] * sinT);
    const int py = TruncateToInt16(cy + d[0] * sinT + d[1] * cosT);
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  x = static_cast<int16_t>(minX);
  y = static_cast<int16_t>(minY);
  width = static_cast<uint32_t>(maxX - minX);
  height = static_cast<uint32_t>(maxY - minY);
}

uint32_t ReadBits(std::span<const uint8_t> bytes, uint64_t bitPos, uint32_t count) {
  count = std::min<uint32_t>(count, 32);
  uint32_t value = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t bit = bitPos + i;
    const uint64_t index = bit / 8;
    uint32_t b = 0;
    if (index < bytes.size()) b = (bytes[index] >> (7 - bit % 8)) & 1u;
    value = (value << 1) | b;
  }
  return value;
}

int32_t ReadMovieHeader(const std::string& path, uint8_t& version, int32_t& width,
                        int32_t& height) {
  File file;
  if (!file.Open(path, File::Mode::Read) || platform::fs::IsDirectory(path)) return 1;
  uint8_t head[8];
  if (file.Read(head, sizeof head) != sizeof head) return 1;
  if ((head[0] != 'F' && head[0] != 'C') || head[1] != 'W' || head[2] != 'S') return 1;
  version = head[3];
  const uint32_t length = static_cast<uint32_t>(head[4]) | (static_cast<uint32_t>(head[5]) << 8) |
                          (static_cast<uint32_t>(head[6]) << 16) |
                          (static_cast<uint32_t>(head[7]) << 24);
  if (length < 8) return 1;
  const uint64_t bodyLength = length - 8;
  const int64_t fileSize = file.Size();
  if (fileSize < 8) return 1;
  const uint64_t rest = static_cast<uint64_t>(fileSize) - 8;

  // Only the frame rectangle is needed: never more than its bytes are read or inflated.
  std::array<uint8_t, kRectBytes> body{};
  const size_t want = static_cast<size_t>(std::min<uint64_t>(bodyLength, body.size()));
  size_t have = 0;
  if (head[0] == 'F') {
    if (rest < bodyLength) return 1;  // the body is shorter than the header says
    have = file.Read(body.data(), want);
    if (have != want) return 1;
  } else {
    if (bodyLength > rest * kMaxInflateRatio) return 1;  // no stream of this size inflates so far
    const int64_t produced = InflateStart(file, body.data(), want);
    if (produced < 0) return 1;
    have = static_cast<size_t>(produced);
  }

  if (have == 0) return 1;
  const uint32_t n = body[0] >> 3;
  if (5 + 4 * static_cast<uint64_t>(n) > have * uint64_t{8}) return 1;  // rectangle past the end
  const std::span<const uint8_t> bytes(body.data(), have);
  const int64_t xMin = SignExtend(ReadBits(bytes, 5, n), n);
  const int64_t xMax = SignExtend(ReadBits(bytes, 5 + n, n), n);
  const int64_t yMin = SignExtend(ReadBits(bytes, 5 + 2 * uint64_t{n}, n), n);
  const int64_t yMax = SignExtend(ReadBits(bytes, 5 + 3 * uint64_t{n}, n), n);
  width = static_cast<int32_t>(xMax / 20 - xMin / 20);
  height = static_cast<int32_t>(yMax / 20 - yMin / 20);
  return 0;
}

void CopySlideBitmaps(const std::string& workFolder, uint32_t firstSlide) {
  // The export names the folder; look it up without case before making our own.
  std::string slideFolder = platform::fs::FindCaseInsensitive(Join(workFolder, "SLIDE"));
  if (slideFolder.empty() || !platform::fs::IsDirectory(slideFolder)) {
    slideFolder = Join(workFolder, "SLIDE");
    platform::fs::MakeDir(slideFolder);
  }
  for (const std::string& name : platform::fs::ListDir(slideFolder)) {
    if (!EndsWithBmp(name)) continue;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
    const size_t digit = stem.find_first_of("0123456789");
    if (digit == std::string_view::npos) continue;
    const uint32_t number = StrToUl(stem.substr(digit), 10);
    const std::string source = Join(slideFolder, name);
    // Only plain files of the export: a symlink could lead anywhere.
    if (!platform::fs::IsRegularFile(source)) continue;
    char target[32];
    std::snprintf(target, sizeof target, "SLD%05d.BMP",
                  static_cast<int32_t>(number - firstSlide + 1));
    const std::string copy = Join(workFolder, target);
    if (!platform::fs::CopyFile(source, copy, true)) driver::NoteWriteFailure(copy);
    RegisterTempFile(copy, workFolder);
  }
}

int32_t FilesEqual(const std::string& pathA, const std::string& pathB) {
  if (platform::fs::IsDirectory(pathA) || platform::fs::IsDirectory(pathB)) return 0;
  File a, b;
  if (!a.Open(pathA, File::Mode::Read) || !b.Open(pathB, File::Mode::Read)) return 0;
  const int64_t sizeA = a.Size();
  if (sizeA < 0 || sizeA != b.Size()) return 0;
  std::array<char, 1024> blockA{}, blockB{};
  for (;;) {
    const size_t n = a.Read(blockA.data(), blockA.size());
    if (b.Read(blockB.data(), n) != n) return 0;
    if (std::memcmp(blockA.data(), blockB.data(), n) != 0) return 0;
    if (n < blockA.size()) return 1;  // the last block matched
  }
}

uint32_t PictureNumberFromName(std::string_view name) {
  if (name.size() < 4) return 0;
  const size_t end = name.size() - 4;
  const size_t start = end >= 8 ? end - 8 : 0;
  return StrToUl(name.substr(start, end - start), 10);
}

uint32_t FindDuplicatePicture(const std::string& name, std::span<const int32_t> flags,
                              PictureSizes* sizes) {
  const uint32_t own = PictureNumberFromName(name);
  if (own <= 1 || name.size() < 4) return 0;
  const std::string prefix = name.substr(0, name.size() >= 12 ? name.size() - 12 : 0);
  const std::string extension = name.substr(name.size() - 4);
  // Only files of the same size can hold the same bytes: a size look-up is far cheaper than
  // opening both files, and most earlier pictures differ in size.
  const int64_t size = platform::fs::FileSize(name);
  if (size < 0) return 0;  // no file of its own: nothing can equal it
  for (uint32_t i = 1; i < own && i - 1 < flags.size(); ++i) {
    if (flags[i - 1] == 0) continue;
    char number[16];
    std::snprintf(number, sizeof number, "%08u", i);
    const std::string earlier = prefix + number + extension;
    // Every slide looks at every earlier picture: their sizes are looked up once.
    int64_t earlierSize = 0;
    if (sizes == nullptr) {
      earlierSize = platform::fs::FileSize(earlier);
    } else if (auto known = sizes->find(earlier); known != sizes->end()) {
      earlierSize = known->second;
    } else {
      earlierSize = platform::fs::FileSize(earlier);
      sizes->emplace(earlier, earlierSize);
    }
    if (earlierSize != size) continue;
    if (FilesEqual(earlier, name)) return i;
  }
  return 0;
}

}  // namespace driver
