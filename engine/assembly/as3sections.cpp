/*
 * Collects the source of an ActionScript class piecewise in work-folder text files, one for each
 * region: package and imports, class head, variables, functions, event lines and scripts of single
 * frames. The create functions empty a section and write its fixed opening text, and the append
 * functions add to a section that must already exist. Section paths end in the suffix from the
 * current settings, so that setting must not change between creating a section and appending to
 * it. Files of single frames and animations appear on first use, and the caller's flag array or
 * slot rows remember which ones exist.
 */
#include "engine/assembly/as3sections.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace assembly {

namespace {

using platform::fs::File;

// Creates (truncates) a section and records it in the work folder's temporary-file list.
int32_t CreateTracked(const std::string& path, const std::string& folder,
                      std::string_view content) {
  File f = driver::CreateTrackedFile(path, File::Mode::Write, folder);
  if (!f.IsOpen()) {
    driver::LogError("cannot create " + path);
    return 1;
  }
  // Empty content is no error. It leaves an empty file, which is what lets later appends succeed,
  // since OpenForAppend refuses a path that does not exist.
  if (!content.empty() && !f.Write(content)) {
    driver::LogError("cannot write " + path);
    return 1;
  }
  return 0;
}

// Opens an existing section positioned at its end; a section that was never created stays absent.
bool OpenForAppend(const std::string& path, File& f) {
  if (!platform::fs::IsRegularFile(path)) return false;
  // ReadWrite keeps the text gathered so far, where Write would truncate it. The seek then puts
  // new text behind the old.
  if (!f.Open(path, File::Mode::ReadWrite)) return false;
  return f.Seek(0, SEEK_END);
}

// The bytes go in unconverted, so the caller answers for their encoding. Text that still is in the
// ANSI code page has to take AppendUtf8 instead.
int32_t AppendRaw(const std::string& path, std::string_view bytes) {
  File f;
  if (!OpenForAppend(path, f)) {
    driver::LogError("script section missing: " + path);
    return 1;
  }
  if (!bytes.empty() && !f.Write(bytes)) {
    driver::LogError("cannot write " + path);
    return 1;
  }
  return 0;
}

// Script text reaches the compiler as UTF-8. The conversion has no size limit of its own: a long
// handler body must never be dropped.
int32_t AppendUtf8(const std::string& path, std::string_view ansi) {
  std::string utf8;
  if (!platform::codepage::AnsiToUtf8(ansi, utf8)) {
    driver::LogError("script text not convertible to UTF-8 for " + path);
    return 1;
  }
  return AppendRaw(path, utf8);
}

const char* const kImports[] = {
    "import flash.display.MovieClip;",  "import flash.display.Sprite;",
    "import flash.display.LoaderInfo;", "import flash.display.Loader;",
    "import flash.events.Event;",       "import flash.events.MouseEvent;",
    "import flash.net.navigateToURL;",  "import flash.net.URLRequest;",
    "import flash.media.Sound;",        "import flash.media.SoundTransform;",
    "import flash.media.SoundMixer;",   "import flash.text.TextField;",
    "import flash.geom.Rectangle;",
};

// Declarations shared by the main and the slide movie, in their order (see the two builders).
std::string Decl(const char* access, const char* name, const char* type) {
  std::string s = std::string(access) + " var " + name;
  // An empty type gives an untyped variable: sound_obj becomes "public var sound_obj;", while
  // framestart with "int" becomes "public var framestart:int;".
  if (type[0] != '\0') s += std::string(":") + type;
  return s + ";\r\n";
}

}  // namespace

// The parts are joined without a separator, so folder must already end in one. The suffix is read
// anew on each call, so changing the setting switches to another set of files.
std::string SectionPath(const std::string& folder, std::string_view name) {
  return folder + std::string(name) + driver::Settings().SectionSuffix;
}

// Frame 12 gives "F00012". Five digits hold the largest uint16_t, 65535, so the names keep one
// width and sort in frame order.
std::string FrameScriptName(uint16_t frame) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "F%05u", static_cast<unsigned>(frame));
  return buf;
}

// The letter A keeps this file apart from the F file of the same frame; both can exist side by
// side.
std::string FrameArmingName(uint16_t frame) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "A%05u", static_cast<unsigned>(frame));
  return buf;
}

