// The player check of the tests: a movie rendered by the real player (Ruffle in Debian's
// chromium) at a label or frame (AVM1, under the controller movie) or loaded plainly and
// clicked (AVM1 and ActionScript 3) into a W x H picture (written as PNG when wanted), pictures
// compared by their PSNR, expected pictures made from source files, and waiting for a picture
// under a time limit by painting again (no fixed sleeps).
//
// The real player is slow to start: one PlayerSession serves several checkpoints, and the
// sessions of one test process with the same view size share one browser (started by the first,
// started again when it has gone). A session that cannot start is a test failure (the player is
// part of the plain build's tests); the sanitizer build skips the player tests
// (SKIP_PLAYER_TESTS_UNDER_SANITIZERS).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/player/player.h"

namespace testsupport {

using platform::player::Bitmap;

#ifdef QOV_SANITIZE_BUILD
#define SKIP_PLAYER_TESTS_UNDER_SANITIZERS() \
  GTEST_SKIP() << "the player tests run in the plain build only"
#else
#define SKIP_PLAYER_TESTS_UNDER_SANITIZERS() (void)0
#endif

// The player folder of the build (driver, page and packages), as framegrab finds it.
std::string PlayerFolder();

// PSNR in dB of two pictures of one size over all colour bytes; 1000 for equal pictures, -1 for
// pictures of different sizes.
double Psnr(const Bitmap& a, const Bitmap& b);

// A JPEG, PNG or BMP file as a picture of width x height (resampled when its size differs).
bool ReadPicture(const std::string& path, int32_t width, int32_t height, Bitmap& out);
// An 8-bit RGB PNG.
bool WritePng(const std::string& path, const Bitmap& picture);

// Asks again until holds() (a question to the player, which takes its own time to answer) is
// true or limitMs have passed.
bool Eventually(const std::function<bool()>& holds, int32_t limitMs);

class PlayerSession {
 public:
  // Starts the real player with a view of width x height; a failure to start is reported.
  PlayerSession(int32_t width, int32_t height);
  // The browser stays for later sessions of its view size, its page emptied.
  ~PlayerSession();
  PlayerSession(const PlayerSession&) = delete;
  PlayerSession& operator=(const PlayerSession&) = delete;
  bool ok() const { return ok_; }
  platform::player::BrowserPlayer& player() { return shared_.player; }

  // The movie under the controller (loaded once for several checkpoints), stopped at a label of
  // its main timeline or at a frame, painted.
  bool RenderAtLabel(const std::string& movie, const std::string& label, Bitmap& out);
  bool RenderAtFrame(const std::string& movie, int32_t frame, Bitmap& out);
  // The movie loaded as the page's own.
  bool LoadPlain(const std::string& movie);
  // The player page another server on this machine serves (BrowserPlayer::Visit).
  bool Visit(const std::string& url);
  // Paints until matches(picture) holds or limitMs have passed; out is the last picture.
  bool PaintUntil(const std::function<bool(const Bitmap&)>& matches, int32_t limitMs,
                  Bitmap& out);
  // The same until the picture comes within minDb of expected.
  bool PaintUntilLike(const Bitmap& expected, double minDb, int32_t limitMs, Bitmap& out);
  // The loudest RMS level (0..1) of the page's audio heard for ms, every 40 ms; -1 when the
  // player does not answer. heard is what the player reported.
  double LoudestHeard(int32_t ms, std::string& heard);

 private:
  // A browser of one view size, kept for the process's later sessions.
  struct Shared {
    platform::player::BrowserPlayer player;
    std::string loaded;  // the movie under the controller
  };
  static Shared& SharedPlayer(int32_t width, int32_t height);

  bool LoadOnce(const std::string& movie);

  Shared& shared_;
  platform::player::BrowserPlayer& player_ = shared_.player;
  bool ok_ = false;
};

}  // namespace testsupport
