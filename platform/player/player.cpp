/*
 * Drives a browser through a node child process, and also offers a player over a list of ready
 * pictures. BrowserPlayer::Start launches the driver with a pipe each way; after that the
 * operations go through Command, which writes one tab-separated line and waits for one answer
 * line. Load or LoadPlain shows a movie before frames are queried, moved or painted. A broken pipe
 * or a missed deadline shuts the player down, and later commands fail until the next Start.
 * ListPlayer keeps its state in memory and records most calls in calls_.
 */
#include "platform/player/player.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/fs.h"
#include "platform/player/controller.h"

namespace platform::player {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kStartMs = 60000;  // node, the browser and the page
constexpr int32_t kLoadMs = 120000;  // the page, Ruffle's wasm and the movie
constexpr int32_t kCommandMs = 60000;

// readlink adds no terminating zero, so the string is built from the returned count. Without a
// readable link the current folder is used.
std::string ProgramFolder() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The console's level for the next movie: QOV_PLAYER_LOG as it is at the load, so one browser
// kept for several movies follows each one's setting ('info' shows the movie's traces).
std::string ConsoleLevel() {
  const char* level = ::getenv("QOV_PLAYER_LOG");
  const std::string text = level != nullptr ? level : "";
  return text == "warn" || text == "info" ? text : "error";
}

// Tabs separate the fields of a command and a line break ends it, so a field holding one would
// change the command's meaning.
bool FieldOk(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

// "_level1" for the main timeline, else "_level1." + the path with "/" as ".".
std::string LevelPath(const std::string& target) {
  // "slide6" becomes "_level1.slide6" and "/a/b" becomes "_level1.a.b".
  if (target.empty() || target == ".") return "_level1";
  std::string path = target;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  std::replace(path.begin(), path.end(), '/', '.');
  return "_level1." + path;
}

// Decodes from position from up to the first "=" or the end; another character outside the
// alphabet fails. Each character adds 6 bits and a byte is taken once 8 are there: "TW" gives 19
// << 6 | 22 = 1238 with 12 bits, and 1238 >> 4 = 77, leaving 4 bits for the next byte. Old bits
// shifted out of acc have already been used.
bool DecodeBase64(const std::string& text, size_t from, std::vector<uint8_t>& out) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  out.clear();
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = from; i < text.size() && text[i] != '='; ++i) {
    const int v = value(text[i]);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return true;
}

}  // namespace

// Accepts "." or up to 255 ASCII letters, digits, "_", "." and "/". Call and GetNumber check this
// before the target becomes part of a path for the movie.
bool ValidTarget(const std::string& target) {
  if (target.empty() || target.size() > 255) return false;
  if (target == ".") return true;
  return std::all_of(target.begin(), target.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.' || c == '/';
  });
}

// ---- BrowserPlayer ----

BrowserPlayer::~BrowserPlayer() { Shut(); }

// Ends the driver and removes the temporary folder; each step checks its own state, so calling it
// again, or before Start, does nothing. It leaves error_ alone, so a caller may set the reason
// before or after it.
void BrowserPlayer::Shut() {
  if (toChild_ >= 0) {
    if (child_.Running()) {
      static const char kQuit[] = "quit\n";
      const ssize_t ignored = ::write(toChild_, kQuit, sizeof kQuit - 1);
      (void)ignored;
    }
    ::close(toChild_);
    toChild_ = -1;
  }
  // The driver closes the browser on "quit" or at the end of its input.
  if (child_.Running() && !child_.Wait(10000)) child_.Kill();
  // Closed only after the wait, so the driver still has a reader for whatever it writes while
  // ending.
  if (fromChild_ >= 0) ::close(fromChild_);
  fromChild_ = -1;
  if (!controlFolder_.empty()) {
    // The file goes first so that the folder is empty when it is removed.
    fs::RemoveFile(controlFolder_ + "/control.swf");
    fs::RemoveDir(controlFolder_);
    controlFolder_.clear();
  }
}

