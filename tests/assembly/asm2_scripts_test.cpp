// Timeline, navigation and clip-control scripts in both back ends: the AVM1 DoAction bytes
// (decoded by the independent test decoder, which checks that every If and Jump lands on an
// action boundary) and the ActionScript 3 text each writer registers; the action scratch file;
// the frame-range and stop-count placeholders and their in-place patch.
#include <gtest/gtest.h>

#include <array>

#include "engine/assembly/clipcontrol.h"
#include "engine/assembly/navigation.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/swf/records.h"
#include "tests/assembly/asm2_util.h"

namespace {

using asm2::Hex;

// Zero-padded to five digits in the expected function names, as in m2frame00005, so changing it
// means changing those texts as well.
constexpr uint32_t kFrame = 5;

// Tells Registered which of the three script stores to read back after a case has run. A writer
// that puts its text in another store fails, because the one named here then reads as empty.
enum class Where { kFrameScript, kFunction, kAnimScript };

// One row of the table: a writer, and what it must leave behind in each back end. BothBackEnds
// runs each row three times, so a row must not depend on what an earlier run registered.
struct ScriptCase {
  const char* name;
  // Takes the folder, the movie pair, the frame flags and the animation rows, although few writers
  // need all four. The shared signature lets one table hold them all; a lambda leaves the
  // parameters it ignores unnamed.
  std::function<int32_t(const std::string&, swf::MovieFilePair&, assembly::FrameScriptFlags*,
                        assembly::AnimScriptRows*)>
      write;
  // Starts with the tag header, low byte first: 14 03 is 0x0314, tag code 12 in the upper ten bits
  // and a body of 0x14 = 20 bytes in the lower six. Bodies of 63 bytes or more start with 3F 03
  // and a four-byte length. Quoted parts stand for their characters, and the 00 that ends a string
  // is written out.
  const char* avm1;  // DoAction bytes in ScriptMode 1 ("" none)
  const char* as3;   // text in ScriptMode 3 ("" none): the frame script, the whole FUNCTION
                     // section or the animation's frame script
  Where where = Where::kFrameScript;
  // Needed for writers whose text also appears in mode 1. An empty avm1 does not imply it: "parent
  // goto" has no bytes either, yet must register nothing in mode 1.
  bool textInAvm1 = false;  // registered whatever the mode
};

class Asm2Scripts : public asm2::WorkFolderTest {
 protected:
  // Has to run before each pass, since registering appends to the frame's script: text left from
  // the previous pass would show up in the next comparison. The files, the flags and the rows are
  // cleared together so that the tables never describe scripts that are gone.
  void ResetScripts() {
    std::filesystem::remove(assembly::SectionPath(folder_, assembly::FrameScriptName(kFrame)));
    // The animation cases in the table pass row 4, which is the row removed here and read back by
    // Registered.
    std::filesystem::remove(assembly::SectionPath(folder_, assembly::FrameAnimScriptName(4, 1)));
    ASSERT_EQ(assembly::CreateFunctionSection(folder_), 0);
    flags_->fill(0);
    rows_ = std::make_unique<assembly::AnimScriptRows>();
    for (auto& row : *rows_) row.fill(0);
  }
  // Returns the whole text of one store, not just the last addition. The comparison is therefore
  // exact only after ResetScripts, which also starts the FUNCTION section afresh.
  std::string Registered(Where where) const {
    switch (where) {
      case Where::kFrameScript:
        return FrameScript(kFrame);
      case Where::kFunction:
        return Section("FUNCTION");
      case Where::kAnimScript:
        return AnimScript(4, 1);
    }
    return {};
  }
  // Goes through Capture, so the bytes the case wrote are in movie_ afterwards and the writer's
  // own return code comes back to the caller. flags_ and rows_ are passed to every case; rows_
  // must have been created by ResetScripts first.
  int32_t Run(const ScriptCase& c) {
    return Capture(
        [&](swf::MovieFilePair& p) { return c.write(folder_, p, flags_.get(), rows_.get()); });
  }
  // Null until ResetScripts has run, so a test that hands it to a writer has to call that first.
  std::unique_ptr<assembly::AnimScriptRows> rows_;
};

using F = assembly::FrameScriptFlags*;
using R = assembly::AnimScriptRows*;
using P = swf::MovieFilePair&;
using S = const std::string&;

// Frame arguments count from zero. AVM1 stores them as they are, while the ActionScript 3 text
// counts from one: 9 becomes 81 02 00 09 00 but gotoAndPlay(10). Multi-byte numbers are low byte
// first, so frame 300 is 2C 01. An integer is pushed as type 07 with four bytes, a string as type
// 00 with a closing zero.
const ScriptCase kCases[] = {
    // ---- Timeline scripts ----
    {"set variable",
     [](S d, P p, F f, R) {
       // The 20 body bytes add up as 10 for pushing the name (3 header, 1 type, 5 letters, 1
       // zero), 8 for pushing the integer, 1 for SetVariable (1D) and 1 for End.
       return assembly::WriteSetVariableIntLongForm(d, p, "pause", 1, kFrame, f);
     },
     "14 03 96 07 00 00 'pause' 00 96 05 00 07 01 00 00 00 1D 00", "pause=1;\r\n"},
    {"target play",
     [](S d, P p, F f, R) { return assembly::WriteTargetPlayScript(d, p, "holder", kFrame, f); },
     "10 03 8B 07 00 'holder' 00 06 8B 01 00 00 00", "holder.play();\r\n"},
    {"sound frame play: from the frame after the one it stands in",
     [](S d, P p, F f, R) {
       // Differs from the plain target play by the single action 04, next frame, ahead of 06,
       // play. Both stand between the SetTarget that selects the clip and the one with an empty
       // name that returns to the script's own timeline.
       return assembly::WriteSoundFramePlayScript(d, p, "holder", kFrame, f);
     },
     "11 03 8B 07 00 'holder' 00 04 06 8B 01 00 00 00",
     "holder.nextFrame();\r\nholder.play();\r\n"},
    {"root goto play",
     [](S d, P p, F f, R) { return assembly::WriteRootGotoLabelScript(d, p, "1.0", 1, kFrame, f); },
     "09 03 8C 04 00 '1.0' 00 06 00", "root.gotoAndPlay(\"1.0\");"},
    {"root goto stop",
     [](S d, P p, F f, R) {
       // The play argument decides whether action 06 follows the GotoLabel. With 0 it is left out,
       // which makes the body two bytes longer than for "1.0" only because the label is three
       // characters longer.
       return assembly::WriteRootGotoLabelScript(d, p, "3.LAST", 0, kFrame, f);
     },
     "0B 03 8C 07 00 '3.LAST' 00 00", "root.gotoAndStop(\"3.LAST\");"},
    {"goto frame play",
     [](S d, P p, F f, R) { return assembly::WriteGotoFramePlayScript(d, p, 9, kFrame, f); },
     "07 03 81 02 00 09 00 06 00", "gotoAndPlay(10);\r\n"},
    {"stop", [](S d, P p, F f, R) { return assembly::WriteStopScript(d, p, kFrame, f); },
     "02 03 07 00", "stop();"},
    {"stop action", [](S, P p, F, R) { return assembly::WriteStopAction(p); }, "02 03 07 00", ""},
    {"goto frame action", [](S, P p, F, R) { return assembly::WriteGotoFramePlayAction(p, 300); },
     "07 03 81 02 00 2C 01 06 00", ""},
    {"clip loop",
     [](S d, P p, F, R) { return assembly::WriteClipLoopScript(d, p, "m2", 1, kFrame); },
     "07 03 81 02 00 01 00 06 00",
     "public function m2frame00005():void {\r\nm2.gotoAndPlay(2);}\r\n", Where::kFunction},
    {"root goto frame",
     [](S d, P, F f, R) { return assembly::AddRootGotoFramePlayScript(d, 4, kFrame, f); }, "",
     "root.gotoAndPlay(5);", Where::kFrameScript, true},
    // ---- Navigation ----
    {"neighbours 3 of 5",
     [](S, P p, F, R) { return assembly::WriteSlideNavVariablesAction(p, 3, 5); },
     "3F 03 47 00 00 00 96 0B 00 00 'nextslide' 00 96 05 00 00 '4.0' 00 1D "
     "96 0B 00 00 'prevslide' 00 96 05 00 00 '2.0' 00 1D 96 0A 00 00 'nowslide' 00 "
     "96 07 00 00 '3.END' 00 1D 00",
     ""},
    {"neighbour text 1 of 1",
     [](S d, P, F f, R) { return assembly::AddSlideNavVariablesScript(d, 1, 1, kFrame, f); }, "",
     "nextslide=\"END\";\r\nprevslide=\"1.0\";\r\nnowslide=\"1.END\";\r\n", Where::kFrameScript,
     true},
    {"slide size",
     [](S, P p, F, R) { return assembly::WriteSlideSizeVariablesAction(p, 800, 600); },
     "32 03 96 0C 00 00 'slidewidth' 00 96 05 00 07 20 03 00 00 1D "
     "96 0D 00 00 'slideheight' 00 96 05 00 07 58 02 00 00 1D 00",
     ""},
    {"jump to slide 3",
     [](S d, P p, F f, R) { return assembly::WriteJumpToSlideScript(d, p, 3, kFrame, f); },
     "3F 03 46 00 00 00 96 0B 00 00 'nextlabel' 00 96 05 00 00 '3.0' 00 1D "
     "96 0A 00 00 'nowslide' 00 1C 96 06 00 00 'this' 00 1C 96 05 00 07 02 00 00 00 "
     "96 09 00 00 'qovgoto' 00 3D 17 00",
     "nextlabel=\"3.0\";\r\ngotoAndPlay(nowslide);\r\n"},
    {"goto END", [](S d, P p, F f, R) { return assembly::WriteGotoEndScript(d, p, kFrame, f); },
     "09 03 8C 04 00 'END' 00 06 00", "root.gotoAndPlay(\"END\");"},
    {"goto nextlabel",
     [](S d, P p, F f, R) { return assembly::WriteGotoNextLabelScript(d, p, kFrame, f); },
     "30 03 96 0B 00 00 'nextlabel' 00 1C 96 06 00 00 'this' 00 1C 96 05 00 07 02 00 00 00 "
     "96 09 00 00 'qovgoto' 00 3D 17 00",
     "gotoAndPlay(nextlabel);\r\n"},
    {"jump if wait",
     [](S d, P p, F f, R) {
       // The comparison (0E) is negated (12), so the If (9D) is taken when wait is not 1 and skips
       // the jump. Its offset of 6 covers the five bytes of GotoFrame and the one byte of Play,
       // which leads to the End action.
       return assembly::WriteJumpIfVariableScript(d, p, "", "wait", 1, 7, kFrame, f);
     },
     "20 03 96 06 00 00 'wait' 00 1C 96 05 00 07 01 00 00 00 0E 12 9D 02 00 06 00 "
     "81 02 00 07 00 06 00",
     "if (wait==1) {gotoAndPlay(8);}\r\n"},
    {"jump if wait in T",
     [](S d, P p, F f, R) {
       // The target is T only while the variable is read. It is reset before the comparison,
       // because GotoFrame and Play must act on the script's own timeline and not on T. The If
       // offset stays 6, as nothing is added after the branch.
       return assembly::WriteJumpIfVariableScript(d, p, "T", "wait", 1, 7, kFrame, f);
     },
     "29 03 8B 02 00 'T' 00 96 06 00 00 'wait' 00 1C 8B 01 00 00 96 05 00 07 01 00 00 00 0E 12 "
     "9D 02 00 06 00 81 02 00 07 00 06 00",
     "if (T.wait==1) {gotoAndPlay(8);}\r\n"},
    {"target goto action",
     [](S, P p, F, R) { return assembly::WriteTargetGotoLabelAction(p, "LAST", "holder3", 0); },
     "18 03 8B 08 00 'holder3' 00 8C 05 00 'LAST' 00 8B 01 00 00 00", ""},
    {"target goto and play action",
     [](S, P p, F, R) { return assembly::WriteTargetGotoLabelAction(p, "2.0", "..", 1); },
     "13 03 8B 03 00 '..' 00 8C 04 00 '2.0' 00 06 8B 01 00 00 00", ""},
    {"target goto script",
     [](S d, P p, F f, R) {
       return assembly::WriteTargetGotoLabelScript(d, p, "LAST", "holder3", 0, kFrame, f);
     },
     "18 03 8B 08 00 'holder3' 00 8C 05 00 'LAST' 00 8B 01 00 00 00",
     "holder3.gotoAndStop(\"LAST\");\r\n"},
    {"parent goto",
     [](S d, P, F f, R) { return assembly::AddParentGotoLabelScript(d, "4.END", 1, kFrame, f); },
     "",
     "mc_parent=root.loaderInfo.loader!=null && root.loaderInfo.loader.parent!=null ? "
     "root.loaderInfo.loader.parent.parent as MovieClip : null;\r\n"
     "if (mc_parent!=null) mc_parent.gotoAndPlay(\"4.END\");\r\n"},
    {"copy to parent",
     [](S d, P p, F f, R) {
       // The name and then the value are pushed before the target changes to "..": GetVariable has
       // to read the variable here, and SetVariable, which comes after SetTarget, stores it in the
       // parent.
       return assembly::WriteCopyVariableToParentScript(d, p, "nextlabel", kFrame, f);
     },
     "29 03 96 0B 00 00 'nextlabel' 00 96 0B 00 00 'nextlabel' 00 1C 8B 03 00 '..' 00 1D "
     "8B 01 00 00 00",
     "mc_parent=root.loaderInfo.loader!=null && root.loaderInfo.loader.parent!=null ? "
     "root.loaderInfo.loader.parent.parent as MovieClip : null;\r\n"
     "if (mc_parent!=null) mc_parent.nextlabel=nextlabel;\r\n"},
    {"slide movie start",
     [](S d, P p, F f, R) { return assembly::WriteSlideMovieStartScript(d, p, kFrame, f); },
     "3F 03 7B 00 00 00 96 07 00 00 'pause' 00 96 05 00 07 00 00 00 00 1D "
     "96 10 00 00 'startlabelname' 00 1C 8B 03 00 '..' 00 4C 1C 4D "
     "96 0B 00 00 'waitlabel' 00 1C 13 9D 02 00 1B 00 "
     "96 0B 00 00 'waitlabel' 00 1C 96 02 00 00 00 13 12 9D 02 00 12 00 96 06 00 00 'wait' 00 "
     "96 05 00 07 01 00 00 00 1D 8B 01 00 00 9F 01 00 00 00",
     "pause=0;\r\n"
     "mc_parent=root.loaderInfo.loader!=null && root.loaderInfo.loader.parent!=null ? "
     "root.loaderInfo.loader.parent.parent as MovieClip : null;\r\n"
     "if (mc_parent==null){\r\nstop();\r\n}else{\r\n"
     "if (mc_parent.waitlabel==null || mc_parent.waitlabel==\"\" || "
     "mc_parent.waitlabel==startlabelname){\r\nmc_parent.wait=1;\r\n}\r\n"
     "gotoAndStop(mc_parent[startlabelname]==\"PLAY\" ? \"READY\" : "
     "mc_parent[startlabelname]);\r\n}\r\n"},
    {"start label 3",
     [](S d, P p, F f, R) { return assembly::WriteStartLabel3LastScript(d, p, kFrame, f); },
     "3F 03 4C 00 00 00 96 06 00 00 'wait' 00 96 05 00 07 00 00 00 00 1D 96 0B 00 00 'waitlabel' "
     "00 "
     "96 0D 00 00 'startlabel3' 00 1D 96 0D 00 00 'startlabel3' 00 96 06 00 00 'LAST' 00 1D 00",
     "wait=0;\r\nwaitlabel=\"startlabel3\";\r\nstartlabel3=\"LAST\";\r\n"},
    {"start label 6",
     [](S d, P p, F f, R) { return assembly::WriteStartLabel6LastScript(d, p, kFrame, f); },
     "3F 03 4C 00 00 00 96 06 00 00 'wait' 00 96 05 00 07 00 00 00 00 1D 96 0B 00 00 'waitlabel' "
     "00 "
     "96 0D 00 00 'startlabel6' 00 1D 96 0D 00 00 'startlabel6' 00 96 06 00 00 'LAST' 00 1D 00",
     "wait=0;\r\nwaitlabel=\"startlabel6\";\r\nstartlabel6=\"LAST\";\r\n"},
    // ---- Clip control ----
    {"clip start",
     [](S d, P p, F, R) { return assembly::WriteClipStartScript(d, p, "m2", kFrame); },
     "14 03 96 06 00 00 'stop' 00 96 05 00 07 00 00 00 00 1D 07 00",
     "public function m2frame00005():void {\r\nm2.flagstop=0;\r\nm2.stop();\r\n}\r\n",
     Where::kFunction},
    {"clip start stopped",
     [](S d, P p, F, R) { return assembly::WriteClipStartStoppedScript(d, p, "m2", kFrame); },
     "14 03 96 06 00 00 'stop' 00 96 05 00 07 01 00 00 00 1D 07 00",
     "public function m2frame00005():void {\r\nm2.flagstop=1;\r\nm2.stop();\r\n}\r\n",
     Where::kFunction},
    {"clip start count",
     [](S d, P p, F, R) { return assembly::WriteClipStartCountScript(d, p, "m2", 3, kFrame); },
     "27 03 96 06 00 00 'stop' 00 96 05 00 07 00 00 00 00 1D 96 07 00 00 'count' 00 "
     "96 05 00 07 03 00 00 00 1D 07 00",
     "public function m2frame00005():void "
     "{\r\nm2.flagstop=0;\r\nm2.count=00003;\r\nm2.stop();\r\n}\r\n",
     Where::kFunction},
    {"clip start stopped count",
     [](S d, P p, F, R) {
       // AVM1 pushes the count as a plain integer (0C 00 00 00), but the ActionScript 3 text pads
       // it to five digits, 12 becoming 00012. The flag's name differs as well: stop in AVM1,
       // flagstop in ActionScript 3.
       return assembly::WriteClipStartStoppedCountScript(d, p, "m2", 12, kFrame);
     },
     "27 03 96 06 00 00 'stop' 00 96 05 00 07 01 00 00 00 1D 96 07 00 00 'count' 00 "
     "96 05 00 07 0C 00 00 00 1D 07 00",
     "public function m2frame00005():void "
     "{\r\nm2.flagstop=1;\r\nm2.count=00012;\r\nm2.stop();\r\n}\r\n",
     Where::kFunction},
    {"clip loop count",
     [](S d, P p, F, R) { return assembly::WriteClipLoopCountScript(d, p, "s1", 0, 1, kFrame); },
     "3F 03 4E 00 00 00 96 07 00 00 'count' 00 96 07 00 00 'count' 00 1C 96 05 00 07 01 00 00 00 "
     "0B 1D 96 07 00 00 'count' 00 1C 12 9D 02 00 0A 00 81 02 00 00 00 99 02 00 13 00 "
     "96 06 00 00 'stop' 00 96 05 00 07 01 00 00 00 1D 07 00",
     "public function s1frame00005():void {\r\ns1.count--;\r\nif (s1.count==0)\r\n"
     "{s1.flagstop=1; s1.stop();}\r\nelse{s1.gotoAndPlay(1);}\r\n}\r\n",
     Where::kFunction},
    {"clip restart",
     [](S d, P p, F, R r) { return assembly::WriteClipRestartScript(d, p, "m2", 1, r, 4); },
     "11 03 8B 03 00 'm2' 00 81 02 00 01 00 06 8B 01 00 00 00", "m2.gotoAndPlay(2);\r\n",
     Where::kAnimScript},
    {"clip clear stop flag",
     [](S d, P p, F, R r) { return assembly::WriteClipClearStopFlagScript(d, p, "m2", 1, r, 4); },
     "1D 03 8B 03 00 'm2' 00 96 06 00 00 'stop' 00 96 05 00 07 00 00 00 00 1D 8B 01 00 00 00",
     "m2.flagstop=0;\r\n", Where::kAnimScript},
    {"clip goto and play",
     [](S, P p, F, R) { return assembly::WriteClipGotoAndPlayAction(p, "m2", 10); },
     "11 03 8B 03 00 'm2' 00 81 02 00 0A 00 06 8B 01 00 00 00", ""},
    {"clip stop",
     [](S d, P p, F f, R) { return assembly::WriteClipStopScript(d, p, "m2", kFrame, f); },
     "1E 03 8B 03 00 'm2' 00 96 06 00 00 'stop' 00 96 05 00 07 01 00 00 00 1D 07 8B 01 00 00 00",
     "m2.stop();"},
    {"frame range placeholder",
     [](S, P p, F, R) { return assembly::WriteSlideFrameRangePlaceholder(p); },
     "2F 03 96 0C 00 00 'framestart' 00 96 05 00 07 00 00 00 00 1D 96 0A 00 00 'frameend' 00 "
     "96 05 00 07 00 00 00 00 1D 00",
     ""},
    {"stop count placeholder", [](S, P p, F, R) { return assembly::WriteStopCountPlaceholder(p); },
     "18 03 96 0B 00 00 'stopcount' 00 96 05 00 07 00 00 00 00 1D 00", ""},
};

// Runs every case in three settings: AVM1, AVM1 with the user's actions, and ActionScript 3. Each
// pass checks the movie bytes; the first and the last also check the registered text, so output
// that leaks from one back end into the other is noticed.
TEST_F(Asm2Scripts, BothBackEnds) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // AVM1: the exact bytes; every DoAction decodes and its branches land on actions.
    ResetScripts();
    SetMode(1);
    ASSERT_EQ(Run(c), 0);
    // Both sides go through ToHex, so a mismatch prints as readable hex, and the quoted strings in
    // the table are turned into bytes before comparing.
    EXPECT_EQ(asm2::ToHex(movie_), asm2::ToHex(Hex(c.avm1)));
    // The loop has nothing to do for cases without AVM1 bytes. For the others it adds the
    // decoder's check of the branch targets, which a byte comparison with a wrongly computed
    // expectation would not give.
    for (const auto& tag : asm2::SplitTags(movie_)) {
      EXPECT_EQ(tag.code, swftest::kTagDoAction);
      auto actions = swftest::DecodeActions(tag.body);
      EXPECT_TRUE(actions.ok()) << actions.error;
    }
    // In mode 1 the store must stay empty unless the case says otherwise, so a writer that
    // registers its ActionScript 3 text next to the AVM1 bytes fails here.
    EXPECT_EQ(Registered(c.where), c.textInAvm1 ? std::string(c.as3) : std::string());

