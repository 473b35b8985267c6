#include "engine/driver/endconversion.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/as3sections.h"
#include "engine/assembly/clipcontrol.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/utils.h"
#include "engine/core/writefailure.h"
#include "engine/driver/entry.h"
#include "engine/player/navibar.h"
#include "engine/media/wav.h"
#include "engine/media/mp4handoff.h"
#include "engine/player/hostpages.h"
#include "engine/player/html5config.h"
#include "engine/slides/slidestart.h"
#include "engine/swf/header.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace driver {
namespace {

namespace fs = platform::fs;

// Logs the Japanese or the English text by LANGUAGE; other languages log nothing.
void LogByLanguage(const char* japanese, const std::string& english, const std::string& tail) {
  switch (Settings().LANGUAGE) {
    case 0:
      Log(platform::codepage::Ansi(japanese) + tail);
      break;
    case 1:
      Log(english + tail);
      break;
    default:
      break;
  }
}

// Slides whose frame marks and placeholders were recorded: the slides started in this
// conversion, as far as SLIDECOUNT and the per-slide tables reach. A slide that never started has
// no placeholder to patch.
uint32_t RecordedSlides(const Conversion& c) {
  return std::min({static_cast<uint32_t>(Settings().SLIDECOUNT), c.slideCounter, kSlideTableSize});
}

// The players number frames from 1 where the driver counts them from 0: a slide's first frame
// for the control bar's slider is its counted start + 1. One frame earlier lies the frame before
// the slide (a slide movie's start script, whose scripts jump away when the knob sends the movie
// there, or one movie's last frame of the transition into the slide).
std::vector<uint16_t> SliderFirstFrames(const std::vector<uint16_t>& starts) {
  std::vector<uint16_t> out(starts);
  for (uint16_t& frame : out) frame = static_cast<uint16_t>(frame + 1);
  return out;
}

// The ActionScript 3 class gets every slide's frame range and the show's numbers, then is
// compiled and spliced into the movie.
void FinishAs3Movie(Conversion& c) {
  const HeaderOptions& h = c.header;
  MovieContext& main = c.movies.main;
  const SlideFrameMarks& marks = c.slides.marks;
  const uint32_t slides = RecordedSlides(c);
  // Divided, the range comes with the slide's navigation variables, as the AVM1 placeholder does:
  // set where the slide's load starts, ahead, it would move the knob over the slide before with
  // this slide's range.
  const std::vector<uint16_t>& starts =
      h.division == 0 ? marks.slideStartFrame : marks.navVariablesFrame;
  const std::vector<uint32_t> registrationFrames(starts.begin(), starts.begin() + slides);
  assembly::AddSlideFrameRangeScripts(h.workFolder, SliderFirstFrames(marks.sliderStartFrame),
                                      marks.sliderEndFrame,
                                      registrationFrames, slides, &main.scriptFlags);
  assembly::AppendClassSection(h.workFolder,
                               "stopcount=" + std::to_string(c.slides.stopCount) + ";\r\n");
  assembly::AppendClassSection(h.workFolder, "slidewidth=" + std::to_string(h.width) + ";\r\n");
  assembly::AppendClassSection(h.workFolder, "slideheight=" + std::to_string(h.height) + ";\r\n");
  if (h.as3SplicePoint == -1) return;
  const std::string userAbc = FileExists(h.asoFileName) != 0 ? h.asoFileName : std::string();
  if (assembly::SpliceAs3IntoMovie(h.installDir, h.workFolder, main.path,
                                   static_cast<uint32_t>(h.as3SplicePoint), &main.scriptFlags,
                                   ".AS", static_cast<uint8_t>(h.asOutput), userAbc) != 0) {
    ShowAs3CompileFailedMessage();
    c.scriptsFailed = true;
  }
}

// The AVM1 placeholders of the frame ranges and the stop count get their real values (nothing
// happens in an ActionScript 3 movie). Failures are logged by the patchers.
void PatchRecordedScripts(Conversion& c) {
  const std::string& path = c.movies.main.path;
  const SlideRun& run = c.slides;
  // An offset inside the movie header was never recorded: patching there would overwrite the
  // header, so the slides from there on keep their placeholders.
  const bool avm1 = Settings().ScriptMode != 3 && Settings().AsOption != 1;
  uint32_t slides = RecordedSlides(c);
  for (uint32_t i = 0; avm1 && i < slides; ++i) {
    if (run.frameRangeOffsets[i] < swf::kSwfHeaderSize) {
      LogError("no frame range placeholder recorded for slide " + std::to_string(i + 1));
      slides = i;
    }
  }
  assembly::PatchSlideFrameRanges(path, run.frameRangeOffsets,
                                  SliderFirstFrames(run.marks.sliderStartFrame),
                                  run.marks.sliderEndFrame, slides);
  if (run.stopCountOffset >= 0 && run.stopCountOffset <= UINT32_MAX) {
    assembly::PatchStopCount(path, static_cast<uint32_t>(run.stopCountOffset),
                             static_cast<uint16_t>(run.stopCount));
  }
}

// The movie path as the conversion writes it: below the stage when it lands with the stage, so
// that the control bar and the pages beside it land with it.
std::string StagedMoviePath(const Conversion& c) {
  const HeaderOptions& h = c.header;
  return h.outputChoice == OutputChoice::Movie ? OutputWritePath(c, h.moviePath) : h.moviePath;
}

}  // namespace

