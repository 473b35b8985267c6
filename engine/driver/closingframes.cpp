#include "engine/driver/closingframes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/clipcontrol.h"
#include "engine/assembly/fragments.h"
#include "engine/assembly/handover.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/movieload.h"
#include "engine/assembly/navigation.h"
#include "engine/assembly/sprites.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/driver/entry.h"
#include "engine/slides/moviecontext.h"
#include "engine/swf/displaylist.h"

namespace driver {
namespace {

// Holder depths of a divided output's slide copies and their rows in the holder tables.
constexpr int32_t kUpperHolderDepth = 6;
constexpr int32_t kLowerHolderDepth = 3;
constexpr size_t HolderRow(int32_t depth) { return static_cast<size_t>(depth - 3); }
// A load's frames in the end sequence: the load, the wait, the loop back (LoadAndWait).
constexpr uint32_t kFramesPerLoad = 3;

class ClosingWriter {
 public:
  explicit ClosingWriter(Conversion& c)
      : c_(c), main_(c.movies.main), folder_(c.header.workFolder) {}

  int32_t Run() {
    const uint32_t slideCount = Settings().SLIDECOUNT;
    for (uint32_t n = 1; n <= slideCount; ++n) WriteSlide(n);

    Keep(assembly::WriteFrameLabelEnd(main_.pair));
    EndFrame();
    // The last frame stops, or plays the show again from the first slide.
    if (c_.args.loop == 0) {
      Keep(assembly::WriteStopScript(folder_, main_.pair, Frame(), Flags()));
    } else {
      Keep(assembly::WriteRootGotoLabelScript(folder_, main_.pair, "1.0", 1, Frame(), Flags()));
    }
    EndFrame();
    Keep(swf::WriteEndTag(main_.pair));
    return rc_;
  }

 private:
  void Keep(int32_t result) {
    if (rc_ == 0) rc_ = result;
  }
  uint32_t Frame() const { return main_.frameCounter; }
  assembly::FrameScriptFlags* Flags() { return &main_.scriptFlags; }
  void EndFrame() { Keep(CloseFrame(c_, 1)); }
  // ActionScript 3 main movie of a divided show: a jump in the end sequence goes on with its load
  // (engine/assembly/handover.h, kJumpEnd).
  bool ResumesEndSequence() const {
    return Settings().ScriptMode == 3 && c_.header.division == 1 && c_.player.avi == 0;
  }
  void MoveTo(int32_t depth, int32_t x, int32_t y) {
    Keep(swf::WritePlaceObject2Move(main_.pair, depth, x, y, 0, 255, 1.0, 1.0));
  }
  void StopClip(const char* prefix, uint16_t number) {
    Keep(assembly::WriteClipStopScript(folder_, main_.pair,
                                       swf::Format("%s%u", prefix, static_cast<unsigned>(number)),
                                       Frame(), Flags()));
  }