// Ends an earlier player first, so it also serves as a restart. On failure nothing is left running
// and error_ holds the reason.
bool BrowserPlayer::Start(const BrowserOptions& options) {
  Shut();
  error_.clear();
  width_ = options.width;
  height_ = options.height;
  if (width_ < 1 || height_ < 1 || width_ > 8192 || height_ > 8192) {
    error_ = "bad view size";
    return false;
  }
  const std::string folder =
      options.playerFolder.empty() ? ProgramFolder() + "/player" : options.playerFolder;
  std::string chromium = options.chromium;
  if (chromium.empty()) {
    const char* env = ::getenv("QOV_CHROMIUM");
    chromium = env != nullptr && *env != '\0' ? env : "/usr/bin/chromium";
  }
  int in[2], out[2];
  // The comma operator sets the text and then yields false as the result; the same form is used
  // throughout.
  if (!process::MakePipe(in)) return error_ = "no pipe", false;
  if (!process::MakePipe(out)) {
    process::CloseFd(in[0]);
    process::CloseFd(in[1]);
    return error_ = "no pipe", false;
  }
  // A driver that is gone must not end us through SIGPIPE on the next command.
  ::signal(SIGPIPE, SIG_IGN);
  process::Options o;
  o.stdinFd = in[0];
  o.stdoutFd = out[1];
  const bool started = process::Start({"node", folder + "/driver.js", chromium}, o, child_);
  // The child's ends must be closed here: while this process held out[1] open, reading out[0]
  // would not report the end of input after the driver is gone.
  process::CloseFd(in[0]);
  process::CloseFd(out[1]);
  // Both ends are stored before started is looked at, so that Shut can close them when the start
  // failed.
  toChild_ = in[1];
  fromChild_ = out[0];
  if (!started) {
    Shut();
    error_ = "node cannot be started";
    return false;
  }
  std::string ready;
  // An empty command writes nothing and only waits for the driver's first line, which tells that
  // it is ready.
  if (!Command({}, kStartMs, &ready)) {
    if (error_.empty()) error_ = "the player did not start";
    Shut();
    return false;
  }
  return true;
}

// One exchange with the driver. An "err" answer leaves the player running, while a failed write,
// the end of the pipe or a timeout shuts it down: an answer arriving late would otherwise be taken
// for that of the next command. value is written only on success.
bool BrowserPlayer::Command(const std::vector<std::string>& fields, int32_t timeoutMs,
                            std::string* value) {
  if (fromChild_ < 0) {
    // The error that shut the player down is kept, so later commands still report the first cause.
    if (error_.empty()) error_ = "the player is not running";
    return false;
  }
  if (!fields.empty()) {
    std::string line;
    for (const std::string& f : fields) {
      // Checked while the line is being built, so a refused command has sent nothing and the
      // exchange stays in step.
      if (!FieldOk(f)) return error_ = "a field holds a tab or line break", false;
      line += (line.empty() ? "" : "\t") + f;
    }
    line += '\n';
    // A pipe may take only part of a long line, so the rest is written in further rounds.
    for (size_t done = 0; done < line.size();) {
      const ssize_t n = ::write(toChild_, line.data() + done, line.size() - done);
      if (n <= 0) {
        error_ = "the player is gone";
        Shut();
        return false;
      }
      done += static_cast<size_t>(n);
    }
  }
  // One deadline for the whole answer, however many reads it takes; it starts after the command is
  // written.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t end;
  while ((end = pending_.find('\n')) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fromChild_, POLLIN, 0};
    const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
    // A signal only interrupts the wait; the time left is worked out anew from the deadline.
    if (ready < 0 && errno == EINTR) continue;
    char buf[65536];
    // The -1 stands for no data, so a timeout and a failed poll join the end of input (0) in the
    // branch below, where ready tells the timeout apart.
    const ssize_t n = ready > 0 ? ::read(fromChild_, buf, sizeof buf) : -1;
    if (n <= 0) {
      error_ = ready == 0 ? "the player did not answer in time" : "the player is gone";
      Shut();
      return false;
    }
    pending_.append(buf, static_cast<size_t>(n));
  }
  std::string line = pending_.substr(0, end);
  // Bytes after the line break stay in pending_ for the next call.
  pending_.erase(0, end + 1);
  if (line == "ok" || line.compare(0, 3, "ok ") == 0) {
    if (value != nullptr) *value = line.size() > 3 ? line.substr(3) : "";
    return true;
  }
  error_ = line.compare(0, 4, "err ") == 0 ? line.substr(4) : "unexpected answer: " + line;
  std::fprintf(stderr, "player: %s\n", error_.c_str());
  return false;
}

