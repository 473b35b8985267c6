// The end of a shape block (SHAPEEND): the shape's box, its native vector definition or its
// converted picture (PNG, WMF, EMF; the bitmap form chosen by IMAGETYPE), its HTML5 copy, its
// record in the object table, and the jump, slide link or hyperlink button it carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/slides/picturesahead.h"

namespace driver {

struct Conversion;
struct ShapeValues;

// The shape's box in pixels: x, y from the left and top edges (floor), w, h the truncated
// distances to the right and bottom edges (a negative or non-finite size is 0).
struct ShapeBox {
  int16_t x = 0, y = 0;
  uint32_t w = 0, h = 0;
};
ShapeBox ShapeBoxOf(double left, double top, double width, double height);

// Which converter entries turn the shape's picture into bitmap files, in the order they are
// tried: the picture file decides first (".wmf"), then PPTVERSION and SHAPETYPE.
enum class PictureRoute : uint8_t { Wmf, Metafile, PngShape, PngTable, PngOther };
PictureRoute ChoosePictureRoute(const std::string& picture, uint32_t pptVersion,
                                const std::string& shapeType);

// SHAPEEND: writes the shape into the current movie, fills its record and switches back to the
// main movie of a divided output.
void WriteShapeEnd(Conversion& c);

// The picture conversion a shape block's values ask for at SHAPEEND; nothing for a shape whose
// picture is never converted (invisible, names outside the work folder). The workers convert it
// ahead (the twin resized as at the SHAPE line, then the routes).
std::optional<PictureRequest> ShapePictureRequest(const Conversion& c, const ShapeValues& s);

}  // namespace driver
