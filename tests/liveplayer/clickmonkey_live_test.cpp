// The click monkey: seeded sequences of what viewers do (clicks on the slide, double clicks a few
// frames or milliseconds apart, clicks on a link shape, the control bar's first, previous, next
// and last, its play and pause, its index items and its knob dragged, waits) played with the held
// clock on decks made for clicks (deckgen::GenerateForClicks) in four forms: one movie and
// divided, ActionScript 1 and 3. After each sequence every form stands on the slide the single
// ActionScript 1 movie stands on (a show the bar paused, paused); no form stands for good (a
// further click moves it on, but on the last slide; a show the bar may have paused is played on
// first); the player's console has no script error; each click sound the single ActionScript 1
// movie plays is heard. A divided show loads each slide movie, and shows the next slide up to three
// frames after one movie does: a click in those frames meets the slide left, which takes none while
// the next one loads. Such a click (one that met a picture the single movie showed in the frames
// just before) is counted, and what follows it is not compared.
//
// QOV_GENDECK_SEEDS "first:count" plays other decks, QOV_MONKEY_SEQUENCES sequences per deck, and
// QOV_MONKEY_REPLAY "<deck seed>: <actions>" (as a failure prints it; several separated by ";")
// the sequences given. QOV_MONKEY_TRACE=1 plays waits a frame at a time and prints, per form, the
// slide shown after each frame and each action (0: none, or a change under way): when each form
// answers a jump.
// scripts/clickmonkey.sh runs many.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "tests/entry/entry_util.h"
#include "tests/liveplayer/formcompare.h"
#include "tests/liveplayer/live_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/deckgen.h"
#include "tests/support/playercheck.h"

namespace clickmonkey_live {

using testsupport::Bitmap;
using Mouse = platform::player::BrowserPlayer::Mouse;

// The sequences CI plays, each as a failure prints it: "<deck seed>: <actions>", most on a deck
// with the bar, click steps and a link that jumps with a sound: a double click on a slide with a
// click step, first, an index item while slide 1 loads, next, and the link. (A knob dragged while
// slide 1 loads, "3: w2 k0 w24 c w24", meets a race of the player's own and gives the single movies
// one slide or another from run to run.) Sequences per deck with QOV_GENDECK_SEEDS.
const char* const kCiSequences[] = {
    "3: w30 d1 w20 c w20 c w30 l w30 f w30",
    // A link clicked on a slide reached by the bar (next, or an index item) as the slide has
    // just begun to play: divided ActionScript 3 took no click there, nor the link's jump and
    // sound.
    "3: w40 i2 w30 n w30 l w30",
    "3: w30 d1 w20 f w8 i2 w30 n w30 l w30",
    "3: w30 d1 w20 f w8 i2 w30 l w30 c w30",
    // A click on the next slide while its transition runs (divided AVM1 stood for good).
    "2: w40 c w40 d4 w30",
    // The knob dragged to the end of a slide with a click step: both ActionScript 3 forms landed
    // past the frame that armed the button there and took no click after.
    "3: w30 k100 w1",
    // A link clicked on slide 1's copy while its fade plays: each form jumps and plays the
    // link's sound (the single AS1 movie played the sound and jumped nowhere, the three other
    // forms did neither).
    "2: w7 l w30",
    // The same with a link to the first slide on slide 1 (deck 315): the single AS1 copy passed
    // the jump on, then emptied the main movie's nextlabel as the jump removed the copy, and the
    // show went on to slide 2.
    "315: w8 l w30",
    // A link clicked as the show starts: the single movies show slide 1's copy and take the link;
    // the divided ones show nothing until its load ends, and rightly drop the click (counted as a
    // click on an empty movie area, not as a divergence); each form then moves on.
    "2: l w30",
    // The knob dragged as slide 1's copy at 6 loads: divided AS1 stopped that copy before its
    // first frame ran, and the main movie waited for its start for good.
    "3: w18 k30 w30",
};
// Sequences the divided shows do not yet answer as one movie does, played by the disabled test
// below (--gtest_also_run_disabled_tests) until they are.
const char* const kOpenSequences[] = {
    // Divided ActionScript 3 answers the link's jump, then the bar's previous, more than a few
    // frames after one movie: each following click meets the target's transition, not the slide.
    "324: w22 l w15 c w7 p w13 c w15 n w10 w38",
    // A link clicked as slide 3's wipe uncovers it: both ActionScript 3 forms lose the click (no
    // jump, no sound); the AS1 forms jump back to slide 2. After the click on slide 2 (a jump to
    // "2.LAST" in every form) the player shows the ActionScript 3 movies one frame behind the AS1
    // ones, so the click meets the wipe's mask a frame short of the link and lands on slide 2's
    // picture, as the AS1 forms' click does one frame earlier ("w10").
    "2: w30 c w30 c w11 l w30",
    // The divided forms answer the bar's "last" long after one movie (a jump asked in a slide's
    // change waits for the slide to play): the index item comes as slide 3 shows, not in its
    // transition, and the double click at the end meets the change to slide 2 and is lost (one
    // movie goes on to slide 3). The same without its two pauses.
    "321: w16 c w11 D190 w10 c w2 e w2 P w1 D160 w11 i2 P w3 w11 d1",
    // The same wait for the bar's "next" in slide 1's transition: one movie shows slide 2 five
    // frames before the link click, the divided forms still slide 1, which they are leaving:
    // the click there takes no jump and plays no sound.
    "313: w10 n w8 l w13 i1 w7 c w5 i3 w7",
    // The bar's "first" as the show begins, then the link, in slide 1's first frames where
    // nothing shows yet: the single AS1 movie takes the link (sound, jump to slide 2), the
    // single ActionScript 3 movie, a frame or two behind it there, takes no click (frame by
    // frame both take it).
    "353: f l w8 l w14 i1 w11 d3 w12 l w13 d0 w2",
    // A double click 100 ms apart on slide 1's click steps: the single ActionScript 3 movie
    // shows the step the first click goes to a frame later (the player runs a version 9 movie's
    // jump that way), so the second click meets that step's button, not the next one's as in the
    // single AS1 movie, and the show stands on slide 1 where the AS1 movie goes on to slide 2.
    // The same with 110 ms ("396").
    "387: w8 c w13 w10 c l w15 w36 l w1 w30 D100 w12",
    "396: w12 w10 w32 D110 w15 f c w12 c d1 w6 c w2 c w4",
};
constexpr uint32_t kSequences = 4;

constexpr double kFrameMs = 1000.0 / 12 + 0.0001;  // the decks' 12 frames per second
// How many frames a form may show the single AS1 movie's pictures late: a divided show's load of
// the next slide movie (up to three frames after one movie's answer), the player's pace of
// ActionScript 3's frame scripts (one frame).
constexpr size_t kBehindFrames = 4;
constexpr int kNothing = -1;  // a movie area of one colour all over
constexpr useconds_t kTakeInMs = 1500;

// One thing a viewer does. kind: 'c' a click on the slide's background, 'd' a double click
// `value` frames apart, 'D' one `value` ms apart, 'l' a click on the link shape, 'f', 'p', 'n',
// 'e' the bar's first, previous, next and last, 'P' its play or pause (the one it shows), 'i' the
// index's item `value`, 'k' the knob dragged to `value` % of its track, 'w' a wait of `value`
// frames.
struct Action {
  char kind = 'w';
  int value = 0;
};
using Sequence = std::vector<Action>;

std::string Text(const Sequence& actions) {
  std::string out;
  for (const Action& a : actions) {
    if (!out.empty()) out += ' ';
    out += a.kind;
    if (std::string("dDikw").find(a.kind) != std::string::npos) out += std::to_string(a.value);
  }
  return out;
}

bool Parse(const std::string& text, Sequence& out) {
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    const char kind = word[0];
    if (std::string("cdDlfpnePikw").find(kind) == std::string::npos) return false;
    out.push_back({kind, word.size() > 1 ? std::atoi(word.c_str() + 1) : 0});
  }
  return !out.empty();
}