int32_t CheckFrameLimit(uint32_t frameCount, bool slideMovieOverLimit) {
  if (frameCount <= kFrameLimit && !slideMovieOverLimit) return 0;
  if (Settings().SILENTMODE == 0) ShowFrameLimitMessage();
  LogByLanguage("16000フレームを超えました", "The output swf file has over 16000 frames.", "");
  return 1;
}

int32_t FinishMainMovie(Conversion& c) {
  const HeaderOptions& h = c.header;
  const MovieContext& main = c.movies.main;
  const uint32_t height =
      h.height + (c.player.statusBar != 0 ? c.player.statusBarHeight : uint32_t{0});
  if (Settings().ScriptMode == 3 && h.division != 2) FinishAs3Movie(c);
  int32_t result = 0;
  if (swf::RewriteSwfHeader(main.path, static_cast<int32_t>(h.width), static_cast<int32_t>(height),
                            h.frameRate, main.frameCounter) != 0) {
    LogError("cannot rewrite the movie header of " + main.path);
    result = 1;
  }
  PatchRecordedScripts(c);
  // A movie without its compiled scripts is not an output: the older one stays.
  if (!c.scriptsFailed) LogByLanguage("出力ファイル:", "outputfile:", c.args.outputPath);
  // A divided movie output is also its slide movies, the selected ones of the slides read.
  if (!c.scriptsFailed && h.division != 0 && h.outputChoice == OutputChoice::Movie) {
    for (uint32_t n = 1; n <= c.slideCounter; ++n) {
      if (IsSlideSelected(n, h.slideSelection) == 0) continue;
      LogByLanguage(
          "出力ファイル:", "outputfile:", SlideMoviePath(c.args.outputPath, h.division, n));
    }
  }
  if (!h.slideSelection.empty()) Log("SLIDENUMSTR:" + h.slideSelection);
  return result;
}

void CloseHtml5Output(Conversion& c) {
  const EngineSettings& s = Settings();
  if (s.DisplayListEnabled == 0) return;
  if (!s.Html5PlayList.empty()) {
    std::vector<Html5PlayItem> list = s.Html5PlayList;
    list.push_back(Html5PlayItem{});
    const std::string track = s.Html5FilesFolder + "1.wav";
    if (media::BuildHtml5SoundTrack(list, c.header.workFolder + "silent.wav", track, 44100) != 0) {
      NoteWriteFailure(track);
    }
  }
  // The sound track's M4A twin, for players without WAV. An encoder the installation lacks is
  // logged and the package goes without it (config.xml then names none); one that ran and
  // failed left the package without a file it was to hold.
  const std::string soundTrack = s.Html5FilesFolder + "1.wav";
  if (!WriteFailureNoted() && GetWindowsVersionClass() >= 3 && FileExists(soundTrack) != 0) {
    const std::string m4a = s.Html5FilesFolder + "1.m4a";
    const int32_t encoded =
        media::RunClipEncoder(c.header.installDir, soundTrack, "dummy", m4a, 0, 0, 2, "");
    if (encoded == 1 || (encoded == 0 && FileExists(m4a) == 0)) NoteWriteFailure(m4a);
  }
  player::WriteSlideListXml(c.player.slideList.titles, s.SLIDECOUNT);
  const PlayerOptions& p = c.player;
  player::WriteConfigXml(p.naviFontColor, p.naviBackColor, p.naviBtnColor, p.naviWindowColor,
                         static_cast<int32_t>(p.naviIndexSlideNumber));
}

