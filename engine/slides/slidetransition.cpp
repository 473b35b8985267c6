#include "engine/slides/slidetransition.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/as3sections.h"
#include "engine/assembly/aso.h"
#include "engine/assembly/clipcontrol.h"
#include "engine/assembly/handover.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/movieload.h"
#include "engine/assembly/navigation.h"
#include "engine/assembly/sprites.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/slides/conversion.h"
#include "engine/slides/moviecontext.h"
#include "engine/slides/slideend.h"
#include "engine/slides/slidestart.h"
#include "engine/slides/slidestate.h"
#include "engine/slides/videomarks.h"
#include "engine/swf/characterids.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/placementhold.h"
#include "engine/swf/records.h"
#include "engine/transitions/dispatcher.h"

namespace driver {
namespace {

// DIVISION 2 with DIVISIONOPTION 1 draws the transition inside each slide movie.
bool SlideMovieTakesTransition(const Conversion& c) {
  return c.header.division == 2 && c.header.divisionOption == 1;
}

// The movie that receives the transition (and so its mask ids and its frames).
MovieContext& TransitionMovie(Conversion& c) {
  return SlideMovieTakesTransition(c) ? c.movies.slide : c.movies.main;
}

bool As3() { return Settings().ScriptMode == 3; }

// The slide comes in without a transition's frames.
bool WithoutTransition(const Conversion& c) {
  return transitions::ClassifyTransition(c.slides.settings.transition) ==
         transitions::kClassNoFrames;
}

int32_t Width(const Conversion& c) { return static_cast<int32_t>(c.header.width); }
int32_t Height(const Conversion& c) { return static_cast<int32_t>(c.header.height); }

std::string ClipName(const char* prefix, uint16_t number) {
  return prefix + std::to_string(number);
}

// The media records handed out in this conversion.
std::span<SlideObject> MediaRecords(Conversion& c) {
  SlideObjectTables& t = c.slides.tables;
  const size_t count = std::min<size_t>(t.mediaCount, t.media.size());
  return std::span<SlideObject>(t.media.data(), count);
}

int32_t MoveOutOfSight(swf::MovieFilePair& pair, int32_t depth, int32_t x, int32_t y) {
  return swf::WritePlaceObject2Move(pair, depth, x, y, 0, 255, 1.0, 1.0);
}

// Records the next character id of the transition's movie as a mask id base and, for a name
// drawn through masks, takes one id per transition frame behind it (the effects' masks take theirs
// by the same rule). Ids are 16-bit: a reservation past 65535 is refused (logged), and the
// transition keeps only its time.
void ReserveMaskIds(Conversion& c, uint16_t& base) {
  MovieContext& movie = TransitionMovie(c);
  base = movie.nextCharacterId;
  if (transitions::IsMaskTransition(c.slides.settings.transition) == 0) return;
  const uint32_t frames = transitions::GetTransitionFrames(TransitionSpeedCode(c), c.header.fps);
  if (swf::TakeCharacterIds(movie.nextCharacterId, frames)) return;
  if (!c.slides.plan.maskIdsRefused) {
    LogError("no character ids left for the masks of the transition " +
             c.slides.settings.transition + " at id " + std::to_string(movie.nextCharacterId) +
             "; blank frames instead");
  }
  c.slides.plan.maskIdsRefused = true;
}

// A change without a transition shows the slide before's last state one frame after its end, as
// the single movie does; not before the first slide, which has none.
bool LastStateFrame(const Conversion& c, bool waitForSlideEnd) {
  return waitForSlideEnd && c.slideCounter > 1 && WithoutTransition(c);
}

// ActionScript 3: the copy the first slide shows without a transition plays from its sound's frame
// by itself as it has loaded ("PLAY"), in the player frame the main movie shows it: the main
// movie's script for that frame runs a frame later, as it is reached by a jump from the wait's
// end-of-frame handler, and does not play it (a play then could take it past a click's stop).
bool ReadyCopyPlaysAtLoad(const Conversion& c) {
  return As3() && c.header.division == 1 && c.player.avi == 0 && WithoutTransition(c) &&
         !LastStateFrame(c, true);
}

// ActionScript 3: the instance names of the slide's links (as its first frame names them).
std::vector<std::string> SlideLinkNames(const Conversion& c) {
  std::vector<std::string> links;
  const int16_t last = SlideLastRecord(c);
  for (int32_t i = 0; i <= last; ++i) {
    const SlideObject& o = c.slides.tables.objects[static_cast<size_t>(i)];
    if (o.pieceCount == 0) continue;
    std::string link = assembly::SlideStartLinkName(o);
    if (!link.empty()) links.push_back(std::move(link));
  }
  return links;
}

// ActionScript 1: the areas of the slide's click jump buttons on its copy. A copy standing for
// the transition takes no clicks with its buttons (its background's would end the slide under
// the transition); its holder answers a press on a jump button as the button would, so a link
// clicked while the transition plays jumps and plays its sound as in the single movie.
std::vector<assembly::CopyJumpArea> CopyJumpAreas(const Conversion& c) {
  std::vector<assembly::CopyJumpArea> areas;
  const int16_t last = SlideLastRecord(c);
  for (const SlideRun::ClickJump& jump : c.slides.clickJumps) {
    for (int32_t i = 0; i <= last; ++i) {
      const SlideObject& o = c.slides.tables.objects[static_cast<size_t>(i)];
      if (o.pieceCount == 0 || o.characterId != jump.buttonId) continue;
      areas.push_back({o.startX, o.startY, o.startX + o.width, o.startY + o.height, jump.label,
                       jump.sound, jump.address, c.header.hyperlinkTarget});
      break;
    }
  }
  return areas;
}

// ActionScript 3: the transition's copy of the slide (its start sprite, named after its depth)
// holds the slide's links under their own names and gives them the slide's listeners, so a link
// clicked while the transition plays jumps and plays its sound as on the slide (the ActionScript 1
// copy holds the links' buttons).
void PlaceCopyTakingLinks(Conversion& c, uint16_t sprite, int32_t depth) {
  MovieContext& main = c.movies.main;
  const std::string copy = swf::Format("slide%d", static_cast<int>(depth));
  swf::WritePlaceObject2Named(main.pair, sprite, depth, 0, 0, 0, copy);
  assembly::AddCopyLinksScript(c.header.workFolder, copy, SlideLinkNames(c), main.frameCounter,
                               &main.scriptFlags);
}

// The new slide at a depth: its start sprite (single movie, or in the slide movie) or a loader of
// the slide movie (DIVISION 1).
// The transition's first frame sets the new slide's first state at the depth the slide is placed
// at; in ActionScript 3 the two come as one placement (see placementhold.h).
void PlaceNewSlide(Conversion& c, int32_t depth, bool lastBeforeTransition = true) {
  const uint16_t sprite = c.slides.slideStartSpriteId;
  if (c.header.division == 0 && As3()) {
    swf::HoldPlacementsToFrameEnd(c.movies.main.pair);
    PlaceCopyTakingLinks(c, sprite, depth);
  } else if (c.header.division == 0) {
    swf::WritePlaceObject2(c.movies.main.pair, sprite, depth, 0, 0, 0, 255);
  } else if (SlideMovieTakesTransition(c)) {
    if (As3()) swf::HoldPlacementsToFrameEnd(c.movies.slide.pair);
    swf::WritePlaceObject2(c.movies.slide.pair, sprite, depth, 0, 0, 0, 255);
  } else if (c.header.division == 1) {
    WriteLoaderSequence(c, depth, ReadyCopyPlaysAtLoad(c) ? "PLAY" : "READY", HolderStart::New,
                        lastBeforeTransition && c.player.avi == 0);
    c.slides.readyLoaderNumber = c.slides.loaderCount;
  }
  SetDepthInUse(c.slides.depths, depth);
}

// The old slide's copy the transition does not use: removed, or (DIVISION 1) moved off the stage.
void EmptyOldDepth(Conversion& c, int32_t depth) {
  if (c.header.division == 0) {
    swf::WriteRemoveObject2(c.movies.main.pair, depth);
    ClearDepthInUse(c.slides.depths, depth);
  } else if (SlideMovieTakesTransition(c)) {
    swf::WriteRemoveObject2(c.movies.slide.pair, depth);
    ClearDepthInUse(c.slides.depths, depth);
  } else if (c.header.division == 1) {
    MoveOutOfSight(c.movies.main.pair, depth, Width(c), Height(c));
  }
}

// The holders at 3 and 6 shown, or hidden while they hold no slide's copies (copyslide 0: at
// the show's start, black). The visibility is the scripts' own: a jump back to the first slide
// meets the same placements and moves again, and a hidden holder would blank the slide left.
void SetHoldersVisible(Conversion& c, bool visible) {
  MovieContext& main = c.movies.main;
  const std::string& lower = c.slides.holderNames[0];
  const std::string& upper = c.slides.holderNames[3];
  if (As3()) {
    const std::string value = visible ? "true" : "false";
    const std::string set =
        lower + ".visible=" + value + ";\r\n" + upper + ".visible=" + value + ";\r\n";
    assembly::AddFrameScript(c.header.workFolder,
                             visible ? set : "if (copyslide==0){\r\n" + set + "}\r\n",
                             main.frameCounter, &main.scriptFlags);
    return;
  }
  if (!assembly::WritesAvm1Scripts()) return;
  swf::Bytes set;
  for (const std::string& holder : {lower, upper}) {
    swf::WriteActionPushString(set, holder);
    swf::WriteActionPushInteger(set, 7);  // _visible
    swf::WriteActionPushInteger(set, visible ? 1 : 0);
    swf::WriteActionSetProperty(set);
  }
  swf::Bytes body;
  if (!visible) {
    swf::WriteActionPushString(body, "copyslide");
    swf::WriteActionGetVariable(body);
    swf::WriteActionIf(body, static_cast<int16_t>(set.size()));
  }
  body.insert(body.end(), set.begin(), set.end());
  swf::WriteActionEnd(body);
  assembly::WriteDoAction(main.pair, body);
}

void RemoveAndClear(Conversion& c, swf::MovieFilePair& pair, int32_t depth) {
  swf::WriteRemoveObject2(pair, depth);
  ClearDepthInUse(c.slides.depths, depth);
}

// The lead stays stopped, off the stage, after the copy at 6 has taken over, for the sound it
// started, until the next slide's playing copy takes over; so the next slide's lead takes the
// other depth of the two.
int32_t LeadDepth(const Conversion& c) { return 8 + static_cast<int32_t>(c.slideCounter % 2); }

// ActionScript 1 under the control bar: the copy whose frame the bar's knob shows, the one the
// viewer sees (the holder reads its "showncopy"): the copy that stands for the slide's change,
// the lead, then the copy at 6 once it takes over.
void NameShownCopy(Conversion& c, const std::string& holder) {
  if (c.player.navi != 1 || !PlaysALead(c)) return;
  MovieContext& main = c.movies.main;
  swf::WriteSetVariableString(c.header.workFolder, main.pair, "showncopy", holder,
                              main.frameCounter, &main.scriptFlags);
}

// The lead plays, from its sound's frame. A slide shorter than the playing copy's load ends in the
// lead: its send clears the main movie's wait, and the copy that takes over at its last frame shows
// the main movie's rest frame that the slide has ended.
void WriteLeadPlay(Conversion& c) {
  MovieContext& main = c.movies.main;
  const std::string& lead = c.slides.holderNames[static_cast<size_t>(c.slides.leadDepth - 3)];
  assembly::WriteSoundFramePlayScript(c.header.workFolder, main.pair, lead, main.frameCounter,
                                      &main.scriptFlags);
  NameShownCopy(c, lead);
}

// The load: the holder out of sight, the wait flag down, the label the loaded movie is to stop
// at, and the load itself, in the current frame.
void StartSlideMovieLoad(Conversion& c, int32_t depth, std::string_view startValue,
                         HolderStart start, bool lastStateFrame) {
  MovieContext& main = c.movies.main;
  SlideRun& run = c.slides;
  const std::string& folder = c.header.workFolder;
  const size_t slot = static_cast<size_t>(depth - 3);
  std::string& holder = run.holderNames[slot];
  const std::string& labelVariable = run.startLabelNames[slot];
  const bool as3 = As3();

  // The holder, just outside the stage until the movie is loaded.
  if (start == HolderStart::Existing) {
    swf::WritePlaceObject2MoveColorMult(main.pair, depth, Width(c), Height(c), 0, 256, 256);
  } else {
    const uint16_t id = main.nextCharacterId;
    main.nextCharacterId = static_cast<uint16_t>(id + 1);
    assembly::WriteEmptySprite(main.pair, folder, id);
    if (as3) holder = swf::Format("S%05u", static_cast<unsigned>(id));
    assembly::PlaceMovieHolderClip(folder, main.pair, id, depth, Width(c), Height(c), holder,
                                   labelVariable);
    // The placement already puts a new holder out of sight with no colour change. An AS3
    // movie's frame takes no second change of that depth after a removal and a placement: the
    // player then loses the holder, and the frame's script finds no clip to load into.
    if (!as3 && start == HolderStart::NewColorMult) {
      swf::WritePlaceObject2MoveColorMult(main.pair, depth, Width(c), Height(c), 0, 256, 256);
    } else if (!as3) {
      MoveOutOfSight(main.pair, depth, Width(c), Height(c));
    }
  }

  // The wait flag down and the label the loaded movie is to stop at.
  const std::string value(startValue);
  if (as3) {
    const std::string empty =
        start == HolderStart::Existing ? assembly::EmptyHolderScript(holder) : std::string();
    assembly::AddFrameScript(folder,
                             empty + "wait=0;\r\nwaitlabel=\"" + labelVariable + "\";\r\n" +
                                 labelVariable + "=\"" + value + "\";\r\n",
                             main.frameCounter, &main.scriptFlags);
  } else {
    swf::MovieFilePair scratch = assembly::CreateActionScratchFile(folder);
    swf::Bytes body;
    swf::WriteActionPushString(body, "wait");
    swf::WriteActionPushInteger(body, 0);
    swf::WriteActionSetVariable(body);
    swf::WriteActionPushString(body, "waitlabel");
    swf::WriteActionPushString(body, labelVariable);
    swf::WriteActionSetVariable(body);
    swf::WriteActionPushString(body, labelVariable);
    swf::WriteActionPushString(body, value);
    swf::WriteActionSetVariable(body);
    if (lastStateFrame) {
      swf::WriteActionPushString(body, "afterend");
      swf::WriteActionPushInteger(body, 0);
      swf::WriteActionSetVariable(body);
    }
    swf::WriteActionEnd(body);
    swf::WriteBytes(scratch, body);
    assembly::WriteDoActionFromScratchFile(folder, main.pair, scratch);
  }

  run.loaderCount = static_cast<uint16_t>(run.loaderCount + 1);
  const std::string loader = assembly::LoaderVariableName(run.loaderCount);
  const std::string handler = "on" + loader + "_LOADCOMPLETE";
  if (as3) {
    assembly::AppendFunctionSection(folder, assembly::LoadCompleteHandler(loader, labelVariable));
  }
  assembly::WriteLoadMovieScript(folder, main.pair, run.slideMovieFileName, holder, 1, handler,
                                 run.loaderCount, 0, main.frameCounter, &main.scriptFlags);
  // A copy takes no clicks until the main movie plays it: a click on a copy still loading, or
  // on one standing for a transition, would jump on while later copies load, and the show stalls.
  if (as3) {
    const assembly::CopyRole role =
        startValue == "READY" ? assembly::CopyRole::kReady : assembly::CopyRole::kLoading;
    assembly::AddFrameScript(folder, assembly::CopyClicksStatement(loader, role) + "\r\n",
                             main.frameCounter, &main.scriptFlags);
    // The copy that stands for the transition: a click on one of its links is the link's, which
    // the main movie hands to it (the slide's jump and sound, as the single movie's copy takes
    // them); the copy's background and steps take none.
    if (startValue == "READY" && assembly::CopyAnswersLinks(assembly::CopyRole::kReady)) {
      assembly::AddLoadedCopyLinksScript(folder, loader, SlideLinkNames(c), main.frameCounter,
                                         &main.scriptFlags);
    }
  }
}

// Two wait frames from the current one; then on to the frame after them, which shows the holder.
void WaitForSlideMovie(Conversion& c, int32_t depth, bool waitForSlideEnd, bool lastStateFrame) {
  MovieContext& main = c.movies.main;
  SlideRun& run = c.slides;
  const std::string& folder = c.header.workFolder;
  const bool as3 = As3();
  const uint16_t waitFrame = main.frameCounter;
  if (as3) {
    // The main movie stops in the first frame and a handler looks at the end of each frame,
    // after the loaded movie's scripts: a timeline that jumps back every other frame holds back
    // the slide movies it shows, which then play at half speed (the slide before, while the
    // next one loads). The second frame is only played through.
    const assembly::HoldUntil until = !waitForSlideEnd ? assembly::HoldUntil::Loaded
                                      : lastStateFrame ? assembly::HoldUntil::SlideEndAndAFrame
                                                       : assembly::HoldUntil::SlideEnd;
    assembly::AddStopUntilLoadedScript(folder, waitFrame, until, run.holdHandlerWritten,
                                       main.frameCounter, &main.scriptFlags);
    CloseFrame(c, 1);
    CloseFrame(c, 1);
  } else if (waitForSlideEnd) {
    // Both frames look: the slide before ends in either, and the transition follows at once
    // (a change without a transition a frame later).
    if (lastStateFrame) {
      assembly::WriteWaitLoadedEndedAndAFrameAction(main.pair, waitFrame, false);
      CloseFrame(c, 1);
      assembly::WriteWaitLoadedEndedAndAFrameAction(main.pair, waitFrame, true);
    } else {
      assembly::WriteJumpIfLoadedAndEndedAction(main.pair, static_cast<uint16_t>(waitFrame + 2));
      CloseFrame(c, 1);
      assembly::WriteLoopUntilLoadedAndEndedAction(main.pair, waitFrame);
    }
    CloseFrame(c, 1);
  } else {
    assembly::WriteJumpIfVariableScript(folder, main.pair, "", "wait", 1,
                                        static_cast<uint16_t>(waitFrame + 2), main.frameCounter,
                                        &main.scriptFlags);
    CloseFrame(c, 1);
    assembly::WriteGotoFramePlayScript(folder, main.pair, waitFrame, main.frameCounter,
                                       &main.scriptFlags);
    CloseFrame(c, 1);
  }

  // The loaded copy comes into view in the frame that goes on: a transition's first frame, which
  // changes the same depth again.
  if (as3) swf::HoldPlacementsToFrameEnd(main.pair);
  swf::WritePlaceObject2Move(main.pair, depth, 0, 0, 0, 255, 1.0, 1.0);
}

// The hand-over keeps a jump asked while a slide's change plays (engine/assembly/handover.h).
bool JumpsHeldInChange() {
  return assembly::HandoverAnswerOf(assembly::HandoverState::kTransitionIn,
                                    assembly::HandoverEvent::kBarButton) ==
         assembly::HandoverAnswer::kKept;
}

}  // namespace

bool PlaysALead(const Conversion& c) {
  return c.header.division == 1 && !As3() && c.player.avi == 0;
}

bool LoadsAhead(const Conversion& c) { return c.header.division == 1 && c.player.avi == 0; }

SlideObject StageRecord(uint32_t width, uint32_t height) {
  SlideObject stage;
  InitObjectPlacement(stage);
  stage.width = static_cast<int16_t>(width);
  stage.height = static_cast<int16_t>(height);
  return stage;
}

uint16_t TransitionSpeedCode(const Conversion& c) {
  const int32_t code = c.slides.settings.speedCode;
  return code >= 1 && code <= 3 ? static_cast<uint16_t>(code) : 0;
}

int16_t SlideLastRecord(const Conversion& c) {
  const std::vector<SlideObject>& objects = c.slides.tables.objects;
  if (objects.empty()) return -1;
  const size_t last = std::min<size_t>(c.slides.tables.highestShapeIndex, objects.size() - 1);
  return static_cast<int16_t>(std::min<size_t>(last, 0x7FFF));
}

void WriteSlideStartPicture(Conversion& c) {
  MovieContext* movie = nullptr;
  if (c.header.division == 0) movie = &c.movies.main;
  if (SlideMovieTakesTransition(c)) movie = &c.movies.slide;
  if (movie == nullptr) return;
  const uint16_t id = movie->nextCharacterId;
  movie->nextCharacterId = static_cast<uint16_t>(id + 1);
  // A single ActionScript 1 movie's copy holds the slide's buttons: a jump clicked on it while
  // the transition plays goes on to the main movie (a link or a sound acts where it is).
  const std::string jumpLabel =
      c.header.division == 0 && !As3() && c.slides.slideEndJumps
          ? assembly::SlideEndLabel(static_cast<int32_t>(c.slideCounter))
          : std::string();
  assembly::WriteTransitionCopySprite(movie->pair, c.header.workFolder, c.slides.tables.objects,
                                      SlideLastRecord(c), id, jumpLabel);
  c.slides.slideStartSpriteId = id;
}

void MarkOldSlideDepths(Conversion& c) {
  SetDepthInUse(c.slides.depths, 3);
  SetDepthInUse(c.slides.depths, 6);
}

void MoveLeavingMedia(Conversion& c) {
  // The first slide has no previous slide whose media could leave.
  if (!Divided(c) || c.slideCounter < 2) return;
  const uint32_t previous = c.slideCounter - 1;
  MovieContext& main = c.movies.main;
  const std::string& folder = c.header.workFolder;
  std::span<SlideObject> media = MediaRecords(c);
  for (size_t i = 0; i < media.size(); ++i) {
    const SlideObject& record = media[i];
    const int32_t depth = kMediaDepthBase + static_cast<int32_t>(i);
    if (record.firstSlide == previous && record.soundNumber != 0) {
      MoveOutOfSight(main.pair, depth, -record.width, -record.height);
    }
    if (record.lastSlide != previous) continue;
    if (record.movieNumber != 0) {
      assembly::WriteClipStopScript(folder, main.pair, ClipName("m", record.movieNumber),
                                    main.frameCounter, &main.scriptFlags);
      MoveOutOfSight(main.pair, depth, -record.width, -record.height);
    }
    if (record.soundNumber != 0) {
      assembly::WriteClipStopScript(folder, main.pair, ClipName("s", record.soundNumber),
                                    main.frameCounter, &main.scriptFlags);
    }
  }
}

void LayOutSlides(Conversion& c) {
  DepthPlan& plan = c.slides.plan;
  plan.maskIdsRefused = false;
  switch (transitions::ClassifyTransition(c.slides.settings.transition)) {
    case transitions::kClassNewAbove:
      plan.newDepth = 5;
      plan.oldDepth = 3;
      plan.maskDepth = 4;
      plan.maskedDepth = 5;
      ReserveMaskIds(c, plan.maskIdBase);
      PlaceNewSlide(c, 5);
      EmptyOldDepth(c, 6);
      break;
    case transitions::kClassOldAbove:
      plan.newDepth = 4;
      plan.oldDepth = 6;
      plan.maskDepth = 5;
      plan.maskedDepth = 6;
      PlaceNewSlide(c, 4);
      ReserveMaskIds(c, plan.maskIdBase);
      EmptyOldDepth(c, 3);
      break;
    case transitions::kClassComb:
      plan.newDepth = 4;
      plan.newDepth2 = 7;
      plan.oldDepth = 3;
      plan.oldDepth2 = 6;
      plan.maskDepth = 2;
      plan.maskedDepth = 4;
      plan.maskDepth2 = 5;
      plan.maskedDepth2 = 7;
      ReserveMaskIds(c, plan.maskIdBase);
      PlaceNewSlide(c, 4, false);
      ReserveMaskIds(c, plan.maskIdBase2);
      PlaceNewSlide(c, 7);
      break;
    case transitions::kClassNoFrames:
    default:
      if (c.header.division == 0) {
        // One frame shows the old slide's copy at depth 3 alone; before the first slide there
        // is no old slide, only the black stand-in, and no such frame.
        MovieContext& main = c.movies.main;
        RemoveAndClear(c, main.pair, 6);
        if (c.slideCounter > 1) {
          swf::WriteShowFrame(main.pair);
          CountFrame(main);
          assembly::WriteListingFrameEnd(static_cast<int32_t>(c.header.extraConv),
                                         &c.header.listing, main.frameCounter, 0, 0);
        }
        RemoveAndClear(c, main.pair, 3);
      } else if (SlideMovieTakesTransition(c)) {
        RemoveAndClear(c, c.movies.slide.pair, 3);
        RemoveAndClear(c, c.movies.slide.pair, 6);
      } else if (c.header.division == 1) {
        // The holders leave the stage as the first slide shows. While it loads they are hidden
        // at the show's start (black), and show the slide left after a jump back to it.
        if (c.slideCounter == 1) SetHoldersVisible(c, false);
        // ActionScript 1: the copy shown is the one that plays first.
        plan.newDepth = PlaysALead(c) ? LeadDepth(c) : 7;
        PlaceNewSlide(c, plan.newDepth);
        if (c.slideCounter == 1) {
          EmptyOldDepth(c, 3);
          EmptyOldDepth(c, 6);
          SetHoldersVisible(c, true);
        }
      }
      break;
  }
}

void WriteStopFrameBeforeTransition(Conversion& c) {
  if (!Divided(c) || c.player.avi == 0) return;
  MovieContext& main = c.movies.main;
  assembly::WriteStopAction(main.pair);
  swf::WriteShowFrame(main.pair);
  CountFrame(main);
  const int32_t index = SlideTableIndex(c.slides, c.slideCounter);
  if (index < 0) return;
  SlideFrameMarks& marks = c.slides.marks;
  marks.aviStopFrame[static_cast<size_t>(index)] = main.frameCounter;
  for (const SlideObject& record : MediaRecords(c)) {
    if (record.movieNumber == 0 || record.firstSlide >= c.slideCounter ||
        record.lastSlide < c.slideCounter) {
      continue;
    }
    const int32_t frame = ClipFrameAtStopFrame(marks, static_cast<uint32_t>(index),
                                               main.frameCounter, record.movieNumber);
    assembly::WriteClipGotoAndPlayAction(main.pair, ClipName("m", record.movieNumber),
                                         static_cast<uint16_t>(frame));
  }
}

void DispatchSlideTransition(Conversion& c) {
  c.slides.transitionHandled = 0;
  if (PlaysALead(c) && !WithoutTransition(c)) {
    // The lead loads while the transition runs.
    c.slides.leadDepth = LeadDepth(c);
    StartSlideMovieLoad(c, c.slides.leadDepth, "START", HolderStart::New, false);
    SetDepthInUse(c.slides.depths, c.slides.leadDepth);
    c.slides.leadLoadFrame = c.movies.main.frameCounter;
  }
  swf::MovieFilePair* pair = nullptr;
  if (c.header.division == 0 || c.header.division == 1) pair = &c.movies.main.pair;
  if (SlideMovieTakesTransition(c)) pair = &c.movies.slide.pair;
  const std::string& name = c.slides.settings.transition;
  if (pair != nullptr && !c.slides.plan.maskIdsRefused) {
    const SlideObject newStage = StageRecord(c.header.width, c.header.height);
    const SlideObject oldStage = newStage;
    const DepthPlan& plan = c.slides.plan;
    transitions::TransitionRequest request;
    request.name = name;
    request.newObjects = std::span<const SlideObject>(&newStage, 1);
    request.oldObjects = std::span<const SlideObject>(&oldStage, 1);
    request.newLast = 0;
    request.oldLast = 0;
    request.newDepth = plan.newDepth;
    request.oldDepth = plan.oldDepth;
    request.newDepth2 = plan.newDepth2;
    request.oldDepth2 = plan.oldDepth2;
    request.maskId = plan.maskIdBase;
    request.maskDepth = plan.maskDepth;
    request.clipDepth = plan.maskedDepth;
    request.maskId2 = plan.maskIdBase2;
    request.maskDepth2 = plan.maskDepth2;
    request.clipDepth2 = plan.maskedDepth2;
    request.speedCode = TransitionSpeedCode(c);
    request.frameRate = c.header.fps;
    request.slideWidth = Width(c);
    request.slideHeight = Height(c);
    request.handled = &c.slides.transitionHandled;
    transitions::TransitionDispatch(*pair, request);
  }
  if (c.header.division == 1 && WithoutTransition(c)) {
    // Without a transition the copy shown plays from the frame it shows in, as the single
    // movie's slide does; in ActionScript 3 it goes on playing in the holder at depth 6, in
    // ActionScript 1 it is the lead.
    if (c.player.avi == 0 && c.slides.readyLoaderNumber != 0) {
      MovieContext& main = c.movies.main;
      if (As3()) {
        if (!ReadyCopyPlaysAtLoad(c)) {
          assembly::WriteSoundFramePlayScript(
              c.header.workFolder, main.pair,
              assembly::LoaderVariableName(c.slides.readyLoaderNumber) + ".content",
              main.frameCounter, &main.scriptFlags);
        }
      } else {
        // The copy shown stood for the change; it plays the slide now, and takes its clicks.
        c.slides.leadDepth = c.slides.plan.newDepth;
        assembly::WriteCopyTakesClicksAction(
            main.pair, c.slides.holderNames[static_cast<size_t>(c.slides.leadDepth - 3)],
            assembly::CopyTakesClicks(assembly::CopyRole::kLead));
        WriteLeadPlay(c);
      }
    }
    CloseFrame(c, 1);
  }
}

void WriteTransitionFrames(Conversion& c) {
  const std::string& name = c.slides.settings.transition;
  const uint16_t frames = transitions::GetTransitionFrames(TransitionSpeedCode(c), c.header.fps);
  if (c.slides.transitionHandled == 0) {
    for (uint16_t i = 0; i < frames && !c.failed; ++i) CloseFrame(c, 1);
  } else if (transitions::IsNoTransition(name) == 0 && frames >= 2) {
    // The dispatcher closed its frames itself (none below two frames); the counter catches up.
    MovieContext& movie = TransitionMovie(c);
    for (uint16_t i = 0; i < frames; ++i) CountFrame(movie);
  }
}

void RemoveSlidePictures(Conversion& c) {
  if (c.header.division == 0) {
    RemoveUsedDepths(c.slides.depths, c.movies.main.pair);
  } else if (SlideMovieTakesTransition(c)) {
    RemoveUsedDepths(c.slides.depths, c.movies.slide.pair);
  }
}

void WriteLoadersAfterTransition(Conversion& c) {
  if (!Divided(c)) return;
  MovieContext& main = c.movies.main;
  SlideRun& run = c.slides;
  const std::string& folder = c.header.workFolder;
  const bool avi = c.player.avi != 0;
  const int32_t index = SlideTableIndex(run, c.slideCounter);
  if (avi) {
    CloseFrame(c, 1);
    if (index >= 0) run.marks.aviLoaderStartFrame[static_cast<size_t>(index)] = main.frameCounter;
  }
  if (c.header.division == 1) {
    const bool as3 = As3();
    // Two more copies of the slide movie: the one at depth 6 plays, the one at depth 3 shows its
    // last state; the next slide's transition takes them as its old slide. The playing copy
    // loads first and takes over from the transition's copy (ActionScript 1: from the lead) at
    // once: the slide's own time starts there, and the copy at depth 3, which the playing one
    // covers, loads while it plays.
    // The holders stay: the show's jumps to a slide cross these frames.
    if (run.leadDepth != 0 && !WithoutTransition(c)) {
      // The lead loaded during the transition plays from its end, or from its load. After a
      // transition that drew no frames a frame stands between the load and the wait: with the
      // wait right after it, the lead never started in the player.
      if (main.frameCounter == run.leadLoadFrame) CloseFrame(c, 1);
      WaitForSlideMovie(c, run.leadDepth, false, false);
      WriteLeadPlay(c);
    }
    std::string playing;
    const bool movesReadyCopy = as3 && !avi && run.readyLoaderNumber != 0;
    // Without a transition the copy shown plays already (DispatchSlideTransition): played again
    // here it could go past a click's stop it has reached.
    const bool playsAlready = movesReadyCopy && WithoutTransition(c);
    if (movesReadyCopy) {
      // The copy the transition showed moves into the holder at depth 6 and plays there: a
      // copy of its own for playing would keep the slide standing while it loads (3 to 5
      // frames). It stands at the label a playing copy would start from.
      playing = assembly::LoaderVariableName(run.readyLoaderNumber);
      const std::string& holder = run.holderNames[3];
      assembly::AddFrameScript(folder,
                               assembly::EmptyHolderScript(holder) + holder + ".addChild(" +
                                   playing + ");\r\nreadycopy=null;\r\n",
                               main.frameCounter, &main.scriptFlags);
      assembly::AddCopyPlaysScript(folder, playing, main.frameCounter, &main.scriptFlags);
      swf::WritePlaceObject2MoveColorMult(main.pair, 6, 0, 0, 0, 256, 256);
    } else {
      WriteLoaderSequence(c, 6, "START", HolderStart::Existing);
      playing = assembly::LoaderVariableName(run.loaderCount);
    }
    run.readyLoaderNumber = 0;
    if (!avi && run.leadDepth != 0) {
      // The lead stops off the stage and stays there: taken off, it would take the sound it
      // started with it. The next slide's playing copy takes it off.
      MoveOutOfSight(main.pair, run.leadDepth, Width(c), Height(c));
      assembly::WriteCopyTakesClicksAction(main.pair, run.holderNames[3],
                                           assembly::CopyTakesClicks(assembly::CopyRole::kPlaying));
      assembly::WriteTargetPlayFromScript(main.pair, run.holderNames[3],
                                          run.holderNames[static_cast<size_t>(run.leadDepth - 3)]);
      NameShownCopy(c, run.holderNames[3]);
    } else if (!avi) {
      std::string playTarget = run.holderNames[3];
      if (as3) {
        // The playing copy is the one the control bar moves and reads ("mainloader.content").
        // It takes the slide's clicks from the frame it plays in, as the single movie's slide
        // does: a jump it makes supersedes the load of the copy at depth 3 (see
        // WriteLoaderSequence).
        assembly::AddFrameScript(
            folder,
            "mainloader=" + playing + ";\r\n" +
                assembly::CopyClicksStatement(playing, assembly::CopyRole::kPlaying) + "\r\n",
            main.frameCounter, &main.scriptFlags);
        playTarget = playing + ".content";
      }
      if (as3 && !playsAlready) {
        assembly::WriteSoundFramePlayScript(folder, main.pair, playTarget, main.frameCounter,
                                            &main.scriptFlags);
      } else if (!as3) {
        assembly::WriteCopyTakesClicksAction(
            main.pair, playTarget, assembly::CopyTakesClicks(assembly::CopyRole::kPlaying));
        assembly::WriteTargetPlayScript(folder, main.pair, playTarget, main.frameCounter,
                                        &main.scriptFlags);
      }
    }
    for (const int32_t depth : {4, 5, 7, 8, 9}) {
      if (depth == run.leadDepth) continue;
      if (IsDepthInUse(run.depths, depth) != 0) swf::WriteRemoveObject2(main.pair, depth);
    }
    run.leadDepth = 0;

    // It stops at its last state by itself: a slide left before the load is waited for (a
    // click) still leaves its last state there for the next transition.
    WriteLoaderSequence(c, 3, "LAST", HolderStart::Existing);
    run.depth3LoaderNumber = run.loaderCount;
    std::string lastTarget = run.holderNames[0];
    if (as3) {
      const std::string loader = assembly::LoaderVariableName(run.depth3LoaderNumber);
      assembly::AddFrameScript(folder, "lastloader3=" + loader + ";\r\n", main.frameCounter,
                               &main.scriptFlags);
      lastTarget = loader + ".content";
    }
    assembly::WriteTargetGotoLabelScript(folder, main.pair, "LAST", lastTarget, 0,
                                         main.frameCounter, &main.scriptFlags);
    // Both copies stand: a jump from this slide needs no copies of its own (closing frames).
    if (!avi) {
      assembly::WriteSetVariableIntLongForm(folder, main.pair, "copyslide",
                                            static_cast<int32_t>(c.slideCounter),
                                            main.frameCounter, &main.scriptFlags);
    }
  }
  if (avi) {
    CloseFrame(c, 1);
    if (index >= 0) run.marks.aviLoaderEndFrame[static_cast<size_t>(index)] = main.frameCounter;
  }
  SwitchToSlideMovie(c.movies);
}

// What the hand-over does with each event in each state: engine/assembly/handover.h.
void WriteLoaderSequence(Conversion& c, int32_t depth, std::string_view startValue,
                         HolderStart start, bool waitForSlideEnd) {
  if (depth < 3 || depth > 9) {
    LogError("no slide movie holder at depth " + std::to_string(depth));
    return;
  }
  const bool lastStateFrame = LastStateFrame(c, waitForSlideEnd);
  StartSlideMovieLoad(c, depth, startValue, start, lastStateFrame);
  // The copy at 3 starts to load in the frame the copy at 6 takes the slide over: a jump held
  // while the slide's change played goes now, past that load's start, and jumps go at once.
  if (depth == 3 && startValue == "LAST" && LoadsAhead(c) && JumpsHeldInChange()) {
    assembly::WriteAnswerHeldJumpScript(c.header.workFolder, c.movies.main.pair,
                                        c.movies.main.frameCounter, &c.movies.main.scriptFlags);
  }
  CloseFrame(c, 1);
  WaitForSlideMovie(c, depth, waitForSlideEnd, lastStateFrame);
  // A copy that stands (for a transition, or at the last state) takes no clicks; a lead or the
  // copy at 6 takes them as the main movie plays it.
  // The copy that stands for the transition answers its jump buttons through its holder
  // (ActionScript 1; see CopyJumpAreas).
  const std::string& holder = c.slides.holderNames[static_cast<size_t>(depth - 3)];
  if (startValue == "READY" && assembly::CopyAnswersLinks(assembly::CopyRole::kReady)) {
    assembly::WriteCopyAnswersJumpsAction(
        c.movies.main.pair, holder, CopyJumpAreas(c),
        assembly::SlideEndLabel(static_cast<int32_t>(c.slideCounter)));
  } else if (startValue != "START") {
    const assembly::CopyRole role =
        startValue == "LAST" ? assembly::CopyRole::kLastState : assembly::CopyRole::kReady;
    assembly::WriteCopyTakesClicksAction(c.movies.main.pair, holder,
                                         assembly::CopyTakesClicks(role));
  }
  if (waitForSlideEnd && LoadsAhead(c)) {
    WriteSlideNavVariables(c);
    // The slide shows from here, standing for its change.
    if (startValue == "READY") NameShownCopy(c, holder);
    MoveLeavingMedia(c);
    // From here the copies at 6 and 3 change for this slide: a jump loads its own until they
    // stand again (WriteLoadersAfterTransition), but for the copy shown here (ActionScript 3).
    if (As3() && startValue != "LAST") {
      assembly::AddFrameScript(c.header.workFolder,
                               "readycopy=" + assembly::LoaderVariableName(c.slides.loaderCount) +
                                   ";\r\n",
                               c.movies.main.frameCounter, &c.movies.main.scriptFlags);
    }
    assembly::WriteSetVariableIntLongForm(c.header.workFolder, c.movies.main.pair, "copyslide", 0,
                                          c.movies.main.frameCounter,
                                          &c.movies.main.scriptFlags);
    // Until the copy at 6 plays the slide, a jump is held (see the load of the copy at 3).
    if (startValue != "LAST" && JumpsHeldInChange()) {
      assembly::WriteSetVariableIntLongForm(c.header.workFolder, c.movies.main.pair,
                                            assembly::kJumpHoldVariable, 1,
                                            c.movies.main.frameCounter,
                                            &c.movies.main.scriptFlags);
    }
  }
}

}  // namespace driver
