#include "engine/assembly/as3compile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/assembly/fragments.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/core/tempfiles.h"
#include "platform/as3compiler.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace assembly {

namespace {

using platform::fs::File;

constexpr uint16_t kTagFileAttributes = 69;
constexpr uint16_t kTagDoAbc = 82;
constexpr uint16_t kTagSymbolClass = 76;
constexpr size_t kMaxClassName = 255;

// Copies a whole file into an open output in 1024-byte blocks; an empty file copies nothing.
bool CopyFileInto(const std::string& path, File& out) {
  File in;
  if (!platform::fs::IsRegularFile(path) || !in.Open(path, File::Mode::Read)) return false;
  char buf[1024];
  for (;;) {
    size_t n = in.Read(buf, sizeof buf);
    if (n > 0 && !out.Write(buf, n)) return false;
    if (n < sizeof buf) return true;
  }
}

bool FileHasContent(const std::string& path) { return platform::fs::FileSize(path) > 0; }

// DoABC tag bytes (header from the real body size).
swf::Bytes DoAbcTag(const std::string& abc) {
  swf::Bytes body;
  swf::WriteU32(body, 1);  // lazy initialisation
  swf::WriteU8(body, 0);   // empty name
  swf::WriteBytes(body, abc.data(), abc.size());
  swf::Bytes tag;
  swf::WriteTag(tag, kTagDoAbc, body);
  return tag;
}

// The entries of a symbol-class list: u16 id, class name, zero byte each; a torn last entry
// (no zero byte) is not one.
std::vector<uint16_t> ListedSymbolIds(const std::string& list) {
  std::vector<uint16_t> ids;
  for (size_t at = 0; at + 2 < list.size();) {
    const size_t end = list.find('\0', at + 2);
    if (end == std::string::npos) break;
    ids.push_back(static_cast<uint16_t>(static_cast<uint8_t>(list[at]) |
                                        static_cast<uint8_t>(list[at + 1]) << 8));
    at = end + 1;
  }
  return ids;
}

// The tag's count is the list's own entry count, so that no writer can leave them apart.
swf::Bytes SymbolClassTag(const std::string& list) {
  swf::Bytes body;
  swf::WriteU16(body, static_cast<uint16_t>(ListedSymbolIds(list).size()));
  swf::WriteBytes(body, list.data(), list.size());
  swf::Bytes tag;
  swf::WriteTag(tag, kTagSymbolClass, body);
  return tag;
}

// Copies bytes [from, to) of an open file into out (to < 0: to its end).
bool CopyRange(File& in, int64_t from, int64_t to, File& out) {
  if (!in.Seek(from, SEEK_SET)) return false;
  std::vector<char> buf(64 * 1024);
  int64_t left = to < 0 ? INT64_MAX : to - from;
  while (left > 0) {
    size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buf.size())));
    size_t n = in.Read(buf.data(), want);
    if (n > 0 && !out.Write(buf.data(), n)) return false;
    if (n < want) return to < 0;
    left -= static_cast<int64_t>(n);
  }
  return true;
}

// Each line the compiler printed, as "AS3 compiler: <line>"; the file is removed.
void LogCompilerMessages(const std::string& path) {
  std::string text;
  if (platform::fs::ReadFile(path, text, 64 * 1024)) {
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (!line.empty()) driver::Log("AS3 compiler: " + line);
      at = end + 1;
    }
  }
  platform::fs::RemoveFile(path);
}

std::string HandlerName(std::string_view instance, std::string_view idText, uint32_t bit) {
  return "on" + std::string(instance) + "_" + std::string(idText) +
         (bit == kButtonClick ? "CLICK" : "OVER");
}

std::string ListenerLine(std::string_view instance, std::string_view handler, uint32_t bit) {
  return std::string(instance) +
         (bit == kButtonClick ? ".addEventListener(MouseEvent.CLICK,"
                              : ".addEventListener(MouseEvent.MOUSE_OVER,") +
         std::string(handler) + ");\r\n";
}

std::string HandlerFunction(std::string_view handler, std::string_view body) {
  return "public function " + std::string(handler) + "(e:Event):void{\r\n" + std::string(body) +
         "}\r\n";
}

}  // namespace

