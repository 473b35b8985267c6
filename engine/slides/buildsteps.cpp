#include "engine/slides/buildsteps.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/buttons.h"
#include "engine/assembly/fragments.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/navigation.h"
#include "engine/assembly/sprites.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/slides/conversion.h"
#include "engine/slides/firstframe.h"
#include "engine/slides/slideendframes.h"
#include "engine/slides/slidetransition.h"
#include "engine/slides/videomarks.h"
#include "engine/swf/displaylist.h"

namespace driver {
namespace {

constexpr int32_t kBackgroundDepth = 2;
// The frames a slide stands in besides its steps and its slide time: its first frame, its
// last-state frame and its last frame.
constexpr int64_t kFramesBesideSteps = 3;

// One slide's walk through its steps.
struct StepWalk {
  Conversion& c;
  int32_t slide;
  bool divided;
  double fps;
  int64_t slideFrames = 0;  // step and wait frames closed so far
  double elapsed = 0.0;     // seconds
  size_t clickIndex = 0;
  int32_t squeeze = 0;  // frames; 0 none
  bool timed = false;   // a timed wait replaced the click wait of this step
  // ActionScript 3: the step the background button of the open frame goes to, written when the
  // frame closes (-1 none).
  int64_t pendingButton = -1;
  // The step whose button the slide's first frame holds already (-1 none).
  int64_t firstFrameButton = -1;

