#include "engine/slides/picturesahead.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "engine/core/utils.h"
#include "engine/input/descriptionlines.h"

namespace driver {
namespace fs = platform::fs;

namespace {

constexpr uint32_t kMaxWorkers = 8;
// Conversions ahead per worker: enough to keep every worker busy while the flow writes, few
// enough that the files waiting for the flow stay a handful.
constexpr size_t kAheadPerWorker = 2;

std::vector<fs::FileStamp> StampsOf(const std::vector<std::string>& files) {
  std::vector<fs::FileStamp> stamps;
  stamps.reserve(files.size());
  for (const std::string& file : files) stamps.push_back(fs::StampOf(file));
  return stamps;
}

void RemoveTemps(const std::vector<std::string>& temps) {
  for (const std::string& temp : temps) {
    if (!temp.empty()) fs::RemoveFile(temp);
  }
}

}  // namespace

uint32_t PictureWorkerCount() {
  if (const char* text = std::getenv("QOV_PICTURE_WORKERS"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (end != nullptr && *end == '\0')
      return static_cast<uint32_t>(std::min<unsigned long>(n, kMaxWorkers));
  }
  return std::min(std::thread::hardware_concurrency(), kMaxWorkers);
}

bool PlacePicture(TakenPicture& taken, const PictureRequest& request, size_t i) {
  if (i >= taken.temps.size() || taken.temps[i].empty()) return false;
  const std::string temp = std::move(taken.temps[i]);
  taken.temps[i].clear();
  if (FileExists(temp) == 0) return false;
  if (fs::Rename(temp, request.targets[i])) return true;
  fs::RemoveFile(temp);
  return false;
}

bool PlacePictures(TakenPicture& taken, const PictureRequest& request,
                   std::span<const size_t> which) {
  bool placed = true;
  for (size_t i : which) placed = PlacePicture(taken, request, i) && placed;
  return placed;
}

void DiscardPicture(TakenPicture& taken) {
  RemoveTemps(taken.temps);
  for (std::string& temp : taken.temps) temp.clear();
}

void PicturesAhead::Start(const std::string& descriptionPath, uint32_t workers, Foresee foresee,
                          uint64_t flowLine) {
  if (workers == 0 || Running()) return;
  reader_ = std::make_unique<pagescan::LineReader>(kLineBytes + 1);
  if (!reader_->Open(descriptionPath)) {
    reader_.reset();
    return;
  }
  foresee_ = std::move(foresee);
  lookahead_ = workers * kAheadPerWorker;
  readerLine_ = 0;
  stopping_ = false;
  for (uint32_t i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  ReadAhead(flowLine);
}

void PicturesAhead::Work() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    auto next = std::find_if(jobs_.begin(), jobs_.end(),
                             [](const auto& job) { return job->state == State::Queued; });
    if (stopping_) return;
    if (next == jobs_.end()) {
      changed_.wait(lock);
      continue;
    }
    std::shared_ptr<Job> job = *next;
    job->state = State::Running;
    lock.unlock();
    // The sources as they were read: the flow converts again if one has changed since.
    job->sources = StampsOf(job->request.sources);
    try {
      job->outcome = job->request.run(job->request, job->temps);
    } catch (...) {
      // Left to the flow, which converts it again and meets the failure where it is reported.
      job->outcome = PictureOutcome{};
    }
    job->steady = StampsOf(job->request.sources) == job->sources;
    lock.lock();
    job->state = State::Done;
    changed_.notify_all();
  }
}

// Adds the requests of the lines after the reader's until enough wait ahead of the flow. A
// conversion whose work would begin at or before the flow's line comes too late: the flow has
// begun it itself.
void PicturesAhead::ReadAhead(uint64_t flowLine) {
  std::string line;
  while (reader_ && jobs_.size() < lookahead_) {
    if (!reader_->Next(line)) {
      reader_.reset();
      break;
    }
    ++readerLine_;
    std::optional<ForeseenPicture> foreseen = foresee_(line);
    if (!foreseen || foreseen->request.run == nullptr || foreseen->span >= readerLine_ ||
        readerLine_ - foreseen->span <= flowLine) {
      continue;
    }
    auto job = std::make_shared<Job>();
    job->request = std::move(foreseen->request);
    job->line = readerLine_;
    job->firstLine = readerLine_ - foreseen->span;
    const std::string tag = "~ahead" + std::to_string(++serial_);
    for (const std::string& target : job->request.targets) job->temps.push_back(target + tag);
    std::lock_guard<std::mutex> hold(lock_);
    jobs_.push_back(std::move(job));
    changed_.notify_all();
  }
}

// A job no one will take: once no worker holds it, what it wrote goes.
void PicturesAhead::Drop(std::unique_lock<std::mutex>& lock, std::shared_ptr<Job> job) {
  changed_.wait(lock, [&] { return job->state != State::Running; });
  if (job->state == State::Done) RemoveTemps(job->temps);
}

bool PicturesAhead::Holds(uint64_t line) {
  if (!Running()) return false;
  std::lock_guard<std::mutex> hold(lock_);
  return std::any_of(jobs_.begin(), jobs_.end(),
                     [line](const auto& job) { return job->firstLine == line; });
}

std::optional<TakenPicture> PicturesAhead::Take(const PictureRequest& request, uint64_t line) {
  if (!Running()) return std::nullopt;
  // Lines the flow has passed lose their jobs; then the reader looks further ahead.
  std::shared_ptr<Job> job;
  {
    std::unique_lock<std::mutex> lock(lock_);
    while (!jobs_.empty() && jobs_.front()->line <= line) {
      std::shared_ptr<Job> front = std::move(jobs_.front());
      jobs_.pop_front();
      if (front->line == line && front->request == request) {
        job = std::move(front);
      } else {
        Drop(lock, std::move(front));
      }
    }
  }
  ReadAhead(line);
  if (!job) return std::nullopt;
  std::unique_lock<std::mutex> lock(lock_);
  if (job->state == State::Queued) {
    // No worker has reached it: the flow converts it in place.
    job->state = State::Done;
    return std::nullopt;
  }
  changed_.wait(lock, [&] { return job->state == State::Done; });
  lock.unlock();
  if (!job->steady || StampsOf(request.sources) != job->sources) {
    RemoveTemps(job->temps);
    return std::nullopt;
  }
  return TakenPicture{std::move(job->outcome), std::move(job->temps)};
}

PictureOutcome PicturesAhead::Convert(const PictureRequest& request, uint64_t line) {
  std::optional<TakenPicture> taken = Take(request, line);
  if (taken && taken->outcome.rc == 0) {
    std::vector<size_t> all(request.targets.size());
    std::iota(all.begin(), all.end(), size_t{0});
    if (PlacePictures(*taken, request, all)) return std::move(taken->outcome);
  }
  if (taken) DiscardPicture(*taken);
  return request.run(request, request.targets);
}

void PicturesAhead::Stop() {
  if (!Running()) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    changed_.notify_all();
  }
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  for (const std::shared_ptr<Job>& job : jobs_) {
    if (job->state == State::Done) RemoveTemps(job->temps);
  }
  jobs_.clear();
  reader_.reset();
}

}  // namespace driver
