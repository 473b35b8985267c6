// The MP4 encoder: a movie becomes an MP4 file with H.264 video (libx264, at the size, frame rate
// and bit rate of the profile its size chooses) and AAC sound (44100 Hz stereo); a WAV sound track
// becomes an M4A file (AAC only, in an MP4 container). The output appears only when it is whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace clipencoder {

constexpr size_t kArgumentCount = 7;

struct H264Profile {
  int32_t profile;  // 66 baseline, 77 main
  int32_t rateNum;
  int32_t rateDen;
  int32_t width;
  int32_t height;
  int32_t bitRate;
};
extern const H264Profile kH264Profiles[7];

// The profile entry of a picture size and mode: 0; 3 above 176 x 144; 1 above 320 x 240; 4 above
// 352 x 288; -1 (no video) in mode 2.
int32_t ChooseProfile(int32_t width, int32_t height, int32_t mode);

// C library atoi: leading white space, a sign, the leading digits; 0 without any.
int32_t ReadNumber(const std::string& text);

// Transcodes input into output (an MP4 container): the profile's video unless it is -1, AAC sound
// from the input's track, or from the silence file when the input has none and one is named.
// false with a text on failure.
bool TranscodeToMp4(const std::string& input, const std::string& output, int32_t profile,
                    const std::string& silence, std::string& error, FILE* console);

// The program: the seven arguments (ANSI); prints to console. Exit code: 0 done, 1 a wrong number
// of arguments, 2 the encoding failed.
int32_t Run(const std::vector<std::string>& args, FILE* console);

}  // namespace clipencoder
