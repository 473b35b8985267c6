#include "helpers/picconv/metafile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef QOV_HAVE_LIBWMF
#include <libwmf/api.h>
#include <libwmf/svg.h>
#endif
#ifdef QOV_HAVE_VECTOR
#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>
#endif

namespace picconv {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;

uint16_t Le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Le32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(Le16(b, at)) | static_cast<uint32_t>(Le16(b, at + 2)) << 16;
}

// What drawing a metafile may cost grows with the file: its picture, and every bitmap inside it,
// may hold a slide's worth of pixels plus kPixelsPerByte per byte of the file, so a file of a
// hundred bytes cannot ask for the largest picture there is.
constexpr int64_t kBasePixels = int64_t{1} << 22;  // 2048 x 2048
constexpr int64_t kPixelsPerByte = 4096;

int64_t PixelBudget(size_t bytes) {
  return std::min<int64_t>(kMaxPixels, kBasePixels + static_cast<int64_t>(bytes) * kPixelsPerByte);
}

[[maybe_unused]] bool WithinBudget(int64_t width, int64_t height, size_t bytes) {
  return SizeAllowed(width, height) && width * height <= PixelBudget(bytes);
}

// The pixels a device-independent bitmap's header at `at` declares; -1 when it does not fit in
// the bytes.
int64_t DeclaredPixels(std::string_view b, size_t at) {
  if (at > b.size() || b.size() - at < 12) return -1;
  if (Le32(b, at) == 12) return int64_t{Le16(b, at + 4)} * Le16(b, at + 6);
  const int64_t width = static_cast<int32_t>(Le32(b, at + 4));
  const int64_t height = static_cast<int32_t>(Le32(b, at + 8));
  return (width < 0 ? -width : width) * (height < 0 ? -height : height);
}

// Where the standard header starts, or npos when the bytes are no WMF.
size_t HeaderStart(std::string_view b) {
  size_t at = 0;
  if (b.size() >= 4 && Le32(b, 0) == kPlaceableKey) at = kPlaceableSize;
  if (b.size() < at + kHeaderSize) return std::string_view::npos;
  const uint16_t type = Le16(b, at);
  if ((type != 1 && type != 2) || Le16(b, at + 2) != 9) return std::string_view::npos;
  return at;
}

#ifdef QOV_HAVE_LIBWMF

int16_t LeI16(std::string_view b, size_t at) { return static_cast<int16_t>(Le16(b, at)); }

// A copy whose largest-record size (in words) is no more than the file holds: the player sets
// aside a buffer of that size before it reads a record.
std::string WithBoundedMaxRecord(std::string_view b, size_t header) {
  std::string out(b);
  const uint32_t fileWords =
      static_cast<uint32_t>(std::min<size_t>((b.size() - header) / 2, UINT32_MAX));
  if (Le32(b, header + 12) > fileWords) {
    for (int i = 0; i < 4; ++i)
      out[header + 12 + i] = static_cast<char>((fileWords >> (8 * i)) & 0xFF);
  }
  return out;
}

// The frame of a placeable file, in the points libwmf lays pictures out in, and its size in
// pixels at 96 dpi.
struct Frame {
  wmfD_Rect box{};
  uint32_t width = 0;
  uint32_t height = 0;
};

bool PlaceableFrame(std::string_view b, Frame& frame) {
  if (Le32(b, 0) != kPlaceableKey) return false;
  const double left = LeI16(b, 6), top = LeI16(b, 8), right = LeI16(b, 10), bottom = LeI16(b, 12);
  const double inch = Le16(b, 14);
  if (inch <= 0 || right <= left || bottom <= top) return false;
  frame.box.TL.x = static_cast<float>(left * 72 / inch);
  frame.box.TL.y = static_cast<float>(top * 72 / inch);
  frame.box.BR.x = static_cast<float>(right * 72 / inch);
  frame.box.BR.y = static_cast<float>(bottom * 72 / inch);
  frame.width = static_cast<uint32_t>(std::max(1.0, std::round((right - left) * 96 / inch)));
  frame.height = static_cast<uint32_t>(std::max(1.0, std::round((bottom - top) * 96 / inch)));
  return true;
}

