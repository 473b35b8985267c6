/*
 * Decodes one audio stream of a media file into interleaved signed 16-bit samples held whole in
 * memory. Packets of the chosen stream go to the decoder, a drain loop takes out the frames that
 * are ready, and Sink converts them and appends them to the output. At the end of the file the
 * decoder is flushed first and the resampler second, since the decoder's last frames still have to
 * pass through the resampler.
 */
#include "platform/media/audio.h"

#include <memory>
#include <string>

#include "platform/fs.h"
#include "platform/media/input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace platform::media {
namespace {

// The library's free functions take the address of a pointer and null it. Here that is the
// deleter's own copy, as unique_ptr has already let go of its pointer.
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrCloser {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// Resamples frames into the output and counts what it holds.
class Sink {
 public:
  // Both are borrowed and must outlive the Sink. The resampler must already be set up for
  // out.channels interleaved 16-bit channels, because Add sizes and counts by that number.
  Sink(SwrContext* swr, PcmAudio& out) : swr_(swr), out_(out) {}
  // nullptr flushes the resampler. False past kMaxPcmBytes or on a resampler error.
  bool Add(const AVFrame* frame) {
    const int inSamples = frame != nullptr ? frame->nb_samples : 0;
    // An upper bound that includes samples the resampler still holds, so the output is grown to it
    // first and cut back to the real count afterwards.
    const int room = swr_get_out_samples(swr_, inSamples);
    if (room < 0) return false;
    if (room == 0) return true;
    const size_t channels = static_cast<size_t>(out_.channels);
    const size_t before = out_.samples.size();
    // Counted in bytes, two per sample, and tested before the vector grows. As room is an upper
    // bound, a sound just under the limit can be refused too.
    if ((before + static_cast<size_t>(room) * channels) * 2 > kMaxPcmBytes) return false;
    out_.samples.resize(before + static_cast<size_t>(room) * channels);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out_.samples.data() + before);
    const int got = swr_convert(
        swr_, &dst, room,
        frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
    if (got < 0) return false;
    // With 2 channels, 2000 values before, room 1056 and got 1024, the vector grows to 4112 values
    // and shrinks to 4048.
    out_.samples.resize(before + static_cast<size_t>(got) * channels);
    return true;
  }

 private:
  SwrContext* swr_;
  PcmAudio& out_;
};

}  // namespace

bool DecodeAudioFile(std::string_view ansiPath, int32_t rate, int32_t channels, PcmAudio& out) {
  out = PcmAudio{};
  av_log_set_level(AV_LOG_QUIET);
  MediaInput input;
  if (input.Open(std::string(ansiPath)) < 0) return false;
  AVFormatContext* format = input.format();
  if (avformat_find_stream_info(format, nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || codec == nullptr) return false;
  std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
  if (!decoder) return false;
  if (avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0) {
    return false;
  }
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;
  if (decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0) return false;
  if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    // The count is saved first because uninit clears the layout. The resampler then gets a named
    // default layout for that count.
    const int n = decoder->ch_layout.nb_channels;
    av_channel_layout_uninit(&decoder->ch_layout);
    av_channel_layout_default(&decoder->ch_layout, n);
  }

  out.rate = rate > 0 ? rate : decoder->sample_rate;
  const int sourceChannels = decoder->ch_layout.nb_channels;
  out.channels = channels > 0 ? channels : (sourceChannels > 2 ? 2 : sourceChannels);
  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, out.channels);
  SwrContext* swrRaw = nullptr;
  if (swr_alloc_set_opts2(&swrRaw, &outLayout, AV_SAMPLE_FMT_S16, out.rate, &decoder->ch_layout,
                          decoder->sample_fmt, decoder->sample_rate, 0, nullptr) < 0) {
    return false;
  }
  std::unique_ptr<SwrContext, SwrCloser> swr(swrRaw);
  if (swr_init(swr.get()) < 0) return false;

  std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
  if (!packet || !frame) return false;
  Sink sink(swr.get(), out);
  auto drain = [&]() -> int {
    for (;;) {
      const int r = avcodec_receive_frame(decoder.get(), frame.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
      if (r < 0) return r;
      // A stream whose frames change their layout or rate on the way is refused.
      if (frame->sample_rate != decoder->sample_rate ||
          frame->ch_layout.nb_channels != sourceChannels || frame->format != decoder->sample_fmt) {
        av_frame_unref(frame.get());
        return AVERROR_INVALIDDATA;
      }
      const bool ok = sink.Add(frame.get());
      av_frame_unref(frame.get());
      if (!ok) return AVERROR(ENOMEM);
    }
  };
  int errors = 0;
  while (av_read_frame(format, packet.get()) >= 0) {
    if (packet->stream_index == stream) {
      int r = avcodec_send_packet(decoder.get(), packet.get());
      // A refused packet is counted and decoding goes on, so one damaged packet does not lose the
      // sound.
      if (r < 0 && r != AVERROR(EAGAIN)) ++errors;
      r = drain();
      // These two codes end the decoding: ENOMEM stands for any failure of Sink, INVALIDDATA for a
      // changed format or the decoder's own report of bad data. Other drain errors let the loop go
      // on.
      if (r == AVERROR(ENOMEM) || r == AVERROR_INVALIDDATA) {
        av_packet_unref(packet.get());
        return false;
      }
    }
    av_packet_unref(packet.get());
  }
  avcodec_send_packet(decoder.get(), nullptr);
  if (drain() < 0) return false;
  if (!sink.Add(nullptr)) return false;
  // Nothing but errors: not a sound.
  return !(errors > 0 && out.samples.empty());
}

}  // namespace platform::media
