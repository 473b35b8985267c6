/*
 * Makes sine sounds and writes them to files in two ways. The WAV writer puts the header and
 * samples together in memory from 16-bit input and writes them in one go. The encoder path
 * generates its own mono sine frame by frame, sends it through a libavcodec encoder and hands the
 * resulting packets to a libavformat muxer; header, packets, flush and trailer must follow in that
 * order.
 */
#include "tests/support/mediafiles.h"

#include <cmath>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace mediatest {

// The result holds frames * channels interleaved samples. The amplitude is in 16-bit units and
// must stay within 32767 to fit.
std::vector<int16_t> Sine(uint32_t rate, uint32_t frames, double frequency, double amplitude,
                          int channels) {
  std::vector<int16_t> out;
  for (uint32_t i = 0; i < frames; ++i) {
    const auto v =
        static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
    for (int c = 0; c < channels; ++c) out.push_back(v);
  }
  return out;
}

void WritePcmWav(const std::string& path, const std::vector<int16_t>& s, int channels,
                 uint32_t rate, int bits) {
  std::string data;
  for (int16_t v : s) {
    if (bits == 16) {
      data += static_cast<char>(v & 0xFF);
      data += static_cast<char>((v >> 8) & 0xFF);
    } else {
      // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and
      // 32767 becomes 255. The low byte is dropped.
      data += static_cast<char>(((v >> 8) + 128) & 0xFF);
    }
  }
  auto u16 = [](uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
  auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  const uint32_t align = static_cast<uint32_t>(channels * bits / 8);
  // The RIFF size leaves out its own first 8 bytes: 46 bytes of header less 8 is 38. The format
  // chunk is 18 bytes long because of the zero extension size after the bit depth.
  std::string h = "RIFF" + u32(static_cast<uint32_t>(38 + data.size())) + "WAVEfmt " + u32(18) +
                  u16(1) + u16(static_cast<uint32_t>(channels)) + u32(rate) + u32(rate * align) +
                  u16(align) + u16(static_cast<uint32_t>(bits)) + u16(0) + "data" +
                  u32(static_cast<uint32_t>(data.size()));
  std::ofstream(path, std::ios::binary) << h << data;
}

bool EncodeSine(const std::string& path, const char* encoder, const char* container, uint32_t rate,
                double seconds, double frequency, double amplitude) {
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (codec == nullptr) return false;
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, container, path.c_str()) < 0) return false;
  AVStream* st = avformat_new_stream(fmt, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->sample_rate = static_cast<int>(rate);
  av_channel_layout_default(&ctx->ch_layout, 1);
  // Takes the first sample format the encoder lists; the switch below must know it, or encoding
  // fails.
  ctx->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  ctx->bit_rate = 64000;
  ctx->time_base = AVRational{1, static_cast<int>(rate)};
  // Must be set before the encoder is opened, as it then puts its setup data into the extradata
  // rather than the stream.
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  bool ok = avcodec_open2(ctx, codec, nullptr) >= 0 &&
            avcodec_parameters_from_context(st->codecpar, ctx) >= 0;
  st->time_base = ctx->time_base;
  if (ok) ok = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  if (ok) ok = avformat_write_header(fmt, nullptr) >= 0;
  AVPacket* pkt = av_packet_alloc();
  // Takes out whatever packets are ready; an encoder may hold frames back, so one frame in need
  // not give one packet out.
  auto drain = [&] {
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      // The muxer may have replaced the stream's time base when the header was written, so the
      // timestamps are converted from the encoder's.
      av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(fmt, pkt);
    }
  };
  const int64_t total = static_cast<int64_t>(seconds * rate);
  // A frame size of 0 means the encoder takes any length.
  const int chunk = ctx->frame_size > 0 ? ctx->frame_size : 1024;
  AVFrame* frame = av_frame_alloc();
  for (int64_t pos = 0; ok && pos < total; pos += chunk) {
    const int n = static_cast<int>(std::min<int64_t>(chunk, total - pos));
    // Encoders with a fixed frame size get a full last frame, padded with silence. With frames of
    // 1152 and 3000 samples in total, the third holds 696 of the sine and 456 zeros.
    frame->nb_samples =
        (ctx->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
            ? ctx->frame_size
            : n;
    // Set again in each round, because the unref at the end of the loop resets the frame's fields
    // along with its buffer.
    frame->format = ctx->sample_fmt;
    frame->sample_rate = ctx->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    if (av_frame_get_buffer(frame, 0) < 0) ok = false;
    for (int i = 0; ok && i < frame->nb_samples; ++i) {
      const double v =
          i < n ? amplitude * std::sin(2 * M_PI * frequency * double(pos + i) / rate) : 0.0;
      // Mono makes packed and planar formats alike: all samples lie in data[0]. The sine is in
      // 16-bit units, so it is divided by 32768 for float and multiplied by 65536 for 32-bit
      // samples.
      switch (ctx->sample_fmt) {
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P:
          reinterpret_cast<int16_t*>(frame->data[0])[i] = static_cast<int16_t>(std::lround(v));
          break;
        case AV_SAMPLE_FMT_FLTP:
        case AV_SAMPLE_FMT_FLT:
          reinterpret_cast<float*>(frame->data[0])[i] = static_cast<float>(v / 32768.0);
          break;
        case AV_SAMPLE_FMT_S32P:
        case AV_SAMPLE_FMT_S32:
          reinterpret_cast<int32_t*>(frame->data[0])[i] = static_cast<int32_t>(v * 65536.0);
          break;
        default:
          ok = false;
      }
    }
    frame->pts = pos;
    if (ok && avcodec_send_frame(ctx, frame) < 0) ok = false;
    av_frame_unref(frame);
    drain();
  }
  // A null frame starts the flush; the drain after it fetches the packets still held back, which
  // must reach the muxer before the trailer.
  avcodec_send_frame(ctx, nullptr);
  drain();
  if (ok) ok = av_write_trailer(fmt) >= 0;
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  // Freeing the format context does not close the file, so this comes first.
  avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return ok;
}

}  // namespace mediatest