  MovieContext& Movie() { return c.movies.Current(); }
  const std::string& Folder() const { return c.header.workFolder; }
  void Close();
};

// The background's button faces of ActionScript 3: no hand cursor, and the transparent
// background's hit area.
void AddBackgroundButtonScripts(StepWalk& w, const std::string& name) {
  MovieContext& m = w.Movie();
  std::string arming = name + ".useHandCursor=false;\r\n";
  if (w.c.header.backgroundTransparent == 1) arming += name + ".hitArea=BGHITAREA;\r\n";
  assembly::AddArmingScript(w.Folder(), name, arming, m.frameCounter, &m.scriptFlags);
}

// The ActionScript 3 background button to step `target`: a sprite named by its id whose handler
// the frame script binds.
void PlaceBackgroundSprite(StepWalk& w, uint32_t target) {
  MovieContext& m = w.Movie();
  const uint16_t face = w.c.slides.backgroundFace;
  const uint16_t sprite = m.nextCharacterId;
  DisableDisplayList();
  assembly::WriteCharacterSprite(m.pair, w.Folder(), face, sprite);
  RestoreDisplayList();
  assembly::WriteNextStepButton(m.pair, sprite, w.slide, target, 0, w.Folder(), m.frameCounter,
                                &m.scriptFlags, face, sprite);
  swf::WriteRemoveObject2(m.pair, kBackgroundDepth);
  const std::string name = assembly::ButtonInstanceName(sprite);
  swf::WritePlaceObject2Named(m.pair, sprite, kBackgroundDepth, 0, 0, 0, name);
  AddBackgroundButtonScripts(w, name);
  ++m.nextCharacterId;
}

void PlacePendingButton(StepWalk& w) {
  if (w.pendingButton >= 0) PlaceBackgroundSprite(w, static_cast<uint32_t>(w.pendingButton));
  w.pendingButton = -1;
}

void StepWalk::Close() {
  PlacePendingButton(*this);
  CloseFrame(c, divided ? 0 : 1);
}

// A click on the background (depth 2) goes to build step `target`. Steps without frames of their
// own share one frame with what follows them; an ActionScript 3 player keeps one placement per
// depth in a frame and its frame script sees only the instances the frame ends with, so there
// the button waits for the frame's close and a later button or the restored background takes
// its place, as the AVM1 form ends such a frame.
void WriteBackgroundButton(StepWalk& w, uint32_t target) {
  MovieContext& m = w.Movie();
  const uint16_t face = w.c.slides.backgroundFace;
  // A slide without a background has nothing to click on.
  if (face == 0) return;
  if (static_cast<int64_t>(target) == w.firstFrameButton) {
    w.firstFrameButton = -1;
    return;
  }
  if (Settings().ScriptMode == 3) {
    w.pendingButton = target;
    return;
  }
  if (Settings().AsOption != 0) return;
  const uint16_t id = m.nextCharacterId++;
  assembly::WriteNextStepButton(m.pair, face, w.slide, target, id, w.Folder(), m.frameCounter,
                                &m.scriptFlags, face, id);
  swf::WriteRemoveObject2(m.pair, kBackgroundDepth);
  const std::string name = assembly::ButtonInstanceName(id);
  swf::WritePlaceObject2Named(m.pair, id, kBackgroundDepth, 0, 0, 0, name);
  swf::WriteSetMemberBool(m.pair, name, "useHandCursor", 0);
}

// A stop and the labelled frame after it ("S%d" of the stop counter).
void WriteStopAndLabel(StepWalk& w, bool bareStopFrame) {
  MovieContext& m = w.Movie();
  assembly::WriteStopScript(w.Folder(), m.pair, m.frameCounter, &m.scriptFlags);
  if (bareStopFrame) {
    swf::WriteShowFrame(m.pair);
    CountFrame(m);
  } else {
    w.Close();
  }
  ++w.c.slides.stopCount;
  assembly::WriteFrameLabelStop(w.Movie().pair, w.c.slides.stopCount);
  w.Close();
}

// The timed part of a step: blank frames up to the click time of a click step, or the squeeze
// length of a step that runs past the next click time.
void WaitForClickTime(StepWalk& w, const BuildStep& step) {
  const std::vector<double>& times = w.c.slides.clickTimes;
  if (w.c.header.slideShowAdvanceMode != 2 || w.clickIndex >= times.size()) return;
  const double clickTime = times[w.clickIndex];
  if (step.onClick == 1) {
    if (clickTime >= w.elapsed) {
      const int32_t blanks = TruncateToInt32((clickTime - w.elapsed) * w.fps);
      for (int32_t k = 0; k < blanks; ++k) {
        w.Close();
        ++w.slideFrames;
      }
    }
    ++w.clickIndex;
    w.timed = true;
    return;
  }
  if (w.elapsed + step.frameCount / w.fps > clickTime) {
    w.squeeze = TruncateToInt32((clickTime - w.elapsed) * w.fps);
    if (w.squeeze >= step.frameCount) {
      w.squeeze = 0;
    } else {
      ++w.clickIndex;
    }
  }
}

// With a video output, the timeline marks of what an entry starts in step frame `frame`.
void MarkVideoStarts(StepWalk& w, const AnimationEntry& entry, int32_t frame) {
  if (w.c.player.avi == 0) return;
  if (entry.startOffset != frame - 1 || frame >= entry.startOffset + entry.frameCount) return;
  const int32_t index = SlideTableIndex(w.c.slides, static_cast<uint32_t>(w.slide));
  if (index < 0) return;
  SlideFrameMarks& marks = w.c.slides.marks;
  if (VideoSoundEntry* sound = VideoSoundAt(w.c.slides, entry.soundNumber);
      sound != nullptr && sound->length != 0) {
    sound->start = static_cast<uint32_t>(AnimationSoundStart(
        marks, static_cast<uint32_t>(index), w.divided, w.c.movies.main.frameCounter,
        w.c.movies.slide.frameCounter, w.c.header.fps));
  }
  if (!w.divided || entry.movieNumber == 0) return;
  SetMovieStartFrame(marks, entry.movieNumber,
                     TimelineFrame(marks, static_cast<uint32_t>(index),
                                   w.c.movies.main.frameCounter, w.c.movies.slide.frameCounter));
}

// Entry e has its last frame in step frame f while another animation of its object runs on past
// f: its end state (a mask taken away, the object put in place) must not stand over the running
// one's frame, so it goes first in the frame.
bool EndsBesideAnother(const std::vector<AnimationEntry>& entries, size_t firstEntry,
                       size_t entryEnd, size_t e, int32_t f) {
  const AnimationEntry& entry = entries[e];
  if (entry.frameCount == 0 || f != entry.startOffset + entry.frameCount - 1) return false;
  for (size_t o = firstEntry; o < entryEnd; ++o) {
    const AnimationEntry& other = entries[o];
    if (o != e && other.frameCount != 0 && other.objectKey == entry.objectKey &&
        other.startOffset <= f && f < other.startOffset + other.frameCount - 1)
      return true;
  }
  return false;
}

// The step's frames 1 .. frameCount - 1, each with the fragments of the entries running in it;
// a squeezed step merges its frames from the squeeze length on into its last frame. An entry
// whose frame 0 is not in the slide's initial state (a later animation of an object: a by-letter
// effect after a whole one exchanges the text for its letters there) gets it in its start frame,
// or with its frame 1 when it starts with the step.
void WriteStepFrames(StepWalk& w, const BuildStep& step, size_t firstEntry, size_t entryEnd,
                     const std::vector<bool>& initial) {
  const std::vector<AnimationEntry>& entries = w.c.slides.entries;
  const int32_t frames = step.frameCount;
  std::vector<size_t> order;
  for (int32_t f = 1; f < frames && !w.c.failed; ++f) {
    order.clear();
    for (size_t e = firstEntry; e < entryEnd; ++e) {
      if (EndsBesideAnother(entries, firstEntry, entryEnd, e, f)) order.push_back(e);
    }
    for (size_t e = firstEntry; e < entryEnd; ++e) {
      if (!EndsBesideAnother(entries, firstEntry, entryEnd, e, f)) order.push_back(e);
    }
    for (const size_t e : order) {
      const AnimationEntry& entry = entries[e];
      MarkVideoStarts(w, entry, f);
      if (entry.frameCount != 0 && !initial[e] && f == std::max<int32_t>(entry.startOffset, 1)) {
        AppendAnimationFrame(w.c, w.Movie(), static_cast<uint16_t>(e), 0, true);
      }
      if (entry.startOffset < f && f < entry.startOffset + entry.frameCount) {
        AppendAnimationFrame(w.c, w.Movie(), static_cast<uint16_t>(e),
                             static_cast<uint16_t>(f - entry.startOffset));
      }
    }
    if (w.squeeze == 0 || f < w.squeeze - 1 || f == frames - 1) {
      w.Close();
      ++w.slideFrames;
    }
  }
}

// When a step starts, an earlier animation whose object a later step animates again ends here
// (its end fragment, after the previous step's next-step tags, which address its letters while
// they stand; the after-effects hold for what the end fragment puts back too), not after the
// slide's last step: its letters or its copy would otherwise stand in the later animation's way,
// and its end state would undo the later one's.
void JoinEndsBeforeAnimatedAgain(StepWalk& w, size_t stepStart, std::vector<bool>& endJoined) {
  const std::vector<AnimationEntry>& entries = w.c.slides.entries;
  for (size_t e = 0; e < stepStart && e < entries.size(); ++e) {
    if (endJoined[e] || entries[e].frameCount == 0) continue;
    const auto again =
        std::find_if(entries.begin() + static_cast<std::ptrdiff_t>(stepStart), entries.end(),
                     [&](const AnimationEntry& later) {
                       return later.frameCount != 0 && later.objectKey == entries[e].objectKey;
                     });
    if (again == entries.end()) continue;
    assembly::AppendAnimEndFragment(w.Movie().pair, static_cast<uint16_t>(e), w.Folder());
    endJoined[e] = true;
  }
}

// After the last step the background goes back to depth 2 as the slide shows it at rest.
void RestoreBackground(StepWalk& w) {
  MovieContext& m = w.Movie();
  const SlideObject& background = w.c.slides.tables.objects.at(0);
  const uint16_t id = background.characterId;
  if (id == 0) return;  // the slide has no background object
  if (Settings().ScriptMode != 3) {
    if (background.kind == kObjectBackgroundButton) {
      const std::string name = assembly::ButtonInstanceName(id);
      swf::WritePlaceObject2Named(m.pair, id, kBackgroundDepth, 0, 0, 0, name);
      swf::WriteSetMemberBool(m.pair, name, "useHandCursor", 0);
    } else {
      swf::WritePlaceObject2(m.pair, id, kBackgroundDepth, 0, 0, 0, 255);
    }
    return;
  }
  if (w.c.slides.settings.click == 0) {
    swf::WritePlaceObject2(m.pair, id, kBackgroundDepth, 0, 0, 0, 255);
    return;
  }
  const uint16_t face = w.c.slides.backgroundFace;
  const uint16_t newId = m.nextCharacterId;
  if (w.c.header.disableBackgroundClick == 1) {
    assembly::WriteCharacterSprite(m.pair, w.Folder(), face, newId);
    swf::WritePlaceObject2(m.pair, newId, kBackgroundDepth, 0, 0, 0, 255);
  } else {
    assembly::WriteGotoLastLabelButton(m.pair, face, w.slide, 0, newId, w.Folder(), m.frameCounter,
                                       &m.scriptFlags, static_cast<int32_t>(w.c.header.division));
    const std::string name = assembly::ButtonInstanceName(newId);
    swf::WritePlaceObject2Named(m.pair, newId, kBackgroundDepth, 0, 0, 0, name);
    AddBackgroundButtonScripts(w, name);
  }
  ++m.nextCharacterId;
}

}  // namespace

std::vector<double> EvenClickTimes(std::span<const BuildStep> steps, double slideTime) {
  const size_t n = static_cast<size_t>(
      std::count_if(steps.begin(), steps.end(), [](const BuildStep& s) { return s.onClick == 1; }));
  std::vector<double> times;
  for (size_t i = 0; i < n; ++i) {
    times.push_back(static_cast<double>(i + 1) * slideTime / static_cast<double>(n + 1));
  }
  return times;
}

void MoveStatusBars(Conversion& c, bool stopBarShown, bool endBarShown) {
  if (c.player.statusBar != 1) return;
  swf::MovieFilePair& pair = c.movies.Current().pair;
  const int32_t shown = static_cast<int32_t>(c.header.height);
  const int32_t hidden = shown + static_cast<int32_t>(c.player.statusBarHeight);
  const SlideRun& run = c.slides;
  if (run.stopBarPlaced) {
    swf::WritePlaceObject2Move(pair, kStopBarDepth, 0, stopBarShown ? shown : hidden, 0, 255,
                               run.stopBarScale, 1.0);
  }
  if (run.endBarPlaced) {
    swf::WritePlaceObject2Move(pair, kEndBarDepth, 0, endBarShown ? shown : hidden, 0, 255,
                               run.endBarScale, 1.0);
  }
}

void WriteFirstFrameStepButton(Conversion& c) {
  SlideRun& run = c.slides;
  run.firstFrameButton = -1;
  const HeaderOptions& h = c.header;
  if (run.steps.empty() || h.disableBackgroundClick != 0) return;
  StepWalk w{c, static_cast<int32_t>(c.slideCounter), h.division != 0, h.fps};
  const uint32_t target = run.steps[0].onClick == 1 ? 0 : 1;
  WriteBackgroundButton(w, target);
  // ActionScript 3: into this frame, over the slide's own button (a divided copy plays from it).
  PlacePendingButton(w);
  run.firstFrameButton = target;
}

void WriteBuildSteps(Conversion& c) {
  SlideRun& run = c.slides;
  const HeaderOptions& h = c.header;
  StepWalk w{c, static_cast<int32_t>(c.slideCounter), h.division != 0, h.fps};
  w.firstFrameButton = run.firstFrameButton;
  run.firstFrameButton = -1;

  if (h.slideShowAdvanceMode == 2 && run.settings.timeGiven != 0 &&
      (h.pptVersion == 90 || run.clickTimes.empty())) {
    std::vector<double> even = EvenClickTimes(run.steps, run.settings.slideTime);
    if (!even.empty()) run.clickTimes = std::move(even);
  }

  // A copy of a divided ActionScript 3 slide movie starts to play into the frame after its
  // "READY" frame; the player constructs the instances that frame places only after its script
  // has run, which then finds the step's background button undefined and takes no click for
  // good. That frame (the sound's) stays a frame of its own, counted in the slide's time.
  if (h.division == 1 && c.player.avi == 0 && Settings().ScriptMode == 3 && !run.steps.empty()) {
    w.Close();
    ++w.slideFrames;
    w.elapsed = static_cast<double>(w.slideFrames) / w.fps;
  }

  const bool backgroundClicks = h.disableBackgroundClick == 0;
  const std::vector<bool> initial = InitialStateEntries(run.steps, run.entries);
  std::vector<bool> endJoined(run.entries.size(), false);
  const size_t entryCount = run.entries.size();
  size_t stepStart = 0;  // first entry of the current step
  size_t previousStart = 0, previousEnd = 0;
  for (size_t g = 0; g < run.steps.size(); ++g) {
    const BuildStep step = run.steps[g];
    const size_t stepEnd = std::min(entryCount, stepStart + step.entryCount);
    const bool onClick = step.onClick == 1;
    w.timed = false;
    w.squeeze = 0;
    WaitForClickTime(w, step);
    if (onClick) MoveStatusBars(c, true, false);
    if (onClick && backgroundClicks) {
      WriteBackgroundButton(w, static_cast<uint32_t>(g));
      w.Close();
      if (!w.timed) WriteStopAndLabel(w, true);
    }
    if (onClick && !backgroundClicks && !w.timed) WriteStopAndLabel(w, false);
    MoveStatusBars(c, false, false);
    assembly::WriteFrameLabelBuildStep(w.Movie().pair, w.slide, static_cast<uint32_t>(g));
    if (g != 0) {
      for (size_t e = previousStart; e < previousEnd; ++e) {
        assembly::AppendAnimSp1Fragment(w.Movie().pair, static_cast<uint16_t>(e), w.Folder());
      }
    }
    JoinEndsBeforeAnimatedAgain(w, stepStart, endJoined);
    if (backgroundClicks) WriteBackgroundButton(w, static_cast<uint32_t>(g + 1));
    if (step.frameCount >= 2) PlacePendingButton(w);  // the step's first frame has its button
    WriteStepFrames(w, step, stepStart, stepEnd, initial);
    w.elapsed = static_cast<double>(w.slideFrames) / w.fps;
    previousStart = stepStart;
    previousEnd = stepEnd;
    stepStart = stepEnd;
  }

  if (!run.steps.empty()) {
    assembly::WriteFrameLabelBuildStep(w.Movie().pair, w.slide,
                                       static_cast<uint32_t>(run.steps.size()));
    w.pendingButton = -1;  // the restored background stands in the frame instead
    swf::WriteRemoveObject2(w.Movie().pair, kBackgroundDepth);
    if (!run.tables.objects.empty()) RestoreBackground(w);
    for (size_t e = previousStart; e < previousEnd; ++e) {
      assembly::AppendAnimSp1Fragment(w.Movie().pair, static_cast<uint16_t>(e), w.Folder());
    }
  }

  for (size_t e = 0; e < stepStart; ++e) {
    if (run.entries[e].frameCount == 0 || endJoined[e]) continue;
    assembly::AppendAnimEndFragment(w.Movie().pair, static_cast<uint16_t>(e), w.Folder());
  }

  if (!run.tables.objects.empty()) {
    const size_t last =
        std::min<size_t>(run.tables.highestShapeIndex, run.tables.objects.size() - 1);
    for (size_t i = 0; i <= last; ++i) {
      SlideObject& r = run.tables.objects[i];
      if (r.finalCharacterId != 0) r.characterId = r.finalCharacterId;
    }
  }

  // Slide time: frames up to SLIDETIME, at least one. The slide also stands in its first frame,
  // its last-state frame and its last frame (the slide end): they count towards its time, or a
  // slide of 2 s would stand 3 frames longer.
  const double t = run.settings.timeGiven != 0 ? w.fps * run.settings.slideTime : 0.0;
  const int64_t target = TruncateToInt32(t) - kFramesBesideSteps;
  const int64_t fill = (t < 1.0 || target <= w.slideFrames) ? 1 : target - w.slideFrames;
  // A failure (a movie past its header's frame count) ends the filling.
  for (int64_t k = 0; k < fill && !w.c.failed; ++k) w.Close();

  if (run.settings.timeGiven == 0) {
    MoveStatusBars(c, true, false);
    WriteStopAndLabel(w, false);
    MoveStatusBars(c, false, false);
  }

  MovieContext& m = w.Movie();
  assembly::WriteFrameLabel(m.pair, assembly::SlideLastLabel(w.slide));
  if (w.divided) {
    assembly::WriteFrameLabel(m.pair, "LAST");
    assembly::WriteSetVariableIntLongForm(w.Folder(), m.pair, "pause", 1, m.frameCounter,
                                          &m.scriptFlags);
  }
  w.Close();
}

}  // namespace driver
