// The divided main movie of each script version, read back with the independent decoder: every
// copy of a slide movie carries the click rule of its role in the hand-over (a loading copy, the
// ready copy of a transition, the lead, the playing copy, a copy at its last state), wherever the
// main movie places, plays or leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assembly/handover.h"
#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "tests/conversion/conversion_util.h"
#include "tests/support/as3compiler.h"
#include "tests/support/deckgen.h"
#include "tests/support/files.h"
#include "tests/support/swfdecode.h"

namespace conversion_test {
namespace {

using assembly::CopyRole;
using assembly::CopyTakesClicks;

constexpr uint8_t kActionDelete = 0x3A;

// A deck for clicks of three slides, entered by an Uncover, a Cut and a Fade, with click steps, a
// link with a sound and the bar.
constexpr uint32_t kDeckSeed = 328;

class HandoverMovie : public entry_test::SettingsGuard {
 protected:
  // The main movie of the deck converted divided in the script version; empty when it failed.
  std::string Convert(bool as3, const std::string& install, int division = 1,
                      uint32_t seed = kDeckSeed) {
    const deckgen::Deck deck = deckgen::GenerateForClicks(seed);
    const std::string work = root_.folder() + "work/", logs = root_.folder() + "logs/";
    std::filesystem::create_directories(logs);
    if (!deckgen::WriteWorkFolder(deck, deckgen::Form{as3, division}, work, logs, install)) return "";
    driver::ResetProgressForLoad();
    const std::string movie = root_ / "deck.swf";
    if (stagebuild((work + "convert.txt").c_str(), movie.c_str(), 80, 100, 0, 0, 0, 0, 0) != 0)
      return "";
    return movie;
  }
  testsupport::TempFolder root_{"handover"};
};

bool IsString(const swftest::PushValue& v, const std::string& text) {
  return v.type == swftest::PushValue::kString && v.text == text;
}

// The string pushed last before the action at index i (searching back), or "".
std::string LastPushed(const std::vector<swftest::Action>& actions, size_t i) {
  while (i-- > 0) {
    const swftest::Action& a = actions[i];
    if (a.code == swftest::kActionPush && !a.values.empty() &&
        a.values.back().type == swftest::PushValue::kString)
      return a.values.back().text;
  }
  return "";
}

// ActionScript 1: the holders ("slide3" to "slide9") are given the clicks by deleting their idle
// onPress, and take them away by defining one. Each such action must give the rule of the role
// the copy in that holder plays at that point: a copy the frame then plays is the lead (or the
// copy at 6); in a jump's end sequence every copy is at its last state; else the role follows the
// label its latest load stopped it at ("START": a copy that played, now of a slide left).
TEST_F(HandoverMovie, ActionScript1HoldersCarryTheirCopysClickRule) {
  const std::string movie = Convert(false, testsupport::As3InstallFolder());
  ASSERT_FALSE(movie.empty());
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  struct Event {
    std::string holder;
    bool plays = false, takes = false;
    CopyRole role = CopyRole::kLoading;  // of a click rule, before it is known to play
  };
  std::map<std::string, std::string> loadedAt;  // holder -> start label of its latest load
  std::map<CopyRole, int> seen;
  bool jumpEnd = false;
  for (size_t f = 0; f < view.frames.size(); ++f) {
    const Frame& frame = view.frames[f];
    for (const std::string& label : frame.labels) {
      if (label.size() > 4 && label.substr(label.size() - 4) == ".END") jumpEnd = true;
    }
    const std::vector<swftest::Action>& actions = frame.actions;
    std::vector<Event> events;  // the frame's click rules and plays of holders, in order
    std::string target, pushed;
    for (size_t i = 0; i < actions.size(); ++i) {
      const swftest::Action& a = actions[i];
      if (a.code == swftest::kActionSetTarget) target = a.strings.empty() ? "" : a.strings[0];
      const bool plays =
          a.code == swftest::kActionPlay ||
          (a.code == swftest::kActionGotoFrame2 && !a.ints.empty() && (a.ints[0] & 1) != 0);
      if (plays && target.rfind("slide", 0) == 0) events.push_back({target, true});
      // startlabelN set to the label: two strings pushed in a row, in one push or two.
      if (a.code == swftest::kActionPush) {
        for (const swftest::PushValue& value : a.values) {
          const bool text = value.type == swftest::PushValue::kString;
          if (text && pushed.rfind("startlabel", 0) == 0 && value.text != pushed)
            loadedAt["slide" + pushed.substr(10)] = value.text;
          pushed = text ? value.text : "";
        }
      } else {
        pushed.clear();
      }
      if (a.code != swftest::kActionPush || a.values.size() != 1 ||
          !IsString(a.values[0], "onPress") || i < 2 || i + 1 >= actions.size() ||
          actions[i - 1].code != swftest::kActionGetVariable)
        continue;
      Event rule{LastPushed(actions, i - 1)};
      rule.takes = actions[i + 1].code == kActionDelete;
      const std::string& at = loadedAt[rule.holder];
      rule.role = at == "READY" && !jumpEnd ? CopyRole::kReady : CopyRole::kLastState;
      events.push_back(rule);
    }
    for (size_t e = 0; e < events.size(); ++e) {
      if (events[e].plays) continue;
      CopyRole role = events[e].role;
      // The next thing the frame does with the holder is to play it.
      for (size_t n = e + 1; n < events.size(); ++n) {
        if (events[n].holder != events[e].holder) continue;
        if (events[n].plays)
          role = events[e].holder == "slide6" ? CopyRole::kPlaying : CopyRole::kLead;
        break;
      }
      ++seen[role];
      EXPECT_EQ(events[e].takes, CopyTakesClicks(role))
          << events[e].holder << " in frame " << f << " (role " << static_cast<int>(role)
          << ", loaded at " << loadedAt[events[e].holder] << ")";
    }
  }
  // Each role the main movie gives a rule to is there: the check is not empty.
  for (const CopyRole role :
       {CopyRole::kReady, CopyRole::kLead, CopyRole::kPlaying, CopyRole::kLastState})
    EXPECT_GT(seen[role], 0) << "role " << static_cast<int>(role);
}

// ActionScript 3: per method of the movie's classes named frame%05u or arm%05u, the booleans its
// code sets and the names it looks up.
using Script = std::pair<std::vector<std::string>, std::vector<std::string>>;
std::map<std::string, Script> FrameMethods(const MovieView& view) {
  std::map<std::string, Script> methods;
  for (const swftest::Abc& abc : AbcBlocks(view)) {
    for (const swftest::AbcClass& c : abc.classes) {
      for (const swftest::AbcTrait& t : c.traits) {
        if (t.kind != 1 || (t.name.rfind("frame", 0) != 0 && t.name.rfind("arm", 0) != 0))
          continue;
        const auto sets = abc.flagSets.find(t.method);
        const auto names = abc.scopeNames.find(t.method);
        methods[t.name] = {
            sets == abc.flagSets.end() ? std::vector<std::string>{} : sets->second,
            names == abc.scopeNames.end() ? std::vector<std::string>{} : names->second};
      }
    }
  }
  return methods;
}

// ActionScript 1: a link without a jump of its own (a web link; slide 1's "previous" and the last
// slide's "next", which lead nowhere) clicked on the copy standing for the transition does what
// it does on the slide: the holder's press handler, which takes that copy's clicks, starts the
// sound the main movie exports for it and opens the web link's address, and sends the show
// nowhere. Each deck's links are all of this kind, on slides entered by a transition.
TEST_F(HandoverMovie, ActionScript1ReadyCopyAnswersALinkWithoutAJump) {
  const struct {
    uint32_t seed;
    int sounds, addresses;
  } kDecks[] = {
      {311, 2, 0},  // "previous" on slide 1, "next" on slide 3 of 3, each with a sound
      {319, 3, 2},  // web links with sounds on slides 1 and 2, "next" with a sound on slide 4 of 4
  };
  for (const auto& deck : kDecks) {
    SCOPED_TRACE(deck.seed);
    const std::string movie = Convert(false, testsupport::As3InstallFolder(), 1, deck.seed);
    ASSERT_FALSE(movie.empty());
    const MovieView view = ReadMovie(movie);
    ASSERT_TRUE(view.error.empty()) << view.error;
    std::string exported;  // the ExportAssets payloads, where each sound's name stands
    for (const swftest::Tag* tag : view.TagsOf(swftest::kTagExportAssets))
      exported.append(tag->body.begin(), tag->body.end());
    int sounds = 0, addresses = 0;
    for (const Frame& frame : view.frames) {
      const std::vector<swftest::Action>& actions = frame.actions;
      for (size_t i = 1; i < actions.size(); ++i) {
        const swftest::Action& def = actions[i];
        if (def.code != swftest::kActionDefineFunction || def.ints.size() < 2 ||
            def.ints[1] == 0 || LastPushed(actions, i) != "onPress")
          continue;
        const size_t end = def.offset + 3 + def.length + static_cast<size_t>(def.ints[1]);
        std::vector<std::string> pushed;
        for (size_t j = i + 1; j < actions.size() && actions[j].offset > def.offset &&
                               actions[j].offset < end;
             ++j) {
          if (actions[j].code == swftest::kActionGetUrl) {
            ++addresses;
            EXPECT_EQ(actions[j].strings.size(), 2u);
            if (!actions[j].strings.empty()) {
              EXPECT_EQ(actions[j].strings[0].rfind("https://example.com/s", 0), 0u)
                  << actions[j].strings[0];
            }
          }
          for (const swftest::PushValue& v : actions[j].values)
            if (v.type == swftest::PushValue::kString) pushed.push_back(v.text);
        }
        const auto has = [&](const std::string& text) {
          return std::find(pushed.begin(), pushed.end(), text) != pushed.end();
        };
        EXPECT_FALSE(has("nextlabel")) << "a press handler sends the show on";
        for (const std::string& name : pushed) {
          if (name.rfind("click", 0) != 0) continue;
          ++sounds;
          EXPECT_TRUE(has("Sound") && has("attachSound") && has("start")) << name;
          EXPECT_NE(exported.find(name), std::string::npos) << name << " is not exported";
        }
      }
    }
    EXPECT_EQ(sounds, deck.sounds);
    EXPECT_EQ(addresses, deck.addresses);
  }
}

// ActionScript 1: a slide's end sequence, which a jump during the slide's change runs whole, loads
// its two copies in one frame, and its wait, once the copy at 3 has started, goes to a frame that
// shows both: loaded one after the other, they held the target's transition back by a load more
// than one movie takes.
TEST_F(HandoverMovie, ActionScript1EndSequenceLoadsBothCopiesAtOnce) {
  const std::string movie = Convert(false, testsupport::As3InstallFolder());
  ASSERT_FALSE(movie.empty());
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  const int version = view.movie.header.version;
  // Whether the frame moves the depth to (0, 0).
  const auto shows = [&](size_t f, uint16_t depth) {
    for (const swftest::Tag* tag : view.frames[f].tags) {
      if (tag->code != swftest::kTagPlaceObject2) continue;
      const auto p = swftest::DecodePlaceObject2(*tag, version);
      if (p.ok() && p.value.move && p.value.depth == depth && p.value.hasMatrix &&
          p.value.matrix.translateX == 0 && p.value.matrix.translateY == 0)
        return true;
    }
    return false;
  };
  int sequences = 0;
  for (int n = 1;; ++n) {
    const int end = view.FrameOf(std::to_string(n) + ".END");
    if (end < 0) break;
    SCOPED_TRACE(n);
    ++sequences;
    // The first frame from the end label on that loads the copy at 6 ("slide6") loads the copy
    // at 3 too.
    size_t load = static_cast<size_t>(end);
    std::set<std::string> holders;
    for (; load < view.frames.size() && holders.count("slide6") == 0; ++load) {
      holders.clear();
      const std::vector<swftest::Action>& actions = view.frames[load].actions;
      for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].code == swftest::kActionGetUrl2) holders.insert(LastPushed(actions, i));
    }
    ASSERT_LT(load, view.frames.size());
    EXPECT_EQ(holders.count("slide3"), 1u) << "frame " << load - 1 << " loads slide6 alone";
    // The wait frame after it: one of its jumps lands where both copies come into view.
    bool both = false;
    for (const swftest::Action& a : view.frames[load].actions) {
      if (a.code != swftest::kActionGotoFrame || a.ints.empty()) continue;
      const auto target = static_cast<size_t>(a.ints[0]);
      if (target < view.frames.size() && shows(target, 6) && shows(target, 3)) both = true;
    }
    EXPECT_TRUE(both) << "no jump of wait frame " << load << " shows the copies at 6 and 3";
  }
  EXPECT_EQ(sequences, 3);
}

