// A decoded tag list read frame by frame: the tags of each frame, its labels, actions and
// placements. Built on the independent decoder only (never on the movie writer). A record the
// decoder refuses is a test failure.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/swfdecode.h"

namespace swftest {

// One frame: its tags without the closing ShowFrame.
using FrameTags = std::vector<Tag>;

// The tags split at each ShowFrame, up to End. The last element holds the tags after the last
// ShowFrame (none in a finished movie).
std::vector<FrameTags> SplitFrames(const std::vector<Tag>& tags);

// The names of the frame's labels, in order.
std::vector<std::string> FrameLabels(const FrameTags& frame);
// Each label of the frames with the index of its frame, in order.
std::vector<std::pair<std::string, size_t>> LabelsByFrame(const std::vector<FrameTags>& frames);
// The index of the first frame that holds the label; -1 when none does.
int FrameOfLabel(const std::vector<FrameTags>& frames, const std::string& label);

// The actions of the frame's DoAction tags, in order.
std::vector<Action> FrameActions(const FrameTags& frame);
// A DoAction of the frame holds a lone Stop.
bool HasStop(const FrameTags& frame);

// The frame's PlaceObject2 tags decoded (swfVersion as DecodePlaceObject2 takes it).
std::vector<PlaceObject> FramePlacements(const FrameTags& frame, int swfVersion = 10);

// The movie's file (uncompressed) with a DoAction holding a lone Stop added to frame `frame`
// (from 0): played from its start, it halts there with every earlier frame's actions run. Empty
// when the movie has no such frame.
Bytes CopyWithStopAt(const Movie& movie, size_t frame);

}  // namespace swftest