// A sequence of 4 to 9 actions, each but a wait followed by a wait of 0 to 15 frames; it starts
// within the first two seconds, often while the first slide loads.
Sequence RandomClicks(const deckgen::Deck& deck, uint32_t seed) {
  std::mt19937 rnd(seed);
  const auto below = [&](int n) { return static_cast<int>(rnd() % static_cast<uint32_t>(n)); };
  Sequence out;
  if (const int w = below(25)) out.push_back({'w', w});
  const int count = 4 + below(6);
  for (int k = 0; k < count; ++k) {
    const int pick = below(deck.navi ? 100 : 60);
    Action a;
    if (pick < 22) {
      a = {'c', 0};
    } else if (pick < 30) {
      a = {'d', below(5)};
    } else if (pick < 34) {
      a = {'D', 50 + 10 * below(26)};
    } else if (pick < 48) {
      a = {'l', 0};
    } else if (pick < 60) {
      a = {'w', 10 + below(30)};
    } else if (pick < 84) {
      a = {"fpne"[below(4)], 0};
    } else if (pick < 94) {
      a = {'i', 1 + below(deck.slides)};
    } else {
      a = {'k', 10 * below(11)};
    }
    out.push_back(a);
    if (a.kind != 'w') {
      if (const int w = below(16)) out.push_back({'w', w});
    }
  }
  return out;
}

// The clicks above; on a deck with the bar, one sequence in three gets the bar's play or pause
// pressed once or twice among them (each press followed by a wait of 1 to 15 frames), drawn from
// a generator of its own, so that the other sequences stay as they were before the bar's play
// and pause joined.
Sequence RandomSequence(const deckgen::Deck& deck, uint32_t seed) {
  Sequence out = RandomClicks(deck, seed);
  std::mt19937 rnd(seed ^ 0x50617573u);
  const auto below = [&](size_t n) { return static_cast<size_t>(rnd() % n); };
  if (!deck.navi || below(3) != 0) return out;
  size_t at = below(out.size() + 1);
  for (size_t presses = 1 + below(2); presses > 0; --presses) {
    const Action press[] = {{'P', 0}, {'w', 1 + static_cast<int>(below(15))}};
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), std::begin(press), std::end(press));
    at += 2 + below(out.size() - at - 1);
  }
  return out;
}

// Where things are in the view: the movie alone (640 x 480), or in the bar with its index
// (600 x 320: the movie fitted at 0.5625 into 360 x 270 at (230, 7); the control row at
// (230, 283), its buttons 20 px square at y 288, the knob's track from x 355 to 555).
struct Layout {
  int32_t width = deckgen::kWidth, height = deckgen::kHeight;
  double scale = 1;
  int32_t left = 0, top = 0;
};
Layout LayoutOf(const deckgen::Deck& deck) {
  if (!deck.navi) return {};
  return {600, 320, 0.5625, 230, 7};
}
// Play and pause share the row's first place; only one of them shows.
constexpr int32_t kRowY = 298, kPlayX = 245, kFirstX = 270, kPrevX = 295, kNextX = 320,
                  kLastX = 345;
constexpr int32_t kBaseX = 355, kKnobY = 289;
// The index's items 30 px apart in the panel at (10, 7), the list 4 px in.
constexpr int32_t kIndexX = 50;
constexpr int32_t IndexItemY(int item) { return 7 + 4 + 13 + 30 * (item - 1); }

int32_t ViewX(const Layout& l, int x) { return l.left + static_cast<int32_t>(x * l.scale); }
int32_t ViewY(const Layout& l, int y) { return l.top + static_cast<int32_t>(y * l.scale); }

// The movie area in a quarter-size picture, 2 pixels in from its edges: x0 <= x < x1, y0 <= y < y1.
struct Box {
  int32_t x0, y0, x1, y1;
};
Box QuarterArea(const Bitmap& quarter, const Layout& l) {
  const int32_t q = formcompare::kQuarter;
  return {
      l.left / q + 2, l.top / q + 2,
      std::min(quarter.width, (l.left + static_cast<int32_t>(deckgen::kWidth * l.scale)) / q - 2),
      std::min(quarter.height, (l.top + static_cast<int32_t>(deckgen::kHeight * l.scale)) / q - 2)};
}

// The movie area of one colour all over: no slide, no copy in it.
bool AreaEmpty(const Bitmap& quarter, const Layout& l) {
  const auto [x0, y0, x1, y1] = QuarterArea(quarter, l);
  if (x1 <= x0 || y1 <= y0) return false;
  const size_t first = (static_cast<size_t>(y0) * quarter.width + x0) * 3;
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      const size_t at = (static_cast<size_t>(y) * quarter.width + x) * 3;
      int d = 0;
      for (int k = 0; k < 3; ++k) d += std::abs(quarter.rgb[at + k] - quarter.rgb[first + k]);
      if (d >= 30) return false;
    }
  }
  return true;
}

// The slide standing in the movie area: the one whose plain background colour covers most of it
// (over half of its quarter-size picture); 0 for none (empty, loading, or inside a transition).
int ShownSlide(const Bitmap& quarter, const Layout& l, const deckgen::Deck& deck) {
  const auto [x0, y0, x1, y1] = QuarterArea(quarter, l);
  std::vector<int> count(deck.plain.size(), 0);
  int all = 0;
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      ++all;
      const size_t at = (static_cast<size_t>(y) * quarter.width + x) * 3;
      for (size_t n = 0; n < deck.plain.size(); ++n) {
        const testsupport::Rgb c = deck.plain[n];
        const int d = std::abs(quarter.rgb[at] - c.r) + std::abs(quarter.rgb[at + 1] - c.g) +
                      std::abs(quarter.rgb[at + 2] - c.b);
        if (d < 60) ++count[n];
      }
    }
  }
  for (size_t n = 0; n < count.size(); ++n) {
    if (all > 0 && count[n] * 2 > all) return static_cast<int>(n) + 1;
  }
  return 0;
}