    // AVM1 with the user's actions in place of the generated ones: no movie bytes.
    ResetScripts();
    SetMode(1, 1);
    ASSERT_EQ(Run(c), 0);
    EXPECT_TRUE(movie_.empty()) << asm2::ToHex(movie_);

    // ActionScript 3: no movie bytes, the text where it belongs.
    ResetScripts();
    SetMode(3);
    ASSERT_EQ(Run(c), 0);
    EXPECT_TRUE(movie_.empty()) << asm2::ToHex(movie_);
    EXPECT_EQ(Registered(c.where), c.as3);
  }
}

// Where each branch lands: the byte after the branch record plus its offset.
TEST_F(Asm2Scripts, BranchesLandOnTheIntendedActions) {
  // Lists the expected branches in the order they occur in the body. The decoder only proves that
  // a branch hits some action boundary; this test also pins down which action it is.
  struct Case {
    const char* name;
    std::function<int32_t(P)> write;
    std::vector<std::pair<uint8_t, std::string>> landings;  // branch code, name of target action
  } cases[] = {
      {"jump if",
       [&](P p) {
         return assembly::WriteJumpIfVariableScript(folder_, p, "T", "wait", 1, 7, kFrame,
                                                    flags_.get());
       },
       {{swftest::kActionIf, "End"}}},
      {"loop count",
       [&](P p) { return assembly::WriteClipLoopCountScript(folder_, p, "s1", 3, 4, kFrame); },
       {{swftest::kActionIf, "Push"}, {swftest::kActionJump, "End"}}},
  };
  SetMode(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Capture(c.write), 0);
    // Capture has replaced movie_ with the bytes of this case alone, so exactly one DoAction tag
    // is expected.
    auto tags = asm2::SplitTags(movie_);
    ASSERT_EQ(tags.size(), 1u);
    auto actions = swftest::DecodeActions(tags[0].body);
    ASSERT_TRUE(actions.ok()) << actions.error;
    const auto& list = actions.value;
    size_t found = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].code != swftest::kActionIf && list[i].code != swftest::kActionJump) continue;
      // Keeps the landings lookup below within range when a writer emits more branches than
      // listed; the count after the loop catches the opposite, a branch that is missing.
      ASSERT_LT(found, c.landings.size());
      EXPECT_EQ(list[i].code, c.landings[found].first);
      // Offsets count from the end of the branch record, which is 3 header bytes plus its body. In
      // "jump if" the If stands at 29, so the target is 29 + 3 + 2 + 6 = 40, the last byte of the
      // 41-byte body. In "loop count" the If skips 10 bytes, the GotoFrame and the Jump of five
      // bytes each, to reach the Push of 'stop'.
      const size_t target = list[i].offset + 3 + list[i].length + list[i].ints.at(0);
      std::string name = "End";  // the End action is not in the list
      for (const auto& a : list) {
        if (a.offset == target) name = swftest::ActionName(a.code);
      }
      // "End" is also what remains when no decoded action starts at the target, so the name alone
      // proves nothing. The target must really be the final byte of the body.
      if (name == "End") {
        EXPECT_EQ(target, tags[0].body.size() - 1);
      }
      EXPECT_EQ(name, c.landings[found].second);
      ++found;
    }
    EXPECT_EQ(found, c.landings.size());
  }
}

