// Where the 80 x 25 text screen sits on a terminal of another size: centred on a larger one; on
// a terminal one row short (the usual 80 x 24), one row of the screen is folded away so that the
// menu bar, the cursor's row and the status line always stay in view.
#pragma once

#include <vector>

#include "platform/display/tty/tty_cells.h"

namespace plat {

// The smallest terminal the text screen is shown on.
constexpr int kMinTermColumns = 80;
constexpr int kMinTermRows = 24;

struct ScreenView {
  int originRow = 0;  // 0-based terminal cell of the view's top-left corner
  int originCol = 0;
  std::vector<int> rows;  // the screen row (0-based) each view row shows, top to bottom
  // The view row showing screen row `screenRow`, -1 when it is folded away.
  int viewRowOf(int screenRow) const;
};

// The view of `cells` (the whole text screen, row-major) on a terminal of termCols x termRows,
// which must be at least kMinTermColumns x kMinTermRows. cursorRow is the 0-based screen row of
// a visible cursor, -1 without one. On a short terminal the row folded away is, in this order:
// an empty status row; the lowest row that repeats its neighbour (an empty line inside a window
// or between frames loses nothing); else the row above the status line.
ScreenView screenView(const std::vector<TermCell>& cells, int termCols, int termRows,
                      int cursorRow);

// The cells of the view, rows.size() x 80, for CellPainter::paint.
std::vector<TermCell> viewCells(const std::vector<TermCell>& cells, const ScreenView& view);

}  // namespace plat
