// The XTL-to-AVI tool: renders an XTL timeline into an AVI file through the engine's XTLtoAVI,
// with a compressor from the engine's list and a quality, and remembers both for the next run.
// Headless: the dialog's fields are arguments, its question and message boxes printed lines and
// the exit code. Paths are ANSI (CP932).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reelrender {

inline constexpr const char* kSettingsKey = "SOFTWARE\\Vantrel\\QOV";
inline constexpr const char* kUncompressed = "Uncompression";
// The buffers the engine's texts were copied into: the XTL path below 256 bytes, the AVI path and
// the compressor name below 260.
inline constexpr size_t kXtlPathLimit = 256;
inline constexpr size_t kAviPathLimit = 260;

enum class Message { Success, Cancelled, Failed, Overwrite };

// The text in the machine's language (0: Japanese, else English), ANSI.
std::string MessageText(Message message, uint32_t language);

struct Dialog {
  std::string xtlPath;
  std::string aviPath;
  std::vector<std::string> compressors;  // "Uncompression" first, then the engine's list
  size_t selected = 0;
  int32_t quality = 100;
};

// The dialog's start: the compressor list, the stored quality (100 when missing) and the entry
// that begins with the stored compressor ("Uncompression" when missing; the first when none does).
Dialog OpenDialog();

// The XTL path chosen; a path ending in ".xtl" (any case) gives the AVI path with ".AVI".
void ChooseXtl(Dialog& d, const std::string& path);

// Selects the entry named exactly; false when there is none.
bool SelectCompressor(Dialog& d, const std::string& name);

// Generate: -1 for a missing or over-long path or name; an existing AVI without overwrite gives -2
// (nothing called, nothing stored); else XTLtoAVI's result, after the quality and compressor are
// stored.
int32_t Generate(const Dialog& d, bool overwrite);

// reelrender [--overwrite] [--compressor NAME] [--quality N] XTL [AVI]: prints the result text;
// exit code 0 done, 3 cancelled, 2 failed, 1 bad arguments or not generated.
int Run(const std::vector<std::string>& args);

}  // namespace reelrender
