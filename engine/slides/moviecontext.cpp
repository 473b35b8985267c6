/*
 * Switches the conversion between its main and slide movie, ends frames and closes movies. A
 * switch changes two things together, the context Current() returns and the global section suffix,
 * so code that writes through either depends on the last switch. CloseFrame ends a frame in the
 * current context, then checks both movies against the frame limit. Errors found here are kept in
 * c.failed, which this code sets but does not clear.
 */
#include "engine/slides/moviecontext.h"

#include "engine/assembly/aso.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/slides/conversion.h"
#include "engine/swf/displaylist.h"

namespace driver {
namespace {

// A movie whose frames its header cannot count is no movie: the conversion stops before it
// writes more of it. Frames counted without CloseFrame are caught at the next CloseFrame.
void FailPastFrameLimit(Conversion& c) {
  if (c.failed) return;
  for (const MovieContext* movie : {&c.movies.main, &c.movies.slide}) {
    // Compares the unwrapped count, since the 16-bit frameCounter could not exceed the limit:
    // 65535 frames pass, while at 65536 frameCounter is back at 0.
    if (movie->framesWritten <= kMaxMovieFrames) continue;
    LogError("the movie passes " + std::to_string(kMaxMovieFrames) +
             " frames, more than its header can count: " + c.args.outputPath);
    c.failed = true;
    return;
  }
}

}  // namespace

void SwitchToSlideMovie(MovieContexts& contexts) {
  contexts.current = MovieKind::Slide;
  Settings().SectionSuffix = ".ASSUB";
}

void SwitchToMainMovie(MovieContexts& contexts) {
  contexts.current = MovieKind::Main;
  Settings().SectionSuffix = ".AS";
}

int32_t CloseFrame(Conversion& c, uint8_t mainMovie) {
  MovieContext& movie = c.movies.Current();
  HeaderOptions& h = c.header;
  const uint16_t slide = static_cast<uint16_t>(c.slideCounter);
  // The actions must precede ShowFrame to belong to this frame, and frameCounter still holds its
  // number here.
  int32_t rc = assembly::InsertAsoActions(
      h.asoFileName, static_cast<uint32_t>(h.asoCount), movie.pair, h.asoFile, slide, mainMovie,
      movie.frameCounter, movie.slideStartFrame, movie.previousEndFrame, c.asoIndex);
  const int32_t shown = swf::WriteShowFrame(movie.pair);
  if (rc == 0) rc = shown;
  CountFrame(movie);
  FailPastFrameLimit(c);
  const bool slideMovieFrame = mainMovie == 0;
  assembly::WriteListingFrameEnd(static_cast<int32_t>(h.extraConv), &h.listing, movie.frameCounter,
                                 slideMovieFrame ? slide : 0, slideMovieFrame ? 1 : 0);
  return rc;
}

void CountFrame(MovieContext& movie) {
  ++movie.frameCounter;
  ++movie.framesWritten;
}

void CloseMovie(Conversion& c, swf::MovieFilePair& pair, const std::string& name) {
  if (pair.MovieOpen() && pair.Failed()) {
    LogError("writing the movie failed: " + name);
    c.failed = true;
  }
  pair.movie.file.Close();
  pair.displayList.file.Close();
}

}  // namespace driver
