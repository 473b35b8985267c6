#include "engine/driver/headerkeys.h"

#include <cmath>
#include <vector>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/as3sections.h"
#include "engine/assembly/picconvert.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "engine/core/utils.h"
#include "engine/core/writefailure.h"
#include "engine/driver/entry.h"
#include "engine/driver/progress.h"
#include "engine/input/exportpages.h"
#include "engine/input/package.h"
#include "engine/media/wav.h"
#include "engine/swf/header.h"
#include "engine/swf/placementhold.h"
#include "platform/codepage.h"
#include "platform/ui.h"

namespace driver {
namespace {

namespace fs = platform::fs;

// The output path's last three characters, compared as they are.
OutputChoice OutputChoiceOf(const std::string& outputPath) {
  if (outputPath.size() < 3) return OutputChoice::Unknown;
  const std::string_view tail = std::string_view(outputPath).substr(outputPath.size() - 3);
  if (tail == "swf") return OutputChoice::Movie;
  if (tail == "avi" || tail == "xtl") return OutputChoice::Video;
  return OutputChoice::Unknown;
}

// A path without its last four characters (an extension with its dot).
std::string WithoutLastFour(const std::string& path) {
  return path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string();
}

// ---- Frame rate, sizes and pictures ----

void OnFps(Conversion& c, const std::string& v) {
  double fps = ReadReal(v);
  if (!(fps >= 6.0)) fps = 6.0;
  if (fps > 255.0) fps = 255.0;
  if (Settings().IMAGEOPTION == 2) fps = 12.0;
  c.header.fps = fps;
  c.header.frameRate = FrameRateFixed(fps);
}

void OnSizeScale(Conversion& c, const std::string& v) {
  const uint32_t scale = ReadUnsigned(v);
  c.header.sizeScale = (scale < 100 || scale > 100000) ? 10000 : scale;
}

void OnSamplingRate(Conversion& c, const std::string& v) {
  if (v == "11") c.header.samplingRate = 11025;
  if (v == "22") c.header.samplingRate = 22050;
  if (v == "44") c.header.samplingRate = 44100;
}

void OnImageOption(Conversion& c, const std::string& v) {
  Settings().IMAGEOPTION = static_cast<int32_t>(ReadUnsigned(v));
  if (Settings().IMAGEOPTION == 2) c.args.jpegQuality = 65;
}

void OnHqJpeg(Conversion& c, const std::string& v) {
  static constexpr uint32_t kQualities[] = {75, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
  for (uint32_t i = 0; i < std::size(kQualities); ++i) {
    if (v == std::to_string(i)) c.header.hqJpegQuality = kQualities[i];
  }
  if (Settings().IMAGEOPTION == 2) c.header.hqJpegQuality = 100;
}

void OnSizeWidth(Conversion& c, const std::string& v) {
  c.header.width = ScaleSize(ReadUnsigned(v), c.header.sizeScale);
  c.header.widthGiven = true;
}

void OnSizeHeight(Conversion& c, const std::string& v) {
  c.header.height = ScaleSize(ReadUnsigned(v), c.header.sizeScale);
  c.header.heightGiven = true;
}

// ---- Work folder, output and the main movie ----

void OnTempDir(Conversion& c, const std::string& v) {
  HeaderOptions& h = c.header;
  if (v.empty()) {
    LogError("TEMPDIR without a folder");
    return;
  }
  h.workFolder = v;
  h.workFolderGiven = true;
  // A work folder that takes no file makes no movie.
  if (CreateTempFileList(v) != 0) NoteWriteFailure(v + kTempListName);
  for (const char* name : {"anim.txt", "anim2.txt", "anim3.txt", "anim4.txt", "convert.ppt",
                           "convert.pptx", "convert.zip", kOutputNoteName}) {
    RegisterWorkFile(c, v + name);
  }
  // Should this conversion be killed, deltemp finds its stage from here.
  const std::string note = v + kOutputNoteName;
  if (!fs::WriteFile(note, c.args.outputPath)) NoteWriteFailure(note);
  h.filesFolder1 = ReadExportFilesFolder(v, "convert.htm");
  h.filesFolder2 = ReadExportFilesFolder(v, "convert2.htm");
  h.outputChoice = OutputChoiceOf(c.args.outputPath);
  switch (h.outputChoice) {
    case OutputChoice::Movie:
      h.moviePath = c.args.outputPath;
      break;
    case OutputChoice::Video:
      h.moviePath = v + "convert.swf";
      break;
    case OutputChoice::Unknown:
      h.moviePath.clear();
      break;
  }
}

void OnSlideNumStr(Conversion& c, const std::string& v) {
  c.header.slideSelection = v;
  if (!c.header.workFolderGiven) return;
  if (IsMainMovieSelected(v) == 0) RegisterWorkFile(c, c.header.workFolder + "convert.swf");
  if (!v.empty()) RegisterWorkFile(c, c.header.workFolder + "convertsub.swf");
}

// Opens the main movie with its placeholder header (rewritten when the movie is finished).
void OnDivision(Conversion& c, const std::string& v) {
  HeaderOptions& h = c.header;
  const uint32_t division = ReadUnsigned(v);
  if (division <= 2) h.division = division;
  // Without a movie path there is nothing to open; the header check names the missing key.
  if (h.moviePath.empty()) return;

  MovieContext& main = c.movies.main;
  main = MovieContext{};
  // The output movie is written into the stage and replaces an older one only on success.
  if (IsMainMovieSelected(h.slideSelection) == 0) {
    main.path = h.workFolder + "convert.swf";
  } else {
    main.path =
        h.outputChoice == OutputChoice::Movie ? OutputWritePath(c, h.moviePath) : h.moviePath;
  }
  main.pair = swf::CreateMovieFilePair(main.path);
  if (!main.pair.MovieOpen()) {
    LogError("cannot create the movie " + main.path);
    c.failed = true;
    return;
  }
  const EngineSettings& s = Settings();
  swf::WriteSwfHeader(main.pair, 0, 0, 0, 0, 0);
  if (s.SwfVersion >= 8) assembly::WriteFileAttributes(main.pair);
  if (s.ScriptMode == 3) {
    h.as3SplicePoint = main.pair.movie.file.Tell();
    // One placement per depth in each frame, however many writers change the depth.
    swf::HoldPlacementsEveryFrame(main.pair);
    if (h.division == 0) h.frame1Stream = assembly::CreateFrame1Stream(h.workFolder);
    const std::string base = WithoutLastFour(GetFileNamePart(h.moviePath));
    assembly::AddSymbolClass(h.workFolder, 0, MakePackageName(base) + ".MainTimeline");
  }
}

void OnPptVersion(Conversion& c, const std::string& v) {
  HeaderOptions& h = c.header;
  h.pptVersion = ReadUnsigned(v);
  h.pptVersionGiven = true;
  const bool packageFile = HasExtension(h.originalFileName, ".pptx") != 0;
  if (h.workFolderGiven && h.pptVersion >= 120 && (packageFile || h.pptVersion >= 150)) {
    UnpackPresentationPackage(h.workFolder);
  }
  if (h.pptVersion != 120 && h.pptVersion != 140) h.filesFolder2 = h.filesFolder1;
  if (BindOptionalDlls(h.installDir, c.optionalDlls) != 0) {
    LogError("an optional helper library lacks one of its entries");
    c.endNow = true;
  }
}

// ---- HTML5 and ActionScript 3 ----

// The HTML5 output folder beside the output, with the player's script and style sheet.
void Html5SetUp(Conversion& c) {
  const std::string& output = c.args.outputPath;
  std::string folder = OutputWritePath(
      c, GetFolderPart(output) + StripExtension(GetFileNamePart(output)) + ".html5.files");
  if (!fs::MakeDir(folder)) NoteWriteFailure(folder);
  folder += "/";
  Settings().Html5FilesFolder = folder;
  for (const char* name : {"vantrelwum.min.js", "media.css"}) {
    // A player file the installation lacks is left out; one that cannot be written fails.
    const std::string source = c.header.installDir + name;
    if (!fs::CopyFile(source, folder + name, true) && fs::IsRegularFile(source)) {
      NoteWriteFailure(folder + name);
    }
  }
  if (c.header.workFolderGiven) {
    // The silence between the sounds of the HTML5 sound track.
    const std::string silence = c.header.workFolder + "silent.wav";
    if (media::WriteSilentWav(silence, 5) != 0) NoteWriteFailure(silence);
    RegisterWorkFile(c, silence);
  }
}

void OnHtml5(Conversion& c, const std::string& v) {
  if (c.player.avi != 0) return;
  EngineSettings& s = Settings();
  if (v == "0") {
    s.HTML5 = 0;
    s.DisplayListEnabled = 0;
  } else if (v == "1") {
    s.HTML5 = 1;
    s.DisplayListEnabled = 1;
    Html5SetUp(c);
  } else if (s.DisplayListEnabled == 1) {
    Html5SetUp(c);
  }
}

void OnFlashVersion(Conversion&, const std::string& v) {
  if (v == "0") Settings().SwfVersion = 6;
  if (v == "1") Settings().SwfVersion = 9;
}

// The main movie's AS3 sections in the work folder.
void As3SetUp(Conversion& c) {
  if (!c.header.workFolderGiven) {
    LogError("ASVERSION before TEMPDIR: no AS3 sections");
    return;
  }
  const std::string& w = c.header.workFolder;
  assembly::CreateOtherClassSection(w);
  assembly::CreatePackageSection(w, c.args.outputPath);
  assembly::CreateClassSection(w);
  assembly::CreateMainVarSection(w);
  assembly::CreateFunctionSection(w);
  assembly::AppendFunctionSection(w,
                                  "public function jumpLabel(lbl:String):void{\r\n"
                                  "nextlabel=lbl;\r\n"
                                  "gotoAndPlay(nowslide);\r\n"
                                  "}\r\n");
  assembly::CreateLoadCompleteSection(w);
  assembly::CreateBeforeAnimSection(w);
  assembly::CreateSymbolClassList(w);
}

void OnAsVersion(Conversion& c, const std::string& v) {
  EngineSettings& s = Settings();
  if (v == "0") s.ScriptMode = 1;
  if (v == "1") s.ScriptMode = 3;
  if (s.SwfVersion < 9 || c.player.avi != 0) s.ScriptMode = 1;
  if (s.ScriptMode == 3) As3SetUp(c);
}

void OnAsOutput(Conversion& c, const std::string& v) {
  if (v == "0") c.header.asOutput = 0;
  if (v == "1") c.header.asOutput = 1;
}

void OnAsoFileName(Conversion& c, const std::string& v) {
  HeaderOptions& h = c.header;
  h.asoFile.Close();
  h.asoCount = 0;
  h.asoFileName.clear();
  const uint8_t mode = Settings().ScriptMode;
  if (mode == 3) {
    if (HasExtension(v, ".abc") != 0) h.asoFileName = v;
    return;
  }
  if (mode != 1 || HasExtension(v, ".aso") == 0 || FileExists(v) == 0) return;
  const int32_t count = assembly::ReadAsoIndex(v, c.asoIndex);
  if (count < 0) {
    ShowAsoInvalidMessage();
    return;
  }
  if (!h.asoFile.Open(v, fs::File::Mode::Read)) return;
  h.asoFileName = v;
  h.asoCount = count;
}

void OnExtraConv(Conversion& c, const std::string& v) {
  HeaderOptions& h = c.header;
  const uint32_t mode = ReadUnsigned(v);
  if (mode > 2) return;
  h.extraConv = mode;
  // Written into the stage: they land with the movie, or the older ones stay.
  const std::string& output = c.args.outputPath;
  if (mode == 1) {
    h.listing.Open(OutputWritePath(c, ReplaceExtension(output, "csv")), fs::File::Mode::Write);
  }
  if (mode == 2) {
    h.listing.Open(OutputWritePath(c, ReplaceExtension(output, "lst")), fs::File::Mode::Write);
    if (h.itemInfo == 1) fs::MakeDir(OutputWritePath(c, ReplaceExtension(output, "shapes")));
  }
}

// ---- Language, progress and log ----

void OnLanguage(Conversion&, const std::string& v) {
  Settings().LANGUAGE = static_cast<int32_t>(ReadUnsigned(v));
  SetDefaultFontName(Settings().LANGUAGE == 0 ? platform::codepage::Ansi("ＭＳ Ｐゴシック")
                                              : std::string("Times New Roman"));
}

void OnAltFont(Conversion&, const std::string& v) {
  if (!v.empty()) SetDefaultFontName(v);
}

void OnSlideCount(Conversion& c, const std::string& v) {
  const uint32_t count = ReadUnsigned(v);
  // A negative count ("-1" reads as 4294967295, kept as 65535 slides) is refused before any slide
  // table is built.
  if (!v.empty() && v[0] == '-') {
    LogError("SLIDECOUNT out of range: " + v);
    c.failed = true;
    return;
  }
  c.header.slideCount = count;
  c.header.slideCountGiven = true;
  Settings().SLIDECOUNT = static_cast<uint16_t>(count);
  if (Settings().SILENTMODE == 0) {
    SetPass(2);
    SetSlideAll(static_cast<int32_t>(count));
  }
}

void OnHyperlinkTarget(Conversion& c, const std::string& v) {
  static constexpr const char* kTargets[] = {"_blank", "_self", "_parent", "_top"};
  for (uint32_t i = 0; i < std::size(kTargets); ++i) {
    if (v == std::to_string(i)) c.header.hyperlinkTarget = kTargets[i];
  }
}

void OnBackgroundMonochrome(Conversion& c, const std::string& v) {
  c.header.backgroundMonochrome = ReadUnsigned(v);
  if (c.header.backgroundMonochrome == 1) c.header.backgroundTransparent = 1;
}

// Plain stores.
template <uint32_t HeaderOptions::*Field>
void SetNumber(Conversion& c, const std::string& v) {
  c.header.*Field = ReadUnsigned(v);
}
template <std::string HeaderOptions::*Field>
void SetText(Conversion& c, const std::string& v) {
  c.header.*Field = v;
}

// The header keys before the player keys, between them and the slide list, and after it.
constexpr KeyHandler kSettingsKeys[] = {
    {"FPS", &OnFps},
    {"SIZESCALE", &OnSizeScale},
    {"SAMPLINGRATE", &OnSamplingRate},
    {"DIVISION", &OnDivision},
    {"DIVISIONOPTION", &SetNumber<&HeaderOptions::divisionOption>},
    {"PPTVERSION", &OnPptVersion},
    {"ITEMINFO", &SetNumber<&HeaderOptions::itemInfo>},
    {"QOVVERSION", [](Conversion&, const std::string& v) { Settings().QOVVERSION = v; }},
    {"IMAGEOPTION", &OnImageOption},
    {"HTML5", &OnHtml5},
    {"FLASHVERSION", &OnFlashVersion},
    {"ASVERSION", &OnAsVersion},
    {"ASOUTPUT", &OnAsOutput},
    {"ASOFILENAME", &OnAsoFileName},
    {"ASOPTION",
     [](Conversion&, const std::string& v) {
       Settings().AsOption = static_cast<uint16_t>(ReadUnsigned(v));
     }},
    {"EXTRACONV", &OnExtraConv},
    {"SLIDESHOWADVANCEMODE", &SetNumber<&HeaderOptions::slideShowAdvanceMode>},
    {"LANGUAGE", &OnLanguage},
    {"ALTFONT", &OnAltFont},
    {"SILENTMODE",
     [](Conversion&, const std::string& v) {
       Settings().SILENTMODE = static_cast<int32_t>(ReadUnsigned(v));
     }},
    {"LOGFILE",
     [](Conversion&, const std::string& v) {
       CurrentLog().enabled = static_cast<int32_t>(ReadUnsigned(v));
     }},
    {"EMF2JPEG", &SetNumber<&HeaderOptions::emf2Jpeg>},
    {"HQJPEG", &OnHqJpeg},
    {"IMAGETYPE", &SetNumber<&HeaderOptions::imageType>},
    {"ADDSTOP", &SetNumber<&HeaderOptions::addStop>},
    {"INSTALLDIR", &SetText<&HeaderOptions::installDir>},
    {"LOGDIR", [](Conversion&, const std::string& v) { CurrentLog().folder = v; }},
};
constexpr KeyHandler kSlideCountKey[] = {
    {"SLIDECOUNT", &OnSlideCount},
};
constexpr KeyHandler kOutputKeys[] = {
    {"DEBUG", &SetNumber<&HeaderOptions::debug>},
    {"PROTECT", &SetNumber<&HeaderOptions::protect>},
    {"BACKGROUNDTRANSPARENT", &SetNumber<&HeaderOptions::backgroundTransparent>},
    {"BACKGROUNDMONOCHROME", &OnBackgroundMonochrome},
    {"DISABLEBACKGROUNDCLICK", &SetNumber<&HeaderOptions::disableBackgroundClick>},
    {"HYPERLINKTARGET", &OnHyperlinkTarget},
    {"ORIGINALFILENAME", &SetText<&HeaderOptions::originalFileName>},
    {"TEMPDIR", &OnTempDir},
    {"SIZEWIDTH", &OnSizeWidth},
    {"SIZEHEIGHT", &OnSizeHeight},
    {"FIRSTSLIDENUMBER", &SetNumber<&HeaderOptions::firstSlideNumber>},
    {"TITLE", &SetText<&HeaderOptions::title>},
    {"SLIDENUMSTR", &OnSlideNumStr},
};

}  // namespace

std::span<const KeyHandler> HeaderKeyHandlers() {
  static const std::vector<KeyHandler> table = [] {
    std::vector<KeyHandler> all(std::begin(kSettingsKeys), std::end(kSettingsKeys));
    for (std::span<const KeyHandler> part :
         {PlayerKeyHandlers(), std::span<const KeyHandler>(kSlideCountKey), SlideListKeyHandlers(),
          std::span<const KeyHandler>(kOutputKeys)}) {
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }();
  return table;
}

uint16_t FrameRateFixed(double fps) {
  const double fixed = std::trunc(fps * 256.0);
  if (!(fixed >= 0.0)) return 0;
  return fixed > 65535.0 ? 65535 : static_cast<uint16_t>(fixed);
}

uint32_t ScaleSize(uint32_t value, uint32_t sizeScale) { return value * sizeScale / 10000u; }

int32_t CheckRequiredHeaderKeys(Conversion& c) {
  c.headerChecked = true;
  HeaderOptions& h = c.header;
  // The export readers take a missing version as version 0: one files folder for both pages.
  if (!h.pptVersionGiven) h.filesFolder2 = h.filesFolder1;

  int32_t rc = 0;
  auto missing = [&rc](const std::string& what) {
    LogError(what);
    // Without a log (an empty description file names none) the terminal is where to say why.
    if (CurrentLog().enabled == 0) platform::ui::ShowMessage("stagebuild", "ERRORINFO:" + what);
    rc = 1;
  };
  if (!h.workFolderGiven) missing("no TEMPDIR in the description file");
  if (OutputChoiceOf(c.args.outputPath) == OutputChoice::Unknown) {
    missing("output path ends in none of swf, avi, xtl: " + c.args.outputPath);
  }
  if (!h.widthGiven) missing("no SIZEWIDTH in the description file");
  if (!h.heightGiven) missing("no SIZEHEIGHT in the description file");
  if (!h.slideCountGiven) missing("no SLIDECOUNT in the description file");
  if (rc == 0 && !c.movies.main.pair.MovieOpen() && !c.failed) {
    missing("no main movie: DIVISION missing or read before TEMPDIR");
  }
  return rc;
}

}  // namespace driver