// Covers both ends of the range. Past the last slide next becomes END, before the first prev stays
// at 1.0, and a movie with one slide meets both limits at once. The now label is the slide's own
// END, not its start.
TEST_F(Asm2Scripts, NeighbourLabels) {
  struct Case {
    int32_t slide, last;
    const char *next, *prev, *now;
  } cases[] = {{1, 1, "END", "1.0", "1.END"},
               {3, 5, "4.0", "2.0", "3.END"},
               {5, 5, "END", "4.0", "5.END"},
               {1, 5, "2.0", "1.0", "1.END"}};
  for (const auto& c : cases) {
    auto labels = assembly::GetSlideNeighbourLabels(c.slide, c.last);
    EXPECT_EQ(labels.next, c.next);
    EXPECT_EQ(labels.prev, c.prev);
    EXPECT_EQ(labels.now, c.now);
  }
}

// The display line must come out even where the script itself writes no movie bytes, that is with
// the user's actions or in ActionScript 3. SetMode's third argument is true here, unlike in the
// other tests.
TEST_F(Asm2Scripts, StopScriptDisplayLineInEveryMode) {
  for (auto [mode, asOption] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{3, 0}}) {
    SetMode(static_cast<uint8_t>(mode), static_cast<uint16_t>(asOption), true);
    ASSERT_EQ(
        Capture([&](P p) { return assembly::WriteStopScript(folder_, p, kFrame, flags_.get()); }),
        0);
    EXPECT_EQ(lines_, "<stop/>\r\n") << mode << " " << asOption;
  }
}

