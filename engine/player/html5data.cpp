#include "engine/player/html5data.h"

#include <array>
#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/player/escape.h"
#include "engine/swf/displaylist.h"
#include "platform/fs.h"

namespace player {
namespace {

using platform::fs::File;

std::string Tagged(const char* name, std::string_view text) {
  std::string line = "<";
  line += name;
  line += '>';
  line += text;
  line += "</";
  line += name;
  line += '>';
  return line;
}

std::string TaggedNumber(const char* name, int32_t value) {
  return Tagged(name, std::to_string(value));
}

// Opens a new file for the rewritten data file; a leftover of an earlier run is removed first
// (never followed when it is a symlink).
bool OpenStage(const std::string& path, swf::OutputFile& out) {
  out.failed = false;
  if (out.file.Open(path, File::Mode::CreateNew)) return true;
  if (!platform::fs::RemoveFile(path)) return false;
  return out.file.Open(path, File::Mode::CreateNew);
}

}  // namespace

int32_t Html5FrameRate(double frameRate) {
  if (!(frameRate == frameRate)) return 0;  // NaN
  const int64_t whole = swf::TruncateToInt64(frameRate);
  if (whole > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (whole < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(whole);
}

void WriteHtml5DataHeader(swf::OutputFile& file, int32_t slideCount, int32_t division,
                          int32_t frameRate, std::string_view pngList, std::string_view jpgList,
                          int32_t width, int32_t height) {
  swf::WriteTextLine(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  swf::WriteTextLine(file, "<pptdata>");
  swf::WriteTextLine(file, TaggedNumber("slidecount", slideCount));
  swf::WriteTextLine(file, TaggedNumber("division", division));
  swf::WriteTextLine(file, TaggedNumber("fps", frameRate));
  swf::WriteTextLine(file, Tagged("pngs", EscapeXmlText(pngList)));
  swf::WriteTextLine(file, Tagged("jpgs", EscapeXmlText(jpgList)));
  swf::WriteTextLine(file, TaggedNumber("width", width));
  swf::WriteTextLine(file, TaggedNumber("height", height));
  swf::WriteTextLine(file, "<code>");
}

int32_t PrependHtml5DataHeader(std::string_view folder, std::string_view workFolder, int32_t number,
                               int32_t slideCount, int32_t division, int32_t frameRate,
                               std::string_view pngList, std::string_view jpgList, int32_t width,
                               int32_t height) {
  const std::string dataPath = std::string(folder) + swf::Format("%04d.xml", number);
  // The new file lives beside the old one so that the final rename never crosses file systems.
  const std::string stagePath = dataPath + ".new";

  File body;
  if (!body.Open(dataPath, File::Mode::Read) || platform::fs::IsDirectory(dataPath)) {
    driver::LogError("HTML5 data file cannot be read: " + dataPath);
    return 1;
  }
  const int64_t bodySize = body.Size();

  swf::OutputFile stage;
  if (!OpenStage(stagePath, stage)) {
    driver::LogError("HTML5 data file cannot be rewritten: " + stagePath);
    return 1;
  }
  WriteHtml5DataHeader(stage, slideCount, division, frameRate, pngList, jpgList, width, height);

  // The body is copied byte for byte; a short read counts as a failure, so a body is never cut.
  std::array<char, 65536> block;
  int64_t copied = 0;
  for (;;) {
    const size_t got = body.Read(block.data(), block.size());
    if (got == 0) break;
    copied += static_cast<int64_t>(got);
    if (swf::WriteRaw(stage, block.data(), got) != 0) break;
  }
  body.Close();
  const bool ok = !stage.failed && copied == bodySize && stage.file.Flush();
  stage.file.Close();

  if (!ok || !platform::fs::Rename(stagePath, dataPath)) {
    platform::fs::RemoveFile(stagePath);
    driver::LogError("HTML5 data header not written, the file stays as it was: " + dataPath);
    return 1;
  }
  return 0;
}

void WriteHtml5DataTrailer(swf::MovieFilePair& pair) {
  swf::WriteDisplayLine(pair, "</code>");
  const std::string& video = driver::Settings().Html5VideoEntry;
  if (!video.empty()) swf::WriteDisplayLine(pair, Tagged("video", EscapeXmlText(video)));
  swf::WriteDisplayLine(pair, "</pptdata>");
}

void BeginHtml5Slide(std::string_view folder, int32_t number, int32_t division,
                     swf::MovieFilePair& mainPair, swf::MovieFilePair* slidePair) {
  if (division == 0) {
    mainPair.displayList = swf::CreateHtml5DataFile(folder, number);
  } else {
    mainPair.displayList = swf::CreateHtml5MainDataFile(folder, number);
    if (slidePair != nullptr) slidePair->displayList = swf::CreateHtml5DataFile(folder, number);
  }
  driver::EngineSettings& settings = driver::Settings();
  settings.Html5PngList.clear();
  settings.Html5JpgList.clear();
  settings.Html5VideoEntry.clear();
}

int32_t EndHtml5Slide(std::string_view folder, std::string_view workFolder, int32_t number,
                      const Html5SlideHeader& header, swf::MovieFilePair& mainPair,
                      swf::MovieFilePair* slidePair) {
  if (header.division == 0) {
    swf::WriteFrameLabelSlideEndLine(mainPair, number);
    swf::WriteShowFrameLine(mainPair);
    WriteHtml5DataTrailer(mainPair);
    mainPair.displayList.file.Close();
  } else {
    if (slidePair != nullptr) WriteHtml5DataTrailer(*slidePair);
    mainPair.displayList.file.Close();
    if (slidePair != nullptr) slidePair->displayList.file.Close();
  }
  const driver::EngineSettings& settings = driver::Settings();
  return PrependHtml5DataHeader(folder, workFolder, number, header.slideCount, header.division,
                                header.frameRate, settings.Html5PngList, settings.Html5JpgList,
                                header.width, header.height);
}

}  // namespace player