// What a form did with a sequence.
struct Outcome {
  int settled = 0;               // the slide it stands on at the end
  int movedTo = -1;              // after further clicks: the slide it went on to (-1: not tried)
  std::vector<bool> linkSounds;  // per link click: a click sound began after it
  // Divided forms: how many clicks (on the slide, its link, the bar or the index) and knob drags
  // met an empty movie area as slide 1's first copy loaded: nothing shows there to take them,
  // and no slide is there for the bar to end. Per link click, whether it came at or after such a
  // dropped click, on a show gone its own way from the single movie's.
  int emptyClicks = 0;
  std::vector<bool> linkAfterDrop;
  // Per click of the sequence (on the slide, its link, the bar, the index, the knob), in order:
  // the slide it met (as ShownSlide); for a single movie, the slides shown in the frames just
  // before it (up to kBehindFrames, the oldest first). Per link click, the number of its click.
  std::vector<int> metSlide;
  std::vector<std::vector<int>> shownBefore;
  std::vector<size_t> linkClick;
  std::vector<int> linkFrame;  // per link click: the frames played before it
  std::string quiet;   // what the player mixed after the link clicks that stayed quiet
  std::string errors;  // the console's script errors
};

// The player's mixed sound since the last look: whether a sound began in it (a loud block after
// a quiet one), and whether it ends loud. loud carries the state from one look to the next;
// blocks counts the blocks seen.
bool SoundBegan(platform::player::BrowserPlayer& player, bool& loud, int* blocks = nullptr) {
  std::string json;
  if (!player.Mixed(json)) return false;
  bool began = false;
  for (const std::vector<double>& block : formcompare::NumberRows(json, 6)) {
    if (blocks != nullptr) ++*blocks;
    const bool now = block[1] > 0.02;
    began = began || (now && !loud);
    loud = now;
  }
  return began;
}

class Monkey {
 public:
  Monkey(testsupport::PlayerSession& session, const deckgen::Deck& deck)
      : session_(session), player_(session.player()), deck_(deck), layout_(LayoutOf(deck)) {}

  // Plays a sequence on a movie; `listenFor` marks the link clicks whose sound is to be waited
  // for (all when empty). A single movie also notes the slides shown in the frames before each
  // click. With QOV_LIVE_FRAMES naming a folder, the picture where the show settled goes there as
  // <name>.png.
  Outcome Play(const std::string& movie, const Sequence& actions,
               const std::vector<bool>& listenFor, const std::string& name, bool divided,
               bool reference = false) {
    Outcome out;
    record_ = &out;
    reference_ = reference;
    divided_ = divided;
    drawn_ = false;
    recent_.clear();
    EXPECT_TRUE(player_.HoldClock(true)) << player_.Error();
    EXPECT_TRUE(session_.LoadPlain(movie)) << player_.Error();
    // The player takes in a loaded movie's frames on its ticks, a share of real time at a time,
    // clock held or not: the pauses let it take in the whole movie, and the one the bar loads in
    // its first frame, before the sequence begins, so that a jump to a late frame does not depend
    // on how busy the machine is.
    usleep(kTakeInMs * 1000);
    Frames(1);
    usleep(kTakeInMs * 1000);
    std::string drained;
    player_.Mixed(drained);
    loud_ = false;
    mouseX_ = mouseY_ = -1;
    traceText_.clear();
    frame_ = 0;
    for (size_t at = 0; at < actions.size(); ++at) {
      const Action& a = actions[at];
      // A click comes next: a single movie notes the frames before it.
      const bool look = at + 1 < actions.size() && actions[at + 1].kind != 'w';
      switch (a.kind) {
        case 'c':
          out.emptyClicks += ClickSlide();
          break;
        case 'd':
        case 'D':
          out.emptyClicks += ClickSlide();
          if (a.kind == 'd') {
            Frames(a.value, true);
          } else {
            EXPECT_TRUE(player_.Step(a.value)) << player_.Error();
            frame_ += static_cast<int>(a.value / kFrameMs);
            recent_.clear();  // not frame by frame
          }
          out.emptyClicks += ClickSlide();
          break;
        case 'l': {
          SoundBegan(player_, loud_);
          const bool empty =
              Click(ViewX(layout_, deckgen::kLinkX), ViewY(layout_, deckgen::kLinkY));
          out.emptyClicks += empty;
          out.linkAfterDrop.push_back(out.emptyClicks > 0);
          out.linkClick.push_back(out.metSlide.size() - 1);
          out.linkFrame.push_back(frame_);
          Frames(1);
          const size_t n = out.linkSounds.size();
          const bool wait = listenFor.empty() || (n < listenFor.size() && listenFor[n]);
          std::string quiet;
          out.linkSounds.push_back(wait && Heard(quiet));
          if (!quiet.empty()) out.quiet += " link click " + std::to_string(n + 1) + ": " + quiet;
          break;
        }
        case 'f':
        case 'p':
        case 'n':
        case 'e':
          if (deck_.navi) {
            const int32_t x = a.kind == 'f'   ? kFirstX
                              : a.kind == 'p' ? kPrevX
                              : a.kind == 'n' ? kNextX
                                              : kLastX;
            out.emptyClicks += Click(x, kRowY);
          }
          break;
        case 'P':
          if (deck_.navi) out.emptyClicks += Click(kPlayX, kRowY);
          break;
        case 'i':
          if (deck_.navi) out.emptyClicks += Click(kIndexX, IndexItemY(a.value));
          break;
        case 'k':
          if (deck_.navi) out.emptyClicks += DragKnob(a.value);
          break;
        default:
          if (trace_) {
            for (int k = 0; k < a.value; ++k) {
              Frames(1, look);
              traceText_ += std::to_string(Shown()) + " ";
            }
          } else {
            Frames(a.value, look);
          }
          break;
      }
      if (trace_) traceText_ += "[" + Text({a}) + ":" + std::to_string(Shown()) + "] ";
    }
    if (trace_) std::printf("%s: %s\n", name.c_str(), traceText_.c_str());
    // The show settles (the longest transition or step takes a second); the clicks after are not
    // looked at.
    record_ = nullptr;
    Frames(24);
    out.settled = Shown();
    if (const char* keep = std::getenv("QOV_LIVE_FRAMES")) {
      Bitmap b;
      if (player_.Paint(b)) testsupport::WritePng(std::string(keep) + "/" + name + ".png", b);
    }
    // A standing slide moves on by a further click (after its steps), but the last; an empty
    // movie area shows a slide after one. A show the bar may have paused is first played on by
    // the bar, as a viewer would (where it stood at a step, the play takes the step, as a click).
    // A divided show may still be in a slide's change after the 24 frames (a jump held until the
    // change ends starts it again), which drops the first of these clicks: where none moved the
    // show, it gets the same clicks once more after two seconds. A show that stands takes none.
    if (out.settled < deck_.slides) {
      const int steps =
          out.settled > 0 ? deck_.clickSteps[static_cast<size_t>(out.settled - 1)] : 0;
      const bool paused = deck_.navi && std::any_of(actions.begin(), actions.end(),
                                                    [](const Action& a) { return a.kind == 'P'; });
      for (int round = 0; round < 2; ++round) {
        if (round > 0) {
          if (out.movedTo != out.settled && out.movedTo != 0) break;
          Frames(24);
        }
        for (int k = paused && round == 0 ? -1 : 0; k <= steps; ++k) {
          if (k < 0) {
            Click(kPlayX, kRowY);
          } else {
            ClickSlide();
          }
          Frames(24);
          out.movedTo = Shown();
          if (out.movedTo != out.settled) break;
        }
      }
    }
    std::string console;
    EXPECT_TRUE(player_.ConsoleLog(console)) << player_.Error();
    for (size_t at = console.find("Error #"); at != std::string::npos;
         at = console.find("Error #", at + 1)) {
      const size_t begin = console.rfind('"', at);
      const size_t end = console.find('"', at);
      out.errors += console.substr(begin + 1, std::min<size_t>(end - begin - 1, 200)) + "\n";
    }
    EXPECT_TRUE(player_.HoldClock(false)) << player_.Error();
    return out;
  }

