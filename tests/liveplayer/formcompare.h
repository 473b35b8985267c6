// What the player checks compare between forms of one show (ActionScript 1 and 3, one movie and
// divided): pictures painted at a quarter of the view's size frame by frame under the held clock,
// the distinct pictures of a sequence, and the sounds of the player's audio tap. Header only,
// shared by the example deck's and the generated decks' checks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/player/player.h"
#include "tests/support/playercheck.h"

namespace formcompare {

using testsupport::Bitmap;

// Frames are painted at a quarter of the view's size.
constexpr int32_t kQuarter = 4;
// Pictures of one frame sequence within this PSNR (quarter size) are the same picture...
constexpr double kSameDb = 40;
// ... and a form's picture matches the single ActionScript 1 movie's within this one.
constexpr double kMatchDb = 30;

inline bool PlainWhite(const Bitmap& picture) {
  return std::all_of(picture.rgb.begin(), picture.rgb.end(), [](uint8_t v) { return v >= 250; });
}

// A picture scaled down like the player's quarter paints (the mean of each 4 x 4 block).
inline Bitmap Quarter(const Bitmap& full) {
  Bitmap out;
  out.width = full.width / kQuarter;
  out.height = full.height / kQuarter;
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int32_t y = 0; y < out.height; ++y) {
    for (int32_t x = 0; x < out.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < kQuarter; ++dy) {
          for (int dx = 0; dx < kQuarter; ++dx) {
            sum +=
                full.rgb[(static_cast<size_t>(y * kQuarter + dy) * full.width + x * kQuarter + dx) *
                             3 +
                         c];
          }
        }
        out.rgb[(static_cast<size_t>(y) * out.width + x) * 3 + c] =
            static_cast<uint8_t>(sum / (kQuarter * kQuarter));
      }
    }
  }
  return out;
}

// The distinct pictures of a frame sequence, in order: a frame like the one before it is dropped.
inline std::vector<Bitmap> Distinct(const std::vector<Bitmap>& frames) {
  std::vector<Bitmap> out;
  for (const Bitmap& f : frames) {
    if (out.empty() || testsupport::Psnr(out.back(), f) < kSameDb) out.push_back(f);
  }
  return out;
}

// The rows of numbers of the player's JSON answers (an array of arrays of numbers), each row
// with at least n numbers (its first n).
inline std::vector<std::vector<double>> NumberRows(const std::string& json, size_t n) {
  std::vector<std::vector<double>> out;
  for (size_t at = json.find('[', 1); at != std::string::npos; at = json.find('[', at + 1)) {
    std::vector<double> row;
    const char* p = json.c_str() + at + 1;
    while (row.size() < n) {
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p) break;
      row.push_back(v);
      p = *end == ',' ? end + 1 : end;
    }
    if (row.size() == n) out.push_back(std::move(row));
  }
  return out;
}

// One reading of the player's audio tap.
struct Heard {
  double ms = 0, rms = 0, hz = 0;
};
inline std::vector<Heard> ParseHeard(const std::string& json) {
  std::vector<Heard> out;
  for (const std::vector<double>& r : NumberRows(json, 3)) out.push_back({r[0], r[1], r[2]});
  return out;
}

// The audio tap from now on, in real time, until 6 s have passed without a sound after the last
// one (at most 20 s).
inline std::vector<Heard> ListenUntilQuiet(platform::player::BrowserPlayer& player) {
  std::vector<Heard> heard;
  for (int chunk = 0; chunk < 8; ++chunk) {
    std::string json;
    EXPECT_TRUE(player.Listen(2500, 40, json)) << player.Error();
    const double offset = heard.empty() ? 0 : heard.back().ms + 40;
    for (Heard h : ParseHeard(json)) {
      h.ms += offset;
      heard.push_back(h);
    }
    const auto last =
        std::find_if(heard.rbegin(), heard.rend(), [](const Heard& h) { return h.rms > 0.02; });
    if (last != heard.rend() && heard.back().ms - last->ms > 6000) break;
  }
  return heard;
}

// The number of sounds in an audio tap and the longest of them (ms): a sound ends with three
// quiet readings over 0.3 s.
inline std::pair<int, double> Sounds(const std::vector<Heard>& heard) {
  int count = 0, quiet = 0;
  double start = -1, lastLoud = -1, longest = 0;
  for (const Heard& h : heard) {
    if (h.rms <= 0.02) {
      ++quiet;
      continue;
    }
    if (lastLoud < 0 || (quiet >= 3 && h.ms - lastLoud > 300)) {
      ++count;
      start = h.ms;
    }
    quiet = 0;
    lastLoud = h.ms;
    longest = std::max(longest, lastLoud - start);
  }
  return {count, longest};
}

inline std::string Loudness(const std::vector<Heard>& heard) {
  std::string out;
  for (const Heard& h : heard) out += h.rms > 0.02 ? '#' : '.';
  return out;
}

// Under the held clock: a click at (x, y), then a frame (frameMs) at a time until the picture,
// changed, has stood still for four frames (at most 80 frames), or 20 frames when nothing is to
// change; the pictures painted, the one before the click first dropped.
inline std::vector<Bitmap> ClickAndWatch(platform::player::BrowserPlayer& player, int32_t x,
                                         int32_t y, bool changes, double frameMs) {
  std::vector<Bitmap> frames;
  Bitmap before;
  EXPECT_TRUE(player.PaintScaled(before, kQuarter)) << player.Error();
  EXPECT_TRUE(player.Click(x, y)) << player.Error();
  bool changed = false;
  int still = 0;
  for (int i = 0; i <= (changes ? 80 : 20) && still < 4; ++i) {
    if (i > 0) {
      EXPECT_TRUE(player.Step(frameMs)) << player.Error();
    }
    Bitmap f;
    if (!player.PaintScaled(f, kQuarter)) {
      ADD_FAILURE() << player.Error();
      break;
    }
    changed = changed || testsupport::Psnr(before, f) < kSameDb;
    const bool same = !frames.empty() && testsupport::Psnr(frames.back(), f) >= kSameDb;
    still = changes && changed && same ? still + 1 : 0;
    frames.push_back(std::move(f));
  }
  return frames;
}

}  // namespace formcompare
