#include "tests/support/playercheck.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "helpers/picconv/raster.h"
#include "platform/fs.h"

namespace testsupport {

std::string PlayerFolder() { return std::string(QOV_BINARY_DIR) + "/player"; }

double Psnr(const Bitmap& a, const Bitmap& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return -1;
  if (a.rgb.empty()) return -1;
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    const double d = static_cast<double>(a.rgb[i]) - b.rgb[i];
    sum += d * d;
  }
  if (sum == 0) return 1000;
  const double mse = sum / static_cast<double>(a.rgb.size());
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

bool ReadPicture(const std::string& path, int32_t width, int32_t height, Bitmap& out) {
  std::string bytes;
  if (!platform::fs::ReadFile(path, bytes)) return false;
  picconv::Image image, sized;
  const bool decoded = picconv::DecodeJpeg(bytes, image) || picconv::DecodePng(bytes, image) ||
                       picconv::DecodeBmp(bytes, image) == picconv::DecodeResult::kOk;
  if (!decoded) return false;
  if (image.width != width || image.height != height) {
    if (!picconv::Resize(image, width, height, sized)) return false;
    image = std::move(sized);
  }
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (size_t i = 0; i < out.rgb.size() / 3; ++i) {
    for (int c = 0; c < 3; ++c) out.rgb[i * 3 + c] = image.rgba[i * 4 + c];
  }
  return true;
}

bool WritePng(const std::string& path, const Bitmap& picture) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < picture.height; ++y) {
      png_write_row(png, picture.rgb.data() + static_cast<size_t>(y) * picture.width * 3);
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}

PlayerSession::Shared& PlayerSession::SharedPlayer(int32_t width, int32_t height) {
  // Kept to the end of the process's tests, then shut before the process ends (a browser left to
  // the static destructors is shut after what it needs is gone).
  using Players = std::map<std::pair<int32_t, int32_t>, std::unique_ptr<Shared>>;
  static Players players;
  struct ShutPlayers : testing::Environment {
    void TearDown() override { players.clear(); }
  };
  if (players.empty()) testing::AddGlobalTestEnvironment(new ShutPlayers);
  std::unique_ptr<Shared>& shared = players[{width, height}];
  if (!shared) shared = std::make_unique<Shared>();
  return *shared;
}

PlayerSession::PlayerSession(int32_t width, int32_t height) : shared_(SharedPlayer(width, height)) {
  // A browser that was killed (a command past its time-out) or never started starts anew; a
  // running one is taken as it is, its movie loaded again by this session.
  shared_.loaded.clear();
  if (player_.Started()) {
    ok_ = true;
    return;
  }
  platform::player::BrowserOptions options;
  options.width = width;
  options.height = height;
  options.playerFolder = PlayerFolder();
  ok_ = player_.Start(options);
  if (!ok_) {
    ADD_FAILURE() << "The player does not start (" << player_.Error()
                  << "); scripts/setup.sh installs chromium and the player's npm packages.";
  }
}

PlayerSession::~PlayerSession() {
  shared_.loaded.clear();
  if (player_.Started()) player_.Park();
}

bool PlayerSession::LoadOnce(const std::string& movie) {
  if (!ok_) return false;
  if (shared_.loaded == movie) return true;
  shared_.loaded.clear();
  if (!player_.Load(movie) || !player_.Stop()) return false;
  shared_.loaded = movie;
  return true;
}

bool PlayerSession::RenderAtLabel(const std::string& movie, const std::string& label,
                                  Bitmap& out) {
  return LoadOnce(movie) && player_.GotoLabel(label) && player_.Paint(out);
}

bool PlayerSession::RenderAtFrame(const std::string& movie, int32_t frame, Bitmap& out) {
  return LoadOnce(movie) && player_.GotoFrame(frame) && player_.Paint(out);
}

bool PlayerSession::LoadPlain(const std::string& movie) {
  shared_.loaded.clear();
  return ok_ && player_.LoadPlain(movie);
}

bool PlayerSession::Visit(const std::string& url) {
  shared_.loaded.clear();
  return ok_ && player_.Visit(url);
}

bool Eventually(const std::function<bool()>& holds, int32_t limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    if (holds()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
  }
}

bool PlayerSession::PaintUntil(const std::function<bool(const Bitmap&)>& matches,
                               int32_t limitMs, Bitmap& out) {
  bool painted = true;
  return Eventually(
             [&] {
               painted = ok_ && player_.Paint(out);
               return !painted || matches(out);
             },
             limitMs) &&
         painted;
}

bool PlayerSession::PaintUntilLike(const Bitmap& expected, double minDb, int32_t limitMs,
                                   Bitmap& out) {
  return PaintUntil([&](const Bitmap& b) { return Psnr(b, expected) >= minDb; }, limitMs, out);
}

double PlayerSession::LoudestHeard(int32_t ms, std::string& heard) {
  heard.clear();
  if (!ok_ || !player_.Listen(ms, 40, heard)) return -1;
  double loudest = 0;
  for (size_t at = heard.find('[', 1); at != std::string::npos; at = heard.find('[', at + 1)) {
    double t = 0, rms = 0, hz = 0;
    if (std::sscanf(heard.c_str() + at, "[%lf,%lf,%lf]", &t, &rms, &hz) == 3) {
      loudest = std::max(loudest, rms);
    }
  }
  return loudest;
}

}  // namespace testsupport
