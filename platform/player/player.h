// A movie player in place of the Flash Player control: the operations the frame grabber uses
// (load, Stop, Play, GotoFrame, TGotoFrame, CurrentFrame, TCurrentFrame, IsPlaying, paint), the
// real player (Ruffle in Debian's chromium through a node driver) and a double that paints
// pictures from a list.
//
// Frames are numbered from 0 as the control counts them. Targets are clip paths below the
// movie's main timeline ("slide6", "a.b"); "." and "" name the main timeline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/player/controller.h"
#include "platform/process.h"

namespace platform::player {

// 24 bits per pixel: red, green, blue; top row first, no padding.
struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};

class Control {
 public:
  virtual ~Control() = default;
  // Loads the movie (ANSI path) and lets it play; false when it does not load.
  virtual bool Load(const std::string& moviePath) = 0;
  virtual bool Stop() = 0;
  virtual bool Play() = 0;
  virtual bool GotoFrame(int32_t frame) = 0;
  virtual bool TGotoFrame(const std::string& target, int32_t frame) = 0;
  // The frame the main timeline or the target stands on; -1 when it cannot be told.
  virtual int32_t CurrentFrame() = 0;
  virtual int32_t TCurrentFrame(const std::string& target) = 0;
  // 1 playing, 0 stopped, -1 cannot be told.
  virtual int32_t IsPlaying() = 0;
  // The view as it shows now (after what the last operation changed has been drawn).
  virtual bool Paint(Bitmap& out) = 0;
  // Where the player has a clock that can be held: held, the movie moves on only by Step. false
  // where it has none.
  virtual bool HoldClock(bool held) {
    (void)held;
    return false;
  }
  virtual bool Step(double ms) {
    (void)ms;
    return false;
  }
};

// A clip path the players accept: letters, digits, "_", "." and "/", or "." for the main timeline.
bool ValidTarget(const std::string& target);

// ---- The real player ----

struct BrowserOptions {
  int32_t width = 0;  // the view: the movie is shown unscaled and centred in it
  int32_t height = 0;
  // Folder of driver.js, page.html and node_modules; empty: "player" beside this program.
  std::string playerFolder;
  // Empty: $QOV_CHROMIUM, else /usr/bin/chromium.
  std::string chromium;
};

// Ruffle in headless chromium. Load runs the movie under a small controller movie that lets the
// frame operations reach it; LoadPlain runs it as the page's only movie (any script version),
// where Paint and Click work and the frame operations fail.
class BrowserPlayer : public Control {
 public:
  BrowserPlayer() = default;
  ~BrowserPlayer() override;
  BrowserPlayer(const BrowserPlayer&) = delete;
  BrowserPlayer& operator=(const BrowserPlayer&) = delete;

  // Starts node with the driver, which starts the browser; false (with Error()) when either
  // cannot be started.
  bool Start(const BrowserOptions& options);
  bool Started() const { return child_.Running(); }
  const std::string& Error() const { return error_; }