  void WriteSlide(uint32_t n) {
    const auto slide = static_cast<int32_t>(n);
    // Jump entry: nextlabel := "n.0", then the shown slide's end sequence runs (divided: the
    // hand-over's rules, engine/assembly/handover.h).
    Keep(assembly::WriteFrameLabelSlideJump(main_.pair, slide));
    Keep(assembly::WriteJumpToSlideScript(folder_, main_.pair, slide, Frame(), Flags()));
    EndFrame();

    Keep(swf::WriteFrameLabelSlideEnd(main_.pair, slide));
    const uint32_t endFrame = Frame();
    waitFrames_.clear();
    MoveMedia(n);
    Keep(assembly::AppendSlideEndFragment(main_.pair, folder_, static_cast<uint16_t>(n)));
    if (c_.header.division == 0) {
      Keep(swf::WriteRemoveObject2(main_.pair, 3));
      Keep(swf::WriteRemoveObject2(main_.pair, 6));
      // A slide that never reached its end has no end sprite: nothing undefined is placed.
      const int32_t index = SlideTableIndex(c_.slides, n);
      const uint16_t spriteId =
          index >= 0 ? c_.slides.slideEndSpriteIds[static_cast<size_t>(index)] : uint16_t{0};
      if (spriteId != 0) {
        for (const int32_t depth : {3, 6}) {
          Keep(assembly::PlaceSlideLeftPicture(main_.pair, folder_, spriteId, depth, Frame(),
                                               Flags()));
        }
      }
    } else {
      // A jump leaves the slide before its end: the next slide's load, waiting for that end
      // (sent on early or loaded ahead), does not wait for it.
      Keep(assembly::WriteSetVariableIntLongForm(folder_, main_.pair, "endwait", 0, Frame(),
                                                 Flags()));
      if (c_.header.division == 1 && c_.player.avi == 0) {
        // A jump taken here is no longer held for the slide's change.
        Keep(assembly::WriteSetVariableIntLongForm(folder_, main_.pair,
                                                   assembly::kJumpHoldVariable, 0, Frame(),
                                                   Flags()));
        // The bar's next and previous answer from the jump's target from here on.
        Keep(assembly::WriteJumpTargetNeighboursAction(main_.pair));
        Keep(assembly::AddJumpTargetNeighboursScript(folder_, Frame(), Flags()));
        // The slide is left: its playing copy takes no more clicks (ActionScript 1; the script
        // below does it for ActionScript 3 where the copies stand). Copies that do not stand:
        // the show plays on into their loads.
        Keep(assembly::WriteCopyTakesClicksAction(
            main_.pair, HolderName(kUpperHolderDepth),
            assembly::CopyTakesClicks(assembly::CopyRole::kLastState)));
        // Where the copy at 6 plays and the copy at 3 loads in its last state, only that load is
        // waited for: loaded again, both held the target's transition back by about 8 frames,
        // which one movie shows at once.
        if (assembly::HandoverAnswerOf(assembly::HandoverState::kPlayingLastLoads,
                                       assembly::HandoverEvent::kBarButton) ==
            assembly::HandoverAnswer::kTaken) {
          Keep(assembly::WriteLeavePlayingCopyScript(
              folder_, main_.pair, slide, HolderName(kUpperHolderDepth),
              static_cast<uint16_t>(endFrame + 1 + kFramesPerLoad + 1), Frame(), Flags()));
        }
        // ActionScript 1, where the lead plays: the copy at 6 loads already, the copy at 3
        // loads beside it.
        Keep(assembly::WriteWaitForUpperLoadAction(main_.pair, slide,
                                                   static_cast<uint16_t>(endFrame + 2),
                                                   SlideMovieName(n),
                                                   HolderName(kLowerHolderDepth)));
        // ActionScript 3, where the slide's change plays: its loaded copy stands for the copy at 6.
        Keep(assembly::AddLeaveReadyCopyScript(folder_, slide, HolderName(kUpperHolderDepth),
                                               static_cast<uint16_t>(endFrame + 1 + kFramesPerLoad),
                                               Frame(), Flags()));
        Keep(assembly::WriteLeaveStandingCopiesScript(
            folder_, main_.pair, slide, HolderName(kUpperHolderDepth), Frame(), Flags()));
        // Nor does the control bar play, stop or move it until the target's copy plays: the knob
        // took the copy to its end, whose send took the show on from the slide left, over the
        // jump (ActionScript 3; after the leave above, which still sends it to its last state).
        if (Settings().ScriptMode == 3) {
          Keep(assembly::AddFrameScript(folder_, "mainloader=null;\r\n", Frame(), Flags()));
        }
        EndFrame();
      }
      LoadSlideCopies(n);
      // A newer jump that comes while the copies load (through nowslide, to the frame above)
      // goes on with the load under way: the loads are the slide left's whatever the target,
      // and started again they only answered the jump later.
      if (ResumesEndSequence()) {
        std::string resume;
        for (uint32_t wait : waitFrames_) {
          resume += "if (endframe==" + std::to_string(wait) + ") {gotoAndPlay(endframe);}\r\n";
        }
        Keep(assembly::AddFrameScript(folder_, resume, endFrame, Flags()));
      }
    }
    EndFrame();

    if (ResumesEndSequence()) {
      Keep(assembly::AddFrameScript(folder_, "endframe=0;\r\n", Frame(), Flags()));
    }
    Keep(assembly::WriteGotoNextLabelScript(folder_, main_.pair, Frame(), Flags()));
    EndFrame();
  }

