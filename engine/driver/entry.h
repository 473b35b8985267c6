// The conversion entry: one whole conversion of a presentation's description file into a movie.
// The file is read once from top to bottom; every line is offered to the key handlers in one
// fixed order, and the end of the file (or a cancel, or a failure) runs the closing sequence.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "engine/driver/headerkeys.h"
#include "engine/driver/playerkeys.h"
#include "engine/input/descriptionlines.h"
#include "engine/slides/conversion.h"

namespace driver {

// ---- The conversion ----

// The entry's arguments, checked (EntryArguments holds them).
EntryArguments CheckEntryArguments(const char* descriptionPath, const char* outputPath,
                                   uint32_t jpegQuality, uint32_t imageScale, int32_t compress,
                                   int32_t hostPage, int32_t loop);

// Sets up a conversion: the engine settings' start values (the kept ones stay), the option
// defaults and the checked arguments.
void StartConversion(Conversion& c, const EntryArguments& args);

// ---- Key handlers ----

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
// Logs the ERRORINFO line of a conversion that ended by an exception.
void ReportConversionStop(std::exception_ptr stop) noexcept;

}  // namespace driver

extern "C" {
// The engine's conversion entry; the last two arguments are not used.
int32_t stagebuild(const char* descriptionPath, const char* outputPath, uint32_t jpegQuality,
                   uint32_t imageScale, int32_t compress, int32_t hostPage, int32_t loop,
                   int32_t unused8, int32_t unused9);
}
