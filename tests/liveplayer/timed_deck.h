// A timed deck for the timing checks: six slides of 640 x 360 at 15 frames per second, each on a
// timer of 2 s with no click, each a plain background of its own colour; a Fade into slide 2, a
// CombHorizontal into slide 4 and a Wheel4Spoke into slide 6 (Medium: 15 frames each), a 0.5 s
// tone of 440 Hz on slide 1 and of 880 Hz on slide 4 (slide sounds of the web-page export).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/conversion/conversion_util.h"
#include "tests/support/mediafiles.h"
#include "tests/support/pictures.h"

namespace timed_deck {

constexpr int32_t kWidth = 640, kHeight = 360;
constexpr int kSlides = 6;
constexpr double kFps = 15;
struct Colour {
  int r, g, b;
};
constexpr Colour kColours[kSlides] = {{220, 40, 40},  {40, 180, 40},  {40, 60, 220},
                                      {230, 210, 40}, {200, 40, 200}, {40, 200, 210}};
constexpr const char* kEffects[kSlides] = {nullptr, "Fade", nullptr, "CombHorizontal", nullptr,
                                           "Wheel4Spoke"};
// The slides with a tone, and its frequency.
constexpr int kToneSlides[] = {1, 4};
constexpr double kToneHz[] = {440, 880};

// Writes the deck's first `slides` slides into the root's work folder. An extra line takes the
// place of every line of its key (SLIDETIME for each slide), or, when there is none, comes among
// the header lines before DIVISION.
inline void Write(const conversion_test::Root& root, bool as3, int division,
                  const std::string& install, const std::vector<std::string>& extra = {},
                  int slides = kSlides) {
  const std::string files = root.work() + conversion_test::kFiles + "/";
  std::filesystem::create_directory(files);
  const std::string link =
      "<html><head><link rel=File-List\n href=\"./deck_files/filelist.xml\"></head></html>\n";
  conversion_test::WriteAll(root.work() + "convert.htm", link);
  conversion_test::WriteAll(root.work() + "convert2.htm", link);
  std::string list = "<xml>\n";
  for (int n = 1; n <= slides; ++n) {
    list += " <o:File HRef=\"slide000" + std::to_string(n) + ".htm\"/>\n";
    std::string body;
    for (size_t t = 0; t < std::size(kToneSlides); ++t) {
      if (kToneSlides[t] == n) {
        body = "<p:sound name=\"tone" + std::to_string(n) + "\" href=\"tone" + std::to_string(n) +
               ".wav\"></p:sound>\n";
        mediatest::WritePcmWav(files + "tone" + std::to_string(n) + ".wav",
                               mediatest::Sine(22050, 11025, kToneHz[t], 12000), 1, 22050, 16);
      }
    }
    conversion_test::WriteAll(files + "slide000" + std::to_string(n) + ".htm",
                              "<html><body>\n" + body + "</body></html>\n");
    const Colour& c = kColours[n - 1];
    const testsupport::Rgb plain{static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                 static_cast<uint8_t>(c.b)};
    testsupport::WriteTestJpeg(root.work() + "bg" + std::to_string(n) + ".jpg", kWidth, kHeight,
                               [plain](int, int) { return plain; });
  }
  conversion_test::WriteAll(files + "filelist.xml", list + "</xml>\n");

  std::vector<std::string> lines = {"LANGUAGE:1",
                                    "SILENTMODE:1",
                                    "LOGFILE:1",
                                    "LOGDIR:" + root.logs(),
                                    "INSTALLDIR:" + install,
                                    "TEMPDIR:" + root.work(),
                                    "PPTVERSION:140",
                                    "FPS:15",
                                    "SAMPLINGRATE:22",
                                    "SIZESCALE:10000",
                                    "SIZEWIDTH:" + std::to_string(kWidth),
                                    "SIZEHEIGHT:" + std::to_string(kHeight),
                                    "FLASHVERSION:1",
                                    std::string("ASVERSION:") + (as3 ? "1" : "0"),
                                    "SLIDESHOWADVANCEMODE:2",
                                    "SLIDECOUNT:" + std::to_string(slides),
                                    "DEBUG:0"};
  const size_t header = lines.size();
  lines.push_back("DIVISION:" + std::to_string(division));
  for (int n = 1; n <= slides; ++n) {
    lines.push_back("SLIDENUM:" + std::to_string(n));
    if (kEffects[n - 1] != nullptr) {
      lines.push_back(std::string("SLIDEEFFECT:") + kEffects[n - 1]);
      lines.push_back("SLIDESPEED:Medium");
    }
    lines.push_back("SLIDETIME:2");
    lines.push_back("BACKGROUND:" + root.work() + "bg" + std::to_string(n) + ".jpg");
    if (n == 1 || n == 4) lines.push_back("SLIDESOUND:tone" + std::to_string(n));
    lines.push_back("SLIDEEND");
  }
  for (const std::string& line : extra) {
    const std::string key = line.substr(0, line.find(':') + 1);
    bool replaced = false;
    for (std::string& l : lines) {
      if (l.rfind(key, 0) == 0) l = line, replaced = true;
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(header), line);
  }
  root.Describe(lines);
}

// The slide (1 to 6) whose colour a picture shows (nine tenths of its pixels within 40 of it per
// channel: a scaled picture's edge may take in what lies beside the view), 0 for black, -1 for
// anything else (a transition's mixed frames).
template <typename Picture>
int SlideShown(const Picture& p) {
  const size_t pixels = p.rgb.size() / 3;
  if (pixels == 0) return -1;
  for (int n = 0; n <= kSlides; ++n) {
    const Colour c = n == 0 ? Colour{0, 0, 0} : kColours[n - 1];
    size_t near = 0;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
      near += std::abs(p.rgb[i] - c.r) <= 40 && std::abs(p.rgb[i + 1] - c.g) <= 40 &&
              std::abs(p.rgb[i + 2] - c.b) <= 40;
    }
    if (near * 10 >= pixels * 9) return n;
  }
  return -1;
}

}  // namespace timed_deck