int32_t BuildMainTimelineAs(const std::string& folder, const FrameScriptFlags* flags,
                            const std::string& suffix) {
  std::string path = folder + kMainTimelineSource;
  File out = driver::CreateTrackedFile(path, File::Mode::Write, folder);
  if (!out.IsOpen()) {
    driver::LogError("cannot create " + path);
    return 1;
  }
  auto section = [&](const char* name) { return folder + name + suffix; };
  auto copy = [&](const char* name) {
    if (CopyFileInto(section(name), out)) return true;
    driver::LogError("cannot copy script section " + section(name));
    return false;
  };
  std::vector<uint32_t> frames, arming;
  if (flags != nullptr) {
    for (uint32_t i = 0; i < kFrameScriptFrames; ++i) {
      if (((*flags)[i] & kFrameScript) != 0) frames.push_back(i);
      if (((*flags)[i] & kFrameArming) != 0) arming.push_back(i);
    }
  }

  if (!out.Write("package{\r\nimport flash.media.Sound;\r\n")) return 1;
  if (!copy("OTHERCLASS") || !out.Write("}\r\n")) return 1;
  if (!copy("PACKAGE") || !copy("CLASS")) return 1;
  if (frames.empty()) {
    if (!out.Write("}\r\n")) return 1;
  } else {
    std::string call = "addFrameScript(";
    for (size_t k = 0; k < frames.size(); ++k) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%s%u,frame%05u", k == 0 ? "" : ",", frames[k], frames[k]);
      call += entry;
    }
    call += ");\r\n}\r\n";
    if (!out.Write(call)) return 1;
  }
  if (!copy("VAR") || !copy("FUNCTION")) return 1;
  for (uint32_t i : frames) {
    char head[64];
    std::snprintf(head, sizeof head, "public function frame%05u():void{\r\n", i);
    if (!out.Write(head)) return 1;
    if (((*flags)[i] & kFrameArming) != 0) {
      std::snprintf(head, sizeof head, "arm%05u();\r\n", i);
      if (!out.Write(head)) return 1;
    }
    // A frame script that cannot be read leaves an empty frame function.
    CopyFileInto(folder + FrameScriptName(static_cast<uint16_t>(i)) + suffix, out);
    if (!out.Write("}\r\n")) return 1;
  }
  // The buttons of a frame are armed by its script and, for a jump that lands past their frame
  // (the control bar's knob and slider), by "armframes": the arming of every frame up to the
  // current one, each acting only on the instances still there.
  std::string all = "public function armframes():void{\r\n";
  for (uint32_t i : arming) {
    char head[64];
    std::snprintf(head, sizeof head, "public function arm%05u():void{\r\n", i);
    if (!out.Write(head)) return 1;
    CopyFileInto(folder + FrameArmingName(static_cast<uint16_t>(i)) + suffix, out);
    if (!out.Write("}\r\n")) return 1;
    std::snprintf(head, sizeof head, "if (currentFrame>%u) arm%05u();\r\n", i, i);
    all += head;
  }
  if (!out.Write(all + "}\r\n")) return 1;
  if (FileHasContent(section("LOADCOMPLETE"))) {
    if (!out.Write("public function loadComplete(e:Event):void{\r\n") || !copy("LOADCOMPLETE") ||
        !out.Write("}\r\n"))
      return 1;
  }
  if (!out.Write("}\r\n}\r\n")) return 1;
  return 0;
}

int32_t CompileAs3(const std::string& installFolder, const std::string& sourcePath,
                   int32_t timeLimitMs) {
  // Arguments are ANSI; the process layer hands them on as the file system's names.
  const std::vector<std::string> argv =
      platform::as3::CompileCommand(installFolder, {}, sourcePath);
  const bool interactive = driver::Settings().SILENTMODE == 0;
  if (interactive) driver::ReportPassText("AS3 compile");
  // A hung compiler would hold the conversion for ever: it is killed after the limit, and what
  // it may have half written is not used.
  // Its messages go to a file beside the source and from there into the log, where a failed
  // compile shows why.
  const std::string messagesPath = sourcePath + ".messages";
  platform::process::Options options;
  options.stdoutFile = messagesPath;
  options.stderrFile = messagesPath;
  options.endWithStarter = true;
  platform::process::Result r = platform::process::Run(argv, options, timeLimitMs);
  if (interactive) driver::ReportPassText("");
  LogCompilerMessages(messagesPath);
  if (!r.started) {
    driver::LogError("cannot start the ActionScript 3 compiler (java)");
    return 2;
  }
  if (r.timedOut) {
    driver::LogError("ActionScript 3 compiler killed: not ended within " +
                     std::to_string(timeLimitMs) + " ms");
    return 2;
  }
  if (r.exitCode != 0)
    driver::Log("ActionScript 3 compiler ended with " + std::to_string(r.exitCode));
  return 0;
}

