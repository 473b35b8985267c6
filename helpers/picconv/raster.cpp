#include "helpers/picconv/raster.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace picconv {
namespace {

uint16_t U16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t U32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(U16(b, at)) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}
void PutU16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// ---- BMP ----

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// One colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1) == 0) ++shift;
    max = mask >> shift;
  }
  uint8_t Value(uint32_t pixel, uint8_t whenAbsent) const {
    if (mask == 0) return whenAbsent;
    const uint32_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
  }
};

struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;  // rows; positive
  bool topDown = false;
  uint32_t bitCount = 0;
  uint32_t compression = kBiRgb;
  size_t paletteStart = 0;
  size_t paletteEntrySize = 4;
  uint32_t paletteCount = 0;
  uint32_t masks[3] = {0, 0, 0};
  size_t pixelOffset = 0;
};

DecodeResult ReadBmpLayout(std::string_view b, BmpLayout& l) {
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return DecodeResult::kBad;
  l.pixelOffset = U32(b, 10);
  const uint32_t dibSize = U32(b, 14);
  if (dibSize == 12) {
    l.width = U16(b, 18);
    l.height = U16(b, 20);
    l.bitCount = U16(b, 24);
    l.paletteEntrySize = 3;
  } else if (dibSize >= 40 && dibSize <= b.size() - 14) {
    const int32_t w = static_cast<int32_t>(U32(b, 18));
    const int32_t h = static_cast<int32_t>(U32(b, 22));
    if (h == INT32_MIN) return DecodeResult::kBad;
    l.width = w;
    l.height = h < 0 ? -h : h;
    l.topDown = h < 0;
    l.bitCount = U16(b, 28);
    l.compression = U32(b, 30);
    l.paletteCount = U32(b, 46);
  } else {
    return DecodeResult::kBad;
  }
  if (l.width <= 0 || l.height <= 0 || !SizeAllowed(l.width, l.height)) return DecodeResult::kBad;

  size_t afterHeader = 14 + dibSize;
  switch (l.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (l.compression != kBiRgb) return DecodeResult::kUnsupported;
      break;
    case 16:
    case 32:
      if (l.compression == kBiRgb) {
        if (l.bitCount == 16) {
          l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
        } else {
          l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
        }
      } else if (l.compression == kBiBitfields || l.compression == kBiAlphaBitfields) {
        // The masks sit inside a larger header, or follow a 40-byte one.
        size_t at = 14 + 40;
        if (dibSize == 40) afterHeader += l.compression == kBiBitfields ? 12 : 16;
        if (b.size() < at + 12) return DecodeResult::kBad;
        for (int i = 0; i < 3; ++i) l.masks[i] = U32(b, at + 4 * i);
      } else {
        return DecodeResult::kUnsupported;
      }
      break;
    default:
      return DecodeResult::kUnsupported;
  }

  if (l.bitCount <= 8) {
    const uint32_t full = 1u << l.bitCount;
    if (l.paletteCount == 0 || l.paletteCount > full) l.paletteCount = full;
    l.paletteStart = afterHeader;
    // A palette shorter than announced ends where the pixels start, or at the end of the file.
    size_t limit = b.size();
    if (l.pixelOffset > l.paletteStart) limit = std::min(limit, l.pixelOffset);
    const size_t fits = limit > l.paletteStart ? (limit - l.paletteStart) / l.paletteEntrySize : 0;
    l.paletteCount = static_cast<uint32_t>(std::min<size_t>(l.paletteCount, fits));
  }

  const uint64_t stride = (static_cast<uint64_t>(l.width) * l.bitCount + 31) / 32 * 4;
  if (l.pixelOffset > b.size() ||
      stride * static_cast<uint64_t>(l.height) > b.size() - l.pixelOffset) {
    return DecodeResult::kBad;  // truncated
  }
  return DecodeResult::kOk;
}

// ---- JPEG ----

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool cut = false;  // the data ended or broke off before the picture was complete
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
// Warnings stay quiet; the two that mean missing picture data are remembered.
void OnJpegMessage(j_common_ptr cinfo, int level) {
  auto* error = reinterpret_cast<JpegError*>(cinfo->err);
  if (level < 0 &&
      (error->mgr.msg_code == JWRN_JPEG_EOF || error->mgr.msg_code == JWRN_HIT_MARKER)) {
    error->cut = true;
  }
}