// The animation comes first: animation 3 with offset 12 gives "FA0000300012". The fixed width
// keeps two pairs from sharing a name. The create and append functions below take offset before
// animation, so mind the order when calling them.
std::string FrameAnimScriptName(uint16_t animation, uint16_t offset) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "FA%05u%05u", static_cast<unsigned>(animation),
                static_cast<unsigned>(offset));
  return buf;
}

// Makes text fit between double quotes in a script; single quotes are not escaped. It must run on
// the ANSI text, before the UTF-8 conversion, because the lead-byte test reads code page bytes.
std::string EscapeAs3String(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + 8);
  for (size_t i = 0; i < ansi.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(ansi[i]);
    // The second byte of a double-byte character can equal a backslash, as in Shift-JIS 83 5C.
    // Copying both bytes together keeps that 5C from being doubled, which would break the
    // character. A lead byte at the very end has no partner and is copied alone by the default
    // case.
    if (platform::codepage::IsLeadByte(c) && i + 1 < ansi.size()) {
      out += ansi[i];
      out += ansi[++i];
      continue;
    }
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += static_cast<char>(c);
    }
  }
  return out;
}

int32_t CreatePackageSection(const std::string& folder, const std::string& moviePath) {
  std::string fileName = driver::GetFileNamePart(moviePath);
  // Cuts an extension of four characters including the dot, so "show.swf" becomes "show". A name
  // shorter than four becomes empty; without the test the unsigned subtraction would wrap to a
  // huge size.
  fileName.resize(fileName.size() >= 4 ? fileName.size() - 4 : 0);
  // The package brace stays open here, so the closing one has to come after the class when the
  // sections are joined.
  std::string text = "package " + driver::MakePackageName(fileName) + "{\r\n";
  for (const char* line : kImports) text += std::string(line) + "\r\n";
  return CreateTracked(SectionPath(folder, "PACKAGE"), folder, text);
}

int32_t CreateOtherClassSection(const std::string& folder) {
  return CreateTracked(SectionPath(folder, "OTHERCLASS"), folder, {});
}

int32_t CreateClassSection(const std::string& folder) {
  // The text stops inside the constructor, with its brace and the class brace still open. Whatever
  // AppendClassSection adds next therefore runs as constructor code until some text closes it. The
  // word dynamic lets scripts set properties that have no var line.
  return CreateTracked(SectionPath(folder, "CLASS"), folder,
                       "public dynamic class MainTimeline extends MovieClip{\r\n"
                       "public function MainTimeline(){\r\n"
                       "super();\r\n");
}

namespace {

// The slide timeline's variables, shared by the main movie and the slide movies.
std::string SlideTimelineVars() {
  std::string t;
  t += Decl("public", "url_obj", "URLRequest");
  t += Decl("public", "sound_obj", "");
  t += Decl("public", "framestart", "int");
  t += Decl("public", "frameend", "int");
  t += Decl("public", "lastslide", "String");
  t += Decl("public", "nowslide", "String");
  t += Decl("public", "nextslide", "String");
  t += Decl("public", "slidewidth", "int");
  t += Decl("public", "slideheight", "int");
  t += Decl("public", "prevslide", "String");
  t += Decl("public", "stopcount", "int");
  t += Decl("public", "nextlabel", "String");
  t += Decl("public", "pause", "int");
  t += Decl("private", "frame", "int");
  t += Decl("public", "wait", "int");
  t += Decl("public", "waitlabel", "String");
  return t;
}

// The loading screen's variables, last in both variable sections.
std::string LoadingVars() {
  std::string t;
  for (int i = 1; i <= 5; ++i)
    t += Decl("public", ("LDS" + std::to_string(i)).c_str(), "MovieClip");
  t += Decl("public", "loadingratio", "int");
  t += Decl("public", "loadingtext", "String");
  t += Decl("public", "LDTXT", "TextField");
  return t;
}

}  // namespace

