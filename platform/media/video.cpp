/*
 * Reads pictures and sound from media files and writes new ones through the FFmpeg libraries. Both
 * readers sit on Decoding, which turns packets of one stream into frames; VideoReader then scales
 * a frame into the caller's pixel layout, and AudioReader resamples it to interleaved 16-bit
 * values. MediaWriter runs the other way: it converts input to the encoder's format, encodes it
 * and interleaves the packets into a temporary file. A writer must be opened, fed and then
 * finished, as Finish flushes the encoders and moves the file to its final name.
 */
#include "platform/media/video.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/fs.h"
#include "platform/media/input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform::media {
namespace {

// Unit of the times given out by the readers: 10,000,000 to the second.
constexpr AVRational kHundredNs{1, 10000000};

// FFmpeg's own chatter stays off the console; failures come back as error texts.
void QuietLibraries() {
  // A function-local static is initialised once, even with several threads, so later calls do not
  // set the process-wide log level again.
  static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
  (void)quiet;
}

struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;

// The demuxer and the decoder of one stream of one type: packets in, frames out.
struct Decoding {
  // Declared first and so destroyed last: the codec, packet and frame are gone before the demuxer
  // closes.
  MediaInput input;
  AVFormatContext* format = nullptr;  // the input's
  CodecPtr codec;
  int stream = -1;
  // Either allocation can fail without a throw; Open tests both before it uses them.
  PacketPtr packet{av_packet_alloc()};
  FramePtr frame{av_frame_alloc()};
  bool drained = false;  // the demuxer is at its end and the decoder was told so
  std::string error;

  // Opens the file, lets the library probe its streams, picks one of the wanted type and opens a
  // decoder for it. On failure error holds the reason, and the object may be left half open, so
  // callers test codec before they decode.
  bool Open(const std::string& ansiPath, AVMediaType type) {
    QuietLibraries();
    if (!packet || !frame) {
      error = "cannot open " + ansiPath;
      return false;
    }
    int rc = input.Open(ansiPath);
    if (rc < 0) {
      error = ErrorText(rc);
      return false;
    }
    format = input.format();
    rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) {
      error = ErrorText(rc);
      return false;
    }
    const AVCodec* decoder = nullptr;
    // The library chooses the stream it rates best of this type, which need not be the first, and
    // names the decoder for it.
    stream = av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) {
      error = stream < 0 ? ErrorText(stream) : "no decoder";
      // A failed search returns an error code in place of an index; -1 keeps that code from
      // staying behind as a stream number.
      stream = -1;
      return false;
    }
    codec.reset(avcodec_alloc_context3(decoder));
    if (!codec) {
      error = "no memory";
      return false;
    }
    rc = avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar);
    if (rc >= 0) rc = avcodec_open2(codec.get(), decoder, nullptr);
    if (rc < 0) {
      error = ErrorText(rc);
      return false;
    }
    return true;
  }

  // The next decoded frame into `frame`; false at the end or on an error.
  bool NextFrame() {
    // Asks the decoder for a frame first and feeds it a packet just when it wants more. One packet
    // may give no frame or several, so the loop runs until a frame, the end or an error comes.
    for (;;) {
      const int got = avcodec_receive_frame(codec.get(), frame.get());
      if (got == 0) return true;
      if (got == AVERROR_EOF) return false;
      if (got != AVERROR(EAGAIN)) {
        error = ErrorText(got);
        return false;
      }
      // After the flush there is nothing left to feed, so a decoder still asking for input would
      // otherwise keep the loop turning.
      if (drained) return false;
      int rc = av_read_frame(format, packet.get());
      if (rc < 0) {
        // A read error is recorded but handled like the end of the file: the decoder is flushed,
        // so frames it still holds are delivered before false is returned.
        if (rc != AVERROR_EOF) error = ErrorText(rc);
        drained = true;
        avcodec_send_packet(codec.get(), nullptr);
        continue;
      }
      // Packets of other streams are dropped, but are unreferenced below all the same, since the
      // packet object is reused.
      if (packet->stream_index == stream) {
        rc = avcodec_send_packet(codec.get(), packet.get());
        // A damaged packet is skipped; the decoder goes on with the next one.
        (void)rc;
      }
      av_packet_unref(packet.get());
    }
  }

  // Time of the current frame in 100 ns units, from the decoder's best estimate or else the raw
  // timestamp; a frame with neither gets 0. It must be called before the frame is unreferenced.
  int64_t FrameTime() const {
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = frame->pts;
    if (pts == AV_NOPTS_VALUE) return 0;
    const AVStream* s = format->streams[stream];
    int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    // Times count from the file's start; a stream starting late keeps its offset.
    if (format->start_time != AV_NOPTS_VALUE) {
      // The file's start is in microseconds and is brought to the stream's time base before the
      // two are compared. If the file starts at 0 and the stream at 0.5 s, start is 0 and the
      // first frame keeps the time 5,000,000; if both start at 1.4 s, it gets 0.
      const int64_t fileStart = av_rescale_q(format->start_time, AV_TIME_BASE_Q, s->time_base);
      start = std::min(start, fileStart);
    }
    return av_rescale_q(pts - start, s->time_base, kHundredNs);
  }
};