TEST_F(Asm2Scripts, AsOptionSuppressesSomeTextsToo) {
  SetMode(3, 1);
  // The lambda returns 0 itself and drops the writers' results, so what counts is that neither
  // movie bytes nor frame text appear below.
  ASSERT_EQ(Capture([&](P p) {
              assembly::WriteClipStopScript(folder_, p, "m2", kFrame, flags_.get());
              assembly::AddRootGotoFramePlayScript(folder_, 4, kFrame, flags_.get());
              return 0;
            }),
            0);
  EXPECT_TRUE(movie_.empty());
  EXPECT_EQ(FrameScript(kFrame), "");
  // The other texts are kept: the user's actions replace only AVM1 scripts.
  swf::MovieFilePair none;
  // A pair that was never opened will do, because in mode 3 the writer registers text and puts
  // nothing in the movie.
  ASSERT_EQ(assembly::WriteGotoFramePlayScript(folder_, none, 9, kFrame, flags_.get()), 0);
  EXPECT_EQ(FrameScript(kFrame), "gotoAndPlay(10);\r\n");
}

// What qovgoto does with the label l, run over its decoded body: the GoToLabel (or frame string)
// on the clip and whether it plays.
std::string RunGotoFunction(const std::vector<swftest::Action>& actions, const std::string& l) {
  // A small interpreter for just the actions this function is built from. It finds the
  // DefineFunction record, runs its body on a stack of strings and collects the visible effects as
  // text, for example "on clip: GotoLabel 1.0, play". This tests behaviour, so the function's
  // layout may change without breaking the tests.
  size_t at = 0;
  while (at < actions.size() && actions[at].code != swftest::kActionDefineFunction) ++at;
  if (at == actions.size() || actions[at].ints.size() < 2) return "no function";
  // The body follows the DefineFunction record directly and is ints[1] bytes long. Stopping at
  // this offset keeps the SetMember that stores the function from being run as part of it.
  const size_t end = actions[at].offset + 3 + actions[at].length + actions[at].ints[1];
  // Truth values share the stack with ordinary strings: "1" is true and the empty string is false.
  std::vector<std::string> stack;
  std::string done;
  // Popping an empty stack gives an empty string, so a body with unbalanced pushes shows up as a
  // wrong result and not as undefined behaviour in the test.
  const auto pop = [&] {
    std::string v = stack.empty() ? std::string() : stack.back();
    if (!stack.empty()) stack.pop_back();
    return v;
  };
  // The loop header does not advance i; each pass sets next, which a taken branch moves further
  // on.
  for (size_t i = at + 1; i < actions.size() && actions[i].offset < end;) {
    const swftest::Action& a = actions[i];
    size_t next = i + 1;
    switch (a.code) {
      case swftest::kActionPush:
        for (const auto& v : a.values) stack.push_back(v.text);
        break;
      // Only the two parameters have values. Reading any other name yields "?", which then spoils
      // the resulting text or comparison.
      case swftest::kActionGetVariable: {
        const std::string name = pop();
        stack.push_back(name == "l" ? l : name == "c" ? "clip" : "?");
        break;
      }
      // Equality does not depend on the order of the operands, so it does not matter that the top
      // of the stack is taken first.
      case 0x13: {  // StringEquals
        const std::string b = pop(), c = pop();
        stack.push_back(b == c ? "1" : "");
        break;
      }
      case 0x12:  // Not
        stack.push_back(pop().empty() ? "1" : "");
        break;
      // The condition is popped whether or not the branch is taken. A taken branch moves to the
      // first action at or after the target, so only forward jumps can be followed; a target
      // behind the last action ends the run.
      case swftest::kActionIf: {
        if (pop().empty()) break;
        const size_t target = a.offset + 3 + a.length + static_cast<size_t>(a.ints[0]);
        while (next < actions.size() && actions[next].offset < target) ++next;
        break;
      }
      case swftest::kActionSetTarget2:
        done += "on " + pop() + ": ";
        break;
      case swftest::kActionGotoLabel:
        done += "GotoLabel " + a.strings[0];
        break;
      // The frame is taken from the stack as a string, which lets a label be used as well as a
      // number. Bit 0 of the flags byte means play, so no separate Play action is needed.
      case swftest::kActionGotoFrame2:
        done += "GotoFrame2 " + pop() + ((a.ints[0] & 1) != 0 ? ", play" : "");
        break;
      case swftest::kActionPlay:
        done += ", play";
        break;
      // Ends the run as soon as a label has matched; without it the following comparisons would be
      // run too.
      case 0x3E:  // Return
        return done;
      // Actions not modelled here are passed over without touching the stack or the result.
      default:
        break;
    }
    i = next;
  }
  return done;
}

