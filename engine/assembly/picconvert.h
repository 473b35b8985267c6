// The picture converter libraries and the other helper libraries the engine binds by name:
// picconv (loaded when the engine starts, its eleven entries bound at every conversion start),
// and the optional picconv3, picconv2, glyphmap and clipdecoder (bound by the header key
// PPTVERSION). The wrappers below are what the rest of the engine calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "platform/dynlib.h"

namespace driver {

// ---- Entry types (32-bit integer arguments, ANSI paths; 0 = success unless said) ----

// wmf2jpg, emf2jpg, emf2jpg2: out width, out height, metafile, JPEG, mask bitmap, colour (the
// shape's line colour, 0 for a background), quality, colour bitmap, mode (SILENTMODE).
using MetafileToJpegEntry = int32_t (*)(int32_t* width, int32_t* height, const char* metafile,
                                        const char* jpeg, const char* maskBmp, uint32_t colour,
                                        int32_t quality, const char* colourBmp, int32_t mode);
// png2jpg, png2jpg2, png2jpg3: out width, out height, PNG, JPEG, mask bitmap (an alpha file when
// the flag comes back nonzero), quality, out flag, colour bitmap.
using PngToJpegEntry = int32_t (*)(int32_t* width, int32_t* height, const char* png,
                                   const char* jpeg, const char* maskBmp, int32_t quality,
                                   int16_t* alphaFlag, const char* colourBmp);
using PngToPngEntry = int32_t (*)(const char* source, const char* target);
using PngResizeEntry = int32_t (*)(const char* source, const char* target, int32_t size);
using MessagePumpEntry = int32_t (*)();
// bmp2jpg and jpegresize: source, target, width, height, quality, mode.
using BmpToJpegEntry = int32_t (*)(const char* source, const char* target, int32_t width,
                                   int32_t height, int32_t quality, int32_t mode);
using JpegResizeEntry = BmpToJpegEntry;
// bmpresize and bmp24bit: source, target, width, height, mode.
using BmpResizeEntry = int32_t (*)(const char* source, const char* target, int32_t width,
                                   int32_t height, int32_t mode);
using ClipboardToWmfEntry = int32_t (*)(const char* path);
using SetInstallDirEntry = int32_t (*)(const char* folder);
using GdiPlusEntry = int32_t (*)();
using GlyphIndicesEntry = EngineSettings::GlyphIndicesFn;
// The frame writers and the progress text handed to the video decoder.
using VideoFrameCallback = int32_t (*)(int32_t movieHandle, int32_t displayListHandle,
                                       const char* jpegPath, int32_t width, int32_t height,
                                       int32_t id);
using ProgressTextCallback = int32_t (*)(const char* message);
// Video2BmpMF: frames of a movie into the slide movie; the number of frames covered, 0 on
// failure.
using VideoToPicturesEntry = int32_t (*)(
    int32_t movieHandle, int32_t displayListHandle, const char* moviePath, const char* workFolder,
    int32_t* width, int32_t* height, int32_t quality, int32_t speed, double frameRate,
    uint16_t* frameIds, uint16_t* nextCharacterId, BmpToJpegEntry converter,
    VideoFrameCallback pictureWriter, VideoFrameCallback bitmapWriter,
    ProgressTextCallback progressText, uint8_t swfVersion, uint8_t scriptMode, int32_t silent);
// Video2WavMF: source movie, WAV path; the WAV file's size, 0 on failure.
using VideoToWavEntry = int32_t (*)(const char* source, const char* wavPath);

// The bound entries; null when not bound.
struct HelperDllEntries {
  MetafileToJpegEntry wmf2jpg = nullptr;
  MetafileToJpegEntry emf2jpg = nullptr;
  MetafileToJpegEntry emf2jpg2 = nullptr;
  PngToJpegEntry png2jpg = nullptr;
  PngToJpegEntry png2jpg2 = nullptr;
  PngToJpegEntry png2jpg3 = nullptr;
  PngToPngEntry png2png = nullptr;
  PngToPngEntry png2png3 = nullptr;
  PngResizeEntry pngresize = nullptr;
  MessagePumpEntry doevent = nullptr;
  BmpToJpegEntry bmp2jpg = nullptr;         // picconv's, replaced by picconv3's when bound
  BmpToJpegEntry picconvBmp2jpg = nullptr;  // always picconv's (handed to the video decoder)
  JpegResizeEntry jpegresize = nullptr;
  BmpResizeEntry bmpresize = nullptr;
  BmpResizeEntry bmp24bit = nullptr;
  GdiPlusEntry GDIPLUSStart = nullptr;
  GdiPlusEntry GDIPLUSEnd = nullptr;
  GlyphIndicesEntry GetGlyphIndicesX = nullptr;  // mirrored into EngineSettings
  VideoToPicturesEntry Video2BmpMF = nullptr;
  VideoToWavEntry Video2WavMF = nullptr;
  bool operator==(const HelperDllEntries&) const = default;
};

// The engine's helper libraries and their entries: one set per process.
struct HelperDlls {
  HelperDllEntries entries;
  platform::dynlib::Library picconv;  // loaded when the engine starts
  platform::dynlib::Library glyphmap;
  platform::dynlib::Library picconv3;
  platform::dynlib::Library picconv2;
  platform::dynlib::Library clipdecoder;
  bool gdiPlusStartCalled = false;
};
HelperDlls& PictureDlls();

// Engine start: loads picconv by name (when it is not loaded yet; a missing library leaves the
// handle empty and conversions then fail), frees the optional libraries and clears every entry,
// the .NET result and the GDIPLUSStart flag.
void LoadPictureConverter();
// Engine end: frees picconv, then each optional library that is loaded; clears every entry.
void FreeHelperDlls();

// Conversion start: clears png2png and png2png3 and binds picconv's eleven entries (wmf2jpg,
// emf2jpg, emf2jpg2, png2jpg, png2jpg2, png2jpg3, doevent, bmp2jpg twice, jpegresize,
// bmpresize, bmp24bit). 1 when picconv is not loaded or lacks one of them (nothing is bound
// then), else 0.
int32_t BindPictureConverter();
// The same from a given library into a given record.
int32_t BindPictureConverterEntries(const platform::dynlib::Library& picconv,
                                    HelperDllEntries& entries);

// Names the optional libraries are loaded by (tests point them elsewhere).
struct OptionalDllNames {
  std::string glyphmap = "glyphmap";
  std::string picconv3 = "picconv3";
  std::string picconv2 = "picconv2";
  std::string clipdecoder = "clipdecoder";
};
// The binding of the header key PPTVERSION: glyphmap (Windows class 1 or more), picconv3 when
// .NET Framework 2.0 is installed (SetInstallDir is called with installDir), else picconv2
// (class 2 or more) after a successful GDIPLUSStart, and clipdecoder (class 3). A library that
// cannot be loaded is skipped; one already loaded is reused. 1 when a loaded library lacks one
// of the entries looked up (its entries are then not bound), else 0.
int32_t BindOptionalDlls(std::string_view installDir,
                         const OptionalDllNames& names = OptionalDllNames{});

// End of a conversion: GDIPLUSEnd when one is bound.
void CallGdiPlusEnd();

// A picture entry's result that says a file could not be written (no room, a write error), not
// that the picture could not be read: picconv's 2 from its converting entries (metafile and PNG
// to JPEG), the converter program's 3 from any entry of picconv3. Such a picture is a write
// failure of the conversion, never a picture left out.
inline constexpr int32_t kPicconvNotWritten = 2;
inline constexpr int32_t kPicconv3NotWritten = 3;
inline bool ConversionNotWritten(int32_t rc) {
  return rc == kPicconvNotWritten || rc == kPicconv3NotWritten;
}

// ---- Wrappers: 1 when the entry is not bound (outputs then untouched) ----
// The same on a given entry (a copy of the bindings taken earlier).
int32_t CallMetafileEntry(MetafileToJpegEntry entry, int32_t& width, int32_t& height,
                          const std::string& metafile, const std::string& jpeg,
                          const std::string& maskBmp, uint32_t colour, int32_t quality,
                          const std::string& colourBmp, int32_t mode);
int32_t CallPngEntry(PngToJpegEntry entry, int32_t& width, int32_t& height, const std::string& png,
                     const std::string& jpeg, const std::string& maskBmp, int32_t quality,
                     int16_t& alphaFlag, const std::string& colourBmp);
int32_t CallPngCopyEntry(PngToPngEntry entry, const std::string& source, const std::string& target);

int32_t DoEvent();  // the message pump; 0 also when nothing is bound
int32_t Wmf2Jpg(int32_t& width, int32_t& height, const std::string& metafile,
                const std::string& jpeg, const std::string& maskBmp, uint32_t colour,
                int32_t quality, const std::string& colourBmp, int32_t mode);
int32_t Emf2Jpg(int32_t& width, int32_t& height, const std::string& metafile,
                const std::string& jpeg, const std::string& maskBmp, uint32_t colour,
                int32_t quality, const std::string& colourBmp, int32_t mode);
int32_t Emf2Jpg2(int32_t& width, int32_t& height, const std::string& metafile,
                 const std::string& jpeg, const std::string& maskBmp, uint32_t colour,
                 int32_t quality, const std::string& colourBmp, int32_t mode);
int32_t Png2Jpg(int32_t& width, int32_t& height, const std::string& png, const std::string& jpeg,
                const std::string& maskBmp, int32_t quality, int16_t& alphaFlag,
                const std::string& colourBmp);
int32_t Png2Jpg2(int32_t& width, int32_t& height, const std::string& png, const std::string& jpeg,
                 const std::string& maskBmp, int32_t quality, int16_t& alphaFlag,
                 const std::string& colourBmp);
int32_t Png2Jpg3(int32_t& width, int32_t& height, const std::string& png, const std::string& jpeg,
                 const std::string& maskBmp, int32_t quality, int16_t& alphaFlag,
                 const std::string& colourBmp);
// png2png and png2png3 are called only when bound.
bool Png2PngBound();
bool Png2Png3Bound();
int32_t Png2Png(const std::string& source, const std::string& target);
int32_t Png2Png3(const std::string& source, const std::string& target);
int32_t PngResize(const std::string& source, const std::string& target, int32_t size);
// Bmp2Jpg's result that says the JPEG could not be written, whichever library's entry ran.
bool Bmp2JpgNotWritten(int32_t rc);
int32_t Bmp2Jpg(const std::string& bmp, const std::string& jpeg, int32_t width, int32_t height,
                int32_t quality, int32_t mode);
int32_t JpegResize(const std::string& source, const std::string& target, int32_t width,
                   int32_t height, int32_t quality, int32_t mode);
int32_t BmpResize(const std::string& source, const std::string& target, int32_t width,
                  int32_t height, int32_t mode);
int32_t Bmp24Bit(const std::string& source, const std::string& target, int32_t width,
                 int32_t height, int32_t mode);
// picconv's clipboard2wmf, looked up at each call (the engine export Clip2Wmf): 1 when picconv
// is not loaded or has no such entry.
int32_t ClipboardToWmf(const char* path);

}  // namespace driver