  // Media clips that start or end with slide n come into view or leave it and stop.
  void MoveMedia(uint32_t n) {
    const SlideObjectTables& tables = c_.slides.tables;
    const size_t count = std::min<size_t>(tables.mediaCount, tables.media.size());
    for (size_t i = 0; i < count; ++i) {
      const SlideObject& media = tables.media[i];
      const int32_t depth = kMediaDepthBase + static_cast<int32_t>(i);
      if (media.firstSlide == n && media.movieNumber != 0) MoveTo(depth, media.x, media.y);
      if (media.lastSlide != n) continue;
      if (media.movieNumber != 0) {
        MoveTo(depth, static_cast<int16_t>(-media.x), static_cast<int16_t>(-media.y));
        StopClip("m", media.movieNumber);
      }
      if (media.soundNumber != 0) StopClip("s", media.soundNumber);
    }
  }

  // The file name of slide n's movie.
  std::string SlideMovieName(uint32_t n) const {
    const std::string base = c_.header.moviePath.size() >= 4
                                 ? c_.header.moviePath.substr(0, c_.header.moviePath.size() - 4)
                                 : std::string();
    return GetFileNamePart(base + swf::Format("%04u.swf", static_cast<unsigned>(n)));
  }

  // Divided output: slide n's movie is loaded into the holders at depths 6 and 3, each time in
  // its last state, and the main movie waits until each load reports ready.
  void LoadSlideCopies(uint32_t n) {
    const std::string movieName = SlideMovieName(n);
    const bool as3 = Settings().ScriptMode == 3;

    HideHolder(kUpperHolderDepth);
    Keep(assembly::WriteStartLabel6LastScript(folder_, main_.pair, Frame(), Flags()));
    if (as3) {
      Keep(assembly::AddFrameScript(folder_, LastLoaderScript(), Frame(), Flags()));
      const std::string loader = NextLoader();
      Keep(assembly::AppendFunctionSection(
          folder_, assembly::LoadCompleteHandler(loader, StartLabelName(kUpperHolderDepth))));
    }
    // ActionScript 1: both copies load at once (a lead's copy at 6 under way: the copy at 3
    // beside it, WriteWaitForUpperLoadAction), and the wait ends with the copy at 3's start
    // (waitlabel), past the copy at 3's own load: one after the other they held the target's
    // transition back by a load more, which one movie shows at once.
    const bool atOnce = !as3 && c_.header.division == 1 && c_.player.avi == 0;
    if (atOnce) {
      LoadInto(movieName, kUpperHolderDepth);
      HideHolder(kLowerHolderDepth);
      Keep(assembly::WriteStartLabel3LastScript(folder_, main_.pair, Frame(), Flags()));
      LoadInto(movieName, kLowerHolderDepth);
      EndFrame();
      Keep(assembly::WriteJumpIfVariableScript(
          folder_, main_.pair, "", "wait", 1,
          static_cast<uint16_t>(Frame() + 2 + kFramesPerLoad), Frame(), Flags()));
      EndFrame();
      LoopBack();
    } else {
      LoadAndWait(movieName, kUpperHolderDepth);
    }
    ShowUpperCopy(as3);

    HideHolder(kLowerHolderDepth);
    Keep(assembly::WriteStartLabel3LastScript(folder_, main_.pair, Frame(), Flags()));
    const std::string loader = NextLoader();
    if (as3) {
      Keep(assembly::AppendFunctionSection(
          folder_, assembly::LoadCompleteHandler(loader, StartLabelName(kLowerHolderDepth))));
    }
    LoadAndWait(movieName, kLowerHolderDepth);
    // The wait for both copies comes here, past the copy at 3's load.
    if (atOnce) ShowUpperCopy(as3);
    MoveTo(kLowerHolderDepth, 0, 0);
    Keep(assembly::WriteCopyTakesClicksAction(
        main_.pair, HolderName(kLowerHolderDepth),
        assembly::CopyTakesClicks(assembly::CopyRole::kLastState)));
  }

