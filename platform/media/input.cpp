/*
 * Lets the demuxer read through fs::File instead of opening the path itself. Open ties file, I/O
 * context and format context together, and the callbacks get the file back through the opaque
 * pointer. That pointer is the address of a member, so the object must stay in place while the
 * demuxer lives.
 */
#include "platform/media/input.h"

#include <cerrno>
#include <cstdio>

extern "C" {
#include <libavutil/mem.h>
}

namespace platform::media {
namespace {

constexpr int kBufferSize = 65536;

int ReadPacket(void* opaque, uint8_t* buf, int size) {
  const size_t n = static_cast<fs::File*>(opaque)->Read(buf, static_cast<size_t>(size));
  // The library expects an end-of-file code, not a count of 0, when no bytes are left.
  return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

int64_t SeekTo(void* opaque, int64_t offset, int whence) {
  fs::File& file = *static_cast<fs::File*>(opaque);
  // AVSEEK_SIZE is a question about the length and must not move the position. AVSEEK_FORCE is a
  // flag mixed into whence and is masked off before the seek.
  if (whence == AVSEEK_SIZE) return file.Size();
  if (!file.Seek(offset, whence & ~AVSEEK_FORCE)) return AVERROR(EINVAL);
  return file.Tell();
}

}  // namespace

MediaInput::~MediaInput() {
  // The demuxer goes first because it may still use the I/O context while closing. The buffer is
  // freed through io_ since the library may have replaced the one given to it.
  avformat_close_input(&format_);
  if (io_ != nullptr) av_freep(&io_->buffer);
  avio_context_free(&io_);
}

int MediaInput::Open(const std::string& ansiPath) {
  if (!file_.Open(ansiPath, fs::File::Mode::Read)) return AVERROR(EINVAL);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  if (buffer == nullptr) return AVERROR(ENOMEM);
  io_ = avio_alloc_context(buffer, kBufferSize, 0, &file_, &ReadPacket, nullptr, &SeekTo);
  if (io_ == nullptr) {
    // The context never took the buffer over, so it is freed here; after success the destructor
    // finds it through io_.
    av_free(buffer);
    return AVERROR(ENOMEM);
  }
  format_ = avformat_alloc_context();
  if (format_ == nullptr) return AVERROR(ENOMEM);
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure the demuxer frees the context it was given.
  return avformat_open_input(&format_, fs::ToNative(ansiPath).c_str(), nullptr, nullptr);
}

}  // namespace platform::media
