// Pictures converted ahead of the slide flow on a few worker threads. A worker writes beside each
// of a conversion's targets under a name of its own; the flow takes the result when it reaches
// the conversion's line and only then renames the files into place, so every file appears when
// and as it would without workers. A request that differs from the one foreseen, or a source
// changed since a worker read it, is converted by the flow itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/input/exportpages.h"
#include "platform/fs.h"

namespace driver {

// What a conversion hands back: the converter's result, its other values (sizes, flags) and the
// log lines it made, which the flow writes in order (a worker never writes the log).
struct PictureOutcome {
  int32_t rc = 1;
  std::vector<int32_t> values;
  std::vector<std::string> log;
};

// A conversion whose inputs are all known from the description lines: the same request made
// twice converts to the same bytes.
struct PictureRequest {
  // Converts writing request.targets[i] to targets[i] (the flow passes request.targets).
  using Run = PictureOutcome (*)(const PictureRequest& request,
                                 const std::vector<std::string>& targets);
  Run run = nullptr;
  std::vector<std::string> sources;  // the files it reads
  std::vector<std::string> targets;  // the files it may write
  std::vector<std::string> texts;    // its other inputs
  std::vector<int64_t> numbers;
  HelperDllEntries entries;  // the converter as bound when the request was made
  bool operator==(const PictureRequest&) const = default;
};

// A request foreseen at a description line; its work begins `span` lines earlier (a shape block
// from its SHAPE line), where the flow may ask whether it is held (PicturesAhead::Holds).
struct ForeseenPicture {
  PictureRequest request;
  uint64_t span = 0;
};

// A worker's result taken by the flow: temps[i] holds what it wrote for request.targets[i]
// ("" once placed or removed).
struct TakenPicture {
  PictureOutcome outcome;
  std::vector<std::string> temps;
};

// The number of workers: QOV_PICTURE_WORKERS when set (0 turns them off, at most 8), else the
// machine's cores, at most 8.
uint32_t PictureWorkerCount();

// Target i of a taken result renamed into place; false when the worker wrote none or the
// rename failed (what it wrote is then removed).
bool PlacePicture(TakenPicture& taken, const PictureRequest& request, size_t i);
// The targets `which` renamed into place, each tried: true when every one was placed.
bool PlacePictures(TakenPicture& taken, const PictureRequest& request,
                   std::span<const size_t> which);
// Removes what a taken result still holds.
void DiscardPicture(TakenPicture& taken);

class PicturesAhead {
 public:
  // The request a description line will make, if any (called on the flow's thread, line by line
  // in order: it may keep what earlier lines said).
  using Foresee = std::function<std::optional<ForeseenPicture>(std::string_view line)>;

  PicturesAhead() = default;
  PicturesAhead(const PicturesAhead&) = delete;
  PicturesAhead& operator=(const PicturesAhead&) = delete;
  ~PicturesAhead() { Stop(); }

  // Reads the description file ahead of the flow with its own reader from after the flow's line
  // `flowLine`; no workers: nothing.
  void Start(const std::string& descriptionPath, uint32_t workers, Foresee foresee,
             uint64_t flowLine = 0);
  bool Running() const { return !threads_.empty(); }
  // The conversion of request made by the flow's line number `line` (1 = first line), every
  // target in place: the worker's outcome when it serves, else the flow converts it itself.
  PictureOutcome Convert(const PictureRequest& request, uint64_t line);
  // The worker's result for the request of line `line` when it serves (converted from sources
  // unchanged since); nothing when the flow must convert itself. The caller places what it
  // uses and discards the rest.
  std::optional<TakenPicture> Take(const PictureRequest& request, uint64_t line);
  // Whether a conversion whose work begins at the flow's line `line` waits to be taken.
  bool Holds(uint64_t line);
  // Stops the workers (each ends the picture it converts) and removes what no one took.
  void Stop();

 private:
  enum class State { Queued, Running, Done };
  struct Job {
    PictureRequest request;
    uint64_t line = 0;
    uint64_t firstLine = 0;
    std::vector<std::string> temps;
    State state = State::Queued;
    PictureOutcome outcome;
    std::vector<platform::fs::FileStamp> sources;
    bool steady = true;  // no source changed while the worker read it
  };

  void Work();
  void ReadAhead(uint64_t flowLine);
  void Drop(std::unique_lock<std::mutex>& lock, std::shared_ptr<Job> job);

  std::unique_ptr<pagescan::LineReader> reader_;
  uint64_t readerLine_ = 0;
  Foresee foresee_;
  size_t lookahead_ = 0;
  uint64_t serial_ = 0;

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Job>> jobs_;  // in line order, not yet taken
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace driver