void ExpectAs3JumpsHeldWhileCopiesTheEndSequenceEmptiesShow(const MovieView& view);

// ActionScript 3: the main timeline's frame scripts set each Loader's mouseChildren, first as it
// loads, then again where it becomes the playing copy (mainloader); a slide left (mainloader
// before the next copy plays, or in a jump's end sequence) is set to the last state's rule.
TEST_F(HandoverMovie, ActionScript3FrameScriptsSetTheirCopysClickRule) {
  QOV_NEED_AS3_COMPILER(install);
  const std::string movie = Convert(true, install);
  ASSERT_FALSE(movie.empty());
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  // The frame scripts, by frame, of the class that has them.
  std::map<std::string, Script> frames;
  for (auto& [name, script] : FrameMethods(view)) {
    if (name.rfind("frame", 0) == 0) frames[name] = script;
  }
  ASSERT_FALSE(frames.empty());
  std::set<std::string> loaded;
  std::map<CopyRole, int> seen;
  const std::string kSuffix = ".mouseChildren=", kEnabled = ".mouseEnabled=";
  std::set<std::string> enabled;  // Loaders given a mouseEnabled rule
  std::map<CopyRole, int> enabledSeen;
  for (const auto& [name, script] : frames) {  // frame00001 ... in frame order
    const auto& [sets, looked] = script;
    for (const std::string& set : sets) {
      const size_t at = set.find(kSuffix);
      if (at == std::string::npos) continue;
      const std::string copy = set.substr(0, at);
      const bool takes = set.substr(at + kSuffix.size()) == "true";
      CopyRole role = CopyRole::kLastState;
      if (copy != "mainloader") {
        ASSERT_EQ(copy.rfind("loader_obj", 0), 0u) << name << ": " << set;
        role = loaded.insert(copy).second ? CopyRole::kLoading : CopyRole::kPlaying;
        if (role == CopyRole::kPlaying) {
          EXPECT_NE(std::find(looked.begin(), looked.end(), "mainloader"), looked.end())
              << name << ": " << copy << " plays without becoming mainloader";
        }
      }
      ++seen[role];
      EXPECT_EQ(takes, CopyTakesClicks(role)) << name << ": " << set;
    }
    // The slide left (mainloader at its last state) lets the mouse through to the next slide's
    // copy beneath; the playing copy takes it. (A Loader's first rule is that of a loading or a
    // ready copy, which the statement alone does not tell apart.)
    for (const std::string& set : sets) {
      const size_t at = set.find(kEnabled);
      if (at == std::string::npos) continue;
      const std::string copy = set.substr(0, at);
      const bool mouse = set.substr(at + kEnabled.size()) == "true";
      if (copy == "mainloader") {
        ++enabledSeen[CopyRole::kLastState];
        EXPECT_EQ(mouse, CopyTakesClicks(CopyRole::kLastState) ||
                             assembly::CopyAnswersLinks(CopyRole::kLastState))
            << name << ": " << set;
      } else if (!enabled.insert(copy).second) {
        ++enabledSeen[CopyRole::kPlaying];
        EXPECT_TRUE(mouse) << name << ": " << set;
      }
    }
  }
  EXPECT_GT(enabledSeen[CopyRole::kLastState], 0);
  EXPECT_GT(enabledSeen[CopyRole::kPlaying], 0);
  for (const CopyRole role : {CopyRole::kLoading, CopyRole::kPlaying, CopyRole::kLastState})
    EXPECT_GT(seen[role], 0) << "role " << static_cast<int>(role);
  // The same movie: a jump during a slide's change is held (read once, as its compile is slow).
  ExpectAs3JumpsHeldWhileCopiesTheEndSequenceEmptiesShow(view);
}

