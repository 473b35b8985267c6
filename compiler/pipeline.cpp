/*
 * Takes a script from source to object through files named after the source. CompileFile has
 * prelude and source joined into one input, each headed by a #line marker; CompileScript turns
 * that into a listing and an error file, and AssembleActions turns the listing into the object.
 * Each step needs the file written by the one before, and the first that fails ends the run. The
 * places gathered by the compile reach the assembler in memory, not through a file.
 */
#include <cstdio>

#include "compiler/compilation.h"
#include "compiler/cuecomp.h"
#include "platform/fs.h"

namespace cuecomp {

namespace {

using platform::fs::File;

// What a text-mode read of the input gives: CR LF as LF, nothing after the byte 0x1A.
std::string TextModeRead(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\x1A') break;
    // Only the CR of a CR LF pair is dropped. NextToken doesn't skip a CR, so one left at a line's
    // end would become a token of its own.
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out += c;
  }
  return out;
}

// "\n" of a text-mode write is CR LF.
std::string TextModeWrite(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // A newline that already has its CR isn't given a second: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// "#line 0 "path"" with the path written as the lexer reads it back.
std::string MarkerLine(std::string_view path) {
  std::string line = "#line 0 \"";
  for (char c : path) {
    if (c == '\\' || c == '"') line += '\\';
    line += c;
  }
  return line + "\"\r\n";
}

bool AppendText(const std::string& path, std::string_view text) {
  File f;
  return f.Open(path, File::Mode::Append) && f.Write(text);
}

// Writes a whole file under a temporary name, then puts it in place.
bool ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  File f;
  if (!f.Open(temporary, File::Mode::Write) || !f.Write(bytes) || !f.Flush()) {
    f.Close();
    platform::fs::RemoveFile(temporary);
    return false;
  }
  // Closed before the rename, since Windows can refuse to move a file that is still open. Until
  // the rename, the old file at path is left as it was.
  f.Close();
  if (platform::fs::Rename(temporary, path)) return true;
  platform::fs::RemoveFile(temporary);
  return false;
}

void CantOpen(const std::string& path) { std::fprintf(stderr, "can' t open: %s\n", path.c_str()); }

}  // namespace

// The name is joined on directly, so installFolder must end with a separator. An empty folder
// gives an empty path, which BuildCompileInput takes as no prelude.
std::string PreludePath(const std::string& installFolder) {
  return installFolder.empty() ? std::string() : installFolder + "default.as";
}

int32_t AppendFileContents(const std::string& targetPath, const std::string& sourcePath) {
  File target, source;
  if (!target.Open(targetPath, File::Mode::Append)) return 1;
  if (!platform::fs::IsRegularFile(sourcePath) || !source.Open(sourcePath, File::Mode::Read))
    return 1;
  char block[1024];
  for (;;) {
    const size_t got = source.Read(block, sizeof block);
    if (got == 0) break;
    if (!target.Write(block, got)) return 1;
  }
  return 0;
}

int32_t BuildCompileInput(const std::string& sourcePath, const std::string& preludePath,
                          const std::string& inputPath) {
  {
    // Starts the input afresh; the block ends this File before AppendText opens the same path.
    File input;
    if (!input.Open(inputPath, File::Mode::Write)) return 1;
  }
  // A missing prelude or source leaves its part empty: the compile reports what is missing.
  if (!preludePath.empty()) {
    if (!AppendText(inputPath, MarkerLine(preludePath))) return 1;
    AppendFileContents(inputPath, preludePath);
  }
  if (!AppendText(inputPath, MarkerLine(sourcePath))) return 1;
  AppendFileContents(inputPath, sourcePath);
  return 0;
}

CompileOutput CompileText(std::string_view input, std::string_view fileName) {
  Compilation cc;
  cc.input = TextModeRead(input);
  cc.fileName = fileName;
  ResetTables(cc);
  CompileOutput out;
  try {
    ParseScript(cc);
  } catch (const CompileStop&) {
    // A fatal error ends the compile; its message is in the error listing.
  }
  // Only errorCount decides the result, so an error has to be counted before CompileStop is
  // thrown, or a compile cut short would pass for a good one.
  out.result = cc.errorCount != 0 ? 1 : 0;
  out.listing = std::move(cc.listing);
  out.places = std::move(cc.places);
  out.errors = TextModeWrite(cc.errors);
  return out;
}

int32_t CompileScript(const std::string& inputPath, const std::string& listingPath,
                      const std::string& errorPath, std::vector<std::string>* places) {
  std::string raw;
  if (!platform::fs::ReadFile(inputPath, raw)) {
    CantOpen(inputPath);
    return 1;
  }
  // inputPath serves as the file name only until the first #line marker with a name replaces it.
  CompileOutput out = CompileText(raw, inputPath);
  if (places != nullptr) *places = std::move(out.places);
  bool written = platform::fs::WriteFile(listingPath, out.listing);
  if (!written) CantOpen(listingPath);
  if (!platform::fs::WriteFile(errorPath, out.errors)) {
    CantOpen(errorPath);
    written = false;
  }
  return out.result != 0 || !written ? 1 : 0;
}

int32_t AssembleActions(const std::string& listingPath, const std::string& objectPath,
                        const std::string& errorPath, const std::vector<std::string>* places) {
  std::string listing, object, errors;
  // Stays 1 until the object is in place, so an unreadable listing, a failed assembly and a failed
  // write all return it.
  int32_t result = 1;
  if (!platform::fs::ReadFile(listingPath, listing)) {
    errors = "can' t open: " + listingPath + "\r\n";
  } else if (AssembleText(listing, object, errors, places) == 0) {
    if (ReplaceFile(objectPath, object))
      result = 0;
    else
      errors += "cannot write " + objectPath + "\r\n";
  }
  // Appended, not written anew, so that what CompileScript has put in the same file stays.
  if (!errorPath.empty() && !errors.empty()) AppendText(errorPath, errors);
  return result;
}

int32_t CompileFile(const std::string& sourcePath, const std::string& installFolder) {
  const std::string listing = platform::fs::ReplaceFileExtension(sourcePath, "AS2");
  const std::string object = platform::fs::ReplaceFileExtension(sourcePath, "ASO");
  const std::string errors = platform::fs::ReplaceFileExtension(sourcePath, "ERR");
  const std::string input = platform::fs::ReplaceFileExtension(sourcePath, "AS1");
  if (BuildCompileInput(sourcePath, PreludePath(installFolder), input) != 0) return 1;
  std::vector<std::string> places;
  if (CompileScript(input, listing, errors, &places) != 0) return 1;
  return AssembleActions(listing, object, errors, &places);
}

}  // namespace cuecomp
