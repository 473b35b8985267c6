#include "engine/driver/entry.h"

#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <optional>

#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/outputstage.h"
#include "engine/core/progresshooks.h"
#include "engine/core/tempfiles.h"
#include "engine/core/writefailure.h"
#include "engine/driver/closingframes.h"
#include "engine/driver/endconversion.h"
#include "engine/driver/progress.h"
#include "engine/driver/videooutput.h"
#include "engine/input/descriptionlines.h"
#include "engine/input/exportpages.h"
#include "engine/slides/animations.h"
#include "engine/slides/background.h"
#include "engine/slides/shapekeys.h"
#include "engine/slides/slideend.h"
#include "engine/slides/slidekeys.h"
#include "engine/slides/slidestart.h"
#include "engine/slides/textblocks.h"
#include "engine/text/glyphwriter.h"
#include "platform/fs.h"
#include "platform/ui.h"

extern "C" void deltemp(const char* descriptionPath);

namespace driver {
namespace {

namespace fs = platform::fs;

// What the slide flow reports goes to the progress display and its record channel.
void ReportSlideProgress(uint32_t slide) {
  const EngineSettings& s = Settings();
  if (s.SILENTMODE == 0) {
    SetSlide(static_cast<int32_t>(slide));
    SetProgressText("START");
    SetProgressPosition(SlideProgressPosition(slide, s.SLIDECOUNT));
  } else if (s.SILENTMODE == 2) {
    PostProgressRecord(2, static_cast<int32_t>(slide));
  }
  if (s.SILENTMODE == 0) DoEvent();
}

[[maybe_unused]] const bool kProgressHooked = [] {
  ProgressReport() = {&SetProgressText,  &SetProgressPassText,      &ReportSlideProgress,
                      &ReportVideoPhase, &ReportVideoPhaseProgress, &VideoCancelPolled};
  return true;
}();

// work folder + name, when the name stays inside the work folder.
std::string WorkPath(const HeaderOptions& h, std::string_view name) {
  return h.workFolderGiven ? pagescan::WorkFilePath(h.workFolder, name) : std::string();
}

// Closes everything the conversion holds open. Movies whose writes failed mark the conversion
// failed.
void CloseConversionFiles(Conversion& c) {
  CloseMovie(c, c.movies.main.pair, c.movies.main.path);
  CloseMovie(c, c.movies.slide.pair, c.movies.slide.path);
  CloseMovie(c, c.header.frame1Stream, "FRAME1.DAT");
  c.header.asoFile.Close();
  c.header.listing.Close();
}

// The movies a cancelled or divided conversion leaves behind, where they were written: an older
// output at the output path is not touched.
void DeleteUnwantedMovies(Conversion& c) {
  const HeaderOptions& h = c.header;
  if (h.moviePath.empty()) return;
  const std::string moviePath =
      h.outputChoice == OutputChoice::Movie ? StagedPath(c.stage, h.moviePath) : h.moviePath;
  if (!c.cancelled) {
    // The slide movies of a folder output are the output; its main movie is not.
    if (h.division == 2) fs::RemoveFile(moviePath);
    return;
  }
  fs::RemoveFile(moviePath);
  const uint32_t slideCount = Settings().SLIDECOUNT;
  if (h.division == 1) DeleteDividedMovies(moviePath, slideCount, h.slideSelection);
  if (h.division == 2) DeleteFolderMovies(moviePath, slideCount, h.slideSelection);
}

// The work folder's clean-up: the export and package folders and the fixed work files are
// listed (not after a cancel), then everything listed goes unless DEBUG is set. A cancelled
// conversion also cleans from its description file.
void CleanUpWorkFolder(Conversion& c) {
  const HeaderOptions& h = c.header;
  if (h.workFolderGiven) {
    const std::string& work = h.workFolder;
    const bool bothFolders = h.pptVersion == 120 || h.pptVersion == 140;
    const bool package = HasExtension(h.originalFileName, ".pptx") != 0 || h.pptVersion >= 150;
    auto registerTree = [&](std::string_view name) {
      const std::string folder = WorkPath(h, name);
      if (!folder.empty()) RegisterFolderTree(folder, work);
    };
    if (!c.cancelled) {
      if (h.pptVersion >= 120) registerTree("SLIDE");
      if (package) registerTree("zipdata");
      registerTree(h.filesFolder1);
      if (bothFolders) registerTree(h.filesFolder2);
      for (const char* name : {"convert.txt", "convert.htm", "convert2.htm"}) {
        RegisterWorkFile(c, work + name);
      }
    }
    if (h.debug == 0) {
      DeleteListedTempFiles(work);
      for (const std::string& name : {h.filesFolder1, bothFolders ? h.filesFolder2 : std::string(),
                                      std::string("SLIDE"), std::string("zipdata")}) {
        const std::string folder = name.empty() ? std::string() : WorkPath(h, name);
        if (!folder.empty()) RemoveEmptyWorkFolder(work, folder);
      }
      DeleteTempFileList(work);
    }
  }
  if (c.cancelled) deltemp(c.args.descriptionPath.c_str());
}

}  // namespace

EntryArguments CheckEntryArguments(const char* descriptionPath, const char* outputPath,
                                   uint32_t jpegQuality, uint32_t imageScale, int32_t compress,
                                   int32_t hostPage, int32_t loop) {
  EntryArguments args;
  args.descriptionPath = descriptionPath != nullptr ? descriptionPath : "";
  args.outputPath = outputPath != nullptr ? outputPath : "";
  args.jpegQuality = (jpegQuality >= 1 && jpegQuality <= 100) ? jpegQuality : 50;
  args.imageScale = (imageScale == 33 || imageScale == 50 || imageScale == 100) ? imageScale : 100;
  args.compress = compress;
  args.hostPage = hostPage;
  args.loop = loop;
  return args;
}

void StartConversion(Conversion& c, const EntryArguments& args) {
  ResetSettingsForConversion();
  ForgetWriteFailures();
  c.args = args;
  StartConversionTables(c.slides.tables);
  text::ForgetMissingFaces();
}

const HandlerTable& KeyHandlers() {
  static const HandlerTable table = [] {
    HandlerTable groups{};
    groups[static_cast<size_t>(HandlerGroup::Header)] = HeaderKeyHandlers();
    groups[static_cast<size_t>(HandlerGroup::SlideStart)] = SlideStartKeyHandlers();
    groups[static_cast<size_t>(HandlerGroup::Slide)] = SlideKeyHandlers();
    groups[static_cast<size_t>(HandlerGroup::Shape)] = ShapeKeyHandlers();
    groups[static_cast<size_t>(HandlerGroup::Text)] = TextKeyHandlers();
    groups[static_cast<size_t>(HandlerGroup::Character)] = CharacterKeyHandlers();
    groups[static_cast<size_t>(HandlerGroup::Animation)] = AnimationKeyHandlers();
    groups[static_cast<size_t>(HandlerGroup::SlideEnd)] = SlideEndKeyHandlers();
    return groups;
  }();
  return table;
}

void OfferLine(Conversion& c, std::string_view line) {
  if (c.Stopped()) return;
  const DescriptionLine split = SplitDescriptionLine(line);
  if (split.key.empty()) return;
  if (split.key == "SLIDENUM" && !c.headerChecked && CheckRequiredHeaderKeys(c) != 0) {
    c.failed = true;
    return;
  }
  for (std::span<const KeyHandler> group : KeyHandlers()) {
    for (const KeyHandler& handler : group) {
      if (handler.key != split.key) continue;
      handler.run(c, split.value);
      if (c.Stopped()) return;
    }
  }
}

bool PollCancel(Conversion& c) {
  switch (Settings().SILENTMODE) {
    case 0:
      DoEvent();
      if (CheckProgress() == 0) {
        ShowCancelMessage();
        c.cancelled = true;
      }
      break;
    case 2:
      if (CheckProgressExt() == 0) c.cancelled = true;
      break;
    default:
      break;
  }
  return c.cancelled;
}

int32_t SlideProgressPosition(uint32_t slide, uint32_t slideCount) {
  if (slideCount == 0) return 0;
  return static_cast<int32_t>((static_cast<int64_t>(slide) * 100 - 100) /
                              static_cast<int64_t>(slideCount));
}

int32_t FinishConversion(Conversion& c) {
  // Keys missing from a file without slides are found here.
  if (!c.headerChecked && !c.cancelled && !c.endNow && CheckRequiredHeaderKeys(c) != 0) {
    c.failed = true;
  }
  // A failure exit still closes the frames of the movie it leaves; a cancel does not.
  if (!c.cancelled && !c.endNow) {
    EndOpenText(c, "the end of the file");
    CloseHtml5Output(c);
    WriteMainMovieClosingFrames(c);
  }
  CloseConversionFiles(c);
  CloseMovie(c, c.slides.slideFrame1Stream, "FRAME1.DAT");
  // A work file or output that was not written whole leaves a movie without it.
  if (WriteFailureNoted()) c.failed = true;
  if (c.endNow || (c.failed && !c.cancelled)) {
    DiscardOutputStage(c.stage);
    CallGdiPlusEnd();
    return 1;
  }
  // A movie whose header could not be rewritten is not a movie: no compression, no pages.
  bool headerFailed = false;
  if (!c.cancelled) headerFailed = FinishMainMovie(c) != 0;
  DeleteUnwantedMovies(c);
  if (!c.cancelled && !headerFailed) {
    CheckFrameLimit(c.movies.main.framesWritten, c.slides.slideMovieOverLimit);
    CompressFinishedMovie(c);
  }
  Settings().AsOption = 0;
  // The control bar and the pages are written beside the staged movie and land with it.
  bool barFailed = false;
  if (!c.cancelled && !headerFailed && !WriteFailureNoted()) {
    barFailed = WriteNavigationBar(c) != 0;
    // The pages would host the bar that is not there: the conversion fails, and so do they.
    if (barFailed) {
      LogError("host pages not written: the control bar they show could not be made");
    } else {
      WriteFinishedPages(c);
    }
  }
  // Only a finished conversion replaces the older outputs; a cancel keeps them as they were, and
  // so does a movie or bar whose scripts could not be compiled (it would not play).
  const bool done = !c.cancelled && !headerFailed && !c.scriptsFailed && !barFailed &&
                    !WriteFailureNoted() && CommitOutputStage(c.stage);
  DiscardOutputStage(c.stage);
  CleanUpWorkFolder(c);
  const int32_t result = FinishVideoOutput(c, done ? 0 : 1);
  CallGdiPlusEnd();
  return (barFailed || c.scriptsFailed) && result == 0 ? 1 : result;
}

namespace {

// The log switch and folder of the description's header lines, taken before the conversion reads
// them: a conversion that stops early, or dies on the way, still has its log.
LogConfig ReadLogKeys(const char* descriptionPath) {
  LogConfig log;
  pagescan::LineReader description(kLineBytes + 1);
  if (descriptionPath == nullptr || !description.Open(descriptionPath)) return log;
  std::string line;
  while (description.Next(line)) {
    const DescriptionLine split = SplitDescriptionLine(line);
    if (split.key == "SLIDENUM") break;
    if (split.key == "LOGFILE") log.enabled = static_cast<int32_t>(ReadUnsigned(split.value));
    if (split.key == "LOGDIR") log.folder = split.value;
  }
  return log;
}

void ReportUnboundPictureConverter(const char* descriptionPath) {
  const LogConfig log = ReadLogKeys(descriptionPath);
  WriteLog(log.enabled, log.folder,
           PictureDlls().picconv.IsLoaded()
               ? "ERRORINFO:the picture converter libpicconv.so lacks its entries"
               : "ERRORINFO:the picture converter libpicconv.so cannot be loaded");
}

}  // namespace

void ReportConversionStop(std::exception_ptr stop) noexcept {
  try {
    try {
      std::rethrow_exception(stop);
    } catch (const std::bad_alloc&) {
      LogError("the conversion stopped: out of memory");
    } catch (const std::exception& e) {
      LogError(std::string("the conversion stopped: ") + e.what());
    } catch (...) {
      LogError("the conversion stopped on an unknown failure");
    }
  } catch (...) {
    // Not even the line could be written: the result still says it failed.
  }
}

int32_t RunConversion(const char* descriptionPath, const char* outputPath, uint32_t jpegQuality,
                      uint32_t imageScale, int32_t compress, int32_t hostPage, int32_t loop) {
  if (BindPictureConverter() != 0) {
    ReportUnboundPictureConverter(descriptionPath);
    return 1;
  }
  std::optional<pagescan::LineReader> description(std::in_place, kLineBytes + 1);
  if (descriptionPath == nullptr || !description->Open(descriptionPath)) {
    // No log yet (its keys are in the file): the caller's terminal is the only place to say why.
    platform::ui::ShowMessage("stagebuild", std::string("the description file cannot be opened: ") +
                                                (descriptionPath ? descriptionPath : "(none)"));
    return 1;
  }
  Settings().DisplayListEnabled = 0;
  Settings().HTML5 = 0;

  std::unique_ptr<Conversion> conversion;
  try {
    conversion = std::make_unique<Conversion>();
  } catch (const std::bad_alloc&) {
    CallGdiPlusEnd();
    return 1;
  }
  Conversion& c = *conversion;
  StartConversion(c, CheckEntryArguments(descriptionPath, outputPath, jpegQuality, imageScale,
                                         compress, hostPage, loop));
  CurrentLog() = ReadLogKeys(descriptionPath);
  Log("conversion started: " + c.args.descriptionPath);
  // The outputs replace older ones only when the conversion succeeds. Without a stage (its folder
  // cannot be made) they are written in place, where creating them fails the same way.
  OpenOutputStage(c.stage, c.args.outputPath);
  // A conversion that ends by an exception leaves nothing staged either.
  struct StageGuard {
    OutputStage& stage;
    ~StageGuard() { DiscardOutputStage(stage); }
  } stageGuard{c.stage};

  std::string line;
  bool aheadTried = false;
  while (!c.Stopped() && description->Next(line)) {
    if (PollCancel(c)) break;
    ++c.lineNumber;
    OfferLine(c, line);
    // The workers start once the header is known: what they convert depends on it.
    if (c.headerChecked && !aheadTried) {
      aheadTried = true;
      c.ahead.Start(
          descriptionPath, PictureWorkerCount(),
          [&c, shapes = ShapeForesight{}](
              std::string_view ahead) mutable -> std::optional<ForeseenPicture> {
            // Every line goes to the shapes' reader: a line of another key ends its block.
            std::optional<ForeseenPicture> shape = ForeseeShapePicture(c, shapes, ahead);
            if (shape) return shape;
            std::optional<PictureRequest> background = ForeseeBackground(c, ahead);
            if (!background) return std::nullopt;
            return ForeseenPicture{std::move(*background), 0};
          },
          c.lineNumber);
    }
  }
  c.ahead.Stop();
  description.reset();
  return FinishConversion(c);
}

}  // namespace driver

extern "C" int32_t stagebuild(const char* descriptionPath, const char* outputPath,
                              uint32_t jpegQuality, uint32_t imageScale, int32_t compress,
                              int32_t hostPage, int32_t loop, int32_t, int32_t) {
  // A conversion that ends by an exception has dropped its stage on the way out; it says why.
  try {
    return driver::RunConversion(descriptionPath, outputPath, jpegQuality, imageScale, compress,
                                 hostPage, loop);
  } catch (...) {
    driver::ReportConversionStop(std::current_exception());
  }
  return 1;
}