// Everything the coders touch lives here, on the heap, so that nothing on the stack of the
// function that holds the setjmp changes between it and a longjmp.
struct JpegDecoder {
  jpeg_decompress_struct cinfo{};
  JpegError error{};
  std::vector<uint8_t> row;
};

struct JpegEncoder {
  jpeg_compress_struct cinfo{};
  JpegError error{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~JpegEncoder() { std::free(buffer); }
};

bool RunJpegDecode(JpegDecoder& d, std::string_view bytes, Image& out) {
  jpeg_decompress_struct& c = d.cinfo;
  if (setjmp(d.error.jump) != 0) return false;
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) return false;
  const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  // Colour pictures are decoded straight into the picture's rows, the fourth byte opaque.
  c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  if (!SizeAllowed(c.image_width, c.image_height)) return false;
  jpeg_start_decompress(&c);
  const int32_t w = static_cast<int32_t>(c.output_width);
  const int32_t h = static_cast<int32_t>(c.output_height);
  if (!AllocImage(w, h, out)) return false;
  if (c.output_components != 4) return false;
  if (!cmyk) {
    while (c.output_scanline < c.output_height) {
      JSAMPROW rows[1] = {out.Pixel(0, static_cast<int32_t>(c.output_scanline))};
      if (jpeg_read_scanlines(&c, rows, 1) != 1) return false;
    }
  } else {
    d.row.resize(static_cast<size_t>(w) * 4);
    while (c.output_scanline < c.output_height) {
      const int32_t y = static_cast<int32_t>(c.output_scanline);
      JSAMPROW rows[1] = {d.row.data()};
      if (jpeg_read_scanlines(&c, rows, 1) != 1) return false;
      uint8_t* dst = out.Pixel(0, y);
      const uint8_t* src = d.row.data();
      for (int32_t x = 0; x < w; ++x, dst += 4, src += 4) {
        // Adobe writes CMYK inverted: the samples are already 255 - ink.
        const int k = src[3];
        dst[0] = static_cast<uint8_t>(src[0] * k / 255);
        dst[1] = static_cast<uint8_t>(src[1] * k / 255);
        dst[2] = static_cast<uint8_t>(src[2] * k / 255);
        dst[3] = 255;
      }
    }
  }
  // The library pads a stream that ends early; such a picture is refused.
  if (d.error.cut) return false;
  jpeg_finish_decompress(&c);
  return true;
}

bool RunJpegEncode(JpegEncoder& e, const Image& image, int32_t quality) {
  jpeg_compress_struct& c = e.cinfo;
  if (setjmp(e.error.jump) != 0) return false;
  jpeg_mem_dest(&c, &e.buffer, &e.size);
  c.image_width = static_cast<JDIMENSION>(image.width);
  c.image_height = static_cast<JDIMENSION>(image.height);
  // The picture's rows go to the coder as they are; the fourth byte is skipped.
  c.input_components = 4;
  c.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, std::clamp(quality, 1, 100), TRUE);
  c.density_unit = 1;  // dots per inch: the pictures are laid out at 96 dpi
  c.X_density = 96;
  c.Y_density = 96;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW rows[1] = {const_cast<uint8_t*>(image.Pixel(0, static_cast<int32_t>(c.next_scanline)))};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  return true;
}

// ---- Resampling ----

struct Taps {
  int32_t first = 0;
  std::vector<float> weights;
};

