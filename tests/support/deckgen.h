// Generated decks: from a seed, a work folder as the add-in leaves it, combining what a real
// presentation combines: several slides with backgrounds, transitions of every family, slide
// sounds and times; shapes (drawn and invisible) and texts whose clicks and mouse-overs play
// sounds, jump and link; animations with every trigger, two effects on one object (whole, then by
// letter, word or paragraph, and the reverse), durations from 0.1 s to "3.402823E+38"; a
// package of slide parts with the letter and word timings; the loading screen, the control bar
// and the stop before the first slide. The same seed gives the same deck on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pictures.h"

namespace deckgen {

// The form a deck is converted in: ActionScript 3 or 1, one movie or divided (1: a movie per
// slide beside the main movie, 2: in a folder of their own and no main movie).
struct Form {
  bool as3 = false;
  int division = 0;
};
std::string FormName(const Form& form);  // "AS1", "AS3 divided 2", ...

// A package's slide part with one timing node per animation, in order, each with its letter or
// word interval as a share (percent) of the duration.
std::string PackagePart(const std::vector<int>& percents);

inline constexpr int kWidth = 640, kHeight = 480;
// A point no object covers: a click there is a click on the slide's background.
inline constexpr int kFreeX = 610, kFreeY = 455;

struct Deck {
  uint32_t seed = 0;
  int slides = 0;
  int fps = 12;
  int division = 1;  // the divided form of this deck: 1 or 2
  bool loading = false, navi = false, addStop = false, html5 = false, package = false;
  std::vector<std::string> header;  // keys of the header that do not depend on the form
  std::vector<std::string> body;    // SLIDENUM ... SLIDEEND of every slide ("@WORK@" stands for
                                    // the work folder)
  std::vector<std::string> pages;   // each slide's page of the web-page export
  std::vector<std::string> parts;   // each slide's part of the package (with `package`)
  std::string summary;              // what the deck holds, one line
  // Decks for the click checks: each slide's plain background colour (empty: gradients) and
  // the clicks its animation steps wait for.
  std::vector<testsupport::Rgb> plain;
  std::vector<int> clickSteps;
  // Each slide's link: the slide its click jumps to; 0 for an address, no link, or a jump past
  // either end.
  std::vector<int> linkTo;
};

Deck Generate(uint32_t seed);

// A deck for the click checks, with what a viewer's clicks meet: 3 to 6 slides, each waiting for
// a click and entered by a transition, on plain backgrounds far apart in colour; on most slides a
// link shape (at kLinkX, kLinkY) whose click plays a sound and jumps to a slide or opens an
// address, on some one or two shapes that appear on clicks; the control bar with its slide index
// on most decks. No other sound: each sound heard is a click's.
Deck GenerateForClicks(uint32_t seed);
inline constexpr int kLinkX = 80, kLinkY = 70;

// Writes the deck's work folder (`work`, ending in "/"): the description file "convert.txt"
// (CP932, CR LF) for the form, logging into `logs`, with `install` as the install folder; the
// backgrounds, the export's pages and sounds, the package's slide parts. False when a file
// cannot be written.
bool WriteWorkFolder(const Deck& deck, const Form& form, const std::string& work,
                     const std::string& logs, const std::string& install);

// The seeds a run takes: QOV_GENDECK_SEEDS "first:count" when set, else `fixed`.
std::vector<uint32_t> SeedsToRun(const std::vector<uint32_t>& fixed);

}  // namespace deckgen
