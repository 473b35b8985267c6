// The example deck with what its ActionScript 3 form once lost against its AVM1 form: slide 1's
// sound played again by an invisible shape's click on slide 2, slide 2's rectangle fading in
// after the slide's start, a slide entered through a comb that is not the last, a clickable
// oval entering by a Box on a slide entered through a masked transition, and a clickable shape
// entering by a Dissolve. Shared by the conversion test and the real player's test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/conversion/conversion_util.h"
#include "tests/conversion/shared_buttons_deck.h"

namespace as3_rules_deck {

// The invisible click-sound shape on slide 2 (pixels of the 960 x 540 slide), clear of its
// picture and rectangle.
constexpr int kSoundLeft = 650, kSoundTop = 420, kSoundWidth = 200, kSoundHeight = 100;
// Slide 2's rectangle and slide 3's oval, as the example places them.
constexpr int kRectLeft = 380, kRectTop = 320, kRectWidth = 220, kRectHeight = 90;
constexpr int kOvalLeft = 680, kOvalTop = 300, kOvalWidth = 160, kOvalHeight = 120;

inline std::vector<std::string> Animation(int zOrder, const std::string& effect,
                                          const std::string& duration,
                                          const std::string& direction,
                                          const std::string& trigger = "AfterPrevious") {
  std::vector<std::string> lines = {"ANIMATION:1",
                                    "ANIMATIONZORDER:" + std::to_string(zOrder),
                                    "ANIMATIONEFFECT:" + effect,
                                    "ANIMATIONBTYPE:8",
                                    "ANIMATIONDURATION:" + duration,
                                    "ANIMATIONTRIGGER:" + trigger};
  if (!direction.empty()) lines.push_back("ANIMATIONDIR:" + direction);
  lines.insert(lines.end(), {"ANIMATIONEND", "ANIMATIONALLEND"});
  return lines;
}

inline void SetSlideKey(std::vector<std::string>& lines, int slide, const std::string& key,
                        const std::string& value) {
  int seen = 0;
  for (std::string& line : lines) {
    if (line.rfind("SLIDENUM:", 0) == 0) ++seen;
    if (seen == slide && line.rfind(key + ":", 0) == 0) {
      line = key + ":" + value;
      return;
    }
  }
  conversion_test::AddSlideLine(lines, slide, key + ":" + value);
}

inline void DropSlideKey(std::vector<std::string>& lines, int slide, const std::string& key) {
  int seen = 0;
  for (auto line = lines.begin(); line != lines.end(); ++line) {
    if (line->rfind("SLIDENUM:", 0) == 0) ++seen;
    if (seen == slide && line->rfind(key + ":", 0) == 0) {
      lines.erase(line);
      return;
    }
  }
}

// Slide 2's export page names the chime as slide 1's does, so that its shapes find it.
inline void WriteSlide2Page(const std::string& work) {
  std::filesystem::copy_file(work + "convert.files/slide0001.htm",
                             work + "convert.files/slide0002.htm",
                             std::filesystem::copy_options::overwrite_existing);
}

// Slide 2: an invisible shape (or, with text, a character run) whose click plays the chime.
inline void AddClickSound(std::vector<std::string>& lines, bool text) {
  if (text) {
    shared_buttons_deck::AddBeforeSlideEnd(
        lines, 2,
        shared_buttons_deck::Text(6, kSoundLeft, kSoundTop, {{'S', "CHARCLICKSOUND:chime"}}));
    return;
  }
  shared_buttons_deck::AddBeforeSlideEnd(
      lines, 2,
      {"SHAPE:INVISIBLE", "SHAPELEFT:" + std::to_string(kSoundLeft),
       "SHAPETOP:" + std::to_string(kSoundTop), "SHAPEWIDTH:" + std::to_string(kSoundWidth),
       "SHAPEHEIGHT:" + std::to_string(kSoundHeight), "SHAPECLICKSOUND:chime", "SHAPEZORDER:6",
       "SHAPEEND"});
}

// Slide 2's click-sound shape enters by a Dissolve on a click: the Dissolve's first frame (the
// slide's first frame and the click's) keeps the named instance whose click the script binds.
inline void DissolveIntoClickSound(std::vector<std::string>& lines) {
  AddClickSound(lines, false);
  shared_buttons_deck::AddBeforeSlideEnd(lines, 2,
                                         Animation(6, "Dissolve", "2", "", "OnPageClick"));
}

// Slide 2's rectangle fades in after the slide has started.
inline void FadeInRectangle(std::vector<std::string>& lines) {
  shared_buttons_deck::AddBeforeSlideEnd(lines, 2, Animation(4, "Fade", "2", ""));
}

// Slide 2's rectangle fades in on a click and again after it, both without a length
// ("3.402823E+38"): the click step, the next one and the slide's rest share one frame.
inline void StepsWithoutLength(std::vector<std::string>& lines) {
  for (const char* trigger : {"OnPageClick", "AfterPrevious"})
    shared_buttons_deck::AddBeforeSlideEnd(lines, 2,
                                           Animation(4, "Fade", "3.402823E+38", "", trigger));
}

// Slide 3 entered through `transition`, its clickable oval entering by a Box.
inline void MaskedIntoAnimatedOval(std::vector<std::string>& lines, const std::string& transition) {
  SetSlideKey(lines, 3, "SLIDEEFFECT", transition);
  shared_buttons_deck::AddBeforeSlideEnd(lines, 3, Animation(2, "Box", "0.5", "In"));
}

// Slide 4 (the last) gets an oval like slide 3's, clickable to the first slide, entering by a Box
// after the slide has started.
inline void AddAnimatedButtonToLastSlide(std::vector<std::string>& lines) {
  std::vector<std::string> oval = {"SHAPE:@WORK@shape04.emf",
                                   "SHAPETYPE:AUTOSHAPE",
                                   "SHAPEAUTOSHAPETYPE:OVAL",
                                   "FILLFORMAT:SOLID",
                                   "SHAPECOLOR:0x40A040",
                                   "SHAPELEFT:" + std::to_string(kOvalLeft),
                                   "SHAPETOP:" + std::to_string(kOvalTop),
                                   "SHAPEWIDTH:" + std::to_string(kOvalWidth),
                                   "SHAPEHEIGHT:" + std::to_string(kOvalHeight),
                                   "SHAPECLICKACTION:FirstSlide",
                                   "SHAPEZORDER:2",
                                   "SHAPEEND"};
  const std::vector<std::string> entrance = Animation(2, "Box", "0.5", "In");
  oval.insert(oval.end(), entrance.begin(), entrance.end());
  shared_buttons_deck::AddBeforeSlideEnd(lines, 4, oval);
}

// Everything in one deck (the player's check): slide 3, entered through a comb and without an
// animation (which would place its background button again) or a time of its own, clicked on to
// slide 4, itself entered through a comb, whose oval enters and leads back to slide 1.
inline void Edit(std::vector<std::string>& lines) {
  AddClickSound(lines, false);
  FadeInRectangle(lines);
  SetSlideKey(lines, 3, "SLIDEEFFECT", "CombVertical");
  DropSlideKey(lines, 3, "SLIDETIME");
  AddAnimatedButtonToLastSlide(lines);
}

}  // namespace as3_rules_deck