std::vector<Taps> MakeTaps(int32_t from, int32_t to) {
  std::vector<Taps> taps(static_cast<size_t>(to));
  const double scale = static_cast<double>(from) / to;
  const double support = std::max(1.0, scale);
  for (int32_t i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * scale;
    const int32_t lo = std::max(0, static_cast<int32_t>(std::floor(centre - support)));
    const int32_t hi = std::min(from, static_cast<int32_t>(std::ceil(centre + support)));
    Taps& t = taps[static_cast<size_t>(i)];
    double sum = 0;
    std::vector<double> w;
    for (int32_t j = lo; j < hi; ++j) {
      const double d = std::fabs((j + 0.5 - centre) / support);
      w.push_back(d < 1 ? 1 - d : 0);
      sum += w.back();
    }
    if (sum <= 0) {
      t.first = std::clamp(static_cast<int32_t>(centre), 0, from - 1);
      t.weights = {1.0f};
      continue;
    }
    t.first = lo;
    for (double v : w) t.weights.push_back(static_cast<float>(v / sum));
  }
  return taps;
}

// The four channels of a pixel in one vector: each lane does the same multiply and add, in the
// same order, as a channel-by-channel loop would.
using Lanes = float __attribute__((vector_size(16)));
using ByteLanes = uint8_t __attribute__((vector_size(4)));

Lanes PixelLanes(const uint8_t* p) {
  ByteLanes bytes;
  std::memcpy(&bytes, p, 4);
  return __builtin_convertvector(bytes, Lanes);
}

// The four sums as bytes, each lround of the sum clamped to 0..255 without the library call:
// clamped first (the same result; NaN becomes 0), then v + 0.5, exact in double, truncated.
void StorePixel(Lanes v, uint8_t* d) {
  using Doubles = double __attribute__((vector_size(32)));
  using Ints = int32_t __attribute__((vector_size(16)));
  const Lanes zero = {0, 0, 0, 0};
  const Lanes top = {255, 255, 255, 255};
  v = v > zero ? v : zero;
  v = v < top ? v : top;
  const Ints n = __builtin_convertvector(__builtin_convertvector(v, Doubles) + 0.5, Ints);
  const ByteLanes bytes = __builtin_convertvector(n, ByteLanes);
  std::memcpy(d, &bytes, 4);
}

// One pass along x (rows kept) or along y (columns kept), into out's buffer.
void ResizeAxis(const Image& src, int32_t size, bool alongX, Image& out) {
  out.width = alongX ? size : src.width;
  out.height = alongX ? src.height : size;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  const std::vector<Taps> taps = MakeTaps(alongX ? src.width : src.height, size);
  if (alongX) {
    for (int32_t y = 0; y < out.height; ++y) {
      for (int32_t x = 0; x < out.width; ++x) {
        const Taps& t = taps[static_cast<size_t>(x)];
        Lanes acc = {0, 0, 0, 0};
        const uint8_t* p = src.Pixel(t.first, y);
        for (size_t k = 0; k < t.weights.size(); ++k, p += 4) {
          acc += t.weights[k] * PixelLanes(p);
        }
        StorePixel(acc, out.Pixel(x, y));
      }
    }
    return;
  }
  // Down the columns a whole row of sums is built at once, the source rows read in order; each
  // sum still adds its taps in the same order.
  const size_t pixels = static_cast<size_t>(out.width);
  std::vector<Lanes> acc(pixels);
  for (int32_t y = 0; y < out.height; ++y) {
    const Taps& t = taps[static_cast<size_t>(y)];
    std::fill(acc.begin(), acc.end(), Lanes{0, 0, 0, 0});
    for (size_t k = 0; k < t.weights.size(); ++k) {
      const float w = t.weights[k];
      const uint8_t* p = src.Pixel(0, t.first + static_cast<int32_t>(k));
      for (size_t i = 0; i < pixels; ++i, p += 4) acc[i] += w * PixelLanes(p);
    }
    uint8_t* d = out.Pixel(0, y);
    for (size_t i = 0; i < pixels; ++i, d += 4) StorePixel(acc[i], d);
  }
}

// ---- JPEG kept as it is ----