// Reads the movie's facts, writes a controller movie made from them and has the driver load both.
// The facts stay in facts_, where GotoLabel looks up its labels.
bool BrowserPlayer::Load(const std::string& moviePath) {
  MovieFacts& facts = facts_;
  if (!ReadMovieFacts(moviePath, facts)) return error_ = "not a movie: " + moviePath, false;
  // The folder is made once and reused by later loads, which write control.swf anew; Shut removes
  // it. mkdtemp fills in the six X's in place, so pattern then holds the real name.
  if (controlFolder_.empty()) {
    const char* tmp = ::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/qovplayerXXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return error_ = "no temporary folder", false;
    controlFolder_ = fs::FromNative(pattern);
  }
  const size_t sep = fs::LastSeparator(moviePath);
  const std::string folder = sep == std::string::npos ? "." : moviePath.substr(0, sep);
  const std::string name = fs::ToNative(sep == std::string::npos ? moviePath : moviePath.substr(sep + 1));
  // The controller names the movie by a percent-encoded URL ("a b.swf" as "a%20b.swf"), while the
  // driver gets the plain name.
  const std::vector<uint8_t> control = ControllerMovie(facts, EncodeUrlSegment(name));
  const std::string controlPath = controlFolder_ + "/control.swf";
  if (!fs::WriteFile(controlPath, std::string(control.begin(), control.end()))) {
    return error_ = "the controller movie cannot be written", false;
  }
  return Command({"load", "control", fs::ToNative(folder), name, fs::ToNative(controlPath),
                  std::to_string(width_), std::to_string(height_), ConsoleLevel()},
                 kLoadMs, nullptr);
}

// Loads without a controller movie: "-" fills the field where Load passes its path, which keeps
// the fields after it in place. No movie facts are read, so facts_ is not changed.
bool BrowserPlayer::LoadPlain(const std::string& moviePath) {
  const size_t sep = fs::LastSeparator(moviePath);
  const std::string folder = sep == std::string::npos ? "." : moviePath.substr(0, sep);
  const std::string name = sep == std::string::npos ? moviePath : moviePath.substr(sep + 1);
  return Command({"load", "plain", fs::ToNative(folder), fs::ToNative(name), "-",
                  std::to_string(width_), std::to_string(height_), ConsoleLevel()},
                 kLoadMs, nullptr);
}

bool BrowserPlayer::Visit(const std::string& url) {
  return Command({"visit", url, std::to_string(width_), std::to_string(height_)}, kLoadMs,
                 nullptr);
}

bool BrowserPlayer::Call(const std::string& target, const std::string& method,
                         const std::string& kind, const std::string& argument) {
  if (!ValidTarget(target)) return error_ = "bad target", false;
  return Command({"call", LevelPath(target), method, kind, argument}, kCommandMs, nullptr);
}

// The whole answer must be a decimal integer: "12" gives 12, while "12.5", "undefined" or an empty
// text give -1, the same as a failed command.
int32_t BrowserPlayer::GetNumber(const std::string& target, const std::string& property) {
  std::string value;
  if (!ValidTarget(target) || !Command({"get", LevelPath(target), property}, kCommandMs, &value)) {
    return -1;
  }
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  return end != value.c_str() && *end == '\0' ? static_cast<int32_t>(n) : -1;
}

bool BrowserPlayer::Stop() { return Call(".", "stop", "n", "0"); }
bool BrowserPlayer::Play() { return Call(".", "play", "n", "0"); }
bool BrowserPlayer::GotoFrame(int32_t frame) { return TGotoFrame(".", frame); }

// Frames count from 0 here and from 1 in the movie, so frame 0 is sent as gotoAndStop with 1. A
// negative frame is refused without a new error text.
bool BrowserPlayer::TGotoFrame(const std::string& target, int32_t frame) {
  if (frame < 0) return false;
  return Call(target, "gotoAndStop", "n", std::to_string(frame + 1));
}

