// The build steps of a slide: click waits (or timed waits), step labels, the tags a step applies
// when the next one starts and one frame per step frame; then the background restored, every
// animation's end state, the slide time, the final click wait and the last-state label.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/input/exportpages.h"
#include "engine/slides/slidestate.h"

namespace driver {

struct Conversion;

// Writes the steps and the slide's last state into the current movie.
void WriteBuildSteps(Conversion& c);

// Into the slide's open first frame: the background's button to the step the walk's first
// button goes to (the first step when it waits for a click, else the one after it), so that a
// click there is a step as in the frames after it, not the slide's end, which skipped its steps.
// Nothing for a slide without steps or background clicks.
void WriteFirstFrameStepButton(Conversion& c);

// Click times of a show that advances on timings when the export gave none: n click steps share
// the slide time evenly ((i + 1) x time / (n + 1)). Empty when no step waits for a click.
std::vector<double> EvenClickTimes(std::span<const BuildStep> steps, double slideTime);

// STATUSBAR 1: each bar the slide start placed moves to the movie's bottom edge when shown, below
// it (by STATUSBARHEIGHT) when hidden; the stop bar is moved first. Nothing otherwise.
void MoveStatusBars(Conversion& c, bool stopBarShown, bool endBarShown);

// A double truncated toward zero as the engine's 32-bit platform converts it (the input layer's).
using pagescan::TruncateToInt32;

}  // namespace driver