// The markers of a file that is one baseline frame in one scan: SOI, segments, one SOF0, one SOS
// whose entropy-coded data runs (restart markers aside) to an EOI that ends the file.
bool IsOneBaselineScan(std::string_view b) {
  const auto at = [&b](size_t i) { return static_cast<uint8_t>(b[i]); };
  if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return false;
  size_t i = 2;
  int frames = 0;
  for (;;) {
    if (i + 4 > b.size() || at(i) != 0xFF) return false;
    while (i + 4 <= b.size() && at(i + 1) == 0xFF) ++i;  // fill bytes
    if (i + 4 > b.size()) return false;
    const uint8_t marker = at(i + 1);
    const size_t length = static_cast<size_t>(at(i + 2)) << 8 | at(i + 3);
    if (length < 2 || i + 2 + length > b.size()) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame && (marker != 0xC0 || ++frames > 1)) return false;
    if (marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      return false;  // no lengthless marker belongs here
    }
    i += 2 + length;
    if (marker != 0xDA) continue;
    if (frames != 1) return false;
    // Entropy-coded data: 0xFF is followed by 0x00 (a stuffed byte) or a restart marker.
    for (;;) {
      const void* ff = std::memchr(b.data() + i, 0xFF, b.size() - i);
      if (ff == nullptr) return false;
      i = static_cast<size_t>(static_cast<const char*>(ff) - b.data());
      if (i + 1 >= b.size()) return false;
      const uint8_t next = at(i + 1);
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        i += 2;
      } else if (next == 0xFF) {
        ++i;
      } else {
        return next == 0xD9 && i + 2 == b.size();
      }
    }
  }
}

struct JpegHeaderReader {
  jpeg_decompress_struct cinfo{};
  jpeg_compress_struct reference{};
  JpegError error{};
  bool referenceMade = false;
};

bool NoFinerThan(const JQUANT_TBL* source, const JQUANT_TBL* reference) {
  if (source == nullptr || reference == nullptr) return false;
  for (int k = 0; k < DCTSIZE2; ++k) {
    if (source->quantval[k] < reference->quantval[k]) return false;
  }
  return true;
}

bool RunJpegServesAsIs(JpegHeaderReader& r, std::string_view bytes, int32_t width, int32_t height,
                       int32_t quality) {
  jpeg_decompress_struct& c = r.cinfo;
  if (setjmp(r.error.jump) != 0) return false;
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) return false;
  const bool ownSize = width <= 0 || height <= 0;
  if (!SizeAllowed(c.image_width, c.image_height) ||
      (!ownSize && (c.image_width != static_cast<JDIMENSION>(width) ||
                    c.image_height != static_cast<JDIMENSION>(height))) ||
      c.num_components != 3 ||
      c.comps_in_scan != 3 || c.jpeg_color_space != JCS_YCbCr || c.progressive_mode ||
      c.arith_code || c.data_precision != 8) {
    return false;
  }
  // The tables EncodeJpeg would write: luminance for the first component, chrominance after.
  jpeg_compress_struct& ref = r.reference;
  ref.err = &r.error.mgr;
  jpeg_create_compress(&ref);
  r.referenceMade = true;
  ref.in_color_space = JCS_RGB;
  ref.input_components = 3;
  jpeg_set_defaults(&ref);
  jpeg_set_quality(&ref, std::clamp(quality, 1, 100), TRUE);
  for (int ci = 0; ci < 3; ++ci) {
    const int table = c.comp_info[ci].quant_tbl_no;
    if (table < 0 || table >= NUM_QUANT_TBLS) return false;
    if (!NoFinerThan(c.quant_tbl_ptrs[table], ref.quant_tbl_ptrs[ci == 0 ? 0 : 1])) return false;
  }
  return true;
}

}  // namespace

bool SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

bool MakeImage(int32_t width, int32_t height, Image& out) {
  if (!SizeAllowed(width, height)) return false;
  out.width = width;
  out.height = height;
  out.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
  return true;
}

