// Text in the graphics framebuffer: cells that are exactly a glyph of the graphics fonts (the
// 6 x 10 cell face in both code pages, the 8 x 8 default font) in one colour on another, found at
// any pixel position, so that character art can show them as the characters they are.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/video.h"

namespace plat {

struct FoundCell {
  char32_t ch = U' ';  // U' ' for a blank between two glyphs of the text
  uint8_t fg = 0, bg = 0;  // framebuffer colours
};

// A row of glyph cells side by side: cell k has its top-left corner at (x + k * cellWidth, y).
// It starts and ends with a glyph; blanks stand for the spaces between its words.
struct FoundText {
  int x = 0, y = 0;
  int cellWidth = 0, cellHeight = 0;
  std::vector<FoundCell> cells;
};

// The texts of the framebuffer, none overlapping another, in the order of their y and x.
// Colours with the same shownAs value count as one colour: a glyph that cannot be told from its
// background is no text. A run is taken only where it is plainly text: at least one letter or
// digit; a lone punctuation mark is more likely a piece of a drawing.
std::vector<FoundText> findFramebufferText(const Framebuffer& fb,
                                           const std::array<uint8_t, 16>& shownAs);

// The Unicode character of a Kamenicky byte.
char32_t kamenickyToUnicode(uint8_t byte);

}  // namespace plat
