// The finishing steps of a conversion that ran to its end: the HTML5 package files, the movie
// header with the real length and frame count, the patched scripts, the output log lines, the
// frame limit, compression and the host pages.
#pragma once

#include <cstdint>

namespace driver {

struct Conversion;

// Players refuse movies longer than this.
inline constexpr uint32_t kFrameLimit = 16000;

// The frame limit check: over the limit when the main movie has more than 16000 frames or a slide
// movie passed the limit. Over it, the limit message (SILENTMODE 0) and the log line; the movie
// stays as written. 1 when over the limit, else 0.
int32_t CheckFrameLimit(uint32_t frameCount, bool slideMovieOverLimit);

// In ActionScript 3 (not for a slide-movie folder) every slide's frame range is registered, the
// class gets the stop count and the slide size and the compiled script is spliced in; a failed
// compilation shows its message and keeps the movie's frames. Then the main movie's header is
// rewritten with its real length, the stage size (plus the status bar) and the frame count, the
// AVM1 frame-range and stop-count placeholders are patched, then the "outputfile:" and
// "SLIDENUMSTR:" log lines. 0, or 1 when the header could not be rewritten (logged as an
// "ERRORINFO:" line).
int32_t FinishMainMovie(Conversion& c);

// While the HTML5 output is on: the sound track "1.wav" (every sound of the play list between
// five-second silences) with its <snd> records, the slide list ("list.xml", the slide titles) and
// the control bar settings ("config.xml", with the sound records) in the HTML5 folder.
void CloseHtml5Output(Conversion& c);

// Compresses the movie when the compress argument asks, the main movie is selected and the
// output is not a slide-movie folder. A failed compression keeps the uncompressed movie and is
// logged; the conversion's result does not change.
void CompressFinishedMovie(Conversion& c);

// The host pages (HTML-page argument 1) and the launcher page (HTMLFIXEDSIZE 1).
// NAVI 1: the control-bar movie "<movie>_navi.swf" beside the finished movie; 1 when it cannot
// be written (logged; the movie stays).
int32_t WriteNavigationBar(Conversion& c);
void WriteFinishedPages(Conversion& c);

}  // namespace driver