  // The copy at 6 in view, at its last state, taking no clicks.
  void ShowUpperCopy(bool as3) {
    MoveTo(kUpperHolderDepth, 0, 0);
    // A load that was under way for the slide's play may have stopped its copy at its start.
    if (!as3) {
      Keep(assembly::WriteTargetGotoLabelAction(main_.pair, "LAST", HolderName(kUpperHolderDepth),
                                                0));
    }
    Keep(assembly::WriteCopyTakesClicksAction(
        main_.pair, HolderName(kUpperHolderDepth),
        assembly::CopyTakesClicks(assembly::CopyRole::kLastState)));
  }

  const std::string& HolderName(int32_t depth) const {
    return c_.slides.holderNames[HolderRow(depth)];
  }
  const std::string& StartLabelName(int32_t depth) const {
    return c_.slides.startLabelNames[HolderRow(depth)];
  }

  // The holder at the depth leaves the stage. It stays on the timeline (a jump to a slide crosses
  // these frames); in ActionScript 3 its children go before the load.
  void HideHolder(int32_t depth) {
    const auto width = static_cast<int32_t>(c_.header.width);
    const auto height = static_cast<int32_t>(c_.header.height);
    if (Settings().ScriptMode != 1) {
      c_.slides.startLabelNames[HolderRow(depth)] = swf::Format("startlabel%d", depth);
      Keep(assembly::AddFrameScript(folder_, assembly::EmptyHolderScript(HolderName(depth)),
                                    Frame(), Flags()));
    }
    MoveTo(depth, width, height);
  }

  std::string NextLoader() {
    ++c_.slides.loaderCount;
    loaderName_ = assembly::LoaderVariableName(c_.slides.loaderCount);
    return loaderName_;
  }

  // The load frame, the wait frame (on once the loaded movie set wait to 1) and the loop back.
  void LoadAndWait(const std::string& movieName, int32_t depth) {
    if (ResumesEndSequence()) {
      // The wait frame, as the player numbers frames (from 1): where the sequence goes on.
      waitFrames_.push_back(Frame() + 2);
      Keep(assembly::AddFrameScript(
          folder_, "endframe=" + std::to_string(waitFrames_.back()) + ";\r\n", Frame(), Flags()));
    }
    LoadInto(movieName, depth);
    EndFrame();
    Keep(assembly::WriteJumpIfVariableScript(folder_, main_.pair, "", "wait", 1,
                                             static_cast<uint16_t>(Frame() + 2), Frame(), Flags()));
    EndFrame();
    LoopBack();
  }
  void LoadInto(const std::string& movieName, int32_t depth) {
    Keep(assembly::WriteLoadMovieScript(folder_, main_.pair, movieName, HolderName(depth), 1,
                                        "on" + loaderName_ + "_LOADCOMPLETE", c_.slides.loaderCount,
                                        0, Frame(), Flags()));
  }
  // Back to the wait frame before.
  void LoopBack() {
    Keep(assembly::WriteGotoFramePlayScript(folder_, main_.pair, static_cast<uint16_t>(Frame() - 1),
                                            Frame(), Flags()));
    EndFrame();
  }

  Conversion& c_;
  MovieContext& main_;
  const std::string& folder_;
  std::string loaderName_;
  std::vector<uint32_t> waitFrames_;  // this slide's end sequence: its wait frames
  int32_t rc_ = 0;
};

}  // namespace

std::string LastLoaderScript() {
  return "var i:int;\r\n"
         "var s:String;\r\n"
         "if (lastloader3!=null){\r\n"
         "for (i=0;i<numChildren;i++){\r\n"
         "s=getChildAt(i).name;\r\n"
         "if (s.charAt(0)==\"S\"){\r\n"
         "tmpmc=MovieClip(getChildAt(i));\r\n"
         "tmpmc.addChild(lastloader3);\r\n"
         "break;\r\n"
         "}\r\n"
         "}\r\n"
         "}\r\n";
}

int32_t WriteMainMovieClosingFrames(Conversion& c) {
  SwitchToMainMovie(c.movies);
  if (!c.movies.main.pair.MovieOpen()) return 0;
  return ClosingWriter(c).Run();
}

}  // namespace driver
