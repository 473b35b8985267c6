/*
 * Writes the scripts that start, loop, restart and stop clips through variables of the clip, and
 * the slide frame ranges and stop count of a movie. The clip writers that take a folder fork on
 * Avm1Mode: outside it they register script text, inside it they write a DoAction tag into the
 * pair. Ranges and counts can first be written as placeholder tags holding zeros, whose offsets
 * the caller keeps; the patchers later reopen the movie and write the same kind of tag over them.
 * That works only while both tags have equal length.
 */
#include "engine/assembly/clipcontrol.h"

#include <cstdio>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/records.h"

namespace assembly {

namespace {

// The frame-range writers and patchers: AVM1 movies whose generated scripts are kept.
bool WritesFrameRanges() {
  // Placeholders and patchers share this test, so the settings must be the same at both times: a
  // patcher would otherwise seek to a tag that was never written, or leave the zeros standing.
  const auto& s = driver::Settings();
  return s.AsOption != 1 && s.ScriptMode != 3;
}

int32_t WriteClipStart(const std::string& folder, swf::MovieFilePair& pair, std::string_view clip,
                       int32_t stopFlag, bool withCount, int32_t count, uint16_t frame) {
  clip = swf::UpToZero(clip);
  if (!Avm1Mode()) {
    const std::string c(clip);
    std::string text = c + ".flagstop=" + std::to_string(stopFlag) + ";\r\n";
    if (withCount) text += c + ".count=" + swf::Format("%05d", count) + ";\r\n";
    text += c + ".stop();\r\n";
    AddPrefixedFrameFunction(folder, clip, text, frame);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  // Without a SetTarget the tag acts on the timeline that holds it, so pair has to be the clip's
  // own. The Stop comes with either flag value; with flag 0 a movie clip's enter-frame actions
  // play it on.
  swf::Bytes body;
  PushIntegerVariable(body, "stop", stopFlag);
  if (withCount) PushIntegerVariable(body, "count", count);
  swf::WriteActionStop(body);
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// The length may not depend on the values, since the tag for 11 and 20 has to cover exactly the
// one written for 0 and 0.
swf::Bytes FrameRangeBody(uint16_t first, uint16_t last) {
  swf::Bytes body;
  PushIntegerVariable(body, "framestart", first);
  PushIntegerVariable(body, "frameend", last);
  swf::WriteActionEnd(body);
  return body;
}

swf::Bytes StopCountBody(uint16_t count) {
  swf::Bytes body;
  PushIntegerVariable(body, "stopcount", count);
  swf::WriteActionEnd(body);
  return body;
}

// Moves to an offset that leaves room for a tag of `size` bytes inside the movie.
int32_t SeekToPlaceholder(swf::MovieFilePair& movie, uint32_t offset, uint32_t size,
                          const std::string& path) {
  // Added in 64 bits, since offset 4294967290 plus 20 would wrap to 14 in 32 bits and pass. A tag
  // ending exactly at the end of the file is accepted.
  const int64_t fileSize = movie.movie.file.Size();
  if (fileSize < 0 || uint64_t(offset) + size > uint64_t(fileSize)) {
    driver::LogError("placeholder offset " + std::to_string(offset) + " lies outside the movie " +
                     path);
    return 1;
  }
  if (!movie.movie.file.Seek(offset, SEEK_SET)) {
    driver::LogError("cannot seek to placeholder offset " + std::to_string(offset) + " in " + path);
    return 1;
  }
  return 0;
}

}  // namespace

int32_t WriteClipStartScript(const std::string& folder, swf::MovieFilePair& pair,
                             std::string_view clip, uint16_t frame) {
  return WriteClipStart(folder, pair, clip, 0, false, 0, frame);
}

// Flag 1 keeps a movie clip's enter-frame actions from playing it until
// WriteClipClearStopFlagScript sets it to 0.
int32_t WriteClipStartStoppedScript(const std::string& folder, swf::MovieFilePair& pair,
                                    std::string_view clip, uint16_t frame) {
  return WriteClipStart(folder, pair, clip, 1, false, 0, frame);
}

// Sets the count that WriteClipLoopCountScript lowers; the loop has to return to a frame after
// this one, or each round would set the count afresh.
int32_t WriteClipStartCountScript(const std::string& folder, swf::MovieFilePair& pair,
                                  std::string_view clip, int32_t count, uint16_t frame) {
  return WriteClipStart(folder, pair, clip, 0, true, count, frame);
}

int32_t WriteClipStartStoppedCountScript(const std::string& folder, swf::MovieFilePair& pair,
                                         std::string_view clip, int32_t count, uint16_t frame) {
  return WriteClipStart(folder, pair, clip, 1, true, count, frame);
}

// Lowers count, then loops unless it is 0: a count of 3 becomes 2 and 1 with a jump back, then 0
// with a stop, three runs in all. A start value of 0 goes to -1 and keeps looping. loopFrame
// counts from 0 as GotoFrame does, textFrame from 1 as gotoAndPlay does, so one frame is passed as
// 4 and 5.
int32_t WriteClipLoopCountScript(const std::string& folder, swf::MovieFilePair& pair,
                                 std::string_view clip, uint16_t loopFrame, int32_t textFrame,
                                 uint16_t frame) {
  clip = swf::UpToZero(clip);
  if (!Avm1Mode()) {
    const std::string c(clip);
    AddPrefixedFrameFunction(folder, clip,
                             c + ".count--;\r\n" + "if (" + c + ".count==0)\r\n" + "{" + c +
                                 ".flagstop=1; " + c + ".stop();}\r\n" + "else{" + c +
                                 ".gotoAndPlay(" + std::to_string(textFrame) + ");}\r\n",
                             frame);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes stopPart;  // reached when count is 0
  PushIntegerVariable(stopPart, "stop", 1);
  swf::WriteActionStop(stopPart);
  swf::Bytes loopPart;  // skipped when count is 0
  swf::WriteActionGotoFrame(loopPart, loopFrame);
  // Built back to front, because each branch needs the size of the part it skips: this Jump passes
  // stopPart, the If below passes loopPart including this Jump.
  swf::WriteActionJump(loopPart, static_cast<int16_t>(stopPart.size()));

  swf::Bytes body;
  swf::WriteActionPushString(body, "count");
  swf::WriteActionPushString(body, "count");
  swf::WriteActionGetVariable(body);
  swf::WriteActionPushInteger(body, 1);
  swf::WriteActionSubtract(body);
  swf::WriteActionSetVariable(body);
  swf::WriteActionPushString(body, "count");
  swf::WriteActionGetVariable(body);
  swf::WriteActionNot(body);
  swf::WriteActionIf(body, static_cast<int16_t>(loopPart.size()));
  body.insert(body.end(), loopPart.begin(), loopPart.end());
  body.insert(body.end(), stopPart.begin(), stopPart.end());
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

// GotoFrame counts from 0, so its 1 is the frame the text calls 2, and a start script in the first
// frame is not run again. Play is needed because a stopped clip would otherwise stay stopped. The
// stop variable is left as it is.
int32_t WriteClipRestartScript(const std::string& folder, swf::MovieFilePair& pair,
                               std::string_view clip, uint32_t offset, AnimScriptRows* rows,
                               uint32_t animation) {
  clip = swf::UpToZero(clip);
  if (!Avm1Mode()) {
    AddAsAnim(folder, std::string(clip) + ".gotoAndPlay(2);\r\n", offset, rows, animation);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  swf::WriteActionSetTarget(body, clip);
  swf::WriteActionGotoFrame(body, 1);
  swf::WriteActionPlay(body);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteClipClearStopFlagScript(const std::string& folder, swf::MovieFilePair& pair,
                                     std::string_view clip, uint32_t offset, AnimScriptRows* rows,
                                     uint32_t animation) {
  clip = swf::UpToZero(clip);
  if (!Avm1Mode()) {
    AddAsAnim(folder, std::string(clip) + ".flagstop=0;\r\n", offset, rows, animation);
    return 0;
  }
  if (!WritesAvm1Scripts()) return 0;
  swf::Bytes body;
  swf::WriteActionSetTarget(body, clip);
  PushIntegerVariable(body, "stop", 0);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteClipGotoAndPlayAction(swf::MovieFilePair& pair, std::string_view clip,
                                   uint16_t targetFrame) {
  const auto& s = driver::Settings();
  if (s.ScriptMode == 3 || s.AsOption == 1) return 0;
  swf::Bytes body;
  swf::WriteActionSetTarget(body, clip);
  swf::WriteActionGotoFrame(body, targetFrame);
  swf::WriteActionPlay(body);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteClipStopScript(const std::string& folder, swf::MovieFilePair& pair,
                            std::string_view clip, uint32_t frame, FrameScriptFlags* flags) {
  // Tested before the mode, so AsOption 1 also drops the text form here.
  if (driver::Settings().AsOption == 1) return 0;
  clip = swf::UpToZero(clip);
  if (!Avm1Mode()) {
    AddFrameScript(folder, std::string(clip) + ".stop();", frame, flags);
    return 0;
  }
  swf::Bytes body;
  swf::WriteActionSetTarget(body, clip);
  // Stop alone would not last: a movie clip's enter-frame actions would play it again unless the
  // variable is set.
  PushIntegerVariable(body, "stop", 1);
  swf::WriteActionStop(body);
  swf::WriteActionSetTarget(body, "");
  swf::WriteActionEnd(body);
  return WriteDoAction(pair, body);
}

int32_t WriteSlideFrameRangePlaceholder(swf::MovieFilePair& pair) {
  return WriteSlideFrameRangeAction(pair, 0, 0);
}

int32_t WriteSlideFrameRangeAction(swf::MovieFilePair& pair, uint16_t first, uint16_t last) {
  if (!WritesFrameRanges()) return 0;
  return WriteDoAction(pair, FrameRangeBody(first, last));
}

int32_t WriteStopCountPlaceholder(swf::MovieFilePair& pair) {
  return WriteStopCountAction(pair, 0);
}

int32_t WriteStopCountAction(swf::MovieFilePair& pair, uint16_t count) {
  if (!WritesFrameRanges()) return 0;
  return WriteDoAction(pair, StopCountBody(count));
}

int32_t PatchSlideFrameRanges(const std::string& moviePath, std::span<const uint32_t> offsets,
                              std::span<const uint16_t> firstFrames,
                              std::span<const uint16_t> lastFrames, uint32_t slideCount) {
  if (!WritesFrameRanges()) return 0;
  // Checked before the movie is opened, so a refused call changes nothing in it.
  if (offsets.size() < slideCount || firstFrames.size() < slideCount ||
      lastFrames.size() < slideCount) {
    driver::LogError("frame ranges of " + std::to_string(slideCount) +
                     " slides refused: the tables hold fewer");
    return 1;
  }
  swf::MovieFilePair movie = swf::OpenExistingMovieFilePair(moviePath);
  if (!movie.MovieOpen()) {
    driver::LogError("movie cannot be opened to patch its frame ranges: " + moviePath);
    swf::CloseMovieFilePair(movie);
    return 1;
  }
  int32_t rc = 0;
  // Each slide seeks to its own absolute offset, so the offsets may come in any order. Offset 500
  // with first 11 and last 20 makes the tag at 500 set framestart 11 and frameend 20. The first
  // failure ends the loop, and slides done before it stay patched.
  for (uint32_t i = 0; i < slideCount && rc == 0; ++i) {
    rc = SeekToPlaceholder(movie, offsets[i], kFrameRangeTagSize, moviePath);
    if (rc == 0) rc = WriteSlideFrameRangeAction(movie, firstFrames[i], lastFrames[i]);
  }
  swf::CloseMovieFilePair(movie);
  return rc;
}

int32_t PatchStopCount(const std::string& moviePath, uint32_t offset, uint16_t count) {
  if (!WritesFrameRanges()) return 0;
  swf::MovieFilePair movie = swf::OpenExistingMovieFilePair(moviePath);
  if (!movie.MovieOpen()) {
    driver::LogError("movie cannot be opened to patch its stop count: " + moviePath);
    swf::CloseMovieFilePair(movie);
    return 1;
  }
  // The tag goes wherever the file stands, so a failed seek must prevent the write.
  int32_t rc = SeekToPlaceholder(movie, offset, kStopCountTagSize, moviePath);
  if (rc == 0) rc = WriteStopCountAction(movie, count);
  swf::CloseMovieFilePair(movie);
  return rc;
}

// Text counterpart of the patched ranges: the numbers go straight into the script, so they must be
// final at this call. It tests no settings itself, and after a nonzero result the earlier slides
// stay registered.
int32_t AddSlideFrameRangeScripts(const std::string& folder, std::span<const uint16_t> firstFrames,
                                  std::span<const uint16_t> lastFrames,
                                  std::span<const uint32_t> registrationFrames, uint32_t slideCount,
                                  FrameScriptFlags* flags) {
  if (firstFrames.size() < slideCount || lastFrames.size() < slideCount ||
      registrationFrames.size() < slideCount) {
    driver::LogError("frame range scripts of " + std::to_string(slideCount) +
                     " slides refused: the tables hold fewer");
    return 1;
  }
  for (uint32_t i = 0; i < slideCount; ++i) {
    const std::string text = "framestart=" + std::to_string(firstFrames[i]) + ";\r\n" +
                             "frameend=" + std::to_string(lastFrames[i]) + ";\r\n";
    if (int32_t rc = AddFrameScript(folder, text, registrationFrames[i], flags); rc != 0) return rc;
  }
  return 0;
}

}  // namespace assembly