// The three variable builders write the same VAR file, so a second call under one suffix discards
// the first list and all later additions. A name may stand only once in a class: before adding one
// here, check the two shared lists as well.
int32_t CreateMainVarSection(const std::string& folder) {
  std::string t;
  t += Decl("public", "qovversion", "String");
  t += Decl("public", "loader_obj", "Loader");
  t += Decl("public", "mainloader", "Loader");
  t += Decl("public", "lastloader3", "Loader");
  t += Decl("public", "readycopy", "Loader");
  t += Decl("public", "tmpmc", "MovieClip");
  t += SlideTimelineVars();
  t += Decl("public", "loadmc", "MovieClip");
  for (int i = 3; i <= 7; ++i)
    t += Decl("public", ("startlabel" + std::to_string(i)).c_str(), "String");
  t += Decl("private", "tmpframe", "int");
  t += Decl("public", "drag", "int");
  t += Decl("public", "endwait", "int");
  t += Decl("public", "copyslide", "int");
  t += Decl("public", "jumphold", "int");
  t += Decl("public", "endframe", "int");
  t += Decl("public", "holdframe", "int");
  t += Decl("public", "holdend", "int");
  t += LoadingVars();
  return CreateTracked(SectionPath(folder, "VAR"), folder, t);
}

int32_t CreateSlideVarSection(const std::string& folder) {
  std::string t;
  t += Decl("public", "qovversion", "String");
  t += SlideTimelineVars();
  t += Decl("public", "mc_parent", "MovieClip");
  t += Decl("public", "startlabelname", "String");
  t += Decl("public", "earlysent", "int");
  t += Decl("private", "tmpframe", "int");
  t += LoadingVars();
  return CreateTracked(SectionPath(folder, "VAR"), folder, t);
}

// This list does not take in the shared slide variables, which is why url_obj is declared here by
// itself.
int32_t CreateNavBarVarSection(const std::string& folder) {
  std::string t;
  t += Decl("public", "loader_obj", "Loader");
  t += Decl("public", "url_obj", "URLRequest");
  t += Decl("public", "mainmc", "MovieClip");
  t += Decl("public", "lastframe", "int");
  t += Decl("public", "soundtf", "SoundTransform");
  t += Decl("public", "indexflag", "int");
  t += Decl("public", "indexmin", "int");
  t += Decl("public", "indexmax", "int");
  t += Decl("public", "tmp", "int");
  t += Decl("public", "BASEX", "int");
  return CreateTracked(SectionPath(folder, "VAR"), folder, t);
}

int32_t CreateFunctionSection(const std::string& folder) {
  return CreateTracked(SectionPath(folder, "FUNCTION"), folder, {});
}

int32_t CreateLoadCompleteSection(const std::string& folder) {
  return CreateTracked(SectionPath(folder, "LOADCOMPLETE"), folder, {});
}

int32_t CreateBeforeAnimSection(const std::string& folder) {
  return CreateTracked(SectionPath(folder, "BEFOREANIM"), folder, {});
}

// A failed append is only logged; the result is 0 either way. The load-complete, before-animation
// and frame animation appends behave the same.
int32_t AppendOtherClassSection(const std::string& folder, std::string_view text) {
  AppendRaw(SectionPath(folder, "OTHERCLASS"), text);
  return 0;
}

int32_t AppendClassSection(const std::string& folder, std::string_view text) {
  return AppendUtf8(SectionPath(folder, "CLASS"), text);
}

// Adds a declaration once, so several callers may ask for the same variable. The text is written
// as given and should bring its own semicolon and line break.
int32_t AddVarDeclaration(const std::string& folder, std::string_view declaration) {
  std::string path = SectionPath(folder, "VAR");
  File f;
  if (!platform::fs::IsRegularFile(path) || !f.Open(path, File::Mode::ReadWrite)) {
    driver::LogError("cannot open " + path);
    return 1;
  }
  int64_t size = f.Size();
  if (size < 0) {
    driver::LogError("cannot size " + path);
    return 1;
  }
  if (size > 0) {
    std::string content(static_cast<size_t>(size), '\0');
    if (f.Read(content.data(), content.size()) != content.size()) {
      driver::LogError("cannot read " + path);
      return 1;
    }
    // The test is a plain substring search. Repeating "public var a:int;" adds nothing, but the
    // same name with another type or spacing counts as new and would declare the variable twice.
    if (content.find(declaration) != std::string::npos) return 0;
  }
  if (!f.Seek(0, SEEK_END) || (!declaration.empty() && !f.Write(declaration))) {
    driver::LogError("cannot write " + path);
    return 1;
  }
  return 0;
}

