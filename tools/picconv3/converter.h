// The converter program of libpicconv3: one operation per run, given as its number and its
// fields (ANSI texts). Exit code 0 when the operation's files were written, 2 when one of them
// could not be written (no room, a write error), else 1 (the source cannot be read, bad fields).
//   0, 2, 3  source PNG, target JPEG, alpha file, quality, colour bitmap, reply file: the JPEG,
//            the picture's alpha plane and colour bitmap (as picconv's png2jpg writes them) and
//            the reply: width and height, one decimal number a line
//   1, 4     source PNG, target: the picture as a plain 8-bit RGBA PNG (the HTML5 copy)
//   5        source PNG, target, size value: the picture resized by value / 10000 (at least
//            1 x 1 pixel) as an RGBA PNG
//   6        source BMP, target JPEG, width, height, quality: picconv's bmp2jpg
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picconv3prog {

inline constexpr int32_t kNotWritten = 2;

int32_t RunOperation(const std::vector<std::string>& arguments);

}  // namespace picconv3prog
