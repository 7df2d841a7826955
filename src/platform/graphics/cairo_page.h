// The second target of the graphics library: the recorded drawing of the screen replayed on a
// cairo surface, as a PDF or SVG page (lines, bars and glyph pixels stay vectors) or, for
// checking, rasterised at the screen's own size.
#pragma once

#include <string>

#include "platform/picture.h"

namespace plat {

enum class VectorPage { pdf, svg };

// Page size in points: the screen shown at 4:3.
constexpr double kPageWidthPt = 720.0;
constexpr double kPageHeightPt = 540.0;

// The page of what the graphics screen shows; false when cairo fails.
bool renderVectorPage(VectorPage kind, std::string* bytes);

// The same drawing at one unit per screen pixel without smoothing, as the framebuffer would
// hold it.
Image rasteriseScreenDrawing();

}  // namespace plat