// Three slides give 1 + 2 * 3 = 7 labels, END first. Each of them must be reached by its own
// GoToLabel, and any other string must fall through all comparisons to the jump by frame string.
TEST(Asm2GotoFunction, EveryListedLabelByGoToLabelAndTheRestByFrameString) {
  const std::vector<std::string> labels = assembly::MovieJumpLabels(3);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"END", "1.0", "1.END", "2.0", "2.END", "3.0", "3.END"}));
  // Receives how many labels from the front of the list got their own comparison; here that must
  // be all of them.
  size_t listed = 0;
  const swf::Bytes bytes = assembly::GotoLabelFunctionActions(labels, &listed);
  EXPECT_EQ(listed, labels.size());
  const auto actions = swftest::DecodeActions(swftest::ByteView(bytes.data(), bytes.size()));
  ASSERT_TRUE(actions.ok()) << actions.error;
  // _global.qovgoto = function (c, l) {...}
  ASSERT_GE(actions.value.size(), 3u);
  EXPECT_EQ(actions.value[0].values[0].text, "_global");
  EXPECT_EQ(actions.value[2].values[0].text, "qovgoto");
  // The empty first string is the function's name: it is anonymous and is reached only through the
  // _global member that the closing SetMember stores. c and l are its parameters, the clip and the
  // label.
  EXPECT_EQ(actions.value[3].strings, (std::vector<std::string>{"", "c", "l"}));
  EXPECT_EQ(actions.value.back().code, swftest::kActionSetMember);
  for (const std::string& label : labels) {
    EXPECT_EQ(RunGotoFunction(actions.value, label), "on clip: GotoLabel " + label + ", play");
  }
  // None of these is in the list for three slides: LAST is no jump label, 4.0 lies one slide past
  // the end, and the empty string checks that a missing label matches nothing by accident.
  for (const std::string label : {"LAST", "4.0", ""}) {
    EXPECT_EQ(RunGotoFunction(actions.value, label),
              "on clip: GotoFrame2 " + std::string(label) + ", play");
  }
}

