// Character cells on a terminal: what one cell shows, and the painter that brings the terminal
// from what it shows to a new grid of cells, writing only the cells that changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_screen.h"

namespace plat {

struct TermCell {
  char32_t ch = U' ';
  uint8_t fg = 7;  // colour 0..15 of the text attributes
  uint8_t bg = 0;  // 0..7, or 0..15 where bright backgrounds are shown
  bool blink = false;
  bool underline = false;
  bool operator==(const TermCell&) const = default;
};

// How a text attribute is written as SGR codes.
enum class ColourStyle : uint8_t {
  ansi16,       // bright colours as 90..97 / 100..107 (xterm, tmux, most terminals)
  boldBlink,    // bright foreground as bold, bit 7 as blink (the Linux console, old vt100s)
};

// The cell of the text screen: CP437 as Unicode, bit 7 of the attribute as blink, the
// monochrome attributes as intensity, inverse and underline.
TermCell termCellFor(Cell cell, bool monochrome);

class CellPainter {
 public:
  explicit CellPainter(ColourStyle style = ColourStyle::ansi16) : style_(style) {}

  // The terminal's contents are unknown (cleared, resized, back from a suspend): the next
  // paint writes every cell.
  void invalidate();

  // Appends the output that makes the terminal's cols x rows cells from (originRow, originCol)
  // (0-based) show `cells` (row-major). Leaves the SGR state at the last cell written; the
  // cursor is the caller's.
  void paint(const std::vector<TermCell>& cells, int cols, int rows, std::string& out,
             int originRow = 0, int originCol = 0);

  // The SGR sequence that selects a cell's colours.
  std::string sgrFor(const TermCell& cell) const;

 private:
  ColourStyle style_;
  std::vector<TermCell> shown_;
  int cols_ = 0, rows_ = 0;
  int originRow_ = 0, originCol_ = 0;
  bool valid_ = false;
};

// The terminal cells of the whole text screen (80 x 25).
std::vector<TermCell> textScreenCells(const TextScreen& screen);

}  // namespace plat
