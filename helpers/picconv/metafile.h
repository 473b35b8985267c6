// Windows metafiles: recognising WMF and EMF files and drawing a WMF into a picture.
#pragma once

#include <string_view>

#include "helpers/picconv/raster.h"

namespace picconv {

// A WMF file: the standard header, with or without the placeable header before it.
bool IsWmf(std::string_view bytes);
// An EMF file: a header record of type 1 carrying the " EMF" signature.
bool IsEmf(std::string_view bytes);

// Draws a WMF at 96 dpi: the placeable header's frame when it has one, else the box of what it
// draws. Pixels nothing was drawn on get alpha 0 (and white colour), fully drawn ones 255,
// smoothed edges the part they cover.
DecodeResult RenderWmf(std::string_view bytes, Image& out);
// Draws an EMF at 96 dpi in the frame of its header, alpha as for a WMF.
DecodeResult RenderEmf(std::string_view bytes, Image& out);
// Paints an SVG document into a width x height picture over a transparent ground.
bool RenderSvg(std::string_view svg, int32_t width, int32_t height, Image& out);

}  // namespace picconv
