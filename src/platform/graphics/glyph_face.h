// Our own 5 x 7 character face, drawn for all 256 codes, in the cells the graphics fonts use.
// Rows are one byte each, top row first, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace plat {

// Which characters the codes 0x80..0xAF stand for; the rest is the PC character set in both.
enum class CodePage : uint8_t { cp437, kamenicky };

// 6 x 10 cells: the face in rows 1..7 and columns 0..4, descenders in rows 8..9, accents of
// capitals in row 0; line-drawing characters and blocks fill the whole cell so they join.
// Glyph c is at bytes 10 c .. 10 c + 9.
using CellFace = std::array<uint8_t, 256 * 10>;
const CellFace& cellFace(CodePage page);

// 8 x 8 cells of the default graphics font (PC character set). Glyph c is at bytes 8 c .. 8 c + 7.
using SmallCellFace = std::array<uint8_t, 256 * 8>;
const SmallCellFace& eightByEightFace();

}  // namespace plat
