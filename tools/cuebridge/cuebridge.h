// The ActionScript 3 compile tool: runs the Java compiler ("asc.jar" of the install folder) on
// one source file with the product's two import libraries, sends the compiler's error output to
// "<source less extension>.log" and reports success when "<source less extension>.abc" exists
// afterwards. Headless: the dialog's edit field and browse answer are arguments, its message
// boxes the printed message and the exit code. Paths are ANSI (CP932).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cuebridge {

inline constexpr const char* kSettingsKey = "Software\\Vantrel\\QOV";
inline constexpr const char* kLastDirectoryValue = "CUEBRIDGELastDirectory";

enum class Message { FileMissing, Success, Failure };

// The message in the machine's language (0: Japanese, else English), ANSI.
std::string MessageText(Message message, uint32_t language);

// Up to and including the last separator; empty when there is none.
std::string SourceFolder(std::string_view path);

// The folder with a separator at its end ("" stays "").
std::string WithTrailingSeparator(std::string_view folder);

// java -jar I+asc.jar -AS3 -import I+builtin.abc -import I+flashglobal.abc [-language JP] source
std::vector<std::string> CompileCommand(const std::string& installFolder,
                                        const std::string& sourcePath, uint32_t language);

// Machine values: Language (missing: 0) and InstallDirectory (missing or longer than 259 bytes:
// empty) with a trailing separator.
uint32_t MachineLanguage();
std::string InstallFolder();

// Whether the source can be read: an existing file that opens for reading.
bool Readable(const std::string& path);

// Prints an ANSI message as the program's one line of output.
void Print(const std::string& ansi);

// The compile command: the message to show.
Message Compile(const std::string& sourcePath);

// The browse answer: the chosen file's folder is stored as the last folder, into the per-user
// key only when that key exists already.
void RememberFolder(const std::string& chosenPath);

// The program: `cuebridge FILE` or `cuebridge --browse FILE` (arguments in the file system's
// encoding). Prints the message; 0 compiled, 1 otherwise.
int Run(int argc, char** argv);

}  // namespace cuebridge