 private:
  // A click where the mouse is, or after the mouse has come there and the player has had a
  // frame to see it over what it clicks, as a hand's click comes. True as Meet.
  bool Click(int32_t x, int32_t y) {
    if (x != mouseX_ || y != mouseY_) {
      EXPECT_TRUE(player_.MouseAt(Mouse::Move, x, y)) << player_.Error();
      Frames(1, true);
    }
    const bool empty = Meet();
    EXPECT_TRUE(player_.Click(x, y)) << player_.Error();
    mouseX_ = x, mouseY_ = y;
    return empty;
  }
  bool ClickSlide() {
    return Click(ViewX(layout_, deckgen::kFreeX), ViewY(layout_, deckgen::kFreeY));
  }
  // What a click of the sequence meets: notes the picture (Seen). True when a divided form's
  // movie area has shown nothing yet: slide 1's first copy loads, and nothing is there to take
  // the click.
  bool Meet() {
    if (record_ == nullptr) return false;
    const int seen = Seen();
    record_->metSlide.push_back(seen);
    if (LooksFrameByFrame()) record_->shownBefore.emplace_back(recent_.begin(), recent_.end());
    if (trace_) {
      traceText_ += "(" + std::to_string(seen);
      for (int s : recent_) traceText_ += " " + std::to_string(s);
      traceText_ += ") ";
    }
    drawn_ = drawn_ || seen != kNothing;
    return seen == kNothing && !drawn_ && divided_;
  }
  // The slide shown (as ShownSlide), or kNothing for a movie area of one colour all over (empty,
  // or a fade's black).
  int Seen() {
    Bitmap b;
    EXPECT_TRUE(player_.PaintScaled(b, formcompare::kQuarter)) << player_.Error();
    const int shown = ShownSlide(b, layout_, deck_);
    return shown == 0 && AreaEmpty(b, layout_) ? kNothing : shown;
  }
  // n frames, up to three to a step of the clock: the player plays them in one go, which takes
  // a third of the time of a step per frame. Before a click (look), a single movie plays the last
  // kBehindFrames one at a time and notes what each shows.
  void Frames(int n, bool look = false) {
    frame_ += n;
    const int single =
        look && LooksFrameByFrame() && record_ != nullptr ? std::min<int>(n, kBehindFrames) : 0;
    for (int k = 0; k < n - single; k += 3) {
      EXPECT_TRUE(player_.Step(std::min(3, n - single - k) * kFrameMs)) << player_.Error();
    }
    if (single < n) recent_.clear();
    for (int k = 0; k < single; ++k) {
      EXPECT_TRUE(player_.Step(kFrameMs)) << player_.Error();
      recent_.push_back(Seen());
      if (recent_.size() > kBehindFrames) recent_.erase(recent_.begin());
    }
  }
  // The single movies only: a divided show's loads end later when its frames are played one
  // at a time.
  bool LooksFrameByFrame() const { return reference_ || !divided_; }
  int Shown() {
    Bitmap b;
    EXPECT_TRUE(player_.PaintScaled(b, formcompare::kQuarter)) << player_.Error();
    return ShownSlide(b, layout_, deck_);
  }
  // A sound begins within a second of the player's own pace (it opens with half a second of
  // silence), which a busy machine can stretch: up to 6 s are given. Once heard, it is let end,
  // so that the next one begins after a quiet block. Not heard, quiet tells what was mixed.
  bool Heard(std::string& quiet) {
    int blocks = 0;
    const bool began =
        testsupport::Eventually([&] { return SoundBegan(player_, loud_, &blocks); }, 6000);
    if (began) {
      testsupport::Eventually([&] { return !SoundBegan(player_, loud_) && !loud_; }, 1500);
    } else {
      quiet = std::to_string(blocks) + " blocks mixed in 6 s" + (loud_ ? ", loud throughout" : "");
    }
    return began;
  }
  // Pressed on the knob (or the track's start when none shows), moved along the track a frame at
  // a time, let go. True as Meet, as it is pressed.
  bool DragKnob(int percent) {
    const bool empty = Meet();
    Bitmap b;
    EXPECT_TRUE(player_.Paint(b)) << player_.Error();
    const int32_t knob = liveplayer::KnobX(b, kBaseX);
    const int32_t from = knob < 0 ? kBaseX : knob, to = kBaseX + 2 * percent;
    EXPECT_TRUE(player_.MouseAt(Mouse::Down, from, kKnobY)) << player_.Error();
    Frames(1);
    EXPECT_TRUE(player_.MouseAt(Mouse::Move, (from + to) / 2, kKnobY)) << player_.Error();
    Frames(1);
    EXPECT_TRUE(player_.MouseAt(Mouse::Move, to, kKnobY)) << player_.Error();
    Frames(1);
    EXPECT_TRUE(player_.MouseAt(Mouse::Up, to, kKnobY)) << player_.Error();
    mouseX_ = to, mouseY_ = kKnobY;
    return empty;
  }

  testsupport::PlayerSession& session_;
  platform::player::BrowserPlayer& player_;
  const deckgen::Deck& deck_;
  Layout layout_;
  bool loud_ = false;
  Outcome* record_ = nullptr;  // while the sequence plays
  bool reference_ = false, divided_ = false;
  bool drawn_ = false;       // something has shown in the movie area
  std::vector<int> recent_;  // a single movie's slides of the last frames, the oldest first
  int frame_ = 0;            // frames played since the sequence began
  const bool trace_ = std::getenv("QOV_MONKEY_TRACE") != nullptr;
  std::string traceText_;  // per frame and action the slide shown; per click what it met
  int32_t mouseX_ = -1, mouseY_ = -1;
};

