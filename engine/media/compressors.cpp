#include "engine/media/compressors.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace media {
namespace {

// Wrappers of hardware encoders: they open a device this renderer does not have (and some carry
// none of the flags below), so rendering with them fails with "Encoder not found".
bool IsDeviceWrapper(const char* name) {
  const size_t length = std::strlen(name);
  for (const char* suffix : {"_omx", "_v4l2m2m", "_vaapi", "_nvenc", "_qsv", "_amf", "_cuvid",
                             "_mediacodec", "_videotoolbox"}) {
    const size_t n = std::strlen(suffix);
    if (length > n && std::strcmp(name + length - n, suffix) == 0) return true;
  }
  return false;
}

bool IsAviVideoCompressor(const AVCodec* codec, const AVOutputFormat* avi) {
  if (codec->type != AVMEDIA_TYPE_VIDEO || !av_codec_is_encoder(codec)) return false;
  // Encoders that need a device (or may) are left out: a headless renderer has none to offer.
  constexpr int kNeedsMore =
      AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_HYBRID | AV_CODEC_CAP_EXPERIMENTAL;
  if ((codec->capabilities & kNeedsMore) != 0 || avcodec_get_hw_config(codec, 0) != nullptr) {
    return false;
  }
  const char* name = codec->name;
  if (name == nullptr || *name == '\0' || std::strlen(name) > kCompressorNameMax) return false;
  if (IsDeviceWrapper(name)) return false;
  return avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) == 1;
}

std::vector<std::string> ListCompressors() {
  std::vector<std::string> names;
  const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
  if (avi == nullptr) return names;
  void* state = nullptr;
  while (const AVCodec* codec = av_codec_iterate(&state)) {
    if (IsAviVideoCompressor(codec, avi)) names.emplace_back(codec->name);
  }
  return names;
}

}  // namespace

const std::vector<std::string>& VideoCompressorNames() {
  static const std::vector<std::string> names = ListCompressors();
  return names;
}

// The renderer is on the FFmpeg libraries, which the engine links: always there.
bool TimelineRendererPresent() { return true; }

}  // namespace media

extern "C" int32_t GetCompressorName(char* out, int32_t index) {
  if (index == 0) return 1;
  const std::vector<std::string>& names = media::VideoCompressorNames();
  if (out == nullptr || index < 0 || static_cast<size_t>(index) > names.size()) return 2;
  const std::string& name = names[static_cast<size_t>(index) - 1];
  std::memcpy(out, name.c_str(), name.size() + 1);
  return 0;
}

extern "C" int32_t CheckDES() { return media::TimelineRendererPresent() ? 0 : 1; }