// The row direction is not part of the pixel format; Next handles it with a negative stride.
AVPixelFormat PixelFormatOf(Layout layout) {
  return layout == Layout::Bgr24TopDown || layout == Layout::Bgr24BottomUp ? AV_PIX_FMT_BGR24
                                                                           : AV_PIX_FMT_BGRA;
}

bool BottomUp(Layout layout) {
  return layout == Layout::Bgr24BottomUp || layout == Layout::Bgra32BottomUp;
}

}  // namespace

// The buffer starts zeroed, and for a code the library does not know av_strerror still writes a
// generic text.
std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Bytes from one row to the next. Bottom-up 24-bit rows are padded to a multiple of 4 as in a BMP,
// top-down ones are packed: width 5 gives 16 and 15. A negative width counts as 0.
size_t RowBytes(Layout layout, int32_t width) {
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  switch (layout) {
    case Layout::Bgr24TopDown:
      return w * 3;
    case Layout::Bgr24BottomUp:
      return (w * 3 + 3) / 4 * 4;
    default:
      return w * 4;
  }
}

// The 14-byte file header and the 40-byte info header, so the pixels start at 54. Fields not set
// stay 0, which means uncompressed. A 640 by 480 picture of 24 bits has 921600 image bytes and a
// file size field of 921654.
std::string BmpHeader(int32_t width, int32_t height, int32_t bitCount, size_t imageBytes) {
  std::string h(54, '\0');
  auto put = [&h](size_t at, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) h[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  h[0] = 'B';
  h[1] = 'M';
  put(2, static_cast<uint32_t>(imageBytes + 54), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, static_cast<uint32_t>(bitCount), 2);
  return h;
}

// Takes the same encoder names that MediaWriter::Open looks up, so a caller can test one
// beforehand.
bool HasEncoder(const std::string& name) {
  return avcodec_find_encoder_by_name(name.c_str()) != nullptr;
}

// ---- VideoReader ----

struct VideoReader::Impl {
  Decoding d;
  // Owned here and reused from picture to picture; freeing a null one is harmless.
  SwsContext* scale = nullptr;
  ~Impl() { sws_freeContext(scale); }
};

VideoReader::VideoReader() : impl_(std::make_unique<Impl>()) {}
VideoReader::~VideoReader() = default;

bool VideoReader::Open(const std::string& ansiPath) {
  // A fresh Impl drops the earlier file, its decoder and its error text, so a reader can be opened
  // again.
  impl_ = std::make_unique<Impl>();
  if (!impl_->d.Open(ansiPath, AVMEDIA_TYPE_VIDEO)) return false;
  if (width() <= 0 || height() <= 0) {
    impl_->d.error = "no picture size";
    return false;
  }
  return true;
}

int32_t VideoReader::width() const { return impl_->d.codec ? impl_->d.codec->width : 0; }
int32_t VideoReader::height() const { return impl_->d.codec ? impl_->d.codec->height : 0; }

int64_t VideoReader::duration() const {
  const Decoding& d = impl_->d;
  if (!d.format) return 0;
  const AVStream* s = d.format->streams[d.stream];
  // The container's duration is preferred and counts in microseconds, so 2,500,000 becomes
  // 25,000,000. The stream's own one is in its time base. 0 means that neither is known.
  if (d.format->duration > 0) return av_rescale_q(d.format->duration, AV_TIME_BASE_Q, kHundredNs);
  if (s->duration > 0) return av_rescale_q(s->duration, s->time_base, kHundredNs);
  return 0;
}

const std::string& VideoReader::error() const { return impl_->d.error; }

// Decodes one frame and converts it straight into out.pixels. A width or height of 0 or less takes
// the frame's own, each by itself, so giving just one of them changes the proportions. False at
// the end leaves out untouched.
bool VideoReader::Next(Picture& out, Layout layout, int32_t width, int32_t height) {
  Decoding& d = impl_->d;
  if (!d.codec || !d.NextFrame()) return false;
  const AVFrame* f = d.frame.get();
  const int32_t w = width > 0 ? width : f->width;
  const int32_t h = height > 0 ? height : f->height;
  if (w <= 0 || h <= 0 || f->width <= 0 || f->height <= 0) {
    d.error = "empty picture";
    return false;
  }
  // Keeps the context while sizes and formats stay the same, and replaces it when the frame or the
  // requested layout changes. It may free the old context, so the result must be stored back even
  // when it is null.
  impl_->scale =
      sws_getCachedContext(impl_->scale, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                           w, h, PixelFormatOf(layout), SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (impl_->scale == nullptr) {
    d.error = "no picture conversion";
    return false;
  }
  const size_t row = RowBytes(layout, w);
  out.width = w;
  out.height = h;
  out.time = d.FrameTime();
  // Zeroing also gives the padding bytes at the end of a row a fixed value, as the scaler writes
  // pixels and not padding.
  out.pixels.assign(row * static_cast<size_t>(h), 0);
  uint8_t* planes[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {static_cast<int>(row), 0, 0, 0};
  if (BottomUp(layout)) {
    // The scaler writes its first row at the last row of the buffer and steps backwards. With rows
    // of 16 bytes and height 3 it starts at byte 32 and moves by -16.
    planes[0] = out.pixels.data() + row * static_cast<size_t>(h - 1);
    strides[0] = -static_cast<int>(row);
  }
  sws_scale(impl_->scale, f->data, f->linesize, 0, f->height, planes, strides);
  av_frame_unref(d.frame.get());
  return true;
}

bool ReadPicture(const std::string& ansiPath, int32_t width, int32_t height, Layout layout,
                 Picture& out, std::string* error) {
  VideoReader reader;
  if (reader.Open(ansiPath) && reader.Next(out, layout, width, height)) return true;
  // A file that opens but ends before its first frame leaves no error text, so a plain one is put
  // in.
  if (error != nullptr) *error = reader.error().empty() ? "no picture" : reader.error();
  return false;
}

// ---- AudioReader ----

struct AudioReader::Impl {
  Decoding d;
  SwrContext* resample = nullptr;
  int32_t rate = 0;
  int32_t channels = 0;
  // Set once the decoder has no more frames; from then on Next passes null input to draw out what
  // the resampler still holds.
  bool flushed = false;
  ~Impl() { swr_free(&resample); }
};

AudioReader::AudioReader() : impl_(std::make_unique<Impl>()) {}
AudioReader::~AudioReader() = default;

bool AudioReader::Open(const std::string& ansiPath, int32_t rate, int32_t channels) {
  impl_ = std::make_unique<Impl>();
  Impl& m = *impl_;
  if (!m.d.Open(ansiPath, AVMEDIA_TYPE_AUDIO)) return false;
  AVCodecContext* c = m.d.codec.get();
  if (c->sample_rate <= 0 || c->ch_layout.nb_channels <= 0) {
    m.d.error = "no sound format";
    return false;
  }
  m.rate = rate > 0 ? rate : c->sample_rate;
  // More than two source channels are mixed down to two unless the caller asks for a count.
  m.channels = channels > 0 ? channels : std::min(c->ch_layout.nb_channels, 2);
  AVChannelLayout in = c->ch_layout;
  AVChannelLayout inDefault;
  // A layout that states a count but no speaker positions is replaced by the default one for that
  // count, so the resampler knows how to mix.
  if (in.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&inDefault, c->ch_layout.nb_channels);
    in = inDefault;
  }
  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, m.channels);
  const int rc = swr_alloc_set_opts2(&m.resample, &outLayout, AV_SAMPLE_FMT_S16, m.rate, &in,
                                     c->sample_fmt, c->sample_rate, 0, nullptr);
  if (rc < 0 || swr_init(m.resample) < 0) {
    m.d.error = "no sound conversion";
    return false;
  }
  return true;
}

int32_t AudioReader::rate() const { return impl_->rate; }
int32_t AudioReader::channels() const { return impl_->channels; }
const std::string& AudioReader::error() const { return impl_->d.error; }

// Gives one block of samples whose length varies with the codec. The loop goes on while a frame
// yields nothing, as the resampler may hold back its first input, and a true return means at least
// one sample.
bool AudioReader::Next(std::vector<int16_t>& samples) {
  Impl& m = *impl_;
  if (!m.d.codec || m.resample == nullptr) return false;
  samples.clear();
  while (samples.empty()) {
    const AVFrame* f = nullptr;
    if (!m.flushed) {
      if (m.d.NextFrame()) {
        f = m.d.frame.get();
      } else {
        m.flushed = true;
      }
    }
    const int inCount = f != nullptr ? f->nb_samples : 0;
    // An upper bound for this input plus what is buffered; the vector is cut to the real count
    // after the conversion.
    const int room = swr_get_out_samples(m.resample, inCount);
    if (room <= 0) {
      // The frame is released on this path too, before the loop fetches the next one.
      if (f != nullptr) av_frame_unref(m.d.frame.get());
      if (m.flushed) return false;
      continue;
    }
    samples.resize(static_cast<size_t>(room) * static_cast<size_t>(m.channels));
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(samples.data())};
    const int made = swr_convert(
        m.resample, outPlanes, room,
        f != nullptr ? const_cast<const uint8_t**>(f->extended_data) : nullptr, inCount);
    if (f != nullptr) av_frame_unref(m.d.frame.get());
    // A conversion error counts as no samples: the loop moves on to the next frame, or ends if the
    // flush has begun.
    samples.resize(made > 0 ? static_cast<size_t>(made) * static_cast<size_t>(m.channels) : 0);
    if (samples.empty() && m.flushed) return false;
  }
  return true;
}

