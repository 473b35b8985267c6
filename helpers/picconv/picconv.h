// picconv: the engine's picture converter. Metafiles, PNG and BMP pictures become the JPEG files,
// mask bitmaps, colour bitmaps and raw alpha files the movie writers read; JPEG and BMP files
// are resized; the clipboard's metafile is saved.
//
// Paths are zero-terminated ANSI (CP932) texts. Results: 0 done, else one of the codes below;
// a failed call leaves none of its output files behind (outputs are written completely and
// then renamed into place). Sizes are pixels; quality is 1..100 (clamped); mode (SILENTMODE)
// is accepted and not used: nothing here shows a window.
//
// Files written:
// - JPEG: baseline; colours not premultiplied, white where the picture is fully transparent.
// - colour bitmap: 24-bit bottom-up BMP; for a PNG its colours are premultiplied by the alpha,
//   as the lossless alpha bitmaps of a movie hold them.
// - mask bitmap of a metafile: 8-bit bottom-up BMP, palette index 0 black (drawn), index 1
//   white (nothing drawn, transparent).
// - alpha file of a PNG: width x height alpha bytes, bottom row first, no padding.
#pragma once

#include <cstdint>

namespace picconv {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kBadInput = 1;     // missing, unreadable, corrupt or too large input
inline constexpr int32_t kWriteFailed = 2;  // an output file could not be written
inline constexpr int32_t kUnsupported = 3;  // a format nothing here draws (RLE BMP; metafiles without the libraries)
inline constexpr int32_t kBadArgument = 4;  // a null path or pointer, or a size out of range
}  // namespace picconv

extern "C" {

// Metafile (WMF or EMF, any of the three entries) to a JPEG, a mask bitmap and a colour bitmap,
// at 96 dpi in the file's own frame, painted as SVG over a transparent ground (what the metafile
// leaves undrawn is transparent). width and height receive the picture's size. colour (the
// shape's line colour) is not needed.
int32_t wmf2jpg(int32_t* width, int32_t* height, const char* metafile, const char* jpeg,
                const char* maskBmp, uint32_t colour, int32_t quality, const char* colourBmp,
                int32_t mode);
int32_t emf2jpg(int32_t* width, int32_t* height, const char* metafile, const char* jpeg,
                const char* maskBmp, uint32_t colour, int32_t quality, const char* colourBmp,
                int32_t mode);
int32_t emf2jpg2(int32_t* width, int32_t* height, const char* metafile, const char* jpeg,
                 const char* maskBmp, uint32_t colour, int32_t quality, const char* colourBmp,
                 int32_t mode);

// PNG to a JPEG, a raw alpha file and a colour bitmap; width and height receive the size and
// *alphaFlag becomes 1 (the alpha file holds the picture's alpha plane) on success, 0 otherwise.
// The three entries convert alike.
int32_t png2jpg(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                const char* alphaFile, int32_t quality, int16_t* alphaFlag, const char* colourBmp);
int32_t png2jpg2(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                 const char* alphaFile, int32_t quality, int16_t* alphaFlag, const char* colourBmp);
int32_t png2jpg3(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                 const char* alphaFile, int32_t quality, int16_t* alphaFlag, const char* colourBmp);

// The message pump: lets pending user-interface work run; always 0.
int32_t doevent(void);

// BMP (1, 4, 8, 16, 24 or 32 bits, uncompressed or bit fields) to a JPEG of width x height
// (the BMP's own size when either is 0 or less).
int32_t bmp2jpg(const char* bmp, const char* jpeg, int32_t width, int32_t height, int32_t quality,
                int32_t mode);
// JPEG resized to width x height (its own size when either is 0 or less).
int32_t jpegresize(const char* source, const char* target, int32_t width, int32_t height,
                   int32_t quality, int32_t mode);
// BMP resized to a 24-bit BMP of width x height (its own size when either is 0 or less).
int32_t bmpresize(const char* source, const char* target, int32_t width, int32_t height,
                  int32_t mode);
// BMP copied as a 24-bit BMP of width x height (its own size when either is 0 or less).
int32_t bmp24bit(const char* source, const char* target, int32_t width, int32_t height,
                 int32_t mode);

// The clipboard's metafile (format "CF_METAFILEPICT", the bytes of a WMF file) saved to path;
// kBadInput when the clipboard holds none or its bytes are no WMF.
int32_t clipboard2wmf(const char* path);
}