// The four forms; the first is the reference.
const deckgen::Form kForms[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}};
constexpr int kFormCount = 4;

// What went wrong across the sequences, by kind, per form.
struct Tally {
  int sequences = 0;
  int stalls[kFormCount] = {}, errors[kFormCount] = {}, divergences[kFormCount] = {},
      lostSounds[kFormCount] = {}, emptyClicks[kFormCount] = {}, behind[kFormCount] = {};
};

// Converts the deck in a form into root; the movie to load.
std::string Convert(const deckgen::Deck& deck, const deckgen::Form& form,
                    const entry_test::Root& root, const std::string& install) {
  if (!deckgen::WriteWorkFolder(deck, form, root.work(), root.logs(), install)) {
    ADD_FAILURE() << "work folder of " << deckgen::FormName(form);
    return {};
  }
  driver::ResetProgressForLoad();
  const std::string movie = root / "deck.swf";
  const int result = stagebuild(root.description().c_str(), movie.c_str(), 80, 100, 0, 0, 0, 0, 0);
  EXPECT_EQ(result, 0) << deckgen::FormName(form) << ": " << root.log();
  // Kept for a look at what a form played (its work folder, log and movies).
  if (const char* keep = std::getenv("QOV_MONKEY_KEEP"); keep != nullptr && *keep) {
    std::string name = std::to_string(deck.seed) + "-" + deckgen::FormName(form);
    std::replace(name.begin(), name.end(), ' ', '-');
    std::error_code ec;
    std::filesystem::copy(root.path(), std::string(keep) + "/" + name,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          ec);
  }
  if (result != 0) return {};
  return deck.navi ? root / "deck_navi.swf" : movie;
}

// How many of a window's last frames show slide s.
size_t FramesShowing(const std::vector<int>& window, int s) {
  size_t n = 0;
  while (n < window.size() && window[window.size() - 1 - n] == s) ++n;
  return n;
}

// The first click at which a form met another slide than the single AS1 movie did, where that
// other is one the single movie showed in the frames just before: the form was a few frames
// behind it (a divided show loading the next slide movie; see kBehindFrames), and the click met
// the slide left, which takes no clicks while the next one loads, or a transition a frame short
// of its link. Also the click at which the single ActionScript 3 movie met the slide the single
// AS1 movie met, but had shown it for fewer of those frames: a jump from a click handler shows
// its frame a frame later there (the player runs a version 9 movie's goto that way). -1 for
// none, and when the first click that met otherwise met something else.
int FirstClickBehind(const Outcome& o, const Outcome& reference) {
  const size_t n =
      std::min({o.metSlide.size(), reference.metSlide.size(), reference.shownBefore.size()});
  for (size_t k = 0; k < n; ++k) {
    const std::vector<int>& before = reference.shownBefore[k];
    if (o.metSlide[k] == reference.metSlide[k]) {
      // The same slide, come to later than one movie came to it in those frames: the click met
      // an earlier frame of it, and a slide's first frames take no click yet.
      const int s = o.metSlide[k];
      if (k < o.shownBefore.size() && o.shownBefore[k].size() == before.size() &&
          FramesShowing(before, s) < before.size() &&
          FramesShowing(o.shownBefore[k], s) < FramesShowing(before, s)) {
        return static_cast<int>(k);
      }
      continue;
    }
    const bool late = std::find(before.begin(), before.end(), o.metSlide[k]) != before.end();
    return late ? static_cast<int>(k) : -1;
  }
  return -1;
}

// Whether link click n came within kBehindFrames frames of the one before on the same slide, in
// the single AS1 movie, where that link jumps to its own slide: the single movie starts the slide
// again at once, a divided show first plays the slide's end and loads it again, and its copy
// there takes no click. The picture is the same, so FirstClickBehind cannot tell.
bool RepeatsASelfJump(const deckgen::Deck& deck, const Outcome& reference, size_t n) {
  if (n == 0 || n >= reference.linkFrame.size() || n >= reference.linkClick.size()) return false;
  const int slide = reference.metSlide[reference.linkClick[n]];
  return slide > 0 && slide <= static_cast<int>(deck.linkTo.size()) &&
         deck.linkTo[static_cast<size_t>(slide - 1)] == slide &&
         reference.metSlide[reference.linkClick[n - 1]] == slide &&
         reference.linkFrame[n] - reference.linkFrame[n - 1] <= static_cast<int>(kBehindFrames);
}