  bool Load(const std::string& moviePath) override;
  bool LoadPlain(const std::string& moviePath);
  // The player page of another server on this machine ("http://127.0.0.1:<port>/", as
  // scripts/watch.py --serve gives it), which plays its movie itself; then as LoadPlain.
  bool Visit(const std::string& url);
  bool Stop() override;
  bool Play() override;
  bool GotoFrame(int32_t frame) override;
  bool TGotoFrame(const std::string& target, int32_t frame) override;
  // A label of the main timeline, looked up in the movie file and reached by its frame number
  // (Ruffle does not move to labels such as "1.0" given to gotoAndStop by a callback).
  bool GotoLabel(const std::string& label);
  int32_t CurrentFrame() override;
  int32_t TCurrentFrame(const std::string& target) override;
  int32_t IsPlaying() override;
  bool Paint(Bitmap& out) override;
  // The view scaled down by divisor (1 to 16): cheaper to take, enough to tell pictures apart.
  bool PaintScaled(Bitmap& out, int32_t divisor);
  // A mouse click at a point of the view.
  bool Click(int32_t x, int32_t y);
  // The mouse button held down at a point for ms (buttons that act while pressed).
  bool Press(int32_t x, int32_t y, int32_t ms);
  // The mouse moved to a point and its button pressed there, moved there with the button as it
  // is, or moved there and let go: a drag, seen by the movie step by step.
  enum class Mouse { Down, Move, Up };
  bool MouseAt(Mouse what, int32_t x, int32_t y);
  // The lines the page's console got since the last call or load (the player logs the script
  // errors of a movie there, e.g. "TypeError: Error #1009 ..."), as one JSON array of strings,
  // into json; false when the driver does not answer.
  bool ConsoleLog(std::string& json);
  // The addresses the movie opened (its links: outside the player's own server, or a page of
  // it) since the last call or load, refused and never fetched, as one JSON array of strings.
  bool OpenedAddresses(std::string& json);
  // The page's audio output heard for ms, every stepMs: a JSON array of [time ms, RMS level
  // 0..1, loudest frequency Hz] (level 0 before the page makes a sound).
  bool Listen(int32_t ms, int32_t stepMs, std::string& json);
  // Held, the player's clock stands still (loads finish, frames wait) until Step moves it on by
  // ms and the player draws: a movie seen frame by frame however slowly it is painted. The clock
  // stays held for the movies loaded later, from their first frame on.
  bool HoldClock(bool held) override;
  // The page lets its movie go and stands empty, the clock real again for the next load: a movie
  // left playing in real time takes much of a core for its pictures.
  bool Park();
  bool Step(double ms) override;
  // count Steps of ms, each followed by the view scaled down by divisor (2 to 16): one picture per
  // frame, appended to out.
  bool StepFrames(int32_t count, double ms, int32_t divisor, std::vector<Bitmap>& out);
  // The blocks of sound the player mixed since the last call or load, in order, as one JSON array
  // of [clock ms, RMS level 0..1, frequency Hz, samples mixed before it, first sounding sample
  // or -1, sample rate]: the clock's time when the block was mixed, and its place in the output
  // stream.
  bool Mixed(std::string& json);

 private:
  // Sends one command line and reads its answer within timeoutMs; the value after "ok".
  bool Command(const std::vector<std::string>& fields, int32_t timeoutMs, std::string* value);
  bool Call(const std::string& target, const std::string& method, const std::string& kind,
            const std::string& argument);
  int32_t GetNumber(const std::string& target, const std::string& property);
  void Shut();

  process::Child child_;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string pending_;  // bytes read past the last answer line
  std::string controlFolder_;
  MovieFacts facts_;  // of the movie loaded under the controller
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::string error_;
};

// ---- The double ----

// Frames are the pictures of a list: GotoFrame and TGotoFrame (any target) move to a frame;
// while playing, every CurrentFrame call advances one frame (looping) and stops at the frames
// listed in stops, as a stop action would. Paint gives the current frame's picture.
class ListPlayer : public Control {
 public:
  explicit ListPlayer(std::vector<Bitmap> frames, std::vector<int32_t> stops = {})
      : frames_(std::move(frames)), stops_(std::move(stops)) {}

  bool Load(const std::string& moviePath) override;
  bool Stop() override;
  bool Play() override;
  bool GotoFrame(int32_t frame) override;
  bool TGotoFrame(const std::string& target, int32_t frame) override;
  int32_t CurrentFrame() override;
  int32_t TCurrentFrame(const std::string& target) override;
  int32_t IsPlaying() override;
  bool Paint(Bitmap& out) override;

  // What the grabber asked, for the tests: "load", "stop", "play", "goto N", "tgoto T N", "paint".
  const std::vector<std::string>& Calls() const { return calls_; }
  // A frame whose goto lands elsewhere, as a frame script that jumps would.
  void MoveOnArrival(int32_t frame, int32_t landing) { moves_.push_back({frame, landing}); }
  void FailLoad() { failLoad_ = true; }

 private:
  bool Goto(int32_t frame);

  std::vector<Bitmap> frames_;
  std::vector<int32_t> stops_;
  std::vector<std::pair<int32_t, int32_t>> moves_;
  std::vector<std::string> calls_;
  int32_t current_ = 0;
  bool playing_ = false;
  bool loaded_ = false;
  bool failLoad_ = false;
};

}  // namespace platform::player
