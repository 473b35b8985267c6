#include "engine/slides/slideend.h"

#include <algorithm>
#include <string>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/core/utils.h"
#include "engine/slides/buildsteps.h"
#include "engine/slides/conversion.h"
#include "engine/slides/firstframe.h"
#include "engine/slides/moviecontext.h"
#include "engine/slides/slideendframes.h"
#include "engine/slides/slidesound.h"
#include "engine/slides/slidestate.h"
#include "engine/slides/slidetransition.h"
#include "engine/slides/textblocks.h"
#include "engine/swf/displaylist.h"

namespace driver {
namespace {

// Paragraph ends become blanks: one text-list line per text.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// EXTRACONV 1: the texts of the slide with the animation that shows each of them, one line per
// (text, animation); texts no animation shows come first with animation 0.
void WriteTextList(Conversion& c) {
  platform::fs::File& file = c.header.listing;
  if (c.header.extraConv != 1 || !file.IsOpen()) return;
  const int32_t slide = static_cast<int32_t>(c.slideCounter);
  const std::vector<TextListText>& texts = c.slides.textListTexts;
  const std::vector<TextListAnimation>& animations = c.slides.textListAnimations;
  auto shows = [](const TextListAnimation& a, const TextListText& t) {
    return t.zOrder == a.zOrder + 1;
  };
  for (const TextListText& text : texts) {
    const bool animated = std::any_of(animations.begin(), animations.end(),
                                      [&](const TextListAnimation& a) { return shows(a, text); });
    if (!animated) {
      WriteTextListLine(file, slide, 0, static_cast<uint16_t>(text.type), OneLine(text.text));
    }
  }
  for (size_t j = 0; j < animations.size(); ++j) {
    const uint16_t number = static_cast<uint16_t>(j + 1);
    bool matched = false;
    for (const TextListText& text : texts) {
      if (!shows(animations[j], text)) continue;
      matched = true;
      WriteTextListLine(file, slide, number, static_cast<uint16_t>(text.type),
                        OneLine(GetTextLine(text.text, animations[j].paragraph)));
    }
    if (!matched) WriteTextListLine(file, slide, number, 0, "");
  }
}

// The first frame shows only what is visible at the slide's start; the piece counts come back
// after the transition.
void HideForFirstFrame(Conversion& c) {
  const int16_t last = SlideLastRecord(c);
  for (int32_t i = 0; i <= last; ++i) {
    SlideObject& record = c.slides.tables.objects[static_cast<size_t>(i)];
    record.savedPieceCount = record.pieceCount;
    if (record.visibleAtStart == 0) record.pieceCount = 0;
  }
}

void RestoreHidden(Conversion& c) {
  const int16_t last = SlideLastRecord(c);
  for (int32_t i = 0; i <= last; ++i) {
    SlideObject& record = c.slides.tables.objects[static_cast<size_t>(i)];
    if (record.visibleAtStart == 0) record.pieceCount = record.savedPieceCount;
  }
}

void ReportTransitionProgress(const Conversion& c) {
  if (Settings().SILENTMODE != 0) return;
  const std::string text = "EFFECT " + c.slides.settings.transition;
  ReportProgressText(text.c_str());
  DoEvent();
}

constexpr KeyHandler kSlideEndKeys[] = {
    {"SLIDEEND", [](Conversion& c, const std::string&) { EndSlide(c); }},
};

}  // namespace

std::span<const KeyHandler> SlideEndKeyHandlers() { return kSlideEndKeys; }

void EndSlide(Conversion& c) {
  // Without a slide there is no slide movie, no table entry and no first-slide set-up.
  if (c.slideCounter == 0) {
    LogError("SLIDEEND before the first SLIDENUM: ignored");
    return;
  }
  EndOpenText(c, "SLIDEEND");
  const bool divided = Divided(c);
  if (divided) SwitchToMainMovie(c.movies);

  WriteTextList(c);
  HideObjectsEnteringFirst(c.slides);
  HideForFirstFrame(c);
  WriteSlideStartPicture(c);
  MarkOldSlideDepths(c);
  // Loaded ahead, the media leave when the slide has ended, after the next slide's load.
  if (!LoadsAhead(c)) MoveLeavingMedia(c);
  LayOutSlides(c);
  ReportTransitionProgress(c);
  WriteStopFrameBeforeTransition(c);
  DispatchSlideTransition(c);

  // A divided show loads the slide movie three times (the copy that stands for the transition,
  // the one kept at the slide's last state, the one that plays) and each copy shows the first
  // frame: the sound starts in the frame after it, which only the playing copy reaches, as it
  // starts (WriteSoundFramePlayScript): the sound starts with the slide's first picture. With
  // ActionScript 1 that frame is one of its own, the same picture.
  const bool video = c.player.avi != 0;
  const bool soundAfterFirstFrame = c.header.division == 1 && !video;
  const auto slideSound = [&] {
    if (divided) SwitchToSlideMovie(c.movies);
    WriteSlideSound(c);
    if (divided) SwitchToMainMovie(c.movies);
  };
  if (!soundAfterFirstFrame && !video) slideSound();
  WriteTransitionFrames(c);
  // The movie starts the sound in the slide's first frame, after the transition: so does the
  // video, whose sound start is taken from the frames counted so far.
  if (video) slideSound();
  RemoveSlidePictures(c);
  RestoreHidden(c);
  WriteLoadersAfterTransition(c);

  const uint16_t firstFrame = c.movies.main.frameCounter;
  WriteSlideFirstFrame(c);
  const int32_t index = SlideTableIndex(c.slides, c.slideCounter);
  if (soundAfterFirstFrame) {
    WriteSlideSound(c);
    if (PlaysALead(c)) {
      CloseFrame(c, 0);
      // The slide plays from the sound's frame: so does the control bar's knob, as in one movie.
      if (index >= 0) ++c.slides.marks.slideStartFrame[static_cast<size_t>(index)];
    }
  }
  if (index >= 0) {
    SlideFrameMarks& marks = c.slides.marks;
    const auto i = static_cast<size_t>(index);
    marks.sliderStartFrame[i] = divided ? marks.slideStartFrame[i] : firstFrame;
  }
  WriteBuildSteps(c);
  FinishSlideFrames(c);
}

int32_t RemoveUsedDepths(DepthInUse& depths, swf::MovieFilePair& pair) {
  int32_t rc = 0;
  for (size_t i = 0; i < depths.flags.size(); ++i) {
    if (depths.flags[i] != 0) {
      const int32_t written = swf::WriteRemoveObject2(pair, static_cast<int32_t>(i + 1));
      if (rc == 0) rc = written;
    }
    depths.flags[i] = 0;
  }
  return rc;
}

}  // namespace driver