// Compares each form's outcome with the reference's, counting and reporting each fault with the
// line that replays the sequence.
void Judge(const deckgen::Deck& deck, const Sequence& actions, const Outcome* outcomes,
           Tally& tally) {
  ++tally.sequences;
  // Each failure's first line ends with the line that replays the sequence.
  const std::string replay = "; replay: " + std::to_string(deck.seed) + ": " + Text(actions);
  const Outcome& reference = outcomes[0];
  const auto stands = [](const Outcome& o) {
    return o.movedTo >= 0 && (o.movedTo == o.settled || o.movedTo == 0);
  };
  // A knob let go leaves the show paused where it was dragged to, maybe inside a transition,
  // where no click is taken: a form stands there as the single AS1 movie does.
  const bool pausedByKnob =
      stands(reference) &&
      std::any_of(actions.begin(), actions.end(), [](const Action& a) { return a.kind == 'k'; });
  const auto slide = [](int n) {
    return n == 0 ? std::string("no slide (an empty movie area)") : "slide " + std::to_string(n);
  };
  // A divided form whose clicks met an empty movie area while slide 1's first copy loaded has
  // rightly dropped them (the loading copy takes no clicks), and a form a few frames behind the
  // single movie met another picture with a click: where it then stands, and the sounds of those
  // link clicks and later ones, are not compared with the single movie's, which took them.
  int behind[kFormCount] = {-1};
  for (int f = 1; f < kFormCount; ++f) behind[f] = FirstClickBehind(outcomes[f], reference);
  const auto dropped = [&](int f) { return outcomes[f].emptyClicks > 0 || behind[f] >= 0; };
  // Where the three other forms agree, the single AS1 movie is the one that diverges.
  const bool othersAgree =
      !dropped(1) && !dropped(2) && !dropped(3) && outcomes[1].settled == outcomes[2].settled &&
      outcomes[2].settled == outcomes[3].settled && outcomes[1].settled != reference.settled;
  for (int f = 0; f < kFormCount; ++f) {
    const Outcome& o = outcomes[f];
    const std::string form = deckgen::FormName(kForms[f]);
    if (f == 0 && othersAgree) {
      ++tally.divergences[f];
      ADD_FAILURE() << form << " stands on " << slide(o.settled) << ", the three other forms on "
                    << slide(outcomes[1].settled) << replay;
    }
    // What being behind the single movie excused: where it stands, a click sound.
    bool excused = f > 0 && !othersAgree && o.emptyClicks == 0 && behind[f] >= 0 &&
                   o.settled != reference.settled;
    if (f > 0 && !othersAgree && !dropped(f) && o.settled != reference.settled) {
      ++tally.divergences[f];
      ADD_FAILURE() << form << " stands on " << slide(o.settled) << ", the single AS1 movie on "
                    << slide(reference.settled) << replay;
    }
    if (stands(o) && !pausedByKnob) {
      ++tally.stalls[f];
      ADD_FAILURE() << form << " stands on " << slide(o.settled)
                    << (o.settled == 0   ? " for good"
                        : o.movedTo == 0 ? ": a further click leaves the movie area empty"
                                         : ": further clicks do not move it on")
                    << replay;
    }
    tally.emptyClicks[f] += o.emptyClicks;
    if (!o.errors.empty()) {
      ++tally.errors[f];
      ADD_FAILURE() << form << " logs script errors" << replay << "\n" << o.errors;
    }
    for (size_t n = 0; n < reference.linkSounds.size(); ++n) {
      const bool afterEmpty = n < o.linkAfterDrop.size() && o.linkAfterDrop[n];
      const bool afterBehind = behind[f] >= 0 && n < o.linkClick.size() &&
                               o.linkClick[n] >= static_cast<size_t>(behind[f]);
      const bool lost = reference.linkSounds[n] && (n >= o.linkSounds.size() || !o.linkSounds[n]);
      // A divided show a jump to the slide shown left behind: that click alone.
      const bool afterSelfJump =
          kForms[f].division != 0 && n < o.linkClick.size() &&
          RepeatsASelfJump(deck, reference, n) &&
          o.metSlide[o.linkClick[n]] == reference.metSlide[reference.linkClick[n]];
      excused = excused || (lost && (afterBehind || afterSelfJump) && !afterEmpty);
      if (lost && !afterEmpty && !afterBehind && !afterSelfJump) {
        ++tally.lostSounds[f];
        ADD_FAILURE() << form << " plays no sound on link click " << n + 1
                      << " (the single AS1 movie does)" << replay << "\n mixed:" << o.quiet;
      }
    }
    tally.behind[f] += excused;
  }
}

// The deck converted in one form and played through the actions; false (with a failure) when the
// conversion or the player failed.
bool PlayOneForm(const deckgen::Deck& deck, const deckgen::Form& form, const char* text,
                 const std::string& install, const std::string& name, Outcome& out) {
  Sequence actions;
  if (!Parse(text, actions)) {
    ADD_FAILURE() << "not a sequence: " << text;
    return false;
  }
  entry_test::Root root;
  const std::string movie = Convert(deck, form, root, install);
  if (movie.empty()) return false;
  const Layout layout = LayoutOf(deck);
  testsupport::PlayerSession session(layout.width, layout.height);
  if (!session.ok()) {
    ADD_FAILURE() << "no player";
    return false;
  }
  Monkey monkey(session, deck);
  out = monkey.Play(movie, actions, {}, name, form.division != 0);
  return true;
}

class ClickMonkeyLive : public liveplayer::LiveConversion {};

void PlayMonkey(const std::string& install, std::vector<std::string> lines);

// Which click a form met a few frames behind the single movie: only a picture that movie showed
// in the frames just before, and only at the first click that met otherwise.
TEST(ClickMonkeyRule, AFormIsBehindOnlyWhereItShowsWhatOneMovieJustShowed) {
  Outcome reference;
  reference.metSlide = {1, 2, 2, 3};
  reference.shownBefore = {{0, 0, 1, 1}, {1, 1, 0, 2}, {2, 2, 2, 2}, {2, 0, 0, 3}};
  struct Case {
    const char* what;
    std::vector<int> met;
    int behind;
  };
  const Case cases[] = {
      {"the same pictures", {1, 2, 2, 3}, -1},
      {"slide 1 two frames longer", {1, 1, 2, 3}, 1},
      {"the empty area before slide 1", {0, 2, 2, 3}, 0},
      {"a fade's black where none showed", {1, 2, kNothing, 3}, -1},
      {"a slide one movie left long before", {1, 2, 1, 3}, -1},
      {"behind only after a difference of another kind", {1, 3, 2, 2}, -1},
      {"fewer clicks", {1, 2}, -1},
  };
  for (const Case& c : cases) {
    Outcome o;
    o.metSlide = c.met;
    EXPECT_EQ(FirstClickBehind(o, reference), c.behind) << c.what;
  }
}

// The same slide met, but come to later than one movie came to it just before the click.
TEST(ClickMonkeyRule, AFormIsBehindOnTheSameSlideOnlyWhereItCameToItLater) {
  Outcome reference;
  reference.metSlide = {1, 2, 2};
  reference.shownBefore = {{0, 0, 1, 1}, {0, 0, 2, 2}, {2, 2, 2, 2}};
  struct Case {
    const char* what;
    std::vector<std::vector<int>> windows;
    int behind;
  };
  const Case cases[] = {
      {"slide 2 come to a frame later", {{0, 0, 1, 1}, {0, 0, 0, 2}, {2, 2, 2, 2}}, 1},
      {"slide 1 come to a frame later", {{0, 0, 0, 1}, {0, 0, 2, 2}, {2, 2, 2, 2}}, 0},
      {"come to as early", {{0, 0, 1, 1}, {0, 0, 2, 2}, {2, 2, 2, 2}}, -1},
      {"come to earlier", {{0, 1, 1, 1}, {0, 2, 2, 2}, {2, 2, 2, 2}}, -1},
      {"one movie on it all those frames", {{0, 0, 1, 1}, {0, 0, 2, 2}, {0, 2, 2, 2}}, -1},
      {"frames not looked at one by one", {{}, {}, {}}, -1},
  };
  for (const Case& c : cases) {
    Outcome o;
    o.metSlide = reference.metSlide;
    o.shownBefore = c.windows;
    EXPECT_EQ(FirstClickBehind(o, reference), c.behind) << c.what;
  }
}

TEST(ClickMonkeyRule, ALinkClickIsExcusedOnlyRightAfterAJumpToItsOwnSlide) {
  deckgen::Deck deck;
  deck.linkTo = {1, 3, 0};  // slide 1 to itself, slide 2 to slide 3, slide 3 an address
  struct Case {
    const char* what;
    std::vector<int> met;  // per link click
    std::vector<int> frame;
    bool excused;          // the second click
  };
  const Case cases[] = {
      {"three frames after a jump to the slide shown", {1, 1}, {10, 13}, true},
      {"four frames after", {1, 1}, {10, 14}, true},
      {"five frames after", {1, 1}, {10, 15}, false},
      {"after a jump to another slide", {2, 2}, {10, 13}, false},
      {"after an address", {3, 3}, {10, 13}, false},
      {"on another slide than the click before", {2, 1}, {10, 13}, false},
  };
  for (const Case& c : cases) {
    Outcome reference;
    reference.metSlide = c.met;
    reference.linkClick = {0, 1};
    reference.linkFrame = c.frame;
    EXPECT_FALSE(RepeatsASelfJump(deck, reference, 0)) << c.what;
    EXPECT_EQ(RepeatsASelfJump(deck, reference, 1), c.excused) << c.what;
  }
}

