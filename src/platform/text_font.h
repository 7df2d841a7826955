// Glyphs of the text screen: 8 x 16 cells for the 256 CP437 codes, taken by their Unicode
// names from the console fonts that Debian installs (console-setup-linux).
#pragma once

#include <array>
#include <cstdint>

namespace plat {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

using Glyph = std::array<uint8_t, kGlyphHeight>;  // one byte a row, bit 7 = leftmost pixel

// The glyph of a CP437 code. Loads the fonts on first use; codes no installed font has are
// drawn as a hollow box.
const Glyph& textGlyph(uint8_t code);
// How many of the 256 codes came from a font (for the diagnostics of --version).
int textGlyphsFound();

}  // namespace plat