// A function body's length is a 16-bit field, so at most 65535 bytes fit. 2000 slides give 4001
// labels, too many for that, and the surplus must still work through the frame string.
TEST(Asm2GotoFunction, LabelsPastTheBodyLimitGoByTheirFrameString) {
  const std::vector<std::string> labels = assembly::MovieJumpLabels(2000);
  size_t listed = 0;
  const swf::Bytes bytes = assembly::GotoLabelFunctionActions(labels, &listed);
  // These two bounds also keep the lookups of labels[listed - 1] and labels[listed] below within
  // the list.
  ASSERT_GT(listed, 100u);
  ASSERT_LT(listed, labels.size());
  const auto actions = swftest::DecodeActions(swftest::ByteView(bytes.data(), bytes.size()));
  ASSERT_TRUE(actions.ok()) << actions.error;
  EXPECT_LE(actions.value[3].ints[1], 0xFFFF);
  // Checks both sides of the cut: the last label that still has its comparison, and the first that
  // has none.
  EXPECT_EQ(RunGotoFunction(actions.value, labels[listed - 1]),
            "on clip: GotoLabel " + labels[listed - 1] + ", play");
  EXPECT_EQ(RunGotoFunction(actions.value, labels[listed]),
            "on clip: GotoFrame2 " + labels[listed] + ", play");
}