TEST_F(ClickMonkeyLive, FourFormsStandOnOneSlideUnderAViewersClicks) {
  QOV_NEED_AS3_COMPILER(install);
  PlayMonkey(install, {std::begin(kCiSequences), std::end(kCiSequences)});
}

TEST_F(ClickMonkeyLive, DISABLED_OpenSequences) {
  QOV_NEED_AS3_COMPILER(install);
  PlayMonkey(install, {std::begin(kOpenSequences), std::end(kOpenSequences)});
}

// A double click within one player frame on a slide with click steps makes two steps in the
// single ActionScript 3 movie, as the viewer meant and as the single AS1 movie's buttons take it:
// on deck 4 (no bar) slide 1 has two click steps, the double click shows both and the next click
// leaves for slide 2. (The decks CI's sequences play have the bar, where the double click does
// not meet this. The single AS1 movie is not played here: now and then, on a busy machine, the
// player runs a button's actions only after the second click has come to the same button, and
// the AS1 movie makes one step.)
// On a busy machine (several players side by side) the player played fewer frames than the held
// clock's steps handed it, and the double click met slide 1's transition, a third of the runs.
TEST_F(ClickMonkeyLive, SingleAs3MovieTakesBothClicksOfADoubleClickWithinOneFrame) {
  QOV_NEED_AS3_COMPILER(install);
  const deckgen::Deck deck = deckgen::GenerateForClicks(4);
  ASSERT_FALSE(deck.navi);
  ASSERT_GE(deck.clickSteps[0], 2);
  Sequence actions;
  ASSERT_TRUE(Parse("w30 d0 w30 c w30", actions));
  entry_test::Root root;
  const std::string movie = Convert(deck, kForms[1], root, install);
  ASSERT_FALSE(movie.empty());
  testsupport::PlayerSession session(deckgen::kWidth, deckgen::kHeight);
  ASSERT_TRUE(session.ok());
  Monkey monkey(session, deck);
  const Outcome o = monkey.Play(movie, actions, {}, "doubleclick-AS3", false);
  EXPECT_EQ(o.settled, 2);
  EXPECT_EQ(o.errors, "");
}

// A web link's new window (deck 313's slide 1 opens an address of its own) stood in front of the
// player's page, whose frames then came once a second for the rest of the browser's life: a step
// took 2 s, and the click monkey's sweeps crawled. The address is noted and no window opens, in
// ActionScript 1 (which opens a window) and 3 (which sends a form to one, the address as the
// browser forms it): after the click 24 frames take well under a second (12 to 16 s before), and
// slide 1 still shows.
TEST_F(ClickMonkeyLive, WebLinkLeavesThePlayerItsPace) {
  QOV_NEED_AS3_COMPILER(install);
  const deckgen::Deck deck = deckgen::GenerateForClicks(313);
  const Layout layout = LayoutOf(deck);
  for (int f : {0, 1}) {
    SCOPED_TRACE(deckgen::FormName(kForms[f]));
    entry_test::Root root;
    const std::string movie = Convert(deck, kForms[f], root, install);
    ASSERT_FALSE(movie.empty());
    testsupport::PlayerSession session(layout.width, layout.height);
    ASSERT_TRUE(session.ok());
    platform::player::BrowserPlayer& player = session.player();
    ASSERT_TRUE(player.HoldClock(true)) << player.Error();
    ASSERT_TRUE(session.LoadPlain(movie)) << player.Error();
    const auto frames = [&](int n) {
      for (int k = 0; k < n; k += 3) ASSERT_TRUE(player.Step(3 * kFrameMs)) << player.Error();
    };
    frames(30);
    const int32_t x = ViewX(layout, deckgen::kLinkX), y = ViewY(layout, deckgen::kLinkY);
    ASSERT_TRUE(player.MouseAt(Mouse::Move, x, y)) << player.Error();
    frames(3);
    ASSERT_TRUE(player.Click(x, y)) << player.Error();
    frames(3);
    const auto start = std::chrono::steady_clock::now();
    frames(24);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    std::string opened;
    ASSERT_TRUE(player.OpenedAddresses(opened)) << player.Error();
    EXPECT_EQ(opened, f == 0 ? "[\"https://example.com/s1\"]" : "[\"https://example.com/s1?\"]");
    Bitmap b;
    ASSERT_TRUE(player.PaintScaled(b, formcompare::kQuarter)) << player.Error();
    EXPECT_EQ(ShownSlide(b, layout, deck), 1);
    ASSERT_TRUE(player.HoldClock(false)) << player.Error();
  }
}

// "last" and, a frame later, the knob dragged to the track's end while the last slide loads (deck
// 207, in a divided form): the show goes on to the last slide, as the single AS1 movie does.
void PlayJumpThenKnob(const std::string& install, int form) {
  const deckgen::Deck deck = deckgen::GenerateForClicks(207);
  ASSERT_TRUE(deck.navi);
  Outcome o;
  ASSERT_TRUE(PlayOneForm(deck, kForms[form], "w40 e w1 k100 w30", install,
                          "jumpknob-" + deckgen::FormName(kForms[form]), o));
  EXPECT_EQ(o.settled, deck.slides);
  EXPECT_EQ(o.errors, "");
}

// Divided ActionScript 3: the knob moved the copy the jump had left to its end, whose send took
// the show on from slide 1. Disabled for CI's time (some 30 s, the conversion the most of it):
// the closing frames' check (SlideFinish.DividedAs3JumpLeavesTheCopyToTheBarNoMore) holds the
// rule in CI.
TEST_F(ClickMonkeyLive, DISABLED_DividedAs3JumpGoesOnWhenTheKnobIsDraggedWhileItsTargetLoads) {
  QOV_NEED_AS3_COMPILER(install);
  PlayJumpThenKnob(install, 3);
}

// Divided ActionScript 1, which went on to slide 2: the knob moved the copy the jump had left at
// depth 6 (slide 1's) to its end, whose send took the show on from slide 1. The knob now holds
// that copy only while it plays its slide (no idle press handler).
TEST_F(ClickMonkeyLive, DividedAs1JumpGoesOnWhenTheKnobIsDraggedWhileItsTargetLoads) {
  PlayJumpThenKnob(testsupport::As3InstallFolder(), 2);  // the folder is not used by AS1
}

