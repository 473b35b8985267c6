#include "engine/slides/picturesahead.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/input/descriptionlines.h"

namespace driver {
namespace fs = platform::fs;

namespace {

constexpr uint32_t kMaxWorkers = 8;
// Pictures converted ahead per worker: enough to keep every worker busy while the flow writes,
// few enough that the files waiting for the flow stay a handful.
constexpr size_t kAheadPerWorker = 2;

}  // namespace

uint32_t PictureWorkerCount() {
  if (const char* text = std::getenv("QOV_PICTURE_WORKERS"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (end != nullptr && *end == '\0') return static_cast<uint32_t>(std::min<unsigned long>(n, kMaxWorkers));
  }
  return std::min(std::thread::hardware_concurrency(), kMaxWorkers);
}

void PicturesAhead::Start(const std::string& descriptionPath, uint32_t workers, Foresee foresee) {
  if (workers == 0 || Running()) return;
  reader_ = std::make_unique<pagescan::LineReader>(kLineBytes + 1);
  if (!reader_->Open(descriptionPath)) {
    reader_.reset();
    return;
  }
  foresee_ = std::move(foresee);
  lookahead_ = workers * kAheadPerWorker;
  stopping_ = false;
  for (uint32_t i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  ReadAhead();
}

int32_t PicturesAhead::Run(const PictureRequest& r, const std::string& target) {
  if (r.convert == nullptr) return 1;
  return r.convert(r.source.c_str(), target.c_str(), r.width, r.height, r.quality, r.mode);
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
    // The source as it was read: the flow converts it again if it has changed since.
    job->source = fs::StampOf(job->request.source);
    job->result = Run(job->request, job->temp);
    if (fs::StampOf(job->request.source) != job->source) job->source = fs::FileStamp{};
    lock.lock();
    job->state = State::Done;
    changed_.notify_all();
  }
}

// Adds the requests of the lines after the reader's until enough wait ahead of the flow.
void PicturesAhead::ReadAhead() {
  std::string line;
  while (reader_ && jobs_.size() < lookahead_) {
    if (!reader_->Next(line)) {
      reader_.reset();
      break;
    }
    ++readerLine_;
    std::optional<PictureRequest> request = foresee_(line);
    if (!request) continue;
    auto job = std::make_shared<Job>();
    job->request = std::move(*request);
    job->line = readerLine_;
    job->temp = job->request.target + "~ahead" + std::to_string(++serial_);
    std::lock_guard<std::mutex> hold(lock_);
    jobs_.push_back(std::move(job));
    changed_.notify_all();
  }
}

// A job no one will take: once no worker holds it, what it wrote goes.
void PicturesAhead::Drop(std::unique_lock<std::mutex>& lock, std::shared_ptr<Job> job) {
  changed_.wait(lock, [&] { return job->state != State::Running; });
  if (job->state == State::Done) fs::RemoveFile(job->temp);
}

int32_t PicturesAhead::Convert(const PictureRequest& request, uint64_t line) {
  if (!Running()) return Run(request, request.target);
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
  ReadAhead();
  if (!job) return Run(request, request.target);
  std::unique_lock<std::mutex> lock(lock_);
  if (job->state == State::Queued) {
    // No worker has reached it: the flow converts it in place.
    job->state = State::Done;
    lock.unlock();
    return Run(request, request.target);
  }
  changed_.wait(lock, [&] { return job->state == State::Done; });
  lock.unlock();
  const bool fresh = job->source.size >= 0 && fs::StampOf(request.source) == job->source;
  if (job->result == 0 && fresh && fs::Rename(job->temp, request.target)) return 0;
  fs::RemoveFile(job->temp);
  return Run(request, request.target);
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
    if (job->state == State::Done) fs::RemoveFile(job->temp);
  }
  jobs_.clear();
  reader_.reset();
}

}  // namespace driver