// Per frame of a divided main movie, up to its closing frames (the jump entry "L1"): whether a
// copy lies in view at a depth other than the holders at 3 and 6 (a slide's ready copy, its lead,
// a transition's mask), at the frame's end. The closing frames empty those depths: a jump that
// goes there at once leaves in view only what the holders at 3 and 6 hold.
std::vector<bool> CopiesTheEndSequenceEmptiesInView(const MovieView& view) {
  const int32_t width = view.movie.header.frame.xMax, height = view.movie.header.frame.yMax;
  std::map<uint16_t, std::pair<int32_t, int32_t>> at;  // depth -> translation in twips
  std::vector<bool> inView;
  for (const Frame& frame : view.frames) {
    if (std::find(frame.labels.begin(), frame.labels.end(), "L1") != frame.labels.end()) break;
    for (const swftest::Tag* tag : frame.tags) {
      if (tag->code == swftest::kTagRemoveObject2) {
        auto removed = swftest::DecodeRemoveObject2(*tag);
        if (removed.ok()) at.erase(removed.value.depth);
        continue;
      }
      if (tag->code != swftest::kTagPlaceObject2) continue;
      auto place = swftest::DecodePlaceObject2(*tag, view.movie.header.version);
      if (!place.ok()) continue;
      const swftest::PlaceObject& p = place.value;
      if (p.hasMatrix) {
        at[p.depth] = {p.matrix.translateX, p.matrix.translateY};
      } else if (!p.move) {
        at[p.depth] = {0, 0};
      }
    }
    bool any = false;
    for (const auto& [depth, xy] : at) {
      const bool kept = depth == 3 || depth == 6 || depth < 3 || depth > 9;
      if (!kept && std::abs(xy.first) < width && std::abs(xy.second) < height) any = true;
    }
    inView.push_back(any);
  }
  return inView;
}

