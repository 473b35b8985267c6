/*
 * Applies the slide-level lines of the description through one table that pairs each key with its
 * handler. Most handlers only store their value in c.slides.settings for later steps such as
 * WriteSlideSound, while BACKGROUNDCOLOR and BACKGROUND write output at once. StartSlide resets
 * the settings, so a slide's keys have to come after its SLIDENUM line.
 */
#include "engine/slides/slidekeys.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/utils.h"
#include "engine/input/descriptionlines.h"
#include "engine/slides/background.h"
#include "engine/slides/conversion.h"
#include "engine/slides/slidestate.h"
#include "engine/swf/records.h"

namespace driver {
namespace {

// Only a monochrome movie takes the slide's colour as the movie's background colour.
void OnBackgroundColor(Conversion& c, const std::string& v) {
  if (c.player.avi != 0 || c.header.backgroundMonochrome != 1) return;
  swf::MovieFilePair& pair = c.movies.Current().pair;
  if (pair.MovieOpen()) swf::WriteSetBackgroundColorRef(pair, ReadUnsigned(v));
}

void OnHyperlinkColor(Conversion& c, const std::string& v) {
  c.slides.settings.hyperlinkColor = ReadUnsigned(v);
}

void OnSlideClick(Conversion& c, const std::string&) { c.slides.settings.click = 1; }

void OnSlideTime(Conversion& c, const std::string& v) {
  c.slides.settings.slideTime = ReadReal(v);
  // Set even when the time reads as 0, which keeps a given 0 apart from no SLIDETIME line.
  c.slides.settings.timeGiven = 1;
}

void OnSlideEffect(Conversion& c, const std::string& v) { c.slides.settings.transition = v; }

void OnSlideSpeed(Conversion& c, const std::string& v) {
  int32_t& code = c.slides.settings.speedCode;
  // The match is exact: another word, or "fast", leaves the code of an earlier slide standing.
  if (v == "Fast") code = 1;
  if (v == "Medium") code = 2;
  if (v == "Slow") code = 3;
}

void OnSlideSound(Conversion& c, const std::string& v) {
  // A value that is no sound file name empties the setting, and WriteSlideSound then returns
  // before it looks for a page background sound.
  c.slides.settings.sound = IsSoundFileName(v) != 0 ? v : std::string();
}

// Truncated toward zero; values past the 32-bit range stop at its ends.
void OnSlideSoundLoop(Conversion& c, const std::string& v) {
  const double value = std::trunc(ReadReal(v));
  int32_t loop = 0;
  // The range is checked before the cast because converting a double outside int32_t is undefined.
  // NaN fails both comparisons and leaves 0; -2.9 becomes -2.
  if (value >= 2147483647.0) {
    loop = INT32_MAX;
  } else if (value <= -2147483648.0) {
    loop = INT32_MIN;
  } else if (!std::isnan(value)) {
    loop = static_cast<int32_t>(value);
  }
  c.slides.settings.soundLoop = loop;
}

void OnBackground2(Conversion& c, const std::string& v) { c.slides.settings.background2 = v; }

void OnBackground(Conversion& c, const std::string& v) { WriteSlideBackground(c, v); }

constexpr KeyHandler kSlideKeys[] = {
    {"BACKGROUNDCOLOR", &OnBackgroundColor}, {"HYPERLINKCOLOR", &OnHyperlinkColor},
    {"SLIDECLICK", &OnSlideClick},           {"SLIDETIME", &OnSlideTime},
    {"SLIDEEFFECT", &OnSlideEffect},         {"SLIDESPEED", &OnSlideSpeed},
    {"SLIDESOUND", &OnSlideSound},           {"SLIDESOUNDLOOP", &OnSlideSoundLoop},
    {"BACKGROUND2", &OnBackground2},         {"BACKGROUND", &OnBackground},
};

}  // namespace

std::span<const KeyHandler> SlideKeyHandlers() { return kSlideKeys; }

void ResetSlideSettings(SlideSettings& settings) {
  // Saved first, since the assignment replaces the whole struct: after "Slow" the next slide
  // starts with 3.
  const int32_t speedCode = settings.speedCode;
  settings = SlideSettings{};
  settings.speedCode = speedCode;
}

}  // namespace driver
