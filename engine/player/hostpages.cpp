#include "engine/player/hostpages.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/outputstage.h"
#include "engine/core/utils.h"
#include "engine/core/writefailure.h"
#include "engine/player/escape.h"
#include "engine/swf/output.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace player {
namespace {

using platform::fs::File;

// Where the Flash Player ActiveX installer cabinet is downloaded from.
constexpr const char* kFlashPlayerCabUrl =
    "http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab";
constexpr const char* kPlayerScriptName = "vantrelwum.min.js";
constexpr const char* kPlayerStyleName = "media.css";

// The text without its last n characters; empty when it is not longer than that.
std::string DropLast(std::string_view text, size_t n) {
  return text.size() > n ? std::string(text.substr(0, text.size() - n)) : std::string();
}

// The page names come from cutting the movie's extension: a path that has no room for one is
// refused rather than cut short.
bool CheckMoviePath(std::string_view path) {
  if (path.size() >= 4) return true;
  driver::LogError("host page: movie path too short: " + std::string(path));
  return false;
}

void ReportOutputFile(int32_t logSwitch, const std::string& logFolder, const std::string& path) {
  const int32_t language = driver::Settings().LANGUAGE;
  if (language == 0) {
    driver::WriteLog(logSwitch, logFolder, platform::codepage::Ansi("出力ファイル:") + path);
  } else if (language == 1) {
    driver::WriteLog(logSwitch, logFolder, "outputfile:" + path);
  }
}

// Writes the file with the whole text and reports it; false when it cannot be written. An older
// page stays as it was until the new one is complete.
bool WritePage(const std::string& path, const std::string& text, int32_t logSwitch,
               const std::string& logFolder) {
  if (!driver::ReplaceFileContents(path, text)) {
    driver::NoteWriteFailure(driver::UnstagedPath(path));
    return false;
  }
  ReportOutputFile(logSwitch, logFolder, driver::UnstagedPath(path));
  return true;
}

void AddLine(std::string& page, std::string_view line) {
  page += line;
  page += '\n';
}

// The Content-Type line of the language; none for another language.
void AddContentTypeLine(std::string& page) {
  const int32_t language = driver::Settings().LANGUAGE;
  if (language == 0) {
    AddLine(page, "<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
  } else if (language == 1) {
    AddLine(page, "<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">");
  }
}

// "?date=" + the file's stamp, or nothing when the file has none.
std::string DateQuery(std::string_view path) {
  const std::string stamp = FileStampText(path);
  return stamp.empty() ? std::string() : "?date=" + stamp;
}

// A value inside an HTML attribute inside a JavaScript string in document.write('...').
std::string ScriptWrittenAttribute(std::string_view fileName) {
  return EscapeJsString(EscapeHtml(EncodeUrlName(fileName)));
}

// A JavaScript string inside an HTML attribute: onload="start('...')", href="javascript:...".
std::string AttributeScriptString(std::string_view fileName) {
  return EscapeHtml(EscapeJsString(EncodeUrlName(fileName)));
}

std::string FlashHostPageText(const HostPageRequest& request, const std::string& scriptName) {
  std::string page;
  AddLine(page, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  AddLine(page, "<HTML>");
  AddLine(page, "<HEAD>");
  AddLine(page, "<script src=\"" + EscapeHtml(EncodeUrlName(scriptName)) +
                    "\" language=\"JavaScript\" type=\"text/javascript\">");
  AddLine(page, "</script>");
  AddContentTypeLine(page);
  AddLine(page, "<META http-equiv=\"Content-Style-Type\" content=\"text/css\">");
  AddLine(page, "<TITLE>" + EscapeHtml(request.title) + "</TITLE>");
  std::string body = "<BODY";
  if (request.noMargin != 0) body += " topmargin=0 rightmargin=0 bottommargin=0 leftmargin=0";
  if (request.fullSize != 0) body += " SCROLL=\"no\"";
  body += ">";
  AddLine(page, body);
  AddLine(page, "<script language=\"JavaScript\" type=\"text/javascript\">RunSWF();");
  AddLine(page, "</script>");
  AddLine(page, "</BODY>");
  AddLine(page, "</HTML>");
  return page;
}

std::string FlashHostScriptText(const HostPageRequest& request) {
  const std::string movie =
      ScriptWrittenAttribute(driver::GetFileNamePart(request.hostedMoviePath));
  std::string script;
  AddLine(script, "function RunSWF()");
  AddLine(script, "{");
  std::string object =
      "document.write('<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" "
      "codebase=\"";
  object += kFlashPlayerCabUrl;
  if (request.fullSize == 0) {
    object += swf::Format("#version=6,0,0,0\" width=\"%d\" height=\"%d\">\\n')", request.width,
                          request.height);
  } else {
    object += "#version=6,0,0,0\" width=100% height=100%>\\n')";
  }
  AddLine(script, object);
  AddLine(script, "document.write('<PARAM name=\"MOVIE\" value=\"" + movie + "\">')");
  AddLine(script, "document.write('<PARAM name=\"PLAY\" value=\"true\">')");
  AddLine(script, "document.write('<PARAM name=\"QUALITY\" value=\"high\">')");
  if (request.menuOff == 1) {
    AddLine(script, "document.write('<PARAM name=\"menu\" value=\"false\">')");
  }
  if (request.fullSize == 0) {
    AddLine(script, "document.write('<EMBED src=\"" + movie +
                        swf::Format("\" width=\"%d\" height=\"%d\" "
                                    "type=\"application/x-shockwave-flash\"></OBJECT>')",
                                    request.width, request.height));
  } else {
    AddLine(script, "document.write('<EMBED src=\"" + movie +
                        "\" width=100% height=100% "
                        "type=\"application/x-shockwave-flash\"></OBJECT>')");
  }
  AddLine(script, "}");
  return script;
}

// The HTML5 page in ANSI, its lines ending with LF and the title line with CR LF.
std::string Html5PageText(const HostPageRequest& request) {
  const std::string folderName =
      DropLast(driver::GetFileNamePart(request.mainMoviePath), 3) + "html5.files";
  const std::string copies = DropLast(request.mainMoviePath, 3) + "html5.files/";
  const std::string folderUrl = EscapeHtml(EncodeUrlName(folderName));
  const std::string folderArg = AttributeScriptString(folderName);

  std::string page;
  AddLine(page, "<html>");
  AddLine(page, "<head>");
  AddLine(page, "<meta charset=\"UTF-8\">");
  AddLine(page, "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\"/>");
  if (request.controlBar == 1) {
    AddLine(page,
            "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1.0,"
            "minimum-scale=1.0,maximum-scale=1.0,user-scalable=no\" />");
    AddLine(page, "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + folderUrl + "/" +
                      kPlayerStyleName + DateQuery(copies + kPlayerStyleName) + "\">");
  }
  AddLine(page, "<script src=\"" + folderUrl + "/" + kPlayerScriptName +
                    DateQuery(copies + kPlayerScriptName) + "\" type=\"text/javascript\">");
  AddLine(page, "</script>");
  page += "<title>" + EscapeHtml(request.title) + "</title>\r\n";
  AddLine(page, "</head>");
  if (request.controlBar == 1) {
    const char* list = request.index != 0 ? "vantrelwum_divlist" : "";
    AddLine(page, "<body onload=\"start('" + folderArg +
                      "',1,'vantrelwum_divmain','vantrelwum_divctrls','" + list + "')\">");
    AddLine(page, "<div class=\"vantrelwum_call\">");
    AddLine(page, "<div id=\"vantrelwum_divmain\" class=\"vantrelwum_cmain\"></div>");
    AddLine(page,
            "<div id=\"vantrelwum_divctrls\" class=\"vantrelwum_cctrls\" align=\"center\"></div>");
    if (request.index == 1) {
      AddLine(page, "<div id=\"vantrelwum_divlist\" class=\"vantrelwum_clist\"></div>");
    }
    AddLine(page, "</div>");
  } else {
    AddLine(page, "<body onload=\"start('" + folderArg + "',1,'vantrelwum_divmain','','')\">");
    AddLine(page, swf::Format("<div id=\"vantrelwum_divmain\" style=\"position:absolute; top:0px; "
                              "left:0px; right:0px; bottom:0px; margin:auto; width:%dpx; "
                              "height:%dpx\"></div>",
                              request.width, request.height));
  }
  AddLine(page, "</body>");
  AddLine(page, "</html>");
  return page;
}

std::string PopupCallPageText(std::string_view hostedMoviePath, std::string_view title,
                              int32_t width, int32_t height) {
  std::string page;
  AddLine(page, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  AddLine(page, "<HTML>");
  AddLine(page, "<HEAD>");
  AddContentTypeLine(page);
  AddLine(page, "<META http-equiv=\"Content-Style-Type\" content=\"text/css\">");
  AddLine(page, "<TITLE></TITLE>");
  AddLine(page, "<SCRIPT type=\"text/javascript\">");
  AddLine(page, "<!--");
  AddLine(page, "function OpenWin(url,name,width,height){");
  AddLine(page, "var win;");
  AddLine(page,
          "win=window.open(url,name,\"toolbar=no,location=no,status=no,menubar=no,"
          "scrollbars=no,resizable=no,width=\"+width+\",height=\"+height);");
  AddLine(page, "win.focus();");
  AddLine(page, "}");
  AddLine(page, "// -->");
  AddLine(page, "</SCRIPT>");
  AddLine(page, "</HEAD>");
  AddLine(page, "<BODY><A href=\"javascript:OpenWin('" +
                    AttributeScriptString(driver::GetFileNamePart(hostedMoviePath)) +
                    swf::Format("','win1',%d,%d)\">", width, height) + EscapeHtml(title) +
                    "</A></BODY>");
  AddLine(page, "</HTML>");
  return page;
}

}  // namespace

HostPageRequest MakeHostPageRequest(const HostPageKeys& keys, std::string_view outputMoviePath,
                                    int32_t movieWidth, int32_t movieHeight) {
  HostPageRequest request;
  request.mainMoviePath = std::string(outputMoviePath);
  request.title = keys.title;
  request.noMargin = keys.htmlNoMargin;
  request.fixedSize = keys.htmlFixedSize;
  request.fullSize = keys.htmlFixedSize == 1 ? 1 : keys.html100Percent;
  request.menuOff = keys.menuOff;
  request.division = keys.division;
  request.logSwitch = keys.logFile;
  request.logFolder = keys.logDir;
  request.index = keys.naviIndex;
  if (keys.navi != 0) {
    request.hostedMoviePath = DropLast(outputMoviePath, 4) + "_navi.swf";
    uint32_t width = 0;
    uint32_t height = 0;
    driver::ParseSizeText(keys.naviSize, width, height);
    request.width = static_cast<int32_t>(width);
    request.height = static_cast<int32_t>(height);
    request.controlBar = keys.navi;
  } else {
    request.hostedMoviePath = std::string(outputMoviePath);
    request.width = movieWidth;
    request.height = movieHeight;
  }
  return request;
}

int32_t WriteHtml5Page(const HostPageRequest& request) {
  if (driver::Settings().DisplayListEnabled == 0) return 0;
  if (!CheckMoviePath(request.hostedMoviePath) || !CheckMoviePath(request.mainMoviePath)) return 1;
  // The page declares UTF-8, so every line is written in UTF-8, not only the title.
  std::string page;
  if (!platform::codepage::AnsiToUtf8(Html5PageText(request), page)) {
    driver::LogError("HTML5 page: title or path is not valid ANSI text");
    HostPageRequest plain = request;
    plain.title.clear();
    if (!platform::codepage::AnsiToUtf8(Html5PageText(plain), page)) return 1;
  }
  const std::string path = DropLast(request.hostedMoviePath, 3) + "html5.html";
  return WritePage(path, page, request.logSwitch, request.logFolder) ? 0 : 1;
}

int32_t WriteFlashHostPage(const HostPageRequest& request) {
  WriteHtml5Page(request);
  if (!CheckMoviePath(request.hostedMoviePath)) return 1;
  const std::string stem = DropLast(request.hostedMoviePath, 3);
  const std::string scriptPath = stem + "js";
  if (!WritePage(stem + "html", FlashHostPageText(request, driver::GetFileNamePart(scriptPath)),
                 request.logSwitch, request.logFolder)) {
    return 1;
  }
  return WritePage(scriptPath, FlashHostScriptText(request), request.logSwitch, request.logFolder)
             ? 0
             : 1;
}

int32_t WritePopupCallPage(std::string_view hostedMoviePath, std::string_view title, int32_t width,
                           int32_t height, int32_t logSwitch, const std::string& logFolder) {
  if (!CheckMoviePath(hostedMoviePath)) return 1;
  const std::string path = DropLast(hostedMoviePath, 4) + "-call.htm";
  return WritePage(path, PopupCallPageText(hostedMoviePath, title, width, height), logSwitch,
                   logFolder)
             ? 0
             : 1;
}

void WriteConversionPages(const HostPageKeys& keys, std::string_view outputMoviePath,
                          int32_t movieWidth, int32_t movieHeight, int32_t htmlPage) {
  const HostPageRequest request =
      MakeHostPageRequest(keys, outputMoviePath, movieWidth, movieHeight);
  if (htmlPage == 1) WriteFlashHostPage(request);
  if (keys.htmlFixedSize == 1) {
    WritePopupCallPage(request.hostedMoviePath, request.title, request.width, request.height,
                       request.logSwitch, request.logFolder);
  }
}

std::string FileStampText(std::string_view path) {
  File file;
  if (!file.Open(path, File::Mode::Read)) return {};
  file.Close();
  std::error_code error;
  const auto written = std::filesystem::last_write_time(platform::fs::ToNative(path), error);
  if (error) return {};
  const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(written));
  const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
  std::tm parts{};
  // Without a local time the stored (universal) time is used as it is.
  if (localtime_r(&seconds, &parts) == nullptr && gmtime_r(&seconds, &parts) == nullptr) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

int32_t CopyHtml5PlayerFiles(std::string_view installFolder, std::string_view html5FilesFolder) {
  int32_t result = 0;
  for (const char* name : {kPlayerScriptName, kPlayerStyleName}) {
    const std::string from = std::string(installFolder) + name;
    const std::string to = std::string(html5FilesFolder) + name;
    if (driver::FileExists(from) == 0) {
      driver::LogError("HTML5 player file not installed: " + from);
      result = 1;
      continue;
    }
    if (!platform::fs::CopyFile(from, to, true)) {
      driver::LogError("HTML5 player file not copied: " + to);
      result = 1;
    }
  }
  return result;
}

}  // namespace player