// ActionScript 1: the main movie's jumphold is 1 exactly in the frames where such a copy is in
// view, so a jump asked there (the bar's, an index item's, a link's) waits for the copy at 6
// instead of blanking the movie area; elsewhere jumps go at once.
TEST_F(HandoverMovie, ActionScript1HoldsJumpsWhileACopyTheEndSequenceEmptiesShows) {
  const std::string movie = Convert(false, testsupport::As3InstallFolder());
  ASSERT_FALSE(movie.empty());
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  const std::vector<bool> inView = CopiesTheEndSequenceEmptiesInView(view);
  int held = 0, framesInView = 0;
  for (size_t f = 0; f < inView.size(); ++f) {
    std::string name, value;  // the two values pushed last
    for (const swftest::Action& a : view.frames[f].actions) {
      if (a.code == swftest::kActionPush) {
        for (const swftest::PushValue& v : a.values) {
          name = value;
          value = v.type == swftest::PushValue::kString ? v.text
                  : v.type == swftest::PushValue::kInteger ? std::to_string(static_cast<int32_t>(v.value))
                                                           : "?";
        }
      } else if (a.code == swftest::kActionSetVariable && name == "jumphold") {
        held = std::atoi(value.c_str());
      }
      if (a.code != swftest::kActionPush) name.clear();
    }
    framesInView += inView[f] ? 1 : 0;
    EXPECT_EQ(held == 1, inView[f]) << "frame " << f;
  }
  EXPECT_GT(framesInView, 0);
}

