// The example deck with buttons that share their resources: on slide 1 two invisible shapes with
// one click sound, one text with two runs of that click sound, and two texts linking to one
// address; on slide 4 (the last) a text whose character jumps to the next slide, which does not
// exist. Shared by the conversion test and the real player's test.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/conversion/conversion_util.h"

namespace shared_buttons_deck {

// The shapes' boxes (pixels of the 960 x 540 slide).
constexpr int kShapeLeft[2] = {100, 400};
constexpr int kShapeTop = 420, kShapeWidth = 200, kShapeHeight = 100;

inline std::vector<std::string> Character(char letter, int left, int top, const std::string& link) {
  return {std::string("CHAR:") + letter,
          "ASCII:" + std::to_string(letter),
          "FONTNAME:Arial",
          "FONTSIZE:24",
          "COLOR:0",
          "CHARTOP:" + std::to_string(top),
          "CHARLEFT:" + std::to_string(left),
          "CHARHEIGHT:28",
          "CHARWIDTH:16",
          link,
          "CHAREND"};
}

inline std::vector<std::string> Text(int zOrder, int left, int top,
                                     const std::vector<std::pair<char, std::string>>& chars) {
  std::vector<std::string> lines = {"STRINGSTART",
                                    "STRINGZORDER:" + std::to_string(zOrder),
                                    "STRINGLEFT:" + std::to_string(left),
                                    "STRINGTOP:" + std::to_string(top),
                                    "STRINGWIDTH:" + std::to_string(20 * chars.size() + 20),
                                    "STRINGHEIGHT:40"};
  int x = left + 10;
  for (const auto& [letter, link] : chars) {
    for (const std::string& line : Character(letter, x, top + 6, link)) {
      if (!line.empty()) lines.push_back(line);
    }
    x += 20;
  }
  lines.push_back("STRINGEND");
  return lines;
}

// Inserts lines before the end of slide `slide` (1-based).
inline void AddBeforeSlideEnd(std::vector<std::string>& lines, int slide,
                              const std::vector<std::string>& added) {
  int seen = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("SLIDENUM:", 0) == 0) ++seen;
    if (seen == slide && lines[i] == "SLIDEEND") {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), added.begin(), added.end());
      return;
    }
  }
}

// The edit of the example's description file; the slide sound stays unless quiet.
inline void Edit(std::vector<std::string>& lines, bool quiet) {
  if (quiet) {
    lines.erase(std::remove(lines.begin(), lines.end(), std::string("SLIDESOUND:chime")),
                lines.end());
  }
  std::vector<std::string> slide1;
  for (int k = 0; k < 2; ++k) {
    const std::vector<std::string> shape = {"SHAPE:INVISIBLE",
                                            "SHAPELEFT:" + std::to_string(kShapeLeft[k]),
                                            "SHAPETOP:" + std::to_string(kShapeTop),
                                            "SHAPEWIDTH:" + std::to_string(kShapeWidth),
                                            "SHAPEHEIGHT:" + std::to_string(kShapeHeight),
                                            "SHAPECLICKSOUND:chime",
                                            "SHAPEZORDER:" + std::to_string(6 + 2 * k),
                                            "SHAPEEND"};
    slide1.insert(slide1.end(), shape.begin(), shape.end());
  }
  const std::vector<std::string> runs =
      Text(10, 100, 340, {{'A', "CHARCLICKSOUND:chime"}, {'B', ""}, {'C', "CHARCLICKSOUND:chime"}});
  slide1.insert(slide1.end(), runs.begin(), runs.end());
  for (int k = 0; k < 2; ++k) {
    const std::vector<std::string> link =
        Text(12 + 2 * k, 600, 340 + 50 * k, {{'L', "CHARCLICKLINK1:https://example.com/"}});
    slide1.insert(slide1.end(), link.begin(), link.end());
  }
  AddBeforeSlideEnd(lines, 1, slide1);
  AddBeforeSlideEnd(lines, 4, Text(2, 100, 100, {{'N', "CHARCLICKACTION:NextSlide"}}));
}

}  // namespace shared_buttons_deck