// One SVG player over one copy of the file (RAII): libwmf draws the metafile as SVG (filled
// shapes filled, which its raster output leaves as outlines), librsvg paints that.
class Player {
 public:
  explicit Player(std::string bytes) : bytes_(std::move(bytes)) {
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api_, flags, &options) != wmf_E_None) {
      if (api_ != nullptr) wmf_api_destroy(api_);
      api_ = nullptr;
      return;
    }
    if (wmf_mem_open(api_, reinterpret_cast<unsigned char*>(bytes_.data()),
                     static_cast<long>(bytes_.size())) != wmf_E_None) {
      wmf_api_destroy(api_);
      api_ = nullptr;
      return;
    }
    opened_ = true;
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  ~Player() {
    if (api_ == nullptr) return;
    if (opened_) wmf_mem_close(api_);
    wmf_api_destroy(api_);
  }

  bool Scan(wmfD_Rect& box) { return api_ != nullptr && wmf_scan(api_, 0, &box) == wmf_E_None; }
  bool DisplaySize(uint32_t& width, uint32_t& height) {
    unsigned int w = 0, h = 0;
    if (wmf_display_size(api_, &w, &h, 96, 96) != wmf_E_None) return false;
    width = w, height = h;
    return true;
  }
  // The SVG text of the file drawn into a picture of the given size showing box.
  bool Play(const wmfD_Rect& box, uint32_t width, uint32_t height, std::string& svg) {
    if (api_ == nullptr) return false;
    wmf_svg_t* data = WMF_SVG_GetData(api_);
    data->out = wmf_stream_create(api_, nullptr);
    if (data->out == nullptr) return false;
    data->bbox = box;
    data->width = width;
    data->height = height;
    data->flags |= WMF_SVG_INLINE_IMAGES;
    wmfD_Rect played = box;
    const bool ok = wmf_play(api_, 0, &played) == wmf_E_None;
    char* text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api_, data->out, &text, &length);
    data->out = nullptr;
    if (text != nullptr) {
      svg.assign(text, length);
      wmf_free(api_, text);
    }
    return ok && !svg.empty();
  }

 private:
  std::string bytes_;
  wmfAPI* api_ = nullptr;
  bool opened_ = false;
};

#endif  // QOV_HAVE_LIBWMF

// Every bitmap the WMF's records carry declares no more pixels than the file's budget (the
// player decodes them at that size); the records are walked as the player walks them.
[[maybe_unused]] bool WmfBitmapsWithinBudget(std::string_view b, size_t header) {
  const int64_t budget = PixelBudget(b.size());
  size_t at = header + size_t{2} * Le16(b, header + 2);
  while (at + 6 <= b.size()) {
    const uint32_t words = Le32(b, at);
    const uint16_t function = Le16(b, at + 4);
    if (function == 0 || words < 3 || words > (b.size() - at) / 2) break;
    size_t dib = 0;  // the bitmap header's offset in the record; 0 for none
    switch (function) {
      case 0x0940:  // DIBBITBLT: a record of 12 words has no bitmap
        dib = words > 12 ? 22 : 0;
        break;
      case 0x0B41:  // DIBSTRETCHBLT: a record of 14 words has no bitmap
        dib = words > 14 ? 26 : 0;
        break;
      case 0x0F43:  // STRETCHDIB
        dib = 28;
        break;
      case 0x0D33:  // SETDIBTODEV
        dib = 24;
        break;
      case 0x0142:  // DIBCREATEPATTERNBRUSH
        dib = 10;
        break;
      default:
        break;
    }
    if (dib != 0 && DeclaredPixels(b.substr(at, size_t{words} * 2), dib) > budget) return false;
    at += size_t{words} * 2;
  }
  return true;
}

// The same for an EMF's bitmap records, whose bitmap header lies at an offset the record gives.
[[maybe_unused]] bool EmfBitmapsWithinBudget(std::string_view b) {
  const int64_t budget = PixelBudget(b.size());
  size_t at = 0;
  while (at + 8 <= b.size()) {
    const uint32_t type = Le32(b, at);
    const uint32_t size = Le32(b, at + 4);
    if (size < 8 || size % 4 != 0 || size > b.size() - at) break;
    size_t field = 0;  // where the record keeps its bitmap header's offset
    switch (type) {
      case 76:   // BITBLT
      case 77:   // STRETCHBLT
      case 78:   // MASKBLT
      case 114:  // ALPHABLEND
      case 116:  // TRANSPARENTBLT
        field = 84;
        break;
      case 79:  // PLGBLT
        field = 96;
        break;
      case 80:  // SETDIBITSTODEVICE
      case 81:  // STRETCHDIBITS
        field = 48;
        break;
      case 93:  // CREATEMONOBRUSH
      case 94:  // CREATEDIBPATTERNBRUSHPT
        field = 16;
        break;
      default:
        break;
    }
    const std::string_view record = b.substr(at, size);
    if (field != 0 && field + 4 <= size) {
      const uint32_t offset = Le32(record, field);
      if (offset != 0 && DeclaredPixels(record, offset) > budget) return false;
    }
    if (type == 14) break;  // EOF
    at += size;
  }
  return true;
}

}  // namespace

bool IsWmf(std::string_view bytes) { return HeaderStart(bytes) != std::string_view::npos; }

bool IsEmf(std::string_view bytes) {
  return bytes.size() >= 44 && Le32(bytes, 0) == 1 && Le32(bytes, 40) == 0x464D4520;
}

