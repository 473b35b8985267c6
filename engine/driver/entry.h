// The conversion entry: one whole conversion of a presentation's description file into a movie.
// The file is read once from top to bottom; every line is offered to the key handlers in one
// fixed order, and the end of the file (or a cancel, or a failure) runs the closing sequence.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/assembly/aso.h"
#include "engine/driver/headerkeys.h"
#include "engine/driver/moviecontext.h"
#include "engine/driver/picconvert.h"
#include "engine/driver/playerkeys.h"
#include "engine/driver/slidestate.h"
#include "engine/driver/utils.h"

namespace driver {

// ---- The description file's lines ----

// A line is read with at most this many bytes; a longer one comes in pieces of this size, each
// handled as a line of its own.
inline constexpr size_t kLineBytes = 7999;
// Keys are shorter than this; a longer one names no handler.
inline constexpr size_t kKeyBufferBytes = 80;

struct DescriptionLine {
  std::string key;    // empty when the line has none, or when it is 80 bytes or longer
  std::string value;  // trimmed
};
// Splits at the first colon: the key byte for byte, the value without white space at both ends. A
// line without a colon is a bare key (trailing white space removed) with an empty value. The line
// counts up to its first zero byte.
DescriptionLine SplitDescriptionLine(std::string_view line);

// The numbers of the description file: unsigned 32-bit with the base from the prefix (decimal,
// 0x hexadecimal, 0 octal), "-1" reading as 4294967295; reals in the C locale, digits only.
uint32_t ReadUnsigned(std::string_view value);
double ReadReal(std::string_view value);

// ---- The conversion ----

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
EntryArguments CheckEntryArguments(const char* descriptionPath, const char* outputPath,
                                   uint32_t jpegQuality, uint32_t imageScale, int32_t compress,
                                   int32_t hostPage, int32_t loop);

// Everything one conversion holds (allocated once per conversion, freed at its end).
struct Conversion {
  EntryArguments args;
  HeaderOptions header;
  PlayerOptions player;
  MovieContexts movies;
  uint32_t slideCounter = 0;  // SLIDENUM lines read so far

  // Marks: failure (result 1 at the end, nothing finished), cancel, and the immediate end of a
  // helper library that lacks an entry.
  bool failed = false;
  bool cancelled = false;
  bool endNow = false;
  bool headerChecked = false;  // the required header keys were checked (first slide or end)

  // Names the optional helper libraries are loaded by at PPTVERSION.
  OptionalDllNames optionalDlls;

  // Work tables.
  assembly::AsoIndexArrays asoIndex;
  ConvertedSoundTable convertedSounds;
  SlideRun slides;

  bool Stopped() const { return failed || cancelled || endNow; }
};

// Sets up a conversion: the engine settings' start values (the kept ones stay), the option
// defaults and the checked arguments.
void StartConversion(Conversion& c, const EntryArguments& args);

// ---- Key handlers ----

using KeyAction = void (*)(Conversion& c, const std::string& value);
struct KeyHandler {
  std::string_view key;
  KeyAction run;
};

// Groups of handlers in the order a line is offered to them.
enum class HandlerGroup : uint8_t {
  Header,      // settings, player, page and video keys; FPS first, SLIDENUMSTR last
  SlideStart,  // SLIDENUM
  Slide,       // slide keys and background
  Shape,       // shape keys, pictures and media
  Text,        // text blocks
  Character,   // characters and bullets
  Animation,   // animation blocks
  SlideEnd,    // SLIDEEND
  Count,
};
using HandlerTable =
    std::array<std::span<const KeyHandler>, static_cast<size_t>(HandlerGroup::Count)>;
// The groups with the handlers that exist; a group without them matches no key.
const HandlerTable& KeyHandlers();

// Offers one line to every handler of every group in order; each handler whose key equals the
// line's key runs. On the first SLIDENUM the required header keys are checked first. Nothing runs
// once the conversion has stopped.
void OfferLine(Conversion& c, std::string_view line);

// The per-line cancel poll of the progress mode: SILENTMODE 0 pumps messages and asks the
// progress dialog, 2 asks the cancel event, 1 never cancels. A cancel from the dialog shows the
// cancel message. True when the conversion is now cancelled.
bool PollCancel(Conversion& c);

// Progress position of a slide: (slide x 100 - 100) / slide count; 0 without a slide count.
int32_t SlideProgressPosition(uint32_t slide, uint32_t slideCount);

// The end of a conversion, after the last line, a cancel or a failure exit: closes what the
// conversion holds, deletes what a cancel or a folder output leaves behind, cleans the work folder
// and gives the entry's result. A conversion that ran to its end first gets its closing frames,
// its real header, the frame limit check, compression and the host pages; a header that cannot be
// rewritten gives 1.
int32_t FinishConversion(Conversion& c);

// One whole conversion: 0 done; 1 cancelled, not started, or stopped by a failure; 2 the video
// path failed.
int32_t RunConversion(const char* descriptionPath, const char* outputPath, uint32_t jpegQuality,
                      uint32_t imageScale, int32_t compress, int32_t hostPage, int32_t loop);

}  // namespace driver

extern "C" {
// The engine's conversion entry; the last two arguments are not used.
int32_t stagebuild(const char* descriptionPath, const char* outputPath, uint32_t jpegQuality,
                   uint32_t imageScale, int32_t compress, int32_t hostPage, int32_t loop,
                   int32_t unused8, int32_t unused9);
}
