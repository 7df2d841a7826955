/*
 * Turns text-screen cells into terminal cells, and those into the escape sequences and UTF-8 that
 * show them. textScreenCells converts the whole grid; paint compares a grid with the one it last
 * put out and appends only the differences to a string. The painter takes that output as shown
 * once appended, so the caller must write it to the terminal, and must call invalidate when the
 * terminal's contents change in another way.
 */
#include "platform/display/tty/tty_cells.h"

#include "platform/cp437.h"

namespace plat {
namespace {

// The attribute colours (blue 1, green 2, cyan 3, red 4, ...) in ANSI order (red 1, green 2, ...).
constexpr uint8_t kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

TermCell termCellFor(Cell cell, bool monochrome) {
  TermCell t;
  t.ch = cell.ch == 0 ? U' ' : cp437ToUnicode(cell.ch);
  t.blink = cell.attr & 0x80;
  if (!monochrome) {
    t.fg = cell.attr & 0x0F;
    // Only three bits, as bit 7 is the blink: 0x9E gives blinking colour 14 on 1.
    t.bg = (cell.attr >> 4) & 0x07;
    return t;
  }
  // MDA attributes: 0x70 inverse, foreground 1 underlined, 0x00/0x08 invisible
  bool inverse = (cell.attr & 0x77) == 0x70;
  t.underline = (cell.attr & 0x07) == 0x01;
  t.bg = inverse ? 7 : 0;
  // 0x0F gives 15 on 0, 0x70 gives 0 on 7, and 0x08 gives 0 on 0, which cannot be seen.
  t.fg = inverse ? 0 : ((cell.attr & 0x07) ? (7 | (cell.attr & 0x08)) : 0);
  return t;
}

std::vector<TermCell> textScreenCells(const TextScreen& screen) {
  std::vector<TermCell> cells(TextScreen::columns * TextScreen::rows);
  const Cell* c = screen.cells();
  bool mono = screen.monochrome();
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = termCellFor(c[i], mono);
  return cells;
}

void CellPainter::invalidate() { valid_ = false; }

// The leading 0 resets the look, so nothing of the previous cell's bold, blink or underline stays
// on. Foreground 12 on background 1 becomes 0;91;44 in ansi16 and 0;1;31;44 in boldBlink.
std::string CellPainter::sgrFor(const TermCell& cell) const {
  std::string s = "\x1b[0";
  int fg = cell.fg & 0x0F, bg = cell.bg & 0x0F;
  if (style_ == ColourStyle::boldBlink) {
    if (fg & 8) s += ";1";
    s += ";3";
    appendNumber(s, kAnsiOf[fg & 7]);
    s += ";4";
    appendNumber(s, kAnsiOf[bg & 7]);
  } else {
    s += ';';
    appendNumber(s, (fg & 8 ? 90 : 30) + kAnsiOf[fg & 7]);
    s += ';';
    appendNumber(s, (bg & 8 ? 100 : 40) + kAnsiOf[bg & 7]);
  }
  if (cell.blink) s += ";5";
  if (cell.underline) s += ";4";
  s += 'm';
  return s;
}

void CellPainter::paint(const std::vector<TermCell>& cells, int cols, int rows, std::string& out,
                        int originRow, int originCol) {
  if (!valid_ || cols != cols_ || rows != rows_ || originRow != originRow_ ||
      originCol != originCol_) {
    cols_ = cols;
    rows_ = rows;
    originRow_ = originRow;
    originCol_ = originCol;
    shown_.assign(static_cast<size_t>(cols) * rows, TermCell{});
    valid_ = false;
  }
  // The look is not remembered between calls, since other output may have changed it; the first
  // cell written sets it anew.
  bool haveSgr = false;
  TermCell sgr;
  for (int y = 0; y < rows; ++y) {
    int cursorX = -1;  // where the terminal's cursor is on this row, -1 unknown
    for (int x = 0; x < cols; ++x) {
      size_t i = static_cast<size_t>(y) * cols + x;
      const TermCell& c = cells[i];
      if (valid_ && shown_[i] == c) continue;
      // Writing a cell moves the cursor on by one, so a run of changed neighbours needs a single
      // move.
      if (cursorX != x) {
        out += "\x1b[";
        appendNumber(out, originRow + y + 1);
        out += ';';
        appendNumber(out, originCol + x + 1);
        out += 'H';
      }
      bool sameLook = haveSgr && sgr.fg == c.fg && sgr.bg == c.bg && sgr.blink == c.blink &&
                      sgr.underline == c.underline;
      if (!sameLook) {
        out += sgrFor(c);
        sgr = c;
        haveSgr = true;
      }
      // control characters never reach the terminal as such
      char32_t ch = c.ch < 0x20 || c.ch == 0x7F ? U' ' : c.ch;
      appendUtf8(out, ch);
      shown_[i] = c;
      // after the last column the cursor waits for a wrap: its place is not known
      cursorX = x + 1 < cols ? x + 1 : -1;
    }
  }
  valid_ = true;
}

}  // namespace plat
