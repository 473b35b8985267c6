// The script compiler: a script in the product's C-like language (with the prelude that declares
// the built-in functions) becomes a text listing of player actions and then an action object file
// (.ASO) that the engine inserts into frames. One library for the program, the tests and the fuzz
// target. Nothing here ends the process: every failure is a result of 1 with its message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cuecomp {

// The prelude in the install folder (with its trailing separator); empty when there is none.
std::string PreludePath(const std::string& installFolder);

// The compile input: a "#line 0" marker and the prelude (left out when preludePath is empty),
// then a marker and the source. 0, or 1 when the input cannot be written.
int32_t BuildCompileInput(const std::string& sourcePath, const std::string& preludePath,
                          const std::string& inputPath);
// Appends the source file to the target. 0, or 1 when either cannot be opened or a copy fails.
int32_t AppendFileContents(const std::string& targetPath, const std::string& sourcePath);

// Compiles the input into the listing and the error listing (both CR LF lines). 0, or 1 when an
// error was reported, the compile stopped on a fatal one, or a file cannot be opened or written.
// places, when given, gets the source place of each listing line.
int32_t CompileScript(const std::string& inputPath, const std::string& listingPath,
                      const std::string& errorPath, std::vector<std::string>* places = nullptr);

// Assembles the listing into the object file, written whole under a temporary name and then
// renamed, so an older object file stays as it was after any failure. Messages are appended to
// errorPath when it is given; with the listing's places they name the source's file and line. 0,
// or 1.
int32_t AssembleActions(const std::string& listingPath, const std::string& objectPath,
                        const std::string& errorPath = {},
                        const std::vector<std::string>* places = nullptr);

// One run over a source file: AS1, AS2, ERR and ASO beside it. 0 success, 1 failure.
int32_t CompileFile(const std::string& sourcePath, const std::string& installFolder);

// The same steps in memory. `input` is the compile input as read from its file (CR LF and the
// end-of-file byte 0x1A are taken as a text-mode read takes them); `fileName` names it in messages.
struct CompileOutput {
  int32_t result = 0;
  std::string listing;              // CR LF lines
  std::vector<std::string> places;  // "<file> <line>" of the source, one per listing line
  std::string errors;               // CR LF lines
};
CompileOutput CompileText(std::string_view input, std::string_view fileName);

// The object file's bytes for a listing; 0, or 1 with the reasons in `errors`. A reason starts with
// the source place of its listing line when places holds one for every line ("t.as 17 ..."),
// else with the listing line ("line 5: ...").
int32_t AssembleText(std::string_view listing, std::string& object, std::string& errors,
                     const std::vector<std::string>* places = nullptr);

}  // namespace cuecomp