DecodeResult RenderWmf(std::string_view bytes, Image& out) {
  const size_t header = HeaderStart(bytes);
  if (header == std::string_view::npos) return DecodeResult::kBad;
#if defined(QOV_HAVE_LIBWMF) && defined(QOV_HAVE_VECTOR)
  if (!WmfBitmapsWithinBudget(bytes, header)) return DecodeResult::kBad;
  const std::string bounded = WithBoundedMaxRecord(bytes, header);
  bytes = bounded;
  Frame frame;
  Player player{std::string(bytes)};
  wmfD_Rect scanned{};
  if (!player.Scan(scanned)) return DecodeResult::kBad;
  if (!PlaceableFrame(bytes, frame)) {
    frame.box = scanned;
    if (!player.DisplaySize(frame.width, frame.height)) return DecodeResult::kBad;
  }
  // An empty box (nothing drawn) would divide by zero when points are placed.
  if (!(frame.box.BR.x > frame.box.TL.x && frame.box.BR.y > frame.box.TL.y) ||
      !WithinBudget(frame.width, frame.height, bytes.size())) {
    return DecodeResult::kBad;
  }
  std::string svg;
  if (!player.Play(frame.box, frame.width, frame.height, svg)) return DecodeResult::kBad;
  return RenderSvg(svg, static_cast<int32_t>(frame.width), static_cast<int32_t>(frame.height), out)
             ? DecodeResult::kOk
             : DecodeResult::kBad;
#else
  return DecodeResult::kUnsupported;
#endif
}

DecodeResult RenderEmf(std::string_view bytes, Image& out) {
  if (!IsEmf(bytes)) return DecodeResult::kBad;
#ifdef QOV_HAVE_VECTOR
  // The frame (hundredths of a millimetre) at 96 dpi.
  const double left = static_cast<int32_t>(Le32(bytes, 24));
  const double top = static_cast<int32_t>(Le32(bytes, 28));
  const double right = static_cast<int32_t>(Le32(bytes, 32));
  const double bottom = static_cast<int32_t>(Le32(bytes, 36));
  const double width = std::round((right - left) * 96 / 2540);
  const double height = std::round((bottom - top) * 96 / 2540);
  if (!(width >= 1 && height >= 1) ||
      !WithinBudget(static_cast<int64_t>(width), static_cast<int64_t>(height), bytes.size()) ||
      !EmfBitmapsWithinBudget(bytes)) {
    return DecodeResult::kBad;
  }
  // The converter reads the records as the file's header counts them: a header that claims more
  // bytes than the file holds is refused here.
  const uint32_t declared = Le32(bytes, 48);
  if (declared < 88 || declared > bytes.size()) return DecodeResult::kBad;
  const uint32_t headerSize = Le32(bytes, 4);
  if (headerSize < 88 || headerSize > declared || headerSize % 4 != 0) return DecodeResult::kBad;
  std::string copy(bytes.substr(0, declared));
  // The header's description and pixel format are not drawn; the converter reads them without
  // checking their offsets, so they are taken out.
  auto zero = [&copy](size_t at) {
    for (size_t i = 0; i < 4; ++i) copy[at + i] = '\0';
  };
  zero(64);
  zero(68);
  if (headerSize >= 100) {
    zero(88);
    zero(92);
  }
  generatorOptions options{};
  char space[] = "svg";
  options.nameSpace = space;
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = width;
  options.imgHeight = height;
  char* svg = nullptr;
  size_t length = 0;
  const int ok = emf2svg(copy.data(), copy.size(), &svg, &length, &options);
  std::string text;
  if (svg != nullptr) {
    text.assign(svg, length);
    std::free(svg);
  }
  if (ok == 0 || text.empty()) return DecodeResult::kBad;
  return RenderSvg(text, static_cast<int32_t>(width), static_cast<int32_t>(height), out)
             ? DecodeResult::kOk
             : DecodeResult::kBad;
#else
  return DecodeResult::kUnsupported;
#endif
}

bool RenderSvg(std::string_view svg, int32_t width, int32_t height, Image& out) {
#ifdef QOV_HAVE_VECTOR
  if (!SizeAllowed(width, height) || width <= 0 || height <= 0) return false;
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                                 svg.size(), &error);
  if (error != nullptr) g_error_free(error);
  if (handle == nullptr) return false;
  rsvg_handle_set_dpi(handle, 96);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  error = nullptr;
  bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error) != 0;
  if (error != nullptr) g_error_free(error);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && AllocImage(width, height, out);
  if (ok) {
    // Cairo's pixels are premultiplied 0xAARRGGBB words; the picture keeps straight colours.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < height; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        const uint32_t a = p >> 24;
        uint8_t* q = out.Pixel(x, y);
        for (int c = 0; c < 3; ++c) {
          const uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
          q[c] = static_cast<uint8_t>(a == 0 ? 255 : std::min<uint32_t>(255, (v * 255 + a / 2) / a));
        }
        q[3] = static_cast<uint8_t>(a);
      }
    }
  }
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return ok;
#else
  return false;
#endif
}

}  // namespace picconv
