#include "engine/player/html5config.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/textconv.h"
#include "engine/core/utils.h"
#include "engine/core/writefailure.h"
#include "engine/player/escape.h"
#include "engine/swf/output.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace player {
namespace {

constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

bool CreatePackageFile(const std::string& path, swf::OutputFile& out) {
  out.failed = false;
  if (out.file.Open(path, platform::fs::File::Mode::Write)) return true;
  driver::NoteWriteFailure(path);
  return false;
}

std::string ColourLine(const char* name, uint32_t colour) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%06x", colour);
  return std::string("<") + name + ">" + digits + "</" + name + ">";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void WriteConfigXml(uint32_t fontColour, uint32_t backColour, uint32_t buttonColour,
                    uint32_t windowColour, int32_t indexSlideNumber) {
  const driver::EngineSettings& settings = driver::Settings();
  const std::string& folder = settings.Html5FilesFolder;
  swf::OutputFile out;
  if (!CreatePackageFile(folder + "config.xml", out)) return;

  swf::WriteTextLine(out, kXmlDeclaration);
  swf::WriteTextLine(out, "<data>");
  swf::WriteTextLine(out, ColourLine("navifontcolor", fontColour));
  swf::WriteTextLine(out, ColourLine("navibackcolor", backColour));
  swf::WriteTextLine(out, ColourLine("navibtncolor", buttonColour));
  swf::WriteTextLine(out, ColourLine("naviwindowcolor", windowColour));
  swf::WriteTextLine(out, "<flagnaviindexslidenumber>" + std::to_string(indexSlideNumber) +
                              "</flagnaviindexslidenumber>");
  if (!settings.Html5PlayList.empty()) {
    if (driver::FileExists(folder + "1.wav")) swf::WriteTextLine(out, "<sound>1.wav</sound>");
    if (driver::GetWindowsVersionClass() >= 3 && driver::FileExists(folder + "1.m4a")) {
      swf::WriteTextLine(out, "<sound2>1.m4a</sound2>");
    }
  }
  if (!settings.Html5SoundList.empty()) swf::WriteText(out, settings.Html5SoundList);
  swf::WriteTextLine(out, "</data>");
}

void WriteSlideListXml(std::span<const std::string> titles, int32_t count) {
  swf::OutputFile out;
  if (!CreatePackageFile(driver::Settings().Html5FilesFolder + "list.xml", out)) return;

  swf::WriteTextLine(out, kXmlDeclaration);
  swf::WriteTextLine(out, "<data>");
  if (count > 0 && static_cast<size_t>(count) > titles.size()) {
    driver::LogError("slide list has " + std::to_string(titles.size()) + " titles for " +
                     std::to_string(count) + " slides; the rest are empty");
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::string title = static_cast<size_t>(i) < titles.size()
                                  ? EscapeXmlText(DecodeSlideTitle(titles[i]))
                                  : std::string();
    // Converted whole, however long; a title that cannot be converted is left empty so the
    // slides that follow keep their places.
    std::string line;
    if (!platform::codepage::AnsiToUtf8("<title>" + title + "</title>\r\n", line)) {
      driver::LogError("slide title " + std::to_string(i + 1) + " is not valid ANSI text");
      line = "<title></title>\r\n";
    }
    swf::WriteText(out, line);
  }
  swf::WriteTextLine(out, "</data>");
}

std::string DecodeSlideTitle(std::string_view codeText) {
  std::string title;
  size_t position = 0;
  while (position < codeText.size()) {
    const size_t comma = codeText.find(',', position);
    const std::string_view digits = codeText.substr(position, 4);
    uint32_t unit = 0;
    for (char c : digits) {
      const int digit = HexDigit(c);
      if (digit < 0) break;
      unit = unit * 16 + static_cast<uint32_t>(digit);
    }
    title += driver::WideCharToAnsi(static_cast<char16_t>(unit));
    if (comma == std::string_view::npos) break;
    position = comma + 1;
  }
  return title;
}

}  // namespace player
