// Pictures converted ahead of the slide flow on a few worker threads. A worker writes beside the
// picture's target under a name of its own; the flow takes the result when it reaches the
// picture's line and only then renames it into place, so every file appears when and as it
// would without workers. A request that differs from the one foreseen, or a source changed
// since a worker read it, is converted by the flow itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/assembly/picconvert.h"
#include "engine/input/exportpages.h"
#include "platform/fs.h"

namespace driver {

// A JPEG converted to a size and quality by the converter's jpegresize entry.
struct PictureRequest {
  std::string source;
  std::string target;
  int32_t width = 0;
  int32_t height = 0;
  int32_t quality = 0;
  int32_t mode = 0;
  JpegResizeEntry convert = nullptr;
  bool operator==(const PictureRequest&) const = default;
};

// The number of workers: QOV_PICTURE_WORKERS when set (0 turns them off, at most 8), else the
// machine's cores, at most 8.
uint32_t PictureWorkerCount();

class PicturesAhead {
 public:
  // The request a description line will make, if any (called on the flow's thread).
  using Foresee = std::function<std::optional<PictureRequest>(std::string_view line)>;

  PicturesAhead() = default;
  PicturesAhead(const PicturesAhead&) = delete;
  PicturesAhead& operator=(const PicturesAhead&) = delete;
  ~PicturesAhead() { Stop(); }

  // Reads the description file ahead of the flow with its own reader; no workers: nothing.
  void Start(const std::string& descriptionPath, uint32_t workers, Foresee foresee);
  bool Running() const { return !threads_.empty(); }
  // The conversion of request made by the flow's line number `line` (1 = first line): the
  // converter's result.
  int32_t Convert(const PictureRequest& request, uint64_t line);
  // Stops the workers (each ends the picture it converts) and removes what no one took.
  void Stop();

 private:
  enum class State { Queued, Running, Done };
  struct Job {
    PictureRequest request;
    uint64_t line = 0;
    std::string temp;
    State state = State::Queued;
    int32_t result = 1;
    platform::fs::FileStamp source;
  };

  void Work();
  void ReadAhead();
  void Drop(std::unique_lock<std::mutex>& lock, std::shared_ptr<Job> job);
  static int32_t Run(const PictureRequest& r, const std::string& target);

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
