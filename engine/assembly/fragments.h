// Tag-stream fragments: work-folder files of bare SWF tags (no header, no ShowFrame, no End) that
// the effect generators write per animation frame and the driver joins into the movie frame by
// frame. Each has an ".xml" display-list twin while the display list is on. Every operation takes
// the work folder ending with a path separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/swf/output.h"
#include "platform/fs.h"

namespace assembly {

// Names of the work streams of this subsystem (one spelling each, used everywhere).
inline constexpr const char* kSpriteBodyStream = "sprite.dat";
inline constexpr const char* kActionScratchFile = "action.dat";
inline constexpr const char* kFrame1Stream = "FRAME1.DAT";
inline constexpr const char* kClipBodyStream = "movie.dat";
inline constexpr const char* kLoadingAnimStream = "LOADING.ANI";
inline constexpr const char* kAnimAllEndFragment = "ANIMALL.END";
inline constexpr const char* kTextBackgroundCopy = "animback.dat";

// Copies the rest of an open file to one output in 1024-byte blocks; the copy ends at the first
// short read. 0, or 1 on a failed write.
int32_t CopyBlocks(platform::fs::File& src, swf::OutputFile& out);

// "AN%04d%05d" of (animation, frame) with "." inserted before index 8: (12, 345) -> AN001200.345.
std::string AnimFrameFragmentName(uint16_t animation, uint16_t frame);
std::string AnimEndFragmentName(uint16_t animation);  // "ANIM%04d.END"
std::string AnimSp1FragmentName(uint16_t animation);  // "ANIM%04d.SP1"
std::string SlideEndFragmentName(uint16_t slide);     // "%04d.END"

// Create anew (truncated) and register with the twin; the caller closes the pair.
swf::MovieFilePair CreateAnimFrameFragment(const std::string& folder, uint16_t animation,
                                           uint16_t frame);
swf::MovieFilePair CreateAnimEndFragment(const std::string& folder, uint16_t animation);
swf::MovieFilePair CreateAnimSp1Fragment(const std::string& folder, uint16_t animation);
// Created empty (with the twin) and closed at once; 0.
int32_t CreateAnimAllEndFragment(const std::string& folder);
// Created empty without a twin, registered, closed; 0.
int32_t CreateSlideEndFragment(const std::string& folder, uint16_t slide);

// Open for appending (created when missing, not registered then), positioned at the end.
swf::MovieFilePair OpenAnimFrameFragment(const std::string& folder, uint16_t animation,
                                         uint16_t frame);
swf::MovieFilePair OpenAnimEndFragment(const std::string& folder, uint16_t animation);
swf::MovieFilePair OpenAnimAllEndFragment(const std::string& folder);

// Copy the fragment to the end of the movie, then its twin to the display list. A missing
// fragment or twin appends nothing (0); a failed read or write gives 1.
int32_t AppendAnimFrameFragment(swf::MovieFilePair& pair, uint16_t animation, uint16_t frame,
                                const std::string& folder);
int32_t AppendAnimEndFragment(swf::MovieFilePair& pair, uint16_t animation,
                              const std::string& folder);
// Only the definitions of the frame fragment: its defining tags (characters, fonts, texts,
// bitmaps, sounds, sprites) in order, and from the twin every line but those of placements,
// removals, labels and frame ends. A frame that is never joined so still brings the characters
// that later frames place. A missing fragment appends nothing (0); a failed write gives 1.
int32_t AppendAnimFrameDefinitions(swf::MovieFilePair& pair, uint16_t animation, uint16_t frame,
                                   const std::string& folder);
// The rest of the frame fragment (its placements, removals, scripts; the twin's display lines):
// the frame joined where its animation starts after its definitions went in earlier.
int32_t AppendAnimFrameWithoutDefinitions(swf::MovieFilePair& pair, uint16_t animation,
                                          uint16_t frame, const std::string& folder);
// The depths at which the frame fragment places a new character (PlaceObject2 without the move
// flag), in order; none when it is missing.
std::vector<uint16_t> AnimFramePlacedDepths(uint16_t animation, uint16_t frame,
                                            const std::string& folder);
int32_t AppendAnimSp1Fragment(swf::MovieFilePair& pair, uint16_t animation,
                              const std::string& folder);
int32_t AppendAnimAllEndFragment(swf::MovieFilePair& pair, const std::string& folder);
int32_t AppendSlideEndFragment(swf::MovieFilePair& pair, const std::string& folder, uint16_t slide);

// Deletes the frame, end and next-step fragments (with their twins) of the animation numbers
// first .. last: an animation starts from no fragment of its numbers, so nothing an earlier
// animation wrote under them (on an earlier slide) is joined again. 1 when one could not be
// deleted (logged), else 0.
int32_t DeleteAnimFragments(const std::string& folder, uint16_t first, uint16_t last);

// Deletes the saved frame of a paragraph split (with its twin), so that a later slide's split
// never joins an earlier slide's. 1 when it could not be deleted (logged), else 0.
int32_t DeleteTextBackgroundCopy(const std::string& folder);

// Copies the frame fragment (and twin) to folder + target, overwriting; always 0.
int32_t CopyAnimFrameFragment(const std::string& folder, uint16_t animation, uint16_t frame,
                              const std::string& targetName);
// Appends folder + source (and its twin) to the end of the frame fragment (and its twin); 0 or 1.
int32_t AppendFileToAnimFrameFragment(const std::string& folder, uint16_t animation, uint16_t frame,
                                      const std::string& sourceName);

}  // namespace assembly
