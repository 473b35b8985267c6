// Geometry and files of pictures and embedded movies: rotated boxes, the header of an SWF movie,
// the export's slide bitmaps, and pictures whose content repeats an earlier one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <string_view>

namespace driver {

// Replaces the box by the axis-aligned bounding box of the box rotated (degrees) about its centre.
void RotatedRectBounds(int16_t& x, int16_t& y, uint32_t& width, uint32_t& height,
                       uint16_t rotation);

// `count` bits (at most 32) from bit `bitPos` on, most significant first; bits past the end of the
// bytes read as 0.
uint32_t ReadBits(std::span<const uint8_t> bytes, uint64_t bitPos, uint32_t count);

// Version and stage size in pixels of an "FWS" or "CWS" movie: 0, or 1 when the file cannot be
// read, has another signature, is truncated or corrupt. On failure the outputs keep their values,
// except the version, which is set once the signature matched.
int32_t ReadMovieHeader(const std::string& path, uint8_t& version, int32_t& width, int32_t& height);

// Copies each "SLIDE" bitmap of the work folder (a ".bmp" name holding the slide number) to
// "SLD%05d.BMP" numbered from the first slide, and records the copies as temporary files.
void CopySlideBitmaps(const std::string& workFolder, uint32_t firstSlide);

// 1 when both files open and hold the same bytes; else 0.
int32_t FilesEqual(const std::string& pathA, const std::string& pathB);

// The 8 characters before the last 4 of a name ("...%08d.ext"), read as a decimal number.
uint32_t PictureNumberFromName(std::string_view name);

// The smallest number i below the file's own whose flag (flags[i - 1]) is set and whose file
// (same folder and extension, "%08d" of i) has the same content; 0 when none.
// sizes, when given, keeps the sizes of earlier files looked up before (-1: missing) between
// calls: the caller removes a path from it whenever it writes that path.
using PictureSizes = std::unordered_map<std::string, int64_t>;
uint32_t FindDuplicatePicture(const std::string& name, std::span<const int32_t> flags,
                              PictureSizes* sizes = nullptr);

}  // namespace driver
