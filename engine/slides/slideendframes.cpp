#include "engine/slides/slideendframes.h"

#include <algorithm>
#include <span>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/aso.h"
#include "engine/assembly/clipcontrol.h"
#include "engine/assembly/fragments.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/navigation.h"
#include "engine/assembly/sprites.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/player/html5data.h"
#include "engine/slides/conversion.h"
#include "engine/slides/moviecontext.h"
#include "engine/slides/slideend.h"
#include "engine/slides/slidetransition.h"
#include "engine/slides/videomarks.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/header.h"

namespace driver {
namespace {

constexpr int32_t kHotspotDepthBase = 9900;

bool IsLastSlide(uint32_t slide) { return slide == Settings().SLIDECOUNT; }

// The main movie goes on from the slide's rest frame to the next slide's loads: the slide movie
// lets it on from its end (the main movie's endwait).
bool GoesOnAhead(const Conversion& c) { return LoadsAhead(c) && !IsLastSlide(c.slideCounter); }

// The slide's row of the per-slide tables, -1 past them.
int32_t SlideIndex(Conversion& c) { return SlideTableIndex(c.slides, c.slideCounter); }

// Moves the character at a depth, unrotated, opaque, unscaled.
void MoveTo(swf::MovieFilePair& pair, int32_t depth, int32_t x, int32_t y) {
  swf::WritePlaceObject2Move(pair, depth, x, y, 0, 255, 1.0, 1.0);
}

void StopClip(Conversion& c, MovieContext& movie, const char* prefix, uint16_t number) {
  assembly::WriteClipStopScript(c.header.workFolder, movie.pair,
                                swf::Format("%s%u", prefix, static_cast<unsigned>(number)),
                                movie.frameCounter, &movie.scriptFlags);
}

// Single movie: the media clips of the show that start or end with this slide.
void MoveMediaAtSlideEnd(Conversion& c, MovieContext& main) {
  SlideObjectTables& tables = c.slides.tables;
  const uint32_t slide = c.slideCounter;
  const uint16_t count = std::min<uint16_t>(tables.mediaCount, kMediaTableSize);
  for (uint16_t i = 0; i < count && i < tables.media.size(); ++i) {
    const SlideObject& media = tables.media[i];
    const int32_t depth = kMediaDepthBase + i;
    if (media.firstSlide == slide && media.soundNumber != 0) {
      MoveTo(main.pair, depth, -media.width, -media.height);
    }
    if (media.lastSlide == slide) {
      if (media.movieNumber != 0) {
        StopClip(c, main, "m", media.movieNumber);
        MoveTo(main.pair, depth, -media.width, -media.height);
      }
      if (media.soundNumber != 0) StopClip(c, main, "s", media.soundNumber);
    }
  }
}

// Divided video output: movie clips that play on past this slide restart on the video timeline.
void RestartSpanningClips(Conversion& c, MovieContext& main, int32_t index) {
  if (c.player.avi == 0 || index < 0) return;
  SlideObjectTables& tables = c.slides.tables;
  const uint32_t slide = c.slideCounter;
  const uint16_t count = std::min<uint16_t>(tables.mediaCount, kMediaTableSize);
  for (uint16_t i = 0; i < count && i < tables.media.size(); ++i) {
    const SlideObject& media = tables.media[i];
    if (media.movieNumber == 0 || media.firstSlide >= slide || media.lastSlide < slide) continue;
    const int32_t frame = ClipFrameAfterSlide(c.slides.marks, static_cast<uint32_t>(index),
                                              main.frameCounter, media.movieNumber);
    assembly::WriteClipGotoAndPlayAction(
        main.pair, swf::Format("m%u", static_cast<unsigned>(media.movieNumber)),
        static_cast<uint16_t>(frame));
  }
}

// The slide movie's final stop frame: the stop bar goes, the end bar shows.
void SwapStatusBars(Conversion& c, swf::MovieFilePair& pair) {
  if (c.player.statusBar != 1) return;
  const SlideRun& run = c.slides;
  const int32_t height = static_cast<int32_t>(c.header.height);
  if (run.stopBarPlaced) {
    swf::WritePlaceObject2Move(pair, kStopBarDepth, 0,
                               height + static_cast<int32_t>(c.player.statusBarHeight), 0, 255,
                               run.stopBarScale, 1.0);
  }
  if (run.endBarPlaced) {
    swf::WritePlaceObject2Move(pair, kEndBarDepth, 0, height, 0, 255, run.endBarScale, 1.0);
  }
}

// Divided output: the main movie goes on from its rest frame to load the next slide and waits
// there for this slide's end (the last slide's main movie stops until the slide movie sends it
// on); the slide movie lets it on, or sends it to the next slide's label, and stops. With
// ActionScript 1 an end that came before the rest frame is read there from the playing copy's
// frame (see WriteGoOnAheadScript). A video's slide movie keeps the frame but not the jump: the
// grabber steps through the slide movie under a main movie that stands still, and sent on, the
// main movie would load the next slide into the holders before the frame's picture is taken.
void WriteDividedNavigation(Conversion& c) {
  HeaderOptions& h = c.header;
  const std::string& folder = h.workFolder;
  MovieContext& main = c.movies.main;
  const std::string next = NextSlideLabel(c.slideCounter, Settings().SLIDECOUNT);
  // The slide movie's send frame (counted from 1): the copy at 6 stands there or past it when the
  // slide has ended, also when it took over from a lead that had ended.
  const auto copySend = static_cast<uint16_t>(c.movies.slide.frameCounter + 1);
  const std::string_view playing = c.slides.holderNames[3];
  if (GoesOnAhead(c)) {
    assembly::WriteGoOnAheadScript(folder, main.pair, playing, copySend,
                                   static_cast<uint16_t>(main.frameCounter), &main.scriptFlags);
  } else if (PlaysALead(c)) {
    assembly::WriteStopUnlessEndedScript(folder, main.pair, playing, copySend, next,
                                         main.frameCounter, &main.scriptFlags);
  } else {
    assembly::WriteStopScript(folder, main.pair, main.frameCounter, &main.scriptFlags);
  }
  CloseFrame(c, 1);

  SwitchToSlideMovie(c.movies);
  MovieContext& slide = c.movies.slide;
  const int32_t index = SlideIndex(c);
  if (index >= 0) c.slides.marks.sliderEndFrame[static_cast<size_t>(index)] = slide.frameCounter;
  const uint8_t scriptMode = Settings().ScriptMode;
  const bool sendsOn = c.player.avi == 0;
  if (GoesOnAhead(c)) {
    // The main movie went on ahead and waits for this end.
    assembly::WriteSendAfterEarlyScript(folder, slide.pair, next, slide.frameCounter,
                                        &slide.scriptFlags);
    CloseFrame(c, 0);
  } else if (scriptMode == 1) {
    if (sendsOn) assembly::WriteTargetGotoLabelAction(slide.pair, next, "..", 1);
    CloseFrame(c, 0);
  } else if (scriptMode == 3 && h.division != 2) {
    if (sendsOn) {
      assembly::AddParentGotoLabelScript(folder, next, 1, slide.frameCounter, &slide.scriptFlags);
    }
    CloseFrame(c, 0);
  }
  assembly::WriteStopScript(folder, slide.pair, slide.frameCounter, &slide.scriptFlags);
  const uint16_t slideNumber = static_cast<uint16_t>(c.slideCounter);
  assembly::InsertAsoActions(h.asoFileName, static_cast<uint32_t>(h.asoCount), slide.pair,
                             h.asoFile, slideNumber, 0, slide.frameCounter, slide.slideStartFrame,
                             slide.previousEndFrame, c.asoIndex);
  SwapStatusBars(c, slide.pair);
  swf::WriteShowFrame(slide.pair);
  CountFrame(slide);
  assembly::WriteListingFrameEnd(static_cast<int32_t>(h.extraConv), &h.listing, slide.frameCounter,
                                 slideNumber, 1);
  SwitchToMainMovie(c.movies);
}

// The slide's last main-movie frame, with the slide's end marks taken before it is counted.
void WriteLastMainFrame(Conversion& c, int32_t index) {
  MovieContext& main = c.movies.main;
  if (index >= 0) {
    SlideFrameMarks& marks = c.slides.marks;
    const auto i = static_cast<size_t>(index);
    if (Divided(c)) {
      marks.slideEndFrame[i] = c.movies.slide.frameCounter;
      marks.mainEndFrame[i] = static_cast<uint16_t>(main.frameCounter - 1);
      if (c.player.avi != 0) AddSlideToRunningSums(marks, static_cast<uint32_t>(index));
    } else {
      marks.slideEndFrame[i] = main.frameCounter;
      marks.sliderEndFrame[i] = main.frameCounter;
    }
  }
  CloseFrame(c, 1);
}

player::Html5SlideHeader Html5Header(const Conversion& c) {
  player::Html5SlideHeader header;
  header.slideCount = Settings().SLIDECOUNT;
  header.division = static_cast<int32_t>(c.header.division);
  header.frameRate = player::Html5FrameRate(c.header.fps);
  header.width = static_cast<int32_t>(c.header.width);
  header.height = static_cast<int32_t>(c.header.height);
  return header;
}

// The user's compiled script for a slide movie: the ASOFILENAME name without its extension,
// the slide as "%04d" and ".abc", when that file exists.
std::string SlideUserAbc(const Conversion& c) {
  const std::string& aso = c.header.asoFileName;
  if (aso.empty()) return std::string();
  const std::string path =
      StripExtension(aso) + swf::Format("%04u", static_cast<unsigned>(c.slideCounter)) + ".abc";
  return FileExists(path) != 0 ? path : std::string();
}

}  // namespace

std::string NextSlideLabel(uint32_t slide, uint32_t slideCount) {
  if (slide == slideCount) return "END";
  return assembly::SlideStartLabel(static_cast<int32_t>(slide + 1));
}

void FinishSlideMovie(Conversion& c) {
  HeaderOptions& h = c.header;
  const EngineSettings& s = Settings();
  const std::string& folder = h.workFolder;
  const int32_t slideNumber = static_cast<int32_t>(c.slideCounter);
  SwitchToSlideMovie(c.movies);
  MovieContext& slide = c.movies.slide;
  const std::string path = !slide.path.empty() ? slide.path : c.slides.slideMoviePath;

  swf::WriteFrameLabelSlideEnd(slide.pair, slideNumber);
  // Reached by a jump to "%d.END": nextlabel goes back to the main movie, which plays its own
  // end sequence of this slide.
  if (c.player.avi == 0) {
    if (s.ScriptMode == 1 || h.division != 2) {
      // A jump from the slide: the main movie, gone on ahead, would wait at the next
      // transition for an end that never comes.
      if (GoesOnAhead(c)) {
        assembly::WriteClearParentEndWaitScript(folder, slide.pair, slide.frameCounter,
                                                &slide.scriptFlags);
      }
      assembly::WriteCopyVariableToParentScript(folder, slide.pair, "nextlabel", slide.frameCounter,
                                                &slide.scriptFlags);
      const std::string label = assembly::SlideEndLabel(slideNumber);
      if (s.ScriptMode == 1) {
        assembly::WriteParentHeldJumpAction(slide.pair, label);
      } else if (s.ScriptMode == 3) {
        assembly::AddParentHeldJumpScript(folder, label, slide.frameCounter, &slide.scriptFlags);
      }
    }
    swf::WriteShowFrame(slide.pair);
    CountFrame(slide);
    assembly::WriteStopScript(folder, slide.pair, slide.frameCounter, &slide.scriptFlags);
    swf::WriteShowFrame(slide.pair);
    CountFrame(slide);
  }
  Settings().SectionSuffix = ".AS";
  assembly::WriteFrameLabelSubEnd(slide.pair);
  CloseFrame(c, 0);

  swf::WriteEndTag(slide.pair);
  const bool html5 = s.DisplayListEnabled != 0;
  if (html5) {
    player::WriteHtml5DataTrailer(slide.pair);
    slide.pair.displayList.file.Close();
  }
  CloseMovie(c, slide.pair, path);
  if (html5) {
    const player::Html5SlideHeader header = Html5Header(c);
    player::PrependHtml5DataHeader(s.Html5FilesFolder, folder, slideNumber, header.slideCount,
                                   header.division, header.frameRate, s.Html5PngList,
                                   s.Html5JpgList, header.width, header.height);
  }
  CloseMovie(c, c.slides.slideFrame1Stream, "FRAME1.DAT");
  SwitchToMainMovie(c.movies);
  if (path.empty()) return;

  if (s.ScriptMode == 3 && h.as3SplicePoint != -1 && c.slides.slideAs3SplicePoint >= 0) {
    if (assembly::SpliceAs3IntoMovie(
            h.installDir, folder, path, static_cast<uint32_t>(c.slides.slideAs3SplicePoint),
            &slide.scriptFlags, ".ASSUB", static_cast<uint8_t>(h.asOutput), SlideUserAbc(c)) != 0) {
      ShowAs3CompileFailedMessage();
      c.scriptsFailed = true;
    }
  }
  const uint32_t height =
      h.height + (c.player.statusBar == 1 ? c.player.statusBarHeight : uint32_t{0});
  // A slide movie left with its placeholder header is no movie: the conversion fails.
  if (swf::RewriteSwfHeader(path, static_cast<int32_t>(h.width), static_cast<int32_t>(height),
                            h.frameRate, slide.frameCounter) != 0) {
    LogError("cannot rewrite the movie header of " + path);
    c.failed = true;
    return;
  }
  if (slide.framesWritten > 16000) c.slides.slideMovieOverLimit = true;
  if (c.args.compress == 1 &&
      swf::CompressMovie(path, folder, static_cast<int32_t>(h.width), static_cast<int32_t>(height),
                         h.frameRate, slide.frameCounter) != 1) {
    LogError("cannot compress the movie " + path + "; it stays uncompressed");
  }
}

void FinishSlideFrames(Conversion& c) {
  HeaderOptions& h = c.header;
  const std::string& folder = h.workFolder;
  const uint32_t slide = c.slideCounter;
  const int32_t index = SlideIndex(c);
  const bool divided = Divided(c);
  MovieContext& main = c.movies.main;
  // What the slide's blocks wrote stands in the slide movie of a divided output.
  MovieContext& current = divided ? c.movies.slide : main;

  if (h.division != 2) {
    const size_t count = std::min<size_t>(c.slides.hotspots.size(), kHotspotTableSize);
    for (size_t i = 0; i < count; ++i) {
      swf::WriteRemoveObject2(current.pair, kHotspotDepthBase + static_cast<int32_t>(i));
    }
  }
  assembly::AppendAnimAllEndFragment(current.pair, folder);

  if (!divided) {
    RemoveUsedDepths(c.slides.depths, main.pair);
    MoveMediaAtSlideEnd(c, main);
    // The slide's final picture stays at depths 3 and 6 as the old slide of the next transition.
    const uint16_t spriteId = main.nextCharacterId;
    std::span<const SlideObject> objects(c.slides.tables.objects);
    assembly::WriteSlideEndSprite(main.pair, folder, objects,
                                  static_cast<int16_t>(c.slides.tables.highestShapeIndex),
                                  spriteId);
    if (index >= 0) c.slides.slideEndSpriteIds[static_cast<size_t>(index)] = spriteId;
    for (const int32_t depth : {3, 6}) {
      assembly::PlaceSlideLeftPicture(main.pair, folder, spriteId, depth, main.frameCounter,
                                      &main.scriptFlags);
    }
    ++main.nextCharacterId;
  } else {
    SwitchToMainMovie(c.movies);
    RestartSpanningClips(c, main, index);
  }

  if (Settings().DisplayListEnabled != 0 && h.division != 2 && !IsLastSlide(slide)) {
    swf::WriteDisplayLine(main.pair, "<showframe/>");
    swf::WriteDisplayLine(main.pair, swf::Format("<act>slide,%u</act>", slide + 1));
    swf::WriteDisplayLine(main.pair, "<showframe/>");
  }
  main.previousEndFrame = main.frameCounter;

  if (!divided) {
    if (IsLastSlide(slide)) {
      assembly::WriteGotoEndScript(folder, main.pair, main.frameCounter, &main.scriptFlags);
    }
  } else {
    WriteDividedNavigation(c);
  }
  WriteLastMainFrame(c, index);

  if (!divided) {
    if (Settings().DisplayListEnabled != 0) {
      player::EndHtml5Slide(Settings().Html5FilesFolder, folder, static_cast<int32_t>(slide),
                            Html5Header(c), main.pair, nullptr);
    }
    return;
  }
  FinishSlideMovie(c);
}

}  // namespace driver