DecodeResult DecodeBmp(std::string_view b, Image& out) {
  BmpLayout l;
  if (DecodeResult r = ReadBmpLayout(b, l); r != DecodeResult::kOk) return r;
  if (!MakeImage(l.width, l.height, out)) return DecodeResult::kBad;
  const size_t stride = (static_cast<size_t>(l.width) * l.bitCount + 31) / 32 * 4;
  const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);
  for (int32_t row = 0; row < l.height; ++row) {
    const int32_t y = l.topDown ? row : l.height - 1 - row;
    const auto* src = reinterpret_cast<const uint8_t*>(b.data()) + l.pixelOffset + stride * row;
    uint8_t* dst = out.Pixel(0, y);
    for (int32_t x = 0; x < l.width; ++x, dst += 4) {
      switch (l.bitCount) {
        case 1:
        case 4:
        case 8: {
          const uint32_t perByte = 8 / l.bitCount;
          const uint32_t byte = src[static_cast<uint32_t>(x) / perByte];
          const uint32_t shift = 8 - l.bitCount * (static_cast<uint32_t>(x) % perByte + 1);
          const uint32_t index = (byte >> shift) & ((1u << l.bitCount) - 1);
          if (index < l.paletteCount) {
            const size_t at = l.paletteStart + index * l.paletteEntrySize;
            dst[0] = static_cast<uint8_t>(b[at + 2]);
            dst[1] = static_cast<uint8_t>(b[at + 1]);
            dst[2] = static_cast<uint8_t>(b[at]);
          } else {
            dst[0] = dst[1] = dst[2] = 0;
          }
          break;
        }
        case 24:
          dst[0] = src[x * 3 + 2], dst[1] = src[x * 3 + 1], dst[2] = src[x * 3];
          break;
        default: {
          uint32_t px = 0;
          if (l.bitCount == 16) {
            px = static_cast<uint32_t>(src[x * 2] | src[x * 2 + 1] << 8);
          } else {
            std::memcpy(&px, src + x * 4, 4);  // little-endian host
          }
          dst[0] = red.Value(px, 0), dst[1] = green.Value(px, 0), dst[2] = blue.Value(px, 0);
          break;
        }
      }
      dst[3] = 255;
    }
  }
  return DecodeResult::kOk;
}

bool AllocImage(int32_t width, int32_t height, Image& out) {
  if (!SizeAllowed(width, height)) return false;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return true;
}

bool DecodeJpeg(std::string_view bytes, Image& out) {
  if (bytes.size() < 4) return false;
  auto d = std::make_unique<JpegDecoder>();
  d->cinfo.err = jpeg_std_error(&d->error.mgr);
  d->error.mgr.error_exit = OnJpegError;
  d->error.mgr.emit_message = OnJpegMessage;
  jpeg_create_decompress(&d->cinfo);
  const bool ok = RunJpegDecode(*d, bytes, out);
  jpeg_destroy_decompress(&d->cinfo);
  return ok;
}

bool DecodePng(std::string_view bytes, Image& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return false;
  image.format = PNG_FORMAT_RGBA;
  if (!MakeImage(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), out) ||
      out.rgba.size() != PNG_IMAGE_SIZE(image)) {
    png_image_free(&image);
    return false;
  }
  // finish_read frees the image's state on success and on failure.
  return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

bool EncodePng(const Image& image, std::string& out) {
  if (!SizeAllowed(image.width, image.height) ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr) == 0) {
    return false;
  }
  out.assign(size, '\0');
  const bool ok =
      png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr) != 0;
  out.resize(ok ? size : 0);
  return ok;
}

bool EncodeJpeg(const Image& image, int32_t quality, std::string& out) {
  if (!SizeAllowed(image.width, image.height)) return false;
  auto e = std::make_unique<JpegEncoder>();
  e->cinfo.err = jpeg_std_error(&e->error.mgr);
  e->error.mgr.error_exit = OnJpegError;
  e->error.mgr.emit_message = OnJpegMessage;
  jpeg_create_compress(&e->cinfo);
  const bool ok = RunJpegEncode(*e, image, quality);
  jpeg_destroy_compress(&e->cinfo);
  if (!ok || e->buffer == nullptr) return false;
  out.assign(reinterpret_cast<const char*>(e->buffer), e->size);
  return true;
}

bool JpegServesAsIs(std::string_view bytes, int32_t width, int32_t height, int32_t quality) {
  if (!IsOneBaselineScan(bytes)) return false;
  auto r = std::make_unique<JpegHeaderReader>();
  r->cinfo.err = jpeg_std_error(&r->error.mgr);
  r->error.mgr.error_exit = OnJpegError;
  r->error.mgr.emit_message = OnJpegMessage;
  jpeg_create_decompress(&r->cinfo);
  const bool ok = RunJpegServesAsIs(*r, bytes, width, height, quality);
  jpeg_destroy_decompress(&r->cinfo);
  if (r->referenceMade) jpeg_destroy_compress(&r->reference);
  return ok && !r->error.cut;
}