// ActionScript 3: each frame where such a copy comes into view, or the last leaves it, sets the
// main movie's jumphold (held from the first, answered and let go at the second).
void ExpectAs3JumpsHeldWhileCopiesTheEndSequenceEmptiesShow(const MovieView& view) {
  const std::vector<bool> inView = CopiesTheEndSequenceEmptiesInView(view);
  const std::map<std::string, Script> methods = FrameMethods(view);
  int changes = 0;
  for (size_t f = 1; f < inView.size(); ++f) {
    if (inView[f] == inView[f - 1]) continue;
    ++changes;
    char name[32];
    std::snprintf(name, sizeof name, "frame%05zu", f);
    const auto method = methods.find(name);
    const bool sets = method != methods.end() &&
                      std::count(method->second.second.begin(), method->second.second.end(),
                                 "jumphold") > 0;
    EXPECT_TRUE(sets) << "frame " << f << (inView[f] ? ": a copy comes into view" : ": none left");
  }
  EXPECT_GT(changes, 0);
}

// ActionScript 3, one movie: the slide's end picture, placed at depths 3 and 6 as the slide left of
// the next transition (the background before the first slide, at the slide's end and in each
// jump's end sequence), takes no mouse: in an
// uncover it lies over the next slide's copy, whose link a click there reaches, as the AS1 movie's
// link button takes it under a picture that has no button.
TEST_F(HandoverMovie, ActionScript3SingleMovieSlideLeftLetsTheMouseThrough) {
  QOV_NEED_AS3_COMPILER(install);
  // A deck without the bar (one class to compile): a Fade, a Wipe and a Wipe, three slides.
  const std::string movie = Convert(true, install, 0, 2);
  ASSERT_FALSE(movie.empty());
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  const std::map<std::string, Script> methods = FrameMethods(view);
  int pictures = 0;
  for (size_t f = 0; f < view.frames.size(); ++f) {
    // The picture: one character placed at both depths in a frame (the slide's objects take
    // even depths from 2 on).
    std::vector<swftest::PlaceObject> placed;
    std::map<uint16_t, int> depthsOf;
    for (const swftest::Tag* tag : view.frames[f].tags) {
      if (tag->code != swftest::kTagPlaceObject2) continue;
      const auto p = swftest::DecodePlaceObject2(*tag);
      ASSERT_TRUE(p.ok()) << p.error;
      if (!p.value.hasCharacter || (p.value.depth != 3 && p.value.depth != 6)) continue;
      placed.push_back(p.value);
      ++depthsOf[p.value.characterId];
    }
    for (const swftest::PlaceObject& picture : placed) {
      if (depthsOf[picture.characterId] != 2) continue;
      ++pictures;
      SCOPED_TRACE("frame " + std::to_string(f + 1) + ", depth " +
                   std::to_string(picture.depth));
      ASSERT_TRUE(picture.hasName);
      char arm[32];
      std::snprintf(arm, sizeof arm, "arm%05zu", f);
      const auto script = methods.find(arm);
      ASSERT_NE(script, methods.end());
      const std::vector<std::string>& sets = script->second.first;
      for (const std::string& set :
           {picture.name + ".mouseEnabled=false", picture.name + ".mouseChildren=false"}) {
        EXPECT_NE(std::find(sets.begin(), sets.end(), set), sets.end()) << set;
      }
    }
  }
  // The background before the first slide, each slide's end and each jump's end.
  EXPECT_GE(pictures, 6);
}

}  // namespace
}  // namespace conversion_test