// ---- MediaWriter ----

struct MediaWriter::Impl {
  AVFormatContext* format = nullptr;
  CodecPtr video;
  CodecPtr audio;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  FramePtr videoFrame;
  FramePtr audioFrame;
  PacketPtr packet{av_packet_alloc()};
  SwsContext* scale = nullptr;
  SwrContext* resample = nullptr;
  // Both counters are in ticks of their encoder's time base: pictures for video, samples per
  // channel for audio.
  int64_t videoPts = 0;
  int64_t audioPts = 0;
  std::vector<int16_t> pending;  // samples waiting for a whole encoder frame
  int32_t channels = 0;
  std::string path;
  // Where the data goes until Finish renames it. Empty means there is no file for the destructor
  // to remove.
  std::string tempPath;
  bool headerWritten = false;
  bool finished = false;
  std::string error;

  // The output is closed before the format context that points to it is freed, and the temporary
  // file is removed last. A writer dropped or reopened before Finish succeeds thus leaves no
  // partial file.
  ~Impl() {
    sws_freeContext(scale);
    swr_free(&resample);
    if (format != nullptr) {
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    if (!finished && !tempPath.empty()) fs::RemoveFile(tempPath);
  }

  // Returns false so that a caller can record the error and leave in one statement.
  bool Fail(const std::string& text) {
    error = text;
    return false;
  }

  // Moves the finished packets of one encoder into the file. Needing more input and being at the
  // end both count as success.
  bool Drain(AVCodecContext* c, AVStream* s) {
    for (;;) {
      const int rc = avcodec_receive_packet(c, packet.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return Fail(ErrorText(rc));
      // The muxer may have chosen another time base for the stream when the header was written, so
      // timestamps are converted from the encoder's units here.
      av_packet_rescale_ts(packet.get(), c->time_base, s->time_base);
      packet->stream_index = s->index;
      const int wr = av_interleaved_write_frame(format, packet.get());
      if (wr < 0) return Fail(ErrorText(wr));
    }
  }

  // A null frame tells the encoder that no more input comes, and Drain then collects the packets
  // it held back.
  bool Encode(AVCodecContext* c, AVStream* s, const AVFrame* f) {
    const int rc = avcodec_send_frame(c, f);
    if (rc < 0 && rc != AVERROR_EOF) return Fail(ErrorText(rc));
    return Drain(c, s);
  }

  bool SendAudioFrame(const int16_t* samples, int count) {
    AVFrame* f = audioFrame.get();
    // The encoder may still hold a reference to the buffer of the previous frame; this gives the
    // frame its own copy in that case.
    const int rc = av_frame_make_writable(f);
    if (rc < 0) return Fail(ErrorText(rc));
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    // Rate and channels are the same on both sides, so this changes the sample format alone and
    // count samples in give count samples out.
    const int made = swr_convert(resample, f->data, count, in, count);
    if (made < 0) return Fail(ErrorText(made));
    f->nb_samples = count;
    f->pts = audioPts;
    audioPts += count;
    return Encode(audio.get(), audioStream, f);
  }
};

MediaWriter::MediaWriter() : impl_(std::make_unique<Impl>()) {}
MediaWriter::~MediaWriter() = default;
const std::string& MediaWriter::error() const { return impl_->error; }

// Sets up the container, then an encoder, stream, reusable frame and converter for each kind of
// input given, and last the file and its header. A null video or audio leaves that stream out. The
// file is made after the encoders have opened, so a bad setting creates nothing on disk.
bool MediaWriter::Open(const std::string& ansiPath, const std::string& container,
                       const VideoStream* video, const AudioStream* audio) {
  impl_ = std::make_unique<Impl>();
  Impl& m = *impl_;
  QuietLibraries();
  const std::string native = fs::ToNative(ansiPath);
  if (native.empty() || !m.packet) return m.Fail("cannot write " + ansiPath);
  m.path = ansiPath;
  // Beside the target, so the rename stays in one directory; the process id keeps two processes
  // apart.
  m.tempPath = ansiPath + ".part" + std::to_string(::getpid());
  int rc = avformat_alloc_output_context2(&m.format, nullptr, container.c_str(), nullptr);
  if (rc < 0 || m.format == nullptr) return m.Fail(ErrorText(rc));
  if (video != nullptr) {
    const AVCodec* codec = avcodec_find_encoder_by_name(video->encoder.c_str());
    if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO) {
      return m.Fail("no video encoder " + video->encoder);
    }
    if (video->width <= 0 || video->height <= 0 || video->rateNum <= 0 || video->rateDen <= 0) {
      return m.Fail("bad picture size or frame rate");
    }
    m.video.reset(avcodec_alloc_context3(codec));
    if (!m.video) return m.Fail("no memory");
    AVCodecContext* c = m.video.get();
    c->width = video->width;
    c->height = video->height;
    // One tick is one picture, so the timestamps are simply 0, 1, 2. A rate of 30000/1001 gives
    // ticks of 1001/30000 s.
    c->time_base = AVRational{video->rateDen, video->rateNum};
    c->framerate = AVRational{video->rateNum, video->rateDen};
    c->gop_size = 12;
    if (video->aspectNum > 0 && video->aspectDen > 0) {
      c->sample_aspect_ratio = AVRational{video->aspectNum, video->aspectDen};
    }
    if (video->bitRate > 0) c->bit_rate = video->bitRate;
    AVPixelFormat pix = AV_PIX_FMT_YUV420P;
    if (video->encoder == "rawvideo") {
      pix = AV_PIX_FMT_BGR24;
    } else if (codec->pix_fmts != nullptr) {
      pix = codec->pix_fmts[0];  // the encoder's own first choice
    }
    c->pix_fmt = pix;
    if (video->quality >= 0.0) {
      const double q = std::clamp(video->quality, 0.0, 1.0);
      if (video->encoder == "libx264") {
        // Quality 0 gives 51, the coarsest, 0.5 gives 25.5 and 1 gives 0. A negative quality skips
        // this block and keeps the encoder's default.
        av_opt_set_double(c->priv_data, "crf", 51.0 - q * 51.0, 0);
      } else if (codec->id == AV_CODEC_ID_MPEG4 || codec->id == AV_CODEC_ID_MJPEG ||
                 codec->id == AV_CODEC_ID_MPEG1VIDEO || codec->id == AV_CODEC_ID_MPEG2VIDEO ||
                 codec->id == AV_CODEC_ID_MSMPEG4V2 || codec->id == AV_CODEC_ID_MSMPEG4V3 ||
                 codec->id == AV_CODEC_ID_WMV1 || codec->id == AV_CODEC_ID_WMV2 ||
                 codec->id == AV_CODEC_ID_H263 || codec->id == AV_CODEC_ID_H263P ||
                 codec->id == AV_CODEC_ID_FLV1) {
        // The quantiser scale: 31 at quality 0, 1 at quality 1.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // Quality 0.5 gives a scale of 16, which is multiplied into the library's lambda units.
        c->global_quality = static_cast<int>(FF_QP2LAMBDA * (31.0 - q * 30.0));
      }
    }
    if (!video->profile.empty()) av_opt_set(c->priv_data, "profile", video->profile.c_str(), 0);
    // Some containers keep the codec headers once at the front instead of in the stream. The
    // encoder must know this before it is opened.
    if ((m.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) return m.Fail(ErrorText(rc));
    m.videoStream = avformat_new_stream(m.format, nullptr);
    if (m.videoStream == nullptr) return m.Fail("no memory");
    // A wish to the muxer, which may replace it when the header is written.
    m.videoStream->time_base = c->time_base;
    m.videoStream->avg_frame_rate = c->framerate;
    m.videoStream->sample_aspect_ratio = c->sample_aspect_ratio;
    // Copied after avcodec_open2, because opening fills in the extra data that the stream's header
    // needs.
    avcodec_parameters_from_context(m.videoStream->codecpar, c);
    m.videoFrame.reset(av_frame_alloc());
    if (!m.videoFrame) return m.Fail("no memory");
    m.videoFrame->format = c->pix_fmt;
    m.videoFrame->width = c->width;
    m.videoFrame->height = c->height;
    rc = av_frame_get_buffer(m.videoFrame.get(), 0);
    if (rc < 0) return m.Fail(ErrorText(rc));
    // Input is always 24-bit BGR at the encoder's own size, so this converts the pixel format and
    // never the size.
    m.scale = sws_getContext(c->width, c->height, AV_PIX_FMT_BGR24, c->width, c->height, c->pix_fmt,
                             SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (m.scale == nullptr) return m.Fail("no picture conversion");
  }
  if (audio != nullptr) {
    const AVCodec* codec = avcodec_find_encoder_by_name(audio->encoder.c_str());
    if (codec == nullptr || codec->type != AVMEDIA_TYPE_AUDIO) {
      return m.Fail("no sound encoder " + audio->encoder);
    }
    if (audio->rate <= 0 || audio->channels < 1 || audio->channels > 2) {
      return m.Fail("bad sound format");
    }
    m.audio.reset(avcodec_alloc_context3(codec));
    if (!m.audio) return m.Fail("no memory");
    AVCodecContext* c = m.audio.get();
    c->sample_rate = audio->rate;
    av_channel_layout_default(&c->ch_layout, audio->channels);
    c->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->time_base = AVRational{1, audio->rate};
    if (audio->bitRate > 0) c->bit_rate = audio->bitRate;
    if ((m.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) return m.Fail(ErrorText(rc));
    m.audioStream = avformat_new_stream(m.format, nullptr);
    if (m.audioStream == nullptr) return m.Fail("no memory");
    m.audioStream->time_base = c->time_base;
    avcodec_parameters_from_context(m.audioStream->codecpar, c);
    m.channels = audio->channels;
    m.audioFrame.reset(av_frame_alloc());
    if (!m.audioFrame) return m.Fail("no memory");
    // Encoders with a fixed frame size must get just that many samples a time; the others get
    // blocks of 1024.
    const int frameSize =
        (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 || c->frame_size <= 0
            ? 1024
            : c->frame_size;
    m.audioFrame->format = c->sample_fmt;
    m.audioFrame->sample_rate = c->sample_rate;
    av_channel_layout_copy(&m.audioFrame->ch_layout, &c->ch_layout);
    // Sets the size of the buffer allocated next, and WriteAudio reads it back as its block
    // length.
    m.audioFrame->nb_samples = frameSize;
    rc = av_frame_get_buffer(m.audioFrame.get(), 0);
    if (rc < 0) return m.Fail(ErrorText(rc));
    rc = swr_alloc_set_opts2(&m.resample, &c->ch_layout, c->sample_fmt, c->sample_rate,
                             &c->ch_layout, AV_SAMPLE_FMT_S16, c->sample_rate, 0, nullptr);
    if (rc < 0 || swr_init(m.resample) < 0) return m.Fail("no sound conversion");
  }
  const std::string tempNative = fs::ToNative(m.tempPath);
  // Made here as a regular file first: the library's own open would wait for ever on a FIFO
  // standing at the name.
  if (fs::File made; !made.Open(m.tempPath, fs::File::Mode::Write)) {
    // Nothing was made under this name, so the destructor must not remove what stands there.
    m.tempPath.clear();
    return m.Fail("cannot write " + ansiPath);
  }
  rc = avio_open(&m.format->pb, tempNative.c_str(), AVIO_FLAG_WRITE);
  if (rc < 0) {
    m.tempPath.clear();
    return m.Fail(ErrorText(rc));
  }
  rc = avformat_write_header(m.format, nullptr);
  if (rc < 0) return m.Fail(ErrorText(rc));
  // WriteVideo, WriteAudio and Finish refuse to work until this is set, so a failed Open cannot be
  // written to.
  m.headerWritten = true;
  return true;
}

// Takes one whole picture, top row first, in packed 24-bit BGR with no padding: width 5 means rows
// of 15 bytes. Each call moves the time on by one picture.
bool MediaWriter::WriteVideo(const uint8_t* pixels) {
  Impl& m = *impl_;
  if (!m.headerWritten || !m.video || pixels == nullptr) return m.Fail("no video stream");
  AVCodecContext* c = m.video.get();
  AVFrame* f = m.videoFrame.get();
  const int rc = av_frame_make_writable(f);
  if (rc < 0) return m.Fail(ErrorText(rc));
  const uint8_t* in[4] = {pixels, nullptr, nullptr, nullptr};
  const int stride[4] = {c->width * 3, 0, 0, 0};
  sws_scale(m.scale, in, stride, 0, c->height, f->data, f->linesize);
  f->pts = m.videoPts++;
  return m.Encode(c, m.videoStream, f);
}

// frames counts samples per channel. The input joins what was left over, whole blocks are encoded,
// and the rest waits for the next call or for Finish.
bool MediaWriter::WriteAudio(const int16_t* samples, size_t frames) {
  Impl& m = *impl_;
  if (!m.headerWritten || !m.audio) return m.Fail("no sound stream");
  m.pending.insert(m.pending.end(), samples, samples + frames * static_cast<size_t>(m.channels));
  const size_t block = static_cast<size_t>(m.audioFrame->nb_samples);
  const size_t ch = static_cast<size_t>(m.channels);
  size_t used = 0;
  // With stereo, blocks of 1024, 300 frames waiting and 2000 new ones, two blocks go out and 252
  // frames (504 values) stay.
  while (m.pending.size() - used >= block * ch) {
    if (!m.SendAudioFrame(m.pending.data() + used, static_cast<int>(block))) return false;
    used += block * ch;
  }
  // Removed in one go after the loop, so the remainder is moved to the front once and not per
  // block.
  m.pending.erase(m.pending.begin(), m.pending.begin() + static_cast<ptrdiff_t>(used));
  return true;
}

// Order matters: the leftover samples, then the flush of each encoder, then the trailer, the close
// and the rename. If a step fails, finished stays false and the destructor removes the temporary
// file.
bool MediaWriter::Finish() {
  Impl& m = *impl_;
  if (!m.headerWritten) return m.Fail(m.error.empty() ? "not open" : m.error);
  if (m.audio) {
    if (!m.pending.empty()) {
      // Fewer than a whole block; encoders with a fixed frame size accept a shorter frame as their
      // last one.
      const size_t left = m.pending.size() / static_cast<size_t>(m.channels);
      if (!m.SendAudioFrame(m.pending.data(), static_cast<int>(left))) return false;
      m.pending.clear();
    }
    if (!m.Encode(m.audio.get(), m.audioStream, nullptr)) return false;
  }
  if (m.video && !m.Encode(m.video.get(), m.videoStream, nullptr)) return false;
  int rc = av_write_trailer(m.format);
  if (rc < 0) return m.Fail(ErrorText(rc));
  // Closing writes out what is still buffered, so its result is checked before the file gets its
  // final name.
  rc = avio_closep(&m.format->pb);
  if (rc < 0) return m.Fail(ErrorText(rc));
  if (!fs::Rename(m.tempPath, m.path)) return m.Fail("cannot put the file at " + m.path);
  m.finished = true;
  return true;
}

}  // namespace platform::media