int32_t SpliceAs3IntoMovie(const std::string& installFolder, const std::string& folder,
                           const std::string& moviePath, uint32_t keptHeaderLength,
                           const FrameScriptFlags* flags, const std::string& suffix,
                           uint8_t copySource, const std::string& userAbcPath) {
  const std::string copyPath = folder + kSpliceMovieCopy;
  const std::string frame1Path = folder + kFrame1Stream;
  if (driver::IsTempFileUnlisted(copyPath, folder) != 0) driver::RegisterTempFile(copyPath, folder);
  if (!platform::fs::CopyFile(moviePath, copyPath, true)) {
    driver::LogError("cannot copy the movie for the script splice: " + moviePath);
    return 1;
  }
  int64_t movieSize = platform::fs::FileSize(copyPath);
  if (movieSize < 0 || keptHeaderLength > movieSize) {
    driver::LogError("script splice point beyond the movie's end");
    return 1;
  }

  // Everything that can fail is gathered before the movie is touched.
  bool ok = true;
  std::string abc;
  bool haveAbc = false;
  if (driver::Settings().AsOption == 0) {
    std::string source = folder + kMainTimelineSource;
    std::string abcPath = folder + kMainTimelineAbc;
    if (BuildMainTimelineAs(folder, flags, suffix) != 0)
      driver::LogError("MainTimeline.as incomplete");
    if (copySource == 1 && moviePath.size() >= 3) {
      std::string sourceCopy = moviePath.substr(0, moviePath.size() - 3) + "as";
      if (!platform::fs::CopyFile(source, sourceCopy, true))
        driver::LogError("cannot keep a copy of the script source at " + sourceCopy);
    }
    platform::fs::RemoveFile(abcPath);
    if (driver::IsTempFileUnlisted(abcPath, folder) != 0) driver::RegisterTempFile(abcPath, folder);
    if (CompileAs3(installFolder, source) != 0) {
      ok = false;
    } else if (!platform::fs::ReadFile(abcPath, abc)) {
      driver::LogError("ActionScript 3 compilation failed: no " + abcPath);
      ok = false;
    } else {
      haveAbc = true;
    }
  } else if (!userAbcPath.empty()) {
    if (platform::fs::ReadFile(userAbcPath, abc)) {
      haveAbc = true;
    } else {
      driver::LogError("cannot read the script file " + userAbcPath);
      ok = false;
    }
  }
  swf::Bytes scriptTags;
  if (haveAbc) {
    std::string list;
    std::string listPath = folder + "SYMBOL" + suffix;
    if (!platform::fs::ReadFile(listPath, list)) {
      driver::LogError("symbol-class list missing: " + listPath);
      ok = false;
    } else {
      scriptTags = DoAbcTag(abc);
      swf::Bytes symbols = SymbolClassTag(list);
      scriptTags.insert(scriptTags.end(), symbols.begin(), symbols.end());
    }
  }

  // Rewrite the movie: kept header, first frame's tags, script tags, the rest.
  File original;
  File movie;
  bool written = original.Open(copyPath, File::Mode::Read) &&
                 movie.Open(moviePath, File::Mode::Write) &&
                 CopyRange(original, 0, keptHeaderLength, movie);
  if (written && platform::fs::IsRegularFile(frame1Path)) {
    File frame1;
    written = frame1.Open(frame1Path, File::Mode::Read) && CopyRange(frame1, 0, -1, movie);
  }
  if (written && !scriptTags.empty()) written = movie.Write(scriptTags.data(), scriptTags.size());
  if (written) written = CopyRange(original, keptHeaderLength, -1, movie) && movie.Flush();
  movie.Close();
  original.Close();
  platform::fs::RemoveFile(frame1Path);
  if (!written) {
    driver::LogError("cannot write the movie during the script splice: " + moviePath);
    if (!platform::fs::CopyFile(copyPath, moviePath, true))
      driver::LogError("cannot restore the movie " + moviePath);
    return 1;
  }
  return ok ? 0 : 1;
}

