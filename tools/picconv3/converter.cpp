/*
 * Runs one picture operation per call: RunOperation picks a handler by the first argument and
 * passes it the rest, so f[0] in a handler is the first field. Each handler checks its field count
 * and numbers before it touches a file. PNG and reply outputs go through WriteWhole, while the
 * JPEG operations leave their pictures to picconv. Write failures stay apart from bad input as
 * kNotWritten.
 */
#include "tools/picconv3/converter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "helpers/picconv/picconv.h"
#include "helpers/picconv/raster.h"
#include "platform/fs.h"
#include "platform/system.h"

namespace picconv3prog {
namespace {

constexpr size_t kMaxInputBytes = size_t{256} << 20;

// A decimal number, the whole argument; false for anything else.
bool Number(const std::string& text, int64_t& value) {
  // The longest 64-bit decimal, the minimum with its sign, has 20 characters.
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old value would reject a good
  // number.
  errno = 0;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0) return false;
  value = n;
  return true;
}

// Written beside the target, then renamed over it: a failed run leaves no half file.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  // The process id keeps two runs on the same target apart: out.png becomes out.png~4711.tmp in
  // process 4711.
  const std::string temp =
      path + "~" + std::to_string(platform::system::CurrentProcessId()) + ".tmp";
  if (platform::fs::WriteFile(temp, bytes) && platform::fs::Rename(temp, path)) return true;
  platform::fs::RemoveFile(temp);
  return false;
}

bool LoadPng(const std::string& path, picconv::Image& image) {
  std::string bytes;
  return platform::fs::IsRegularFile(path) && platform::fs::ReadFile(path, bytes, kMaxInputBytes) &&
         picconv::DecodePng(bytes, image);
}

// The reply file is written last, so it appears only after png2jpg succeeded; if the reply fails,
// the pictures already written stay.
int32_t PngToJpeg(const std::vector<std::string>& f) {
  int64_t quality = 0;
  if (f.size() != 6 || !Number(f[3], quality)) return 1;
  int32_t width = 0, height = 0;
  int16_t alpha = 0;
  const int32_t rc = png2jpg(&width, &height, f[0].c_str(), f[1].c_str(), f[2].c_str(),
                             static_cast<int32_t>(quality), &alpha, f[4].c_str());
  if (rc != picconv::kOk) return rc == picconv::kWriteFailed ? kNotWritten : 1;
  return WriteWhole(f[5], std::to_string(width) + "\n" + std::to_string(height) + "\n")
             ? 0
             : kNotWritten;
}

// The picture is decoded and encoded again, not copied byte for byte, so a source that does not
// decode fails with 1.
int32_t PngCopy(const std::vector<std::string>& f) {
  picconv::Image image;
  std::string out;
  if (f.size() != 2 || !LoadPng(f[0], image) || !picconv::EncodePng(image, out)) return 1;
  return WriteWhole(f[1], out) ? 0 : kNotWritten;
}

int32_t PngResize(const std::vector<std::string>& f) {
  int64_t size = 0;
  picconv::Image image;
  if (f.size() != 3 || !Number(f[2], size) || size <= 0 || !LoadPng(f[0], image)) return 1;
  // Division rounds down: 640 x 480 with size 5000 gives 320 x 240, and 3 x 3 with size 100 gives
  // 0 and is raised to 1 x 1.
  const int64_t w = std::max<int64_t>(1, int64_t{image.width} * size / 10000);
  const int64_t h = std::max<int64_t>(1, int64_t{image.height} * size / 10000);
  // Checked while the sizes are still 64-bit, before they are narrowed for Resize.
  if (!picconv::SizeAllowed(w, h)) return 1;
  picconv::Image resized;
  std::string out;
  // An unchanged size skips resampling; image is moved from here and must not be read afterwards.
  if (w == image.width && h == image.height) {
    resized = std::move(image);
  } else if (!picconv::Resize(image, static_cast<int32_t>(w), static_cast<int32_t>(h), resized)) {
    return 1;
  }
  if (!picconv::EncodePng(resized, out)) return 1;
  return WriteWhole(f[1], out) ? 0 : kNotWritten;
}

int32_t BmpToJpeg(const std::vector<std::string>& f) {
  int64_t width = 0, height = 0, quality = 0;
  if (f.size() != 5 || !Number(f[2], width) || !Number(f[3], height) || !Number(f[4], quality)) {
    return 1;
  }
  const int32_t rc = bmp2jpg(f[0].c_str(), f[1].c_str(), static_cast<int32_t>(width),
                             static_cast<int32_t>(height), static_cast<int32_t>(quality), 1);
  if (rc == picconv::kOk) return 0;
  return rc == picconv::kWriteFailed ? kNotWritten : 1;
}

}  // namespace

int32_t RunOperation(const std::vector<std::string>& arguments) {
  // Also keeps begin() + 1 below within the vector.
  if (arguments.empty()) return 1;
  const std::vector<std::string> fields(arguments.begin() + 1, arguments.end());
  const std::string& op = arguments[0];
  if (op == "0" || op == "2" || op == "3") return PngToJpeg(fields);
  if (op == "1" || op == "4") return PngCopy(fields);
  if (op == "5") return PngResize(fields);
  if (op == "6") return BmpToJpeg(fields);
  return 1;
}

}  // namespace picconv3prog
