#include "engine/slides/slidestart.h"

#include <algorithm>
#include <vector>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/as3sections.h"
#include "engine/assembly/aso.h"
#include "engine/assembly/buttons.h"
#include "engine/assembly/clipcontrol.h"
#include "engine/assembly/fragments.h"
#include "engine/assembly/handover.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/loadingwait.h"
#include "engine/assembly/movieload.h"
#include "engine/assembly/navigation.h"
#include "engine/assembly/picconvert.h"
#include "engine/assembly/sprites.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/input/descriptionlines.h"
#include "engine/input/exportpages.h"
#include "engine/player/html5data.h"
#include "engine/player/mediainsert.h"
#include "engine/slides/conversion.h"
#include "engine/slides/slidekeys.h"
#include "engine/slides/slidetransition.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/header.h"
#include "engine/swf/placementhold.h"
#include "engine/swf/shaperecords.h"
#include "engine/transitions/clipmask.h"
#include "platform/fs.h"

namespace driver {
namespace {

namespace fs = platform::fs;

// The export's build timings a slide page can list.
constexpr size_t kTimingTableSize = 500;

std::string WithoutLastFour(const std::string& path) {
  return path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string();
}

// ---- The slide movie of a divided output ----

// Opens the slide movie with its placeholder header, clip mask, loading frames and "START"
// label. 0, or 1 when the movie cannot be created (the conversion has failed then).
int32_t OpenSlideMovie(Conversion& c) {
  HeaderOptions& h = c.header;
  EngineSettings& s = Settings();
  SlideRun& run = c.slides;
  const uint32_t slide = c.slideCounter;
  const std::string& work = h.workFolder;

  // The slide movies of a movie output are written into the stage, as the main movie is.
  auto written = [&c, &h](const std::string& output) {
    return h.outputChoice == OutputChoice::Movie ? OutputWritePath(c, output) : output;
  };
  if (h.division == 2 && slide == 1) fs::MakeDir(written(WithoutLastFour(h.moviePath)));
  const std::string named = written(SlideMoviePath(h.moviePath, h.division, slide));
  run.previousSlideMovieFileName = run.slideMovieFileName;
  run.slideMovieFileName = GetFileNamePart(named);
  const std::string path =
      IsSlideSelected(slide, h.slideSelection) != 0 ? named : work + "convertsub.swf";

  // A slide movie still open from the previous slide is closed first, so that its write
  // failures are not lost with it.
  MovieContext& movie = c.movies.slide;
  if (movie.pair.MovieOpen()) CloseMovie(c, movie.pair, movie.path);
  movie = MovieContext{};
  movie.path = path;
  run.slideMoviePath = path;
  movie.pair = swf::CreateMovieFilePair(path);
  if (!movie.pair.MovieOpen()) {
    LogError("cannot create the slide movie " + path);
    c.failed = true;
    return 1;
  }
  if (s.DisplayListEnabled != 0) {
    player::BeginHtml5Slide(s.Html5FilesFolder, Int(slide), Int(h.division), c.movies.main.pair,
                            &movie.pair);
  }

  SwitchToSlideMovie(c.movies);
  swf::WriteSwfHeader(movie.pair, 0, 0, 0, 0, 0);
  if (s.SwfVersion >= 8) assembly::WriteFileAttributes(movie.pair);
  run.slideAs3SplicePoint = -1;
  if (s.ScriptMode == 3) {
    run.slideAs3SplicePoint = movie.pair.movie.file.Tell();
    swf::HoldPlacementsEveryFrame(movie.pair);
    assembly::CreateOtherClassSection(work);
    assembly::CreatePackageSection(work, path);
    assembly::CreateClassSection(work);
    assembly::CreateSlideVarSection(work);
    assembly::CreateFunctionSection(work);
    assembly::CreateLoadCompleteSection(work);
    assembly::CreateBeforeAnimSection(work);
    assembly::CreateSymbolClassList(work);
    run.slideFrame1Stream = assembly::CreateFrame1Stream(work);
    assembly::AddSymbolClass(
        work, 0, MakePackageName(WithoutLastFour(GetFileNamePart(path))) + ".MainTimeline");
  }

  transitions::WriteClipRect(movie.pair, 0, Int(h.width), 0, Int(StageClipHeight(c)), 1);
  swf::WritePlaceObject2Mask(movie.pair, 1, 1, 10000, 0, 0);
  movie.nextCharacterId = 2;

  // The loading frames belong to no slide page of the HTML5 player.
  DisableDisplayList();
  CloseFrame(c, 0);
  if (c.player.avi == 0) {
    assembly::WriteLoadingWaitFrames(movie.pair, work, movie.frameCounter, &movie.scriptFlags);
    CountFrame(movie);
    CountFrame(movie);
  }
  if (!(s.ScriptMode == 3 && h.division == 2)) {
    assembly::WriteSlideMovieStartScript(work, movie.pair, movie.frameCounter, &movie.scriptFlags);
    CloseFrame(c, 0);
  }
  RestoreDisplayList();
  assembly::WriteFrameLabel(movie.pair, "START");
  swf::WriteSetVariableString(work, movie.pair, "qovversion", s.QOVVERSION, movie.frameCounter,
                              &movie.scriptFlags);

  c.convertedSounds.fill(ConvertedSound{});
  c.timelineSounds.clear();
  SwitchToMainMovie(c.movies);
  return 0;
}

// DIVISION 2 with DIVISIONOPTION 1: every slide movie carries its own transparent background at
// depths 3 and 6.
void PlaceSlideMovieBackground(Conversion& c) {
  MovieContext& movie = c.movies.slide;
  SlideRun& run = c.slides;
  const std::string& work = c.header.workFolder;
  const uint16_t rectId = movie.nextCharacterId++;
  swf::WriteDefineShape3RectClear(movie.pair, c.header.width, c.header.height, rectId);
  run.transparentBackgroundId = rectId;
  SetScratchBackground(run.scratchBackground, rectId);
  const uint16_t spriteId = movie.nextCharacterId++;
  assembly::WriteObjectsSprite(movie.pair, work, std::span(&run.scratchBackground, 1), 0, spriteId);
  swf::WritePlaceObject2(movie.pair, spriteId, 3, 0, 0, 0, 255);
  swf::WritePlaceObject2(movie.pair, spriteId, 6, 0, 0, 0, 255);
}

// ---- Per-slide state ----

void ResetSlideState(Conversion& c) {
  SlideRun& run = c.slides;
  const HeaderOptions& h = c.header;
  StartSlideTables(run.tables);
  run.hotspots.clear();
  run.mainSoundButtons.clear();
  run.slideEndJumps = false;
  run.clickJumps.clear();
  run.flashMovieCount = 0;
  StartSlideText(run.text, h.division != 0 || Settings().HTML5 != 0);
  ResetSlideSettings(run.settings);
  run.textListTexts.clear();
  run.textListAnimations.clear();
  assembly::CreateAnimAllEndFragment(h.workFolder);
  // The fragments of the previous slide's animations end with it: a generator that writes fewer
  // frames (or none) under the same numbers leaves none of them to be joined again.
  assembly::DeleteAnimFragments(h.workFolder, 0, 0xFFFF);
  assembly::DeleteTextBackgroundCopy(h.workFolder);
  run.animScriptRows = {};
  run.steps.clear();
  run.entries.clear();
  StartSlideAnimations(run.animation);
  // A slide without a background line has no face for its buttons.
  run.backgroundFace = 0;

  // The advance time holds what the export's timing list gave: its count, -1 for none.
  run.advanceTime = -1.0;
  run.clickTimes.clear();
  if (h.slideShowAdvanceMode == 2) {
    std::vector<double> timings(kTimingTableSize, 0.0);
    const int32_t count =
        ReadAnimationTimings(h.workFolder, h.filesFolder1, run.pageNumber, timings);
    run.advanceTime = count;
    if (count > 0) {
      const size_t n = std::min(static_cast<size_t>(count), timings.size());
      run.clickTimes.assign(timings.begin(), timings.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
}

// One status-bar picture inserted into the current movie (0 when it cannot be); its x scale
// stretches it over the movie's width.
uint16_t InsertStatusBarPicture(Conversion& c, const std::string& file, double* scale) {
  MovieContext& movie = c.movies.Current();
  player::MediaInsertArgs media;
  media.workFolder = c.header.workFolder;
  media.file = file;
  media.frameRate = c.header.fps;
  media.quality = Int(c.args.jpegQuality);
  media.scale = Int(c.args.imageScale);
  media.samplingRate = c.header.samplingRate;
  int32_t width = 0;
  int32_t height = 0;
  const uint16_t id =
      player::InsertMediaFileWithSize(movie.pair, media, &movie.nextCharacterId, &width, &height);
  *scale = 1.0;
  if (id != 0 && width != 0) *scale = static_cast<double>(c.header.width) / width;
  return id;
}

// The status bar below the slides of the current movie: the stop bar (a button that plays on,
// "SBARSTOP", depth 10003) and the end bar ("SBAREND", 10002) wait below the bar's area until a
// stop or the end shows them; the normal bar (10001) stays. A picture that cannot be inserted
// is left out. Each bar keeps the scale of its own picture.
void PlaceStatusBar(Conversion& c) {
  SlideRun& run = c.slides;
  const PlayerOptions& p = c.player;
  run.stopBarPlaced = false;
  run.endBarPlaced = false;
  if (p.statusBar == 0) return;
  MovieContext& movie = c.movies.Current();
  const std::string& work = c.header.workFolder;
  const int32_t height = Int(c.header.height);
  const int32_t hidden = height + Int(p.statusBarHeight);
  if (!p.statusBarStopImg.empty()) {
    const uint16_t id = InsertStatusBarPicture(c, p.statusBarStopImg, &run.stopBarScale);
    if (id != 0) {
      const uint16_t button = movie.nextCharacterId;
      assembly::WritePlayButton(movie.pair, id, button, work, "SBARSTOP", movie.frameCounter,
                                &movie.scriptFlags);
      swf::WritePlaceObject2NamedScaledXY(movie.pair, button, kStopBarDepth, 0, hidden,
                                          run.stopBarScale, 1.0, 0, "SBARSTOP");
      movie.nextCharacterId = static_cast<uint16_t>(button + 1);
      run.stopBarPlaced = true;
    }
  }
  if (!p.statusBarEndImg.empty()) {
    const uint16_t id = InsertStatusBarPicture(c, p.statusBarEndImg, &run.endBarScale);
    if (id != 0) {
      const uint16_t sprite = movie.nextCharacterId;
      assembly::WriteCharacterSprite(movie.pair, work, id, sprite);
      swf::WritePlaceObject2NamedScaledXY(movie.pair, sprite, kEndBarDepth, 0, hidden,
                                          run.endBarScale, 1.0, 0, "SBAREND");
      movie.nextCharacterId = static_cast<uint16_t>(sprite + 1);
      run.endBarPlaced = true;
    }
  }
  if (!p.statusBarNormalImg.empty()) {
    double scale = 1.0;
    const uint16_t id = InsertStatusBarPicture(c, p.statusBarNormalImg, &scale);
    if (id != 0) {
      swf::WritePlaceObject2(movie.pair, id, 10001, 0, height, 0, 255);
      swf::WritePlaceObject2Move(movie.pair, 10001, 0, height, 0, 255, scale, 1.0);
    }
  }
}

// The slide's first main-movie frame: the start marks, the label "<slide>.0", the frame-range
// placeholder and the navigation variables (these later when the slide loads ahead).
void MarkSlideStart(Conversion& c) {
  SlideRun& run = c.slides;
  MovieContext& main = c.movies.main;
  MovieContext& slideMovie = c.movies.slide;
  const uint32_t slide = c.slideCounter;
  const bool divided = c.header.division != 0;
  const int32_t index = SlideTableIndex(run, slide);

  if (divided) {
    slideMovie.slideStartFrame = slideMovie.frameCounter;
  } else {
    main.slideStartFrame = main.frameCounter;
  }
  if (index >= 0) {
    run.marks.slideStartFrame[static_cast<size_t>(index)] =
        divided ? slideMovie.frameCounter : main.frameCounter;
    if (divided) run.marks.mainStartFrame[static_cast<size_t>(index)] = main.frameCounter;
  }

  assembly::WriteFrameLabelSlideStart(main.pair, Int(slide));
  // Loaded ahead, the next slide's frames start while this one plays: they say which slide
  // shows once it has ended.
  if (!LoadsAhead(c)) WriteSlideNavVariables(c);
}

}  // namespace

void WriteSlideNavVariables(Conversion& c) {
  SlideRun& run = c.slides;
  MovieContext& main = c.movies.main;
  const uint32_t slide = c.slideCounter;
  const int32_t index = SlideTableIndex(run, slide);
  const int64_t offset = main.pair.movie.file.Tell();
  if (index >= 0) {
    run.frameRangeOffsets[static_cast<size_t>(index)] =
        offset < 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(offset, UINT32_MAX));
    run.marks.navVariablesFrame[static_cast<size_t>(index)] = main.frameCounter;
  }
  assembly::WriteSlideFrameRangePlaceholder(main.pair);
  const int32_t lastSlide = Settings().SLIDECOUNT;
  assembly::WriteSlideNavVariablesAction(main.pair, Int(slide), lastSlide);
  if (Settings().ScriptMode != 3 && c.header.division == 1) {
    // The slide left takes no more clicks (ActionScript 1: its copy at 6 stands until this slide
    // plays there), and the bar's play, which plays only a copy that takes them, leaves it.
    assembly::WriteCopyTakesClicksAction(main.pair, run.holderNames[3],
                                         assembly::CopyTakesClicks(assembly::CopyRole::kLastState));
  }
  if (Settings().ScriptMode == 3) {
    assembly::AddSlideNavVariablesScript(c.header.workFolder, Int(slide), lastSlide,
                                         main.frameCounter, &main.scriptFlags);
    // The slide left takes no more clicks: a second click on it (a double click) would let the
    // main movie on again, or send it to this label again while this slide's movies load.
    if (c.header.division == 1) {
      assembly::AddFrameScript(
          c.header.workFolder,
          "if (mainloader!=null){\r\n" +
              assembly::CopyClicksStatement("mainloader", assembly::CopyRole::kLastState) +
              "\r\n}\r\n",
          main.frameCounter, &main.scriptFlags);
    }
  }
}

namespace {

// One loading pass of the video route: the previous slide's movie into the holder of depth 3 or
// 6, then two frames that wait until it reports it has started.
void VideoLoadingPass(Conversion& c, int32_t depth, const std::string& url) {
  SlideRun& run = c.slides;
  MovieContext& main = c.movies.main;
  const std::string& work = c.header.workFolder;
  const size_t holder = depth == 3 ? 0 : 3;
  if (Settings().ScriptMode == 1) {
    if (depth == 3) {
      assembly::WriteStartLabel3LastScript(work, main.pair, main.frameCounter, &main.scriptFlags);
    } else {
      assembly::WriteStartLabel6LastScript(work, main.pair, main.frameCounter, &main.scriptFlags);
    }
  }
  ++run.loaderCount;
  const std::string loader = assembly::LoaderVariableName(run.loaderCount);
  assembly::WriteLoadMovieScript(work, main.pair, url, run.holderNames[holder], 1,
                                 "on" + loader + "_LOADCOMPLETE", run.loaderCount, 0,
                                 main.frameCounter, &main.scriptFlags);
  CloseFrame(c, 1);
  const uint16_t waitFrame = main.frameCounter;
  assembly::WriteJumpIfVariableScript(work, main.pair, "", "wait", 1,
                                      static_cast<uint16_t>(waitFrame + 2), waitFrame,
                                      &main.scriptFlags);
  CloseFrame(c, 1);
  assembly::WriteGotoFramePlayScript(work, main.pair, waitFrame, main.frameCounter,
                                     &main.scriptFlags);
  CloseFrame(c, 1);
}

// Video route of a divided output, from the second slide on: the media clips that span slides
// appear or stop, and the previous slide's movie is loaded into the holders of depths 6 and 3.
void WriteVideoLoaderFrames(Conversion& c) {
  SlideRun& run = c.slides;
  MovieContext& main = c.movies.main;
  const HeaderOptions& h = c.header;
  const std::string& work = h.workFolder;
  const uint32_t slide = c.slideCounter;
  const int32_t width = Int(h.width), height = Int(h.height);

  const size_t mediaCount = std::min<size_t>(run.tables.mediaCount, run.tables.media.size());
  for (size_t i = 0; i < mediaCount; ++i) {
    const SlideObject& media = run.tables.media[i];
    const int32_t depth = kMediaDepthBase + static_cast<int32_t>(i);
    if (slide == media.firstSlide + 1u && media.movieNumber != 0) {
      swf::WritePlaceObject2Move(main.pair, depth, media.x, media.y, 0, 255, 1.0, 1.0);
    }
    if (slide == media.lastSlide + 1u) {
      if (media.movieNumber != 0) {
        swf::WritePlaceObject2Move(main.pair, depth, -media.x, -media.y, 0, 255, 1.0, 1.0);
        assembly::WriteClipStopScript(work, main.pair, "m" + std::to_string(media.movieNumber),
                                      main.frameCounter, &main.scriptFlags);
      }
      if (media.soundNumber != 0) {
        assembly::WriteClipStopScript(work, main.pair, "s" + std::to_string(media.soundNumber),
                                      main.frameCounter, &main.scriptFlags);
      }
    }
  }

  const std::string previous =
      GetFileNamePart(WithoutLastFour(h.moviePath) + swf::Format("%04d.swf", Int(slide - 1)));
  const uint16_t emptyId = main.nextCharacterId++;
  assembly::WriteEmptySprite(main.pair, work, emptyId);
  swf::WritePlaceObject2Move(main.pair, 6, width, height, 0, 255, 1.0, 1.0);
  VideoLoadingPass(c, 6, previous);
  swf::WritePlaceObject2Move(main.pair, 6, 0, 0, 0, 255, 1.0, 1.0);
  swf::WritePlaceObject2Move(main.pair, 3, width, height, 0, 255, 1.0, 1.0);
  VideoLoadingPass(c, 3, previous);
  swf::WritePlaceObject2Move(main.pair, 3, 0, 0, 0, 255, 1.0, 1.0);
  CloseFrame(c, 1);
}

constexpr KeyHandler kSlideStartKeys[] = {
    {"SLIDENUM", &StartSlide},
};

}  // namespace

std::span<const KeyHandler> SlideStartKeyHandlers() { return kSlideStartKeys; }

void StartSlide(Conversion& c, const std::string& value) {
  HeaderOptions& h = c.header;
  MovieContext& main = c.movies.main;
  if (!main.pair.MovieOpen()) {
    LogError("SLIDENUM without an open main movie");
    c.failed = true;
    return;
  }
  SwitchToMainMovie(c.movies);
  const bool divided = h.division != 0;

  if (!c.slides.pageList) c.slides.pageList = ReadSlidePageList(h.workFolder, h.filesFolder1);
  c.slides.pageNumber =
      SlidePageNumber(*c.slides.pageList, static_cast<int32_t>(ReadUnsigned(value)));

  ++c.slideCounter;
  const uint32_t slide = c.slideCounter;
  const uint16_t slide16 = static_cast<uint16_t>(slide);
  assembly::CreateSlideEndFragment(h.workFolder, slide16);
  assembly::WriteListingSlideStart(static_cast<int32_t>(h.extraConv), &h.listing, slide16);
  if (Settings().ScriptMode == 3) assembly::ClearBeforeAnimSection(h.workFolder);

  if (!divided) {
    if (Settings().DisplayListEnabled != 0) {
      player::BeginHtml5Slide(Settings().Html5FilesFolder, Int(slide), 0, main.pair, nullptr);
    }
  } else if (OpenSlideMovie(c) != 0) {
    return;
  }

  if (slide == 1) SetUpMainMovie(c);
  if (h.division == 2 && h.divisionOption == 1) PlaceSlideMovieBackground(c);
  ResetSlideState(c);
  if (slide == 1 || divided) {
    if (divided) SwitchToSlideMovie(c.movies);
    PlaceStatusBar(c);
    if (divided) SwitchToMainMovie(c.movies);
  }

  if (h.addStop == 1 && slide == 1) {
    assembly::WriteStopScript(h.workFolder, main.pair, main.frameCounter, &main.scriptFlags);
    CloseFrame(c, 1);
    ++c.slides.stopCount;
    assembly::WriteFrameLabelStop(main.pair, c.slides.stopCount);
    CloseFrame(c, 1);
  }

  MarkSlideStart(c);
  if (c.player.avi != 0 && divided && slide >= 2) WriteVideoLoaderFrames(c);
  ReportSlideStarted(slide);
}

std::string SlideMoviePath(const std::string& moviePath, uint32_t division, uint32_t slide) {
  const std::string base = WithoutLastFour(moviePath);
  if (division == 1) return base + swf::Format("%04d.swf", Int(slide));
  if (division == 2) return base + "/" + std::to_string(slide) + ".swf";
  return {};
}

uint32_t StageClipHeight(const Conversion& c) {
  return c.header.height + (c.player.statusBar != 0 ? c.player.statusBarHeight : uint32_t{0});
}

std::string VideoFrameFolder(const Conversion& c) {
  if (c.player.avi == 1) return c.header.workFolder + "avi/";
  if (c.player.avi == 2) return ReplaceExtension(c.args.outputPath, "files") + "/";
  return {};
}

void SetScratchBackground(SlideObject& record, uint16_t characterId) {
  record = SlideObject{};
  InitObjectPlacement(record);
  record.characterId = characterId;
  record.endFillColor = -1;
}

}  // namespace driver