void CompressFinishedMovie(Conversion& c) {
  const HeaderOptions& h = c.header;
  if (c.args.compress != 1 || IsMainMovieSelected(h.slideSelection) == 0 || h.division == 2) {
    return;
  }
  const MovieContext& main = c.movies.main;
  if (swf::CompressMovie(main.path, h.workFolder, static_cast<int32_t>(h.width),
                         static_cast<int32_t>(h.height), h.frameRate, main.frameCounter) != 1) {
    LogError("cannot compress the movie " + main.path + "; it stays uncompressed");
  }
}

int32_t WriteNavigationBar(Conversion& c) {
  const HeaderOptions& h = c.header;
  const PlayerOptions& p = c.player;
  if (p.navi != 1) return 0;
  player::NaviBarArgs a;
  // The bar lies beside the movie: its path is taken now, whatever the order of the keys.
  const std::string moviePath = StagedMoviePath(c);
  auto naviPathOf = [](const std::string& movie) {
    return (movie.size() >= 4 ? movie.substr(0, movie.size() - 4) : "") + "_navi.swf";
  };
  // Something other than a file in the bar's place is not replaced: the bar fails there. A
  // symlink is replaced as a file is, never written through.
  const std::string finalPath = naviPathOf(h.moviePath);
  a.naviPath = fs::Exists(finalPath) && !fs::IsRegularFile(finalPath) && !fs::IsSymlink(finalPath)
                   ? finalPath
                   : naviPathOf(moviePath);
  a.mainPath = moviePath;
  a.installFolder = h.installDir;
  a.workFolder = h.workFolder;
  a.titles = p.slideList.titles;
  a.slideCount = static_cast<uint32_t>(Settings().SLIDECOUNT);
  a.width = p.naviWidth;
  a.height = p.naviHeight;
  a.movieWidth = h.width;
  a.movieHeight = h.height;
  a.fontColor = p.naviFontColor;
  a.backColor = p.naviBackColor;
  a.buttonColor = p.naviBtnColor;
  a.windowColor = p.naviWindowColor;
  a.index = p.naviIndex;
  a.indexNumbers = p.naviIndexSlideNumber;
  a.custom = p.naviCustom;
  a.customSlider = p.naviCustomSlider;
  a.pictures = p.navigationImages;
  a.frameRate = h.frameRate;
  a.logSwitch = CurrentLog().enabled;
  a.logFolder = CurrentLog().folder;
  a.division = h.division;
  return player::BuildNavigationBar(a);
}

void WriteFinishedPages(Conversion& c) {
  const HeaderOptions& h = c.header;
  const PlayerOptions& p = c.player;
  player::HostPageKeys keys;
  keys.title = h.title;
  keys.htmlNoMargin = static_cast<int32_t>(p.htmlNoMargin);
  keys.html100Percent = static_cast<int32_t>(p.html100Percent);
  keys.htmlFixedSize = static_cast<int32_t>(p.htmlFixedSize);
  keys.menuOff = static_cast<int32_t>(p.menuOff);
  keys.division = static_cast<int32_t>(h.division);
  keys.navi = static_cast<int32_t>(p.navi);
  keys.naviIndex = static_cast<int32_t>(p.naviIndex);
  keys.naviSize = std::to_string(p.naviWidth) + "x" + std::to_string(p.naviHeight);
  keys.logFile = CurrentLog().enabled;
  keys.logDir = CurrentLog().folder;
  player::WriteConversionPages(keys, StagedMoviePath(c), static_cast<int32_t>(h.width),
                               static_cast<int32_t>(h.height), c.args.hostPage);
}

}  // namespace driver
