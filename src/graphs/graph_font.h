// The font of graph screens: 256 glyphs in cells of 6 x 10 pixels, one byte a row (bit 7 the
// leftmost pixel, bits 7..2 used), the upper half in the Kamenicky arrangement.
#pragma once

#include <array>
#include <cstdint>

namespace merak {

struct GraphFont {
  int16_t width = 6;
  int16_t height = 10;
  std::array<uint8_t, 256 * 10> glyphs{};
  const uint8_t* glyph(uint8_t code) const { return &glyphs[code * 10u]; }
};

extern GraphFont graphFont;
// Back to the built-in glyphs and cell size.
void initGraphFont();

}  // namespace merak