// The label contains each character that would end or break an ActionScript 3 string literal: a
// quote, a backslash, a carriage return and a line feed. Unescaped, the quote would close the
// literal and the rest would be read as code.
TEST_F(Asm2Scripts, StringLiteralsAreEscaped) {
  SetMode(3);
  swf::MovieFilePair none;
  const std::string label = "a\"b\\c\r\n);evil(";
  const std::string escaped = "a\\\"b\\\\c\\r\\n);evil(";
  assembly::WriteRootGotoLabelScript(folder_, none, label, 1, kFrame, flags_.get());
  assembly::WriteTargetGotoLabelScript(folder_, none, label, "T", 0, kFrame, flags_.get());
  assembly::AddParentGotoLabelScript(folder_, label, 0, kFrame, flags_.get());
  // The three writers append to the same frame, so their texts follow each other in call order,
  // and each must have escaped the label on its own.
  EXPECT_EQ(FrameScript(kFrame),
            "root.gotoAndPlay(\"" + escaped + "\");" + "T.gotoAndStop(\"" + escaped + "\");\r\n" +
                "mc_parent=root.loaderInfo.loader!=null && root.loaderInfo.loader.parent!=null ? "
                "root.loaderInfo.loader.parent.parent as MovieClip : null;\r\n" +
                "if (mc_parent!=null) mc_parent.gotoAndStop(\"" + escaped + "\");\r\n");
  // AVM1 strings carry the label as it is.
  SetMode(1);
  ASSERT_EQ(Capture([&](P p) {
              return assembly::WriteRootGotoLabelScript(folder_, p, label, 1, kFrame, flags_.get());
            }),
            0);
  auto tags = asm2::SplitTags(movie_);
  ASSERT_EQ(tags.size(), 1u);
  auto actions = swftest::DecodeDoAction(tags[0]);
  ASSERT_TRUE(actions.ok()) << actions.error;
  // AVM1 strings end at a zero byte and have no escape characters, so escaping here would change
  // the label and the jump would miss it.
  ASSERT_EQ(actions.value[0].strings.size(), 1u);
  EXPECT_EQ(actions.value[0].strings[0], label);
}

// Checks the switch between the two tag header forms. The short form has six bits for the length,
// and their highest value, 63, announces the long form. A body of 62 bytes is therefore the
// longest with a short header, and one of 63 already needs the four-byte length.
TEST_F(Asm2Scripts, ScratchFileHeaderForms) {
  struct Case {
    size_t pushed;  // string length of one Push; the list is Push + End
    const char* head;
  } cases[] = {{56, "3E 03"}, {57, "3F 03 3F 00 00 00"}};  // 56 + 5 + 1 = 62 action bytes
  for (const auto& c : cases) {
    SetMode(1);
    ASSERT_EQ(Capture([&](P p) {
                // The order matters: create the scratch file, write the actions into it with End
                // last, then hand it over, as the tag header needs the final length before the
                // first action byte.
                swf::MovieFilePair scratch = assembly::CreateActionScratchFile(folder_);
                swf::WriteActionPushString(scratch, std::string(c.pushed, 'v'));
                swf::WriteActionEnd(scratch);
                return assembly::WriteDoActionFromScratchFile(folder_, p, scratch);
              }),
              0);
    const swf::Bytes head = Hex(c.head);
    ASSERT_GE(movie_.size(), head.size());
    EXPECT_EQ(swf::Bytes(movie_.begin(), movie_.begin() + static_cast<long>(head.size())), head);
    // The 6 are the Push header (3), the type byte, the string's closing zero and the End action.
    EXPECT_EQ(movie_.size(), head.size() + c.pushed + 6);
    auto tags = asm2::SplitTags(movie_);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_TRUE(swftest::DecodeDoAction(tags[0]).ok());
  }
  // The scratch file is a registered temporary file.
  bool listed = false;
  std::string list = asm2::ReadAll(folder_ + driver::kTempListName);
  // The list consists of records of fixed size, each starting with a zero-terminated path;
  // building the string from c_str() + at reads up to that zero. The loop condition leaves out an
  // incomplete record at the end.
  for (size_t at = 0; at + driver::kTempRecordSize <= list.size(); at += driver::kTempRecordSize)
    listed = listed || std::string(list.c_str() + at) == folder_ + "action.dat";
  EXPECT_TRUE(listed);
  // ActionScript 3 or the user's actions: nothing; a missing file: 1.
  for (auto [mode, asOption, rc] : {std::tuple{3, 0, 0}, std::tuple{1, 1, 0}}) {
    SetMode(static_cast<uint8_t>(mode), static_cast<uint16_t>(asOption));
    // The calling code need not ask for the mode: it fills the scratch file as usual, and the last
    // step succeeds without writing a tag.
    ASSERT_EQ(Capture([&](P p) {
                swf::MovieFilePair scratch = assembly::CreateActionScratchFile(folder_);
                swf::WriteActionStop(scratch);
                swf::WriteActionEnd(scratch);
                return assembly::WriteDoActionFromScratchFile(folder_, p, scratch);
              }),
              rc);
    EXPECT_TRUE(movie_.empty());
  }
  SetMode(1);
  // The runs above used this same name, so a leftover file has to go before the missing-file
  // result can be tested.
  std::filesystem::remove(folder_ + "action.dat");
  swf::MovieFilePair closed;
  EXPECT_EQ(
      Capture([&](P p) { return assembly::WriteDoActionFromScratchFile(folder_, p, closed); }), 1);
  EXPECT_TRUE(movie_.empty());
}