namespace {

// The file and info headers of a bottom-up BMP whose pixels start at dataOffset.
void PutBmpHeaders(std::string& out, const Image& image, uint16_t bits, uint32_t dataOffset,
                   uint32_t pixels, uint32_t coloursUsed) {
  out += "BM";
  PutU32(out, dataOffset + pixels);
  PutU32(out, 0);
  PutU32(out, dataOffset);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(image.width));
  PutU32(out, static_cast<uint32_t>(image.height));
  PutU16(out, 1);
  PutU16(out, bits);
  PutU32(out, kBiRgb);
  PutU32(out, pixels);
  PutU32(out, 3780);  // 96 dpi in pixels per metre
  PutU32(out, 3780);
  PutU32(out, coloursUsed);
  PutU32(out, 0);
}

}  // namespace

std::string EncodeBmp24(const Image& image) {
  const uint32_t stride = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t pixels = stride * static_cast<uint32_t>(image.height);
  std::string out;
  out.reserve(54 + pixels);
  PutBmpHeaders(out, image, 24, 54, pixels, 0);
  for (int32_t y = image.height - 1; y >= 0; --y) {
    const uint8_t* p = image.Pixel(0, y);
    for (int32_t x = 0; x < image.width; ++x, p += 4) {
      out.push_back(static_cast<char>(p[2]));
      out.push_back(static_cast<char>(p[1]));
      out.push_back(static_cast<char>(p[0]));
    }
    out.append(stride - static_cast<uint32_t>(image.width) * 3, '\0');
  }
  return out;
}

std::string EncodeMaskBmp(const Image& image) {
  const uint32_t stride = (static_cast<uint32_t>(image.width) + 3) & ~3u;
  const uint32_t pixels = stride * static_cast<uint32_t>(image.height);
  std::string out;
  out.reserve(1078 + pixels);
  PutBmpHeaders(out, image, 8, 1078, pixels, 256);
  PutU32(out, 0x000000);  // index 0: black, opaque
  PutU32(out, 0xFFFFFF);  // index 1: white, transparent
  out.append(254 * 4, '\0');
  for (int32_t y = image.height - 1; y >= 0; --y) {
    const uint8_t* p = image.Pixel(0, y);
    for (int32_t x = 0; x < image.width; ++x, p += 4) out.push_back(p[3] < 128 ? 1 : 0);
    out.append(stride - static_cast<uint32_t>(image.width), '\0');
  }
  return out;
}

std::string EncodeRawAlpha(const Image& image) {
  std::string out;
  out.reserve(static_cast<size_t>(image.width) * image.height);
  for (int32_t y = image.height - 1; y >= 0; --y) {
    const uint8_t* p = image.Pixel(0, y);
    for (int32_t x = 0; x < image.width; ++x, p += 4) out.push_back(static_cast<char>(p[3]));
  }
  return out;
}

bool Resize(const Image& source, int32_t width, int32_t height, Image& out) {
  Image between;
  return Resize(source, width, height, between, out);
}

bool Resize(const Image& source, int32_t width, int32_t height, Image& between, Image& out) {
  if (!SizeAllowed(width, height) || !SizeAllowed(source.width, source.height)) return false;
  if (source.width == width && source.height == height) {
    out = source;
    return true;
  }
  // First along the axis that leaves the smaller intermediate picture.
  const int64_t xFirst = static_cast<int64_t>(width) * source.height;
  const int64_t yFirst = static_cast<int64_t>(source.width) * height;
  if (std::min(xFirst, yFirst) > 2 * kMaxPixels) return false;
  if (xFirst <= yFirst) {
    ResizeAxis(source, width, true, between);
    ResizeAxis(between, height, false, out);
  } else {
    ResizeAxis(source, height, false, between);
    ResizeAxis(between, width, true, out);
  }
  return true;
}

}  // namespace picconv