// The label is resolved here from the facts of the last successful Load, so the movie itself is
// only ever sent a number.
bool BrowserPlayer::GotoLabel(const std::string& label) {
  const int32_t frame = LabelFrame(facts_, label);
  if (frame < 0) return error_ = "no label " + label, false;
  return GotoFrame(frame);
}

int32_t BrowserPlayer::CurrentFrame() { return TCurrentFrame("."); }

// The reverse step: _currentframe 1 becomes 0, and 0 or a failure becomes -1.
int32_t BrowserPlayer::TCurrentFrame(const std::string& target) {
  const int32_t frame = GetNumber(target, "_currentframe");
  return frame > 0 ? frame - 1 : -1;
}

// Asks the controller's own variable in level 0, so it does not go through LevelPath. The
// controller updates it on its frame ticks, so just after Play or Stop it can still tell the state
// before.
int32_t BrowserPlayer::IsPlaying() {
  std::string value;
  if (!Command({"get", "_level0", "qplaying"}, kCommandMs, &value)) return -1;
  return value == "true" ? 1 : value == "false" ? 0 : -1;
}

bool BrowserPlayer::Paint(Bitmap& out) { return PaintScaled(out, 1); }

// The answer is "width height base64", with 3 bytes a pixel. out is replaced only when the whole
// picture is right.
bool BrowserPlayer::PaintScaled(Bitmap& out, int32_t divisor) {
  std::string value;
  if (!Command({"paint", std::to_string(divisor)}, kCommandMs, &value)) return false;
  int width = 0, height = 0, used = 0;
  // %n stores how far the scan came and is not counted in the result, hence 2 for success. In "2 1
  // " followed by the data, used is 4, the first base64 character; it stays 0 when the scan stops
  // early.
  if (std::sscanf(value.c_str(), "%d %d %n", &width, &height, &used) != 2 || used <= 0) {
    return error_ = "bad picture", false;
  }
  Bitmap b;
  b.width = width;
  b.height = height;
  if (!DecodeBase64(value, static_cast<size_t>(used), b.rgb) ||
      b.rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return error_ = "bad picture", false;
  }
  out = std::move(b);
  return true;
}

bool BrowserPlayer::Click(int32_t x, int32_t y) {
  return Command({"click", std::to_string(x), std::to_string(y)}, kCommandMs, nullptr);
}

// The time limit grows by ms, so a long press does not use up the time meant for the answer.
bool BrowserPlayer::Press(int32_t x, int32_t y, int32_t ms) {
  return Command({"press", std::to_string(x), std::to_string(y), std::to_string(ms)},
                 kCommandMs + ms, nullptr);
}

bool BrowserPlayer::MouseAt(Mouse what, int32_t x, int32_t y) {
  const char* action = what == Mouse::Down ? "down" : what == Mouse::Up ? "up" : "move";
  return Command({"mouse", action, std::to_string(x), std::to_string(y)}, kCommandMs, nullptr);
}

// json is cleared first, so a failure leaves it empty rather than with an older log.
bool BrowserPlayer::ConsoleLog(std::string& json) {
  json.clear();
  return Command({"log"}, kCommandMs, &json);
}

bool BrowserPlayer::OpenedAddresses(std::string& json) {
  json.clear();
  return Command({"opened"}, kCommandMs, &json);
}

bool BrowserPlayer::Listen(int32_t ms, int32_t stepMs, std::string& json) {
  json.clear();
  return Command({"listen", std::to_string(ms), std::to_string(stepMs)}, kCommandMs + ms, &json);
}

bool BrowserPlayer::HoldClock(bool held) {
  return Command({"clock", held ? "held" : "real"}, kCommandMs, nullptr);
}

bool BrowserPlayer::Park() { return Command({"park"}, kLoadMs, nullptr); }

// Four decimals keep fractional frame times: 1000 / 24 is sent as 41.6667.
bool BrowserPlayer::Step(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", ms);
  return Command({"step", text}, kCommandMs, nullptr);
}

