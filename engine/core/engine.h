// Engine-wide settings: one set per process, read by every part of the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace driver {

// One item of the HTML5 sound track: the silence file, or a sound of the HTML5 folder with its
// slide and sound numbers (kept apart, so no character of a path can split an item).
struct Html5PlayItem {
  bool silent = true;
  std::string path;
  int32_t slide = 0;
  int32_t number = 0;
};

struct EngineSettings {
  int32_t LANGUAGE = 0;            // 0 Japanese texts, 1 English texts
  int32_t SILENTMODE = 0;          // 0 dialog + message boxes, 1 none, 2 shared-memory record
  uint16_t OutputKind = 0;         // 2 movie, 4 AVI video, 3 XTL timeline
  int32_t DisplayListEnabled = 0;  // 1 while writers write the HTML5 display-list twin
  int32_t HTML5 = 0;               // configured HTML5 switch; RestoreDisplayList copies it
  uint8_t ScriptMode = 0;          // 1 AVM1 action bytes, 3 ActionScript 3 text
  uint8_t SwfVersion = 0;          // movie version written into the header
  uint16_t AsOption = 0;           // nonzero: user scripts replace generated ones
  int32_t IMAGEOPTION = 0;         // 2 selects the fixed picture profile
  std::string QOVVERSION;          // value of the movie variable qovversion
  char DefaultFontName[80] = {};   // ANSI, zero-terminated: face for missing fonts
  std::string SectionSuffix;       // suffix of AS3 section and frame-script files
  uint16_t SLIDECOUNT = 0;         // number of slides; progress total
  std::string Html5FilesFolder;    // ends in a backslash
  std::vector<Html5PlayItem> Html5PlayList;
  std::string Html5SoundList;
  std::string Html5JpgList;
  std::string Html5PngList;
  std::string Html5VideoEntry;
  int32_t GdiPlusStartFailed = 0;  // 1 once GDIPLUSStart of picconv2 failed in this process
  int32_t DotNetMissing = 0;       // 0 when .NET Framework 2.0 is installed, 1 when not

  // glyphmap's GetGlyphIndicesX, bound at PPTVERSION and kept with the loaded module: 1 when the
  // face (an 80-byte zero-padded name) lacks the character's glyph.
  using GlyphIndicesFn = int32_t (*)(const char* faceName, uint32_t charCode);
  GlyphIndicesFn GetGlyphIndicesX = nullptr;
};

// The process's settings.
EngineSettings& Settings();

// Values at engine load (every member as above).
void ResetSettingsForLoad();
// Start values of a conversion; "kept" members keep their values. The conversion's log switch
// and folder go back to off and empty as well.
void ResetSettingsForConversion();

// Keep writes out of the HTML5 display list, and put the configured switch back.
void DisableDisplayList();
void RestoreDisplayList();

// Keeps writes out of the HTML5 display list while it lives; the switch goes back to what it was.
class DisplayListPause {
 public:
  DisplayListPause() : saved_(Settings().DisplayListEnabled) { DisableDisplayList(); }
  ~DisplayListPause() { Settings().DisplayListEnabled = saved_; }
  DisplayListPause(const DisplayListPause&) = delete;
  DisplayListPause& operator=(const DisplayListPause&) = delete;

 private:
  int32_t saved_;
};

// Sets DefaultFontName from an ANSI text, cut to at most 79 bytes on a character boundary.
void SetDefaultFontName(const std::string& name);

}  // namespace driver