int32_t AppendFunctionSection(const std::string& folder, std::string_view text) {
  return AppendUtf8(SectionPath(folder, "FUNCTION"), text);
}

int32_t AppendLoadCompleteSection(const std::string& folder, std::string_view text) {
  AppendRaw(SectionPath(folder, "LOADCOMPLETE"), text);
  return 0;
}

int32_t AppendBeforeAnimSection(const std::string& folder, std::string_view text) {
  AppendRaw(SectionPath(folder, "BEFOREANIM"), text);
  return 0;
}

// AddBeforeAnimToFrame copies this section without emptying it, so it has to be cleared before
// lines for another frame are gathered, or they would carry the earlier ones along. Opening for
// writing does the truncating.
int32_t ClearBeforeAnimSection(const std::string& folder) {
  std::string path = SectionPath(folder, "BEFOREANIM");
  File f;
  if (!f.Open(path, File::Mode::Write)) {
    driver::LogError("cannot empty " + path);
    return 1;
  }
  return 0;
}

// Sets no flag. A caller that creates the file directly must set kFrameScript itself, or the next
// MarkFrame creates it again and loses its text.
int32_t CreateFrameScriptFile(const std::string& folder, uint16_t frame) {
  return CreateTracked(SectionPath(folder, FrameScriptName(frame)), folder, {});
}

int32_t AppendFrameScriptFile(const std::string& folder, std::string_view text, uint16_t frame) {
  return AppendUtf8(SectionPath(folder, FrameScriptName(frame)), text);
}

int32_t CreateFrameAnimScriptFile(const std::string& folder, uint16_t offset, uint16_t animation) {
  return CreateTracked(SectionPath(folder, FrameAnimScriptName(animation, offset)), folder, {});
}

int32_t AppendFrameAnimScriptFile(const std::string& folder, std::string_view text, uint16_t offset,
                                  uint16_t animation) {
  AppendRaw(SectionPath(folder, FrameAnimScriptName(animation, offset)), text);
  return 0;
}

namespace {
// Copies bytes without conversion, so the source must already have the encoding of the target's
// other text. The target must exist beforehand.
int32_t AppendFileTo(const std::string& sourcePath, const std::string& target) {
  File src;
  if (!platform::fs::IsRegularFile(sourcePath) || !src.Open(sourcePath, File::Mode::Read)) {
    driver::LogError("cannot open " + sourcePath);
    return 1;
  }
  File dst;
  if (!OpenForAppend(target, dst)) {
    driver::LogError("cannot open " + target);
    return 1;
  }
  char buf[1024];
  for (;;) {
    size_t n = src.Read(buf, sizeof buf);
    if (n > 0 && !dst.Write(buf, n)) {
      driver::LogError("cannot write " + target);
      return 1;
    }
    // A short read marks the end. A source of exactly 2048 bytes takes a third read, which returns
    // 0.
    if (n < sizeof buf) break;
  }
  return 0;
}

// The frame gets its script file (and, with kFrameArming, its arming file) when it has none.
bool MarkFrame(const std::string& folder, uint16_t frame, FrameScriptFlags& flags, uint8_t bit) {
  // Creation truncates, so the flag guards text already gathered. It is set only after success,
  // which lets a later call retry. The flags must belong to the current folder and suffix; a fresh
  // set of sections needs cleared flags.
  if ((flags[frame] & kFrameScript) == 0 && CreateFrameScriptFile(folder, frame) != 0)
    return false;
  flags[frame] |= kFrameScript;
  // An arming file always comes with a script file, even an empty one: for frame 7 with no flags
  // set, F00007 and then A00007 are created, and both bits end up set.
  if (bit == kFrameArming && (flags[frame] & kFrameArming) == 0) {
    if (CreateTracked(SectionPath(folder, FrameArmingName(frame)), folder, {}) != 0) return false;
    flags[frame] |= kFrameArming;
  }
  return true;
}
}  // namespace

// Takes no flags and creates nothing, so the frame must have received its script file earlier, for
// example through AddFrameScript.
int32_t AppendFileToFrameScript(const std::string& folder, const std::string& sourcePath,
                                uint16_t frame) {
  return AppendFileTo(sourcePath, SectionPath(folder, FrameScriptName(frame)));
}