// Writes a small file with one stop count and two frame range placeholders, patches them and
// compares the whole file, so that a write at the wrong place is found wherever it lands.
TEST_F(Asm2Scripts, FrameRangePatchedInPlace) {
  SetMode(1);
  const std::string path = folder_ + "patch.swf";
  std::array<uint32_t, 2> offsets{};
  uint32_t stopOffset = 0;
  {
    // The inner block ends with the pair closed, since the patch functions and ReadAll open the
    // file by its path and need everything written out.
    swf::MovieFilePair pair = swf::CreateMovieFilePair(path);
    swf::WriteBytes(pair, Hex("46 57 53 0A"));  // some leading bytes
    // Offsets are taken before the placeholder is written, so they point at its tag header. The
    // patch functions expect exactly that position.
    stopOffset = static_cast<uint32_t>(pair.movie.file.Tell());
    ASSERT_EQ(assembly::WriteStopCountPlaceholder(pair), 0);
    for (auto& offset : offsets) {
      offset = static_cast<uint32_t>(pair.movie.file.Tell());
      ASSERT_EQ(assembly::WriteSlideFrameRangePlaceholder(pair), 0);
      // Two more bytes after each placeholder show whether a patch runs past its tag.
      swf::WriteBytes(pair, Hex("40 00"));
    }
    swf::CloseMovieFilePair(pair);
  }
  const swf::Bytes before = asm2::ToBytes(asm2::ReadAll(path));
  // Values above 255 fill two bytes, so a patch that writes only the low byte or swaps the order
  // is noticed.
  const uint16_t firsts[] = {300, 421};
  const uint16_t lasts[] = {420, 500};
  ASSERT_EQ(assembly::PatchSlideFrameRanges(path, offsets, firsts, lasts, 2), 0);
  ASSERT_EQ(assembly::PatchStopCount(path, stopOffset, 7), 0);
  const swf::Bytes after = asm2::ToBytes(asm2::ReadAll(path));
  ASSERT_EQ(after.size(), before.size());
  // Only the integers differ: 300 = 2C 01, 420 = A4 01, ...
  swf::Bytes expected = before;
  // Writes four bytes, low byte first, as AVM1 stores its integers.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) expected[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // Skips the 2-byte tag header, the 14 bytes that push 'stopcount' and the 4 bytes 96 05 00 07
  // before the integer, 20 in all. A change to the placeholder's layout has to be followed here
  // and in the patch function.
  put(stopOffset + 2 + 14 + 4, 7);
  for (size_t i = 0; i < 2; ++i) {
    // Here the name 'framestart' takes 15 bytes to push, so the first integer is at 2 + 15 + 4 =
    // 21. The second comes after the 8-byte integer push, SetVariable, and 13 bytes for
    // 'frameend', at 2 + 15 + 8 + 1 + 13 + 4 = 43.
    put(offsets[i] + 2 + 15 + 4, firsts[i]);
    put(offsets[i] + 2 + 15 + 8 + 1 + 13 + 4, lasts[i]);
  }
  EXPECT_EQ(asm2::ToHex(after), asm2::ToHex(expected));
  EXPECT_EQ(
      asm2::ToHex(swf::Bytes(after.begin() + offsets[0] + 17, after.begin() + offsets[0] + 25)),
      "96 05 00 07 2C 01 00 00");
  EXPECT_EQ(
      asm2::ToHex(swf::Bytes(after.begin() + offsets[0] + 39, after.begin() + offsets[0] + 47)),
      "96 05 00 07 A4 01 00 00");

  // No slides: the file stays as it is.
  EXPECT_EQ(assembly::PatchSlideFrameRanges(path, {}, {}, {}, 0), 0);
  EXPECT_EQ(asm2::ToBytes(asm2::ReadAll(path)), after);

  // An offset that leaves no room for the tag, or short tables: refused, file unchanged.
  const uint32_t outside[] = {static_cast<uint32_t>(after.size()) - 48};
  EXPECT_EQ(assembly::PatchSlideFrameRanges(path, outside, firsts, lasts, 1), 1);
  EXPECT_EQ(assembly::PatchStopCount(path, static_cast<uint32_t>(after.size()), 1), 1);
  // The tables have two entries, so asking for three must be refused before anything is written,
  // not after the first two.
  EXPECT_EQ(assembly::PatchSlideFrameRanges(path, offsets, firsts, lasts, 3), 1);
  EXPECT_EQ(asm2::ToBytes(asm2::ReadAll(path)), after);
  EXPECT_NE(LogText().find("ERRORINFO:placeholder offset"), std::string::npos);
  EXPECT_EQ(assembly::PatchStopCount(folder_ + "missing.swf", 0, 1), 1);

  // ActionScript 3 movies have no placeholders: nothing is opened.
  SetMode(3);
  // The same missing file gave 1 in mode 1. Getting 0 here shows that the mode is checked before
  // the file is opened.
  EXPECT_EQ(assembly::PatchStopCount(folder_ + "missing.swf", 0, 1), 0);
  EXPECT_EQ(assembly::PatchSlideFrameRanges(folder_ + "missing.swf", offsets, firsts, lasts, 2), 0);
}

// The ActionScript 3 counterpart of the patched placeholders: each slide's range is known when its
// text is registered, in the frame given by the third table, so nothing is filled in later.
TEST_F(Asm2Scripts, FrameRangeScripts) {
  SetMode(3);
  const uint16_t firsts[] = {1, 30};
  const uint16_t lasts[] = {29, 64};
  const uint32_t frames[] = {1, 30};
  ASSERT_EQ(assembly::AddSlideFrameRangeScripts(folder_, firsts, lasts, frames, 2, flags_.get()),
            0);
  EXPECT_EQ(FrameScript(1), "framestart=1;\r\nframeend=29;\r\n");
  EXPECT_EQ(FrameScript(30), "framestart=30;\r\nframeend=64;\r\n");
  // The first failing registration ends it.
  const uint32_t bad[] = {16000, 2};
  // Frame 16000 is refused and comes first, so frame 2, valid in itself, must get no text either.
  EXPECT_NE(assembly::AddSlideFrameRangeScripts(folder_, firsts, lasts, bad, 2, flags_.get()), 0);
  EXPECT_EQ(FrameScript(2), "");
}

// The table has 500 rows, 0 to 499. A row beyond it is logged and skipped but still returns 0, so
// callers cannot tell from the result that the script is absent; the log and the missing file are
// the evidence.
TEST_F(Asm2Scripts, AnimationRowBeyondTableRefused) {
  SetMode(3);
  // Needed here for rows_, which it creates and fills with zeros; the check of row 499 at the end
  // relies on both.
  ResetScripts();
  swf::MovieFilePair none;
  EXPECT_EQ(assembly::WriteClipRestartScript(folder_, none, "m2", 1, rows_.get(), 500), 0);
  EXPECT_EQ(assembly::WriteClipClearStopFlagScript(folder_, none, "m2", 1, rows_.get(), 65535), 0);
  EXPECT_FALSE(Exists(assembly::FrameAnimScriptName(500, 1) + ".AS"));
  EXPECT_NE(LogText().find("ERRORINFO:animation script row 500 refused"), std::string::npos);
  EXPECT_NE(LogText().find("ERRORINFO:animation script row 65535 refused"), std::string::npos);
  // Row 499 is the last one.
  EXPECT_EQ(assembly::WriteClipRestartScript(folder_, none, "m2", 1, rows_.get(), 499), 0);
  // The row was all zeros and only one call was accepted for it, so the 2 comes from that single
  // registration.
  EXPECT_EQ((*rows_)[499][0], 2);
}

}  // namespace