// Has the driver step and paint count times in one command. The pictures come back as one base64
// block, equal in size and back to back; they are added to the end of out, which is not cleared,
// and only after the block's total size has been checked.
bool BrowserPlayer::StepFrames(int32_t count, double ms, int32_t divisor,
                               std::vector<Bitmap>& out) {
  char step[32];
  std::snprintf(step, sizeof step, "%.4f", ms);
  std::string value;
  // A frame takes a step and a picture: well under a second each on a loaded machine.
  if (!Command({"frames", std::to_string(count), step, std::to_string(divisor)},
               kCommandMs + count * 1000, &value)) {
    return false;
  }
  int width = 0, height = 0, used = 0;
  std::vector<uint8_t> all;
  if (std::sscanf(value.c_str(), "%d %d %n", &width, &height, &used) != 2 || used <= 0 ||
      width <= 0 || height <= 0 || !DecodeBase64(value, static_cast<size_t>(used), all) ||
      all.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3 *
                        static_cast<size_t>(count)) {
    return error_ = "bad pictures", false;
  }
  const size_t each = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  for (int32_t i = 0; i < count; ++i) {
    Bitmap b;
    b.width = width;
    b.height = height;
    // At 2 x 1 pixels each is 6, so picture 1 takes bytes 6 to 11.
    b.rgb.assign(all.begin() + static_cast<std::ptrdiff_t>(each * static_cast<size_t>(i)),
                 all.begin() + static_cast<std::ptrdiff_t>(each * static_cast<size_t>(i + 1)));
    out.push_back(std::move(b));
  }
  return true;
}

bool BrowserPlayer::Mixed(std::string& json) {
  json.clear();
  return Command({"mixed"}, kCommandMs, &json);
}

// ---- ListPlayer ----

bool ListPlayer::Load(const std::string& moviePath) {
  // The call is recorded even if it then fails. An empty list is refused, since Goto and
  // CurrentFrame need at least one frame. A loaded movie starts playing at frame 0.
  calls_.push_back("load");
  if (failLoad_ || frames_.empty()) return false;
  loaded_ = true;
  current_ = 0;
  playing_ = true;
  return true;
}

bool ListPlayer::Stop() {
  calls_.push_back("stop");
  playing_ = false;
  return loaded_;
}

bool ListPlayer::Play() {
  calls_.push_back("play");
  playing_ = loaded_;
  return loaded_;
}

// Shared by both goto calls, which record themselves first. A frame past the end becomes the last
// one: with 5 frames, 9 becomes 4. The moves_ pairs then redirect it in turn, so a pair can pick
// up where an earlier one led: 4 to 1 followed by 1 to 2 ends at 2. Their targets are not clamped,
// so they must be valid frames.
bool ListPlayer::Goto(int32_t frame) {
  if (!loaded_ || frame < 0) return false;
  current_ = std::min<int32_t>(frame, static_cast<int32_t>(frames_.size()) - 1);
  for (const auto& [from, to] : moves_) {
    if (from == current_) current_ = to;
  }
  playing_ = false;
  return true;
}

bool ListPlayer::GotoFrame(int32_t frame) {
  calls_.push_back("goto " + std::to_string(frame));
  return Goto(frame);
}

// The target is only recorded; there is one timeline for all targets.
bool ListPlayer::TGotoFrame(const std::string& target, int32_t frame) {
  calls_.push_back("tgoto " + target + " " + std::to_string(frame));
  return Goto(frame);
}

// While playing, each query is also a tick: it returns the present frame and then moves on,
// wrapping at the end, so 3 frames give 0, 1, 2, 0. Reaching a frame in stops_ ends the playing
// there.
int32_t ListPlayer::CurrentFrame() {
  if (!loaded_) return -1;
  const int32_t now = current_;
  if (playing_) {
    current_ = (current_ + 1) % static_cast<int32_t>(frames_.size());
    if (std::find(stops_.begin(), stops_.end(), current_) != stops_.end()) playing_ = false;
  }
  return now;
}

// Unlike CurrentFrame, this does not advance the movie.
int32_t ListPlayer::TCurrentFrame(const std::string& target) { return loaded_ ? current_ : -1; }

int32_t ListPlayer::IsPlaying() { return loaded_ ? (playing_ ? 1 : 0) : -1; }

bool ListPlayer::Paint(Bitmap& out) {
  calls_.push_back("paint");
  if (!loaded_) return false;
  out = frames_[static_cast<size_t>(current_)];
  return true;
}

}  // namespace platform::player
