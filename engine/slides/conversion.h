// One conversion's state: its arguments, options, movies and tables, and the key handlers that
// fill it in as the description file is read. The slide flow works on it; the driver owns it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assembly/aso.h"
#include "engine/assembly/picconvert.h"
#include "engine/core/internal.h"
#include "engine/core/outputstage.h"
#include "engine/core/utils.h"
#include "engine/slides/moviecontext.h"
#include "engine/slides/options.h"
#include "engine/slides/picturesahead.h"
#include "engine/slides/slidestate.h"

namespace driver {

// The first seven arguments of the entry, as checked at the start of a conversion.
struct EntryArguments {
  std::string descriptionPath;
  std::string outputPath;
  uint32_t jpegQuality = 50;  // 1 .. 100 (else 50); IMAGEOPTION 2 forces 65
  uint32_t imageScale = 100;  // 33, 50 or 100 (else 100)
  int32_t compress = 0;       // 1 writes the movie compressed
  int32_t hostPage = 0;       // 1 writes the host pages
  int32_t loop = 0;           // 0 ends with a stop, else jumps back to the first slide
};
// Everything one conversion holds (allocated once per conversion, freed at its end).
struct Conversion {
  EntryArguments args;
  HeaderOptions header;
  PlayerOptions player;
  MovieContexts movies;
  uint32_t slideCounter = 0;  // SLIDENUM lines read so far
  uint64_t lineNumber = 0;    // description-file lines read so far (the one being handled)

  // Marks: failure (result 1 at the end, nothing finished), cancel, and the immediate end of a
  // helper library that lacks an entry.
  bool failed = false;
  bool cancelled = false;
  bool endNow = false;
  bool headerChecked = false;  // the required header keys were checked (first slide or end)
  // A movie's ActionScript 3 could not be compiled or spliced: the older outputs stay, the
  // conversion's result is a failure.
  bool scriptsFailed = false;

  // Names the optional helper libraries are loaded by at PPTVERSION.
  OptionalDllNames optionalDlls;

  // Work tables.
  assembly::AsoIndexArrays asoIndex;
  ConvertedSoundTable convertedSounds;
  // A divided AVM1 show's click sounds of jumps, defined (and exported) in the main movie once
  // per conversion.
  ConvertedSoundTable mainClickSounds;
  // The converted sounds an ActionScript 3 movie defines in a frame of its timeline (slide
  // sounds) rather than in its first frame, where the sound classes are bound.
  std::vector<uint16_t> timelineSounds;
  SlideRun slides;

  // The new outputs beside the output path until the conversion has succeeded (opened by the
  // entry; without it every output is written in place).
  OutputStage stage;

  // Pictures the slides will need, converted ahead on worker threads (stopped before the end).
  PicturesAhead ahead;

  bool Stopped() const { return failed || cancelled || endNow; }
};

using KeyAction = void (*)(Conversion& c, const std::string& value);
struct KeyHandler {
  std::string_view key;
  KeyAction run;
};

// Registers a work file for deletion at the end, only when it lies inside the work folder.
void RegisterWorkFile(Conversion& c, const std::string& path);

// Where an output beside the output path is written while the conversion runs: its place in the
// conversion's stage when the entry opened one (a symlink at the path is then replaced, never
// written through). Other paths, and a path that names a device or a pipe (moving a file over it
// would replace it), are written in place.
ENGINE_INTERNAL std::string OutputWritePath(const Conversion& c, const std::string& path);

// A divided output (DIVISION 1 or 2): a movie per slide.
inline bool Divided(const Conversion& c) { return c.header.division != 0; }

// An unsigned value as the signed 32-bit value of the same bits.
inline int32_t Int(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace driver