// A link's jump from a slide whose copies do not yet stand (slide 3's, to slide 4, clicked as
// slide 3's fade plays), then "previous" while the divided ActionScript 1 show still loads slide
// 3's copies for the jump: the bar answers from slide 4, as one movie, which shows slide 4 at
// once, does (slide 3; it took it from slide 3 and went to slide 2). One conversion without the
// compiler and one play: some 15 s.
TEST_F(ClickMonkeyLive, DividedAs1BarAnswersFromTheTargetOfAJumpUnderWay) {
  const deckgen::Deck deck = deckgen::GenerateForClicks(3);
  ASSERT_TRUE(deck.navi);
  Outcome o;
  ASSERT_TRUE(PlayOneForm(deck, kForms[2], "w30 i3 w12 l w4 p w30", testsupport::As3InstallFolder(),
                          "jumpprev-AS1-divided", o));
  EXPECT_EQ(o.settled, 3);
  EXPECT_EQ(o.errors, "");
}

// "last" as slide 3's fade plays (index item 3 from slide 1), a jump a divided show holds until
// the copy at 6 plays slide 3, then "previous" or "next": the bar answers from slide 5, the jump
// held, as one movie, which shows slide 5 at once, does (it took them from slide 3, which shows,
// and went to slide 2 or 4). "next" from the last slide ends the show there in one movie; a
// divided show takes it as the jump to slide 5 (the show's end from slide 3 showed slide 3).
TEST_F(ClickMonkeyLive, DividedAs1BarAnswersFromTheTargetOfAJumpHeld) {
  const deckgen::Deck deck = deckgen::GenerateForClicks(3);
  const struct {
    const char* actions;
    int settled;
  } cases[] = {{"w30 i3 w6 e w6 p w40", 4}, {"w30 i3 w6 e w6 n w40", 5}};
  for (const auto& c : cases) {
    Outcome o;
    ASSERT_TRUE(PlayOneForm(deck, kForms[2], c.actions, testsupport::As3InstallFolder(),
                            "held-AS1-divided", o));
    EXPECT_EQ(o.settled, c.settled) << c.actions;
    EXPECT_EQ(o.errors, "") << c.actions;
  }
}

void PlayMonkey(const std::string& install, std::vector<std::string> lines) {
  // The decks and sequences to play: the ones given (QOV_MONKEY_REPLAY, separated by ";"), a few
  // of each deck seed given (QOV_GENDECK_SEEDS), or CI's.
  std::vector<std::pair<uint32_t, std::vector<Sequence>>> plan;
  // Each deck is converted once, however its sequences are spread over the list.
  const auto add = [&](uint32_t seed, Sequence actions) {
    auto deck =
        std::find_if(plan.begin(), plan.end(), [&](const auto& p) { return p.first == seed; });
    if (deck == plan.end()) deck = plan.insert(plan.end(), {seed, {}});
    deck->second.push_back(std::move(actions));
  };
  if (const char* replay = std::getenv("QOV_MONKEY_REPLAY"); replay != nullptr && *replay) {
    lines.clear();
    std::istringstream in(replay);
    for (std::string line; std::getline(in, line, ';');) lines.push_back(line);
  } else if (const char* seeds = std::getenv("QOV_GENDECK_SEEDS"); seeds != nullptr && *seeds) {
    lines.clear();
    const char* count = std::getenv("QOV_MONKEY_SEQUENCES");
    const uint32_t n = count != nullptr && *count
                           ? static_cast<uint32_t>(std::strtoul(count, nullptr, 10))
                           : kSequences;
    for (uint32_t seed : deckgen::SeedsToRun({})) {
      const deckgen::Deck deck = deckgen::GenerateForClicks(seed);
      for (uint32_t k = 0; k < n; ++k) add(seed, RandomSequence(deck, seed * 1000 + k));
    }
  }
  for (const std::string& line : lines) {
    Sequence actions;
    const size_t colon = line.find(':');
    ASSERT_TRUE(colon != std::string::npos && Parse(line.substr(colon + 1), actions))
        << "a sequence is \"<deck seed>: <actions>\", not \"" << line << "\"";
    add(static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10)), actions);
  }
  // What is played, each as a line to replay it, so that a run cut short can be taken up.
  for (const auto& [seed, sequences] : plan) {
    for (const Sequence& s : sequences) std::printf("plays %u: %s\n", seed, Text(s).c_str());
  }
  std::fflush(stdout);
  Tally tally;
  for (const auto& [seed, sequences] : plan) {
    const deckgen::Deck deck = deckgen::GenerateForClicks(seed);
    SCOPED_TRACE("deck " + std::to_string(seed) + ": " + deck.summary);
    entry_test::Root roots[kFormCount];
    std::string movies[kFormCount];
    for (int f = 0; f < kFormCount; f += 2) movies[f] = Convert(deck, kForms[f], roots[f], install);
    // The ActionScript 3 forms convert (the compiler the slow part) while the ActionScript 1 forms
    // play, at a lower priority, so that the player keeps its pace.
    std::future<void> as3 = std::async(std::launch::async, [&] {
      setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
      for (int f = 1; f < kFormCount; f += 2)
        movies[f] = Convert(deck, kForms[f], roots[f], install);
    });
    const Layout layout = LayoutOf(deck);
    testsupport::PlayerSession session(layout.width, layout.height);
    ASSERT_TRUE(session.ok());
    Monkey monkey(session, deck);
    std::vector<std::vector<Outcome>> outcomes(sequences.size(), std::vector<Outcome>(kFormCount));
    for (int f : {0, 2, 1, 3}) {
      if (f == 1) as3.get();
      if (movies[f].empty()) continue;
      for (size_t s = 0; s < sequences.size(); ++s) {
        outcomes[s][f] = monkey.Play(movies[f], sequences[s],
                                     f == 0 ? std::vector<bool>{} : outcomes[s][0].linkSounds,
                                     "monkey" + std::to_string(seed) + "-" + std::to_string(s + 1) +
                                         "-" + deckgen::FormName(kForms[f]),
                                     kForms[f].division != 0, f == 0);
      }
    }
    for (size_t s = 0; s < sequences.size(); ++s)
      Judge(deck, sequences[s], outcomes[s].data(), tally);
  }
  // The figures, per form.
  std::printf("click monkey: %zu decks, %d sequences, %d forms\n", plan.size(), tally.sequences,
              kFormCount);
  for (int f = 0; f < kFormCount; ++f) {
    std::printf(
        "  %-14s stalls %d, script errors %d, divergences %d, lost sounds %d, clicks "
        "dropped on an empty movie area %d, differences of a show behind one movie %d\n",
        deckgen::FormName(kForms[f]).c_str(), tally.stalls[f], tally.errors[f],
        tally.divergences[f], tally.lostSounds[f], tally.emptyClicks[f], tally.behind[f]);
  }
}

}  // namespace clickmonkey_live
