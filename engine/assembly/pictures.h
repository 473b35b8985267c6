// Picture characters from files the conversion prepared in the work folder: a bitmap (id b) and,
// in most cases, right after it the shape b + 1 that shows it, which is what the movie places.
// DefineBitsJPEG2 for opaque JPEG data, DefineBitsJPEG3 for JPEG data with an alpha plane,
// DefineBitsLossless2 for 32-bit ARGB pixels; the "smaller" writers build both transparent forms
// and keep the smaller (ties to the lossless form). No display lines (the callers write them).
//
// Inputs (w x h pixels): a JPEG file copied unchanged; a mask bitmap (8-bit palettised BMP, a
// pixel is transparent when its palette colour 0x00RRGGBB is above 0xF0F0F0); an alpha plane (h
// rows of w bytes, bottom row first); a pixel file (h rows of w pixels of 4 bytes, top row first,
// leading byte then R, G, B). A pixel file shorter than w * h * 4, an alpha plane shorter than
// w * h or a mask smaller than its size are refused; longer files are read up to the picture.
//
// Results: 0; 1 when a file is missing, unreadable, empty (JPEG) or too short, the size is not
// one the tags can hold, or compression fails (all before any byte is written, logged); else
// the first write error.
#pragma once

#include <cstdint>
#include <string>

#include "engine/swf/output.h"

namespace assembly {

// DefineBitsJPEG2 (header 0x057F, u32 JPEG size + 2, u16 bitmap id, the JPEG file's bytes), then a
// DefineShape with id + 1 showing the bitmap over a width x height rectangle (clipped bitmap
// fill). 1 when the JPEG file is empty or cannot be read, else 0 or the first write error.
int32_t WriteJpegPictureChecked(swf::MovieFilePair& pair, const std::string& jpegPath,
                                int32_t width, int32_t height, uint16_t bitmapId);
// The DefineBitsJPEG2 only (placed with PlaceObject3); width and height are not used. 1 when the
// JPEG file is empty or its copy fails, else 0 or the first write error.
int32_t WriteJpegBitmap(swf::MovieFilePair& pair, const std::string& jpegPath, int32_t width,
                        int32_t height, uint16_t bitmapId);

// DefineBitsJPEG3 with the mask's alpha, and the shape; w and h from the mask's header.
int32_t WriteJpegMaskedPicture(swf::MovieFilePair& pair, const std::string& jpegPath,
                               const std::string& maskPath, int32_t bitmapId);
// DefineBitsJPEG3 with the alpha plane, and the shape / the bitmap only.
int32_t WriteJpegAlphaPicture(swf::MovieFilePair& pair, const std::string& jpegPath,
                              const std::string& alphaPath, int32_t width, int32_t height,
                              int32_t bitmapId);
int32_t WriteJpegAlphaBitmap(swf::MovieFilePair& pair, const std::string& jpegPath,
                             const std::string& alphaPath, int32_t width, int32_t height,
                             int32_t bitmapId);
// DefineBitsLossless2 with every alpha 255, and a shape covering exactly w x h.
int32_t WriteOpaqueLosslessPicture(swf::MovieFilePair& pair, const std::string& pixelPath,
                                   int32_t width, int32_t height, int32_t bitmapId);
// DefineBitsLossless2 with the mask's / the plane's alpha (colour 0 where the alpha is 0), and
// the shape.
int32_t WriteMaskedLosslessPicture(swf::MovieFilePair& pair, const std::string& pixelPath,
                                   const std::string& maskPath, int32_t width, int32_t height,
                                   int32_t bitmapId);
int32_t WriteAlphaLosslessPicture(swf::MovieFilePair& pair, const std::string& pixelPath,
                                  const std::string& alphaPath, int32_t width, int32_t height,
                                  int32_t bitmapId);
// The smaller of DefineBitsJPEG3 (JPEG + compressed alpha) and DefineBitsLossless2 (compressed
// ARGB): the JPEG form only when the ARGB form is larger. The masked form takes w and h from the
// mask's header for both forms.
int32_t WriteSmallerMaskedPicture(swf::MovieFilePair& pair, const std::string& jpegPath,
                                  const std::string& pixelPath, const std::string& maskPath,
                                  int32_t width, int32_t height, int32_t bitmapId);
int32_t WriteSmallerAlphaPicture(swf::MovieFilePair& pair, const std::string& jpegPath,
                                 const std::string& pixelPath, const std::string& alphaPath,
                                 int32_t width, int32_t height, int32_t bitmapId);

// The shape bitmapId + 1 of a picture: bounds w x h, a clipped bitmap fill (scale 20, fill
// translated by (-1, -1) twips when offsetFill, else (0, 0)) over a rectangle of recordWidth x
// recordHeight pixels.
int32_t WritePictureShape(swf::MovieFilePair& pair, int32_t width, int32_t height,
                          int32_t recordWidth, int32_t recordHeight, uint16_t bitmapId,
                          bool offsetFill);

}  // namespace assembly

// Called by clipdecoder for every grabbed frame with the handles of the bound pair.
// The picture callback writes the JPEG as a bitmap and its shape (ids id and id + 1), the bitmap
// callback the bitmap only; both return the writer's result, 1 for unknown handles.
extern "C" int32_t VideoFramePictureCallback(int32_t movieHandle, int32_t displayListHandle,
                                             const char* jpegPath, int32_t width, int32_t height,
                                             int32_t id);
extern "C" int32_t VideoFrameBitmapCallback(int32_t movieHandle, int32_t displayListHandle,
                                            const char* jpegPath, int32_t width, int32_t height,
                                            int32_t id);