// Touching a null instance raises a run-time error in ActionScript, hence the guard. Instance "b1"
// with "b1.x=1;" and a line break gives "if (b1!=null){", that line and "}".
std::string ArmingText(std::string_view instance, std::string_view statements) {
  return "if (" + std::string(instance) + "!=null){\r\n" + std::string(statements) + "}\r\n";
}

int32_t AddArmingScript(const std::string& folder, std::string_view instance,
                        std::string_view statements, uint32_t frame, FrameScriptFlags* flags) {
  // The range is checked on the 32-bit value, before the cast: 65537 would otherwise narrow to 1
  // and land in another frame's file.
  if (frame >= kFrameScriptFrames || flags == nullptr) {
    driver::LogError("button arming for frame " + std::to_string(frame) + " refused");
    return 1;
  }
  const uint16_t f = static_cast<uint16_t>(frame);
  if (!MarkFrame(folder, f, *flags, kFrameArming)) return 1;
  return AppendUtf8(SectionPath(folder, FrameArmingName(f)), ArmingText(instance, statements));
}

int32_t AddFrameScript(const std::string& folder, std::string_view text, uint32_t frame,
                       FrameScriptFlags* flags) {
  if (frame >= kFrameScriptFrames) {
    driver::LogError("frame script for frame " + std::to_string(frame) + " refused");
    return 1;
  }
  // Without flags there are no frame files, so only frame 0 is possible and its text becomes
  // constructor code.
  if (flags == nullptr) {
    if (frame != 0) return 1;
    return AppendClassSection(folder, text);
  }
  uint16_t f = static_cast<uint16_t>(frame);
  if (!MarkFrame(folder, f, *flags, kFrameScript)) return 1;
  return AppendFrameScriptFile(folder, text, f) != 0 ? 1 : 0;
}

int32_t AddBeforeAnimToFrame(const std::string& folder, uint32_t frame, FrameScriptFlags* flags) {
  if (frame >= kFrameScriptFrames || flags == nullptr) {
    driver::LogError("before-animation script for frame " + std::to_string(frame) + " refused");
    return 1;
  }
  uint16_t f = static_cast<uint16_t>(frame);
  if (!MarkFrame(folder, f, *flags, kFrameArming)) return 1;
  // The lines go to the arming file, not the frame script. BEFOREANIM keeps its content, so the
  // same lines can be given to several frames.
  return AppendFileTo(SectionPath(folder, "BEFOREANIM"),
                      SectionPath(folder, FrameArmingName(f)));
}

int32_t AddAsAnim(const std::string& folder, std::string_view text, uint32_t offset,
                  AnimScriptRows* rows, uint32_t animation) {
  if (offset >= kAnimScriptSlots) return 1;
  if (rows == nullptr) {
    // As in AddFrameScript, a caller without rows can only reach the start, and the text joins the
    // constructor.
    if (offset != 0) return 1;
    return AppendClassSection(folder, text);
  }
  if (animation >= rows->size()) {
    driver::LogError("animation script row " + std::to_string(animation) + " refused");
    return 1;
  }
  auto& row = (*rows)[animation];
  // A slot stores offset + 1, so 0 can mean free and offset 0 is stored as 1. With a row of 1, 5,
  // 0, offset 4 finds its 5 in slot 1 and appends, while offset 9 stops at the free slot 2 and
  // later stores 10 there.
  uint32_t slot = 0;
  while (slot < kAnimScriptSlots && row[slot] != offset + 1 && row[slot] != 0) ++slot;
  // Offsets are below the slot count and each takes one slot, so a row filled only by this
  // function has room for all of them. Getting here means the row was changed elsewhere.
  if (slot == kAnimScriptSlots) {
    driver::ShowConversionMessage("AddASAnim internal error");
    driver::LogError("AddASAnim internal error");
    return 1;
  }
  uint16_t off = static_cast<uint16_t>(offset);
  uint16_t anim = static_cast<uint16_t>(animation);
  // Only a first use creates the file, since creating it again would drop earlier text. If
  // creation fails the slot stays 0 and a later call can try again.
  if (row[slot] == 0) {
    int32_t rc = CreateFrameAnimScriptFile(folder, off, anim);
    if (rc != 0) return rc;
  }
  if (AppendFrameAnimScriptFile(folder, text, off, anim) != 0) return 1;
  row[slot] = static_cast<uint16_t>(offset + 1);
  return 0;
}

}  // namespace assembly