int32_t WriteFileAttributes(swf::MovieFilePair& pair) {
  swf::Bytes body = {static_cast<uint8_t>(driver::Settings().ScriptMode == 3 ? 0x08 : 0x00), 0, 0,
                     0};
  return swf::WriteTag(pair, kTagFileAttributes, body);
}

int32_t WriteDoAbc(swf::MovieFilePair& pair, const std::string& abcPath) {
  std::string abc;
  if (!platform::fs::ReadFile(abcPath, abc)) {
    driver::LogError("cannot read " + abcPath);
    return 1;
  }
  return swf::WriteBytes(pair, DoAbcTag(abc));
}

int32_t CreateSymbolClassList(const std::string& folder) {
  std::string path = SectionPath(folder, "SYMBOL");
  File f = driver::CreateTrackedFile(path, File::Mode::Write, folder);
  if (!f.IsOpen()) {
    driver::LogError("cannot create " + path);
    return 1;
  }
  return 0;
}

bool SymbolClassListed(const std::string& folder, uint16_t id) {
  std::string list;
  if (!platform::fs::ReadFile(SectionPath(folder, "SYMBOL"), list)) return false;
  const std::vector<uint16_t> ids = ListedSymbolIds(list);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

int32_t AddSymbolClass(const std::string& folder, uint16_t id, std::string_view className) {
  std::string path = SectionPath(folder, "SYMBOL");
  if (className.size() > kMaxClassName) {
    driver::LogError("symbol class name longer than 255 bytes refused");
    return 1;
  }
  // A character is bound to one class: a second entry for it would name a second class.
  if (SymbolClassListed(folder, id)) return 0;
  File f;
  if (!platform::fs::IsRegularFile(path) || !f.Open(path, File::Mode::ReadWrite) ||
      !f.Seek(0, SEEK_END)) {
    driver::LogError("symbol-class list missing: " + path);
    return 1;
  }
  std::string entry;
  entry += static_cast<char>(id & 0xFF);
  entry += static_cast<char>(id >> 8);
  entry += className;
  entry += '\0';
  if (!f.Write(entry)) {
    driver::LogError("cannot write " + path);
    return 1;
  }
  return 0;
}

int32_t WriteSymbolClass(const std::string& folder, swf::MovieFilePair& pair,
                         const std::string& suffix) {
  std::string list;
  std::string path = folder + "SYMBOL" + suffix;
  if (!platform::fs::ReadFile(path, list)) {
    driver::LogError("symbol-class list missing: " + path);
    return 1;
  }
  return swf::WriteBytes(pair, SymbolClassTag(list));
}

int32_t AddButtonHandlerToFrame(const std::string& folder, std::string_view body,
                                std::string_view instance, uint32_t frame, FrameScriptFlags* flags,
                                uint32_t eventBit, std::string_view idText) {
  AddVarDeclaration(folder, "public var " + std::string(instance) + ";\r\n");
  std::string arming = std::string(instance) + ".buttonMode=true;\r\n";
  uint32_t bit = (eventBit & kButtonClick)  ? kButtonClick
                 : (eventBit & kButtonOver) ? kButtonOver
                                            : 0;
  if (bit == 0) {
    AddArmingScript(folder, instance, arming, frame, flags);
    return 1;
  }
  std::string handler = HandlerName(instance, idText, bit);
  arming += ListenerLine(instance, handler, bit);
  if (int32_t rc = AddArmingScript(folder, instance, arming, frame, flags); rc != 0) return rc;
  return AppendFunctionSection(folder, HandlerFunction(handler, body));
}

// The buttons a jump from a click places take no click before the player's next frame (their
// script objects and listeners come only then; the player drops a click on them), where a
// button's own actions would. Until that frame has ended, "clickahead" keeps the mouse off the
// timeline's children, takes a click that then lands on the stage, and makes the step the button
// under it would make: the label after the one jumped to ("%d.%d" + 1), else the slide's
// "%d.LAST"; a click after a jump to "%d.LAST" changes nothing, as that button stays. The click
// that made the jump, bubbling up to the stage, is not taken twice. So every click counts: a
// double click makes two steps.
int32_t AddClickAheadFunctions(const std::string& folder) {
  std::string functions;
  platform::fs::ReadFile(SectionPath(folder, "FUNCTION"), functions);
  if (functions.find("function clickahead(") != std::string::npos) return 0;
  AddVarDeclaration(folder, "public var clicknext:String;\r\n");
  return AppendFunctionSection(
      folder,
      "public function clickahead(label:String):void{\r\n"
      "var p:Array=label.split(\".\");\r\n"
      "if(p.length!=2||p[1]==\"LAST\")return;\r\n"
      "clicknext=p[0]+\".\"+(int(p[1])+1);\r\n"
      "var found:Boolean=false;\r\n"
      "for each(var l:Object in currentLabels)if(l.name==clicknext)found=true;\r\n"
      "if(!found)clicknext=p[0]+\".LAST\";\r\n"
      "if(stage==null)return;\r\n"
      "mouseChildren=false;\r\n"
      "stage.addEventListener(MouseEvent.CLICK,clickaheadclick);\r\n"
      "addEventListener(Event.EXIT_FRAME,clickaheadend);\r\n"
      "}\r\n"
      "public function clickaheadclick(e:Event):void{\r\n"
      "if(e.target!=stage)return;\r\n"
      "var next:String=clicknext;\r\n"
      "clickaheadend(null);\r\n"
      "if(next==null)return;\r\n"
      "gotoAndPlay(next);\r\n"
      "clickahead(next);\r\n"
      "}\r\n"
      "public function clickaheadend(e:Event):void{\r\n"
      "clicknext=null;\r\n"
      "mouseChildren=true;\r\n"
      "if(stage!=null)stage.removeEventListener(MouseEvent.CLICK,clickaheadclick);\r\n"
      "removeEventListener(Event.EXIT_FRAME,clickaheadend);\r\n"
      "}\r\n");
}

int32_t AddButtonHandlerBeforeAnim(const std::string& folder, std::string_view body,
                                   std::string_view instance, uint32_t eventBit,
                                   std::string_view idText) {
  AddVarDeclaration(folder, "public var " + std::string(instance) + ";\r\n");
  std::string arming = std::string(instance) + ".buttonMode=true;\r\n";
  uint32_t bit = (eventBit & kButtonClick)  ? kButtonClick
                 : (eventBit & kButtonOver) ? kButtonOver
                                            : 0;
  if (bit == 0) {
    AppendBeforeAnimSection(folder, ArmingText(instance, arming));
    return 1;
  }
  std::string handler = HandlerName(instance, idText, bit);
  arming += ListenerLine(instance, handler, bit);
  if (int32_t rc = AppendBeforeAnimSection(folder, ArmingText(instance, arming)); rc != 0)
    return rc;
  return AppendFunctionSection(folder, HandlerFunction(handler, body));
}

int32_t AddCopyLinksScript(const std::string& folder, std::string_view copy,
                           std::span<const std::string> links, uint32_t frame,
                           FrameScriptFlags* flags) {
  std::string section;
  platform::fs::ReadFile(SectionPath(folder, "BEFOREANIM"), section);
  std::string script;
  for (const std::string& link : links) {
    const std::string head = link + ".";
    std::string lines;
    for (size_t at = 0; at < section.size();) {
      const size_t next = section.find("\r\n", at);
      const size_t end = next == std::string::npos ? section.size() : next + 2;
      // The slide's lines for the link, said of the copy's link (the slide's own instance is not
      // on the stage yet).
      if (section.compare(at, head.size(), head) == 0) {
        lines += "copylink." + section.substr(at + head.size(), end - at - head.size());
      }
      at = end;
    }
    if (lines.empty()) continue;
    script += "copylink=" + std::string(copy) + ".getChildByName(\"" + link +
              "\");\r\nif (copylink!=null){\r\n" + lines + "}\r\n";
  }
  if (script.empty()) return 0;
  AddVarDeclaration(folder, "public var copylink;\r\n");
  AddVarDeclaration(folder, "public var " + std::string(copy) + ";\r\n");
  return AddFrameScript(folder, script, frame, flags);
}

namespace {

// The main movie's answer to a click on a loaded copy that takes none itself (mouseChildren
// false): the click goes to the copy's link under it, named in copylinks, whose own listeners
// take it.
void AddCopyLinkClickFunction(const std::string& folder) {
  std::string functions;
  platform::fs::ReadFile(SectionPath(folder, "FUNCTION"), functions);
  if (functions.find("function copylinkclick(") != std::string::npos) return;
  AddVarDeclaration(folder, "public var copylinks:Array;\r\n");
  AppendFunctionSection(folder,
                        "public function copylinkclick(e:MouseEvent):void{\r\n"
                        "var copy:Loader=e.currentTarget as Loader;\r\n"
                        "var slide:MovieClip=copy!=null ? copy.content as MovieClip : null;\r\n"
                        "if(slide==null||copylinks==null)return;\r\n"
                        "for each(var name:String in copylinks){\r\n"
                        "var link:Object=slide.getChildByName(name);\r\n"
                        "if(link!=null&&link.hitTestPoint(e.stageX,e.stageY,true)){\r\n"
                        "link.dispatchEvent(new MouseEvent(MouseEvent.CLICK,false));\r\n"
                        "return;\r\n"
                        "}\r\n"
                        "}\r\n"
                        "}\r\n");
}

}  // namespace

int32_t AddLoadedCopyLinksScript(const std::string& folder, std::string_view loader,
                                 std::span<const std::string> links, uint32_t frame,
                                 FrameScriptFlags* flags) {
  if (links.empty()) return 0;
  AddCopyLinkClickFunction(folder);
  std::string list;
  for (const std::string& link : links) list += (list.empty() ? "\"" : ",\"") + link + "\"";
  return AddFrameScript(folder,
                        "copylinks=[" + list + "];\r\n" + std::string(loader) +
                            ".addEventListener(MouseEvent.CLICK,copylinkclick);\r\n",
                        frame, flags);
}

int32_t AddCopyPlaysScript(const std::string& folder, std::string_view loader, uint32_t frame,
                           FrameScriptFlags* flags) {
  AddCopyLinkClickFunction(folder);
  return AddFrameScript(
      folder, std::string(loader) + ".removeEventListener(MouseEvent.CLICK,copylinkclick);\r\n",
      frame, flags);
}

int32_t AddButtonHandlerPairBeforeAnim(const std::string& folder, std::string_view clickBody,
                                       std::string_view overBody, std::string_view instance,
                                       uint32_t eventBits, std::string_view idText) {
  AddVarDeclaration(folder, "public var " + std::string(instance) + ";\r\n");
  std::string arming = std::string(instance) + ".buttonMode=true;\r\n";
  for (uint32_t bit : {kButtonClick, kButtonOver}) {
    if ((eventBits & bit) != 0)
      arming += ListenerLine(instance, HandlerName(instance, idText, bit), bit);
  }
  int32_t rc = AppendBeforeAnimSection(folder, ArmingText(instance, arming));
  if (rc != 0) return rc;
  if ((eventBits & (kButtonClick | kButtonOver)) == 0) return 1;
  if (!clickBody.empty()) {
    rc = AppendFunctionSection(
        folder, HandlerFunction(HandlerName(instance, idText, kButtonClick), clickBody));
    if (rc != 0) return rc;
  }
  if (!overBody.empty()) {
    rc = AppendFunctionSection(
        folder, HandlerFunction(HandlerName(instance, idText, kButtonOver), overBody));
    if (rc != 0) return rc;
  }
  return 0;
}

int32_t AddPrefixedFrameFunction(const std::string& folder, std::string_view prefix,
                                 std::string_view body, uint16_t number) {
  char num[8];
  std::snprintf(num, sizeof num, "%05u", static_cast<unsigned>(number));
  AppendFunctionSection(folder, "public function " + std::string(prefix) + "frame" + num +
                                    "():void {\r\n" + std::string(body) + "}\r\n");
  return 0;
}

}  // namespace assembly
