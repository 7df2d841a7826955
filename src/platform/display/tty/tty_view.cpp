/*
 * Fits the text screen to the terminal in two steps: screenView picks the visible rows and the
 * origin, then viewCells copies those rows out of the same cells. Rows are addressed as r * kCols
 * without a bounds check, so cells must hold the full kRows x kCols grid.
 */
#include "platform/display/tty/tty_view.h"

#include <algorithm>

namespace plat {
namespace {

constexpr int kCols = TextScreen::columns;
constexpr int kRows = TextScreen::rows;

bool sameRow(const std::vector<TermCell>& cells, int a, int b) {
  return std::equal(cells.begin() + a * kCols, cells.begin() + (a + 1) * kCols,
                    cells.begin() + b * kCols);
}

// The foreground is ignored because a space without underline shows only its background.
bool blankRow(const std::vector<TermCell>& cells, int row) {
  return std::all_of(cells.begin() + row * kCols, cells.begin() + (row + 1) * kCols,
                     [](const TermCell& c) { return c.ch == U' ' && c.bg == 0 && !c.underline; });
}

// A cursorRow of -1 equals no row, so a hidden cursor protects nothing.
int rowToFold(const std::vector<TermCell>& cells, int cursorRow) {
  const int status = kRows - 1;
  if (cursorRow != status && blankRow(cells, status)) return status;
  // the menu bar (row 0) and the status line stay
  for (int r = status - 1; r >= 1; --r) {
    if (r == cursorRow) continue;
    // With r between 1 and status - 1, both neighbours lie inside the grid.
    if (sameRow(cells, r, r - 1) || sameRow(cells, r, r + 1)) return r;
  }
  return cursorRow == status - 1 ? status - 2 : status - 1;
}

}  // namespace

int ScreenView::viewRowOf(int screenRow) const {
  auto it = std::find(rows.begin(), rows.end(), screenRow);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

ScreenView screenView(const std::vector<TermCell>& cells, int termCols, int termRows,
                      int cursorRow) {
  ScreenView view;
  // A 100 x 30 terminal gives column 10 and row 2, the odd spare row going below.
  view.originCol = std::max(0, (termCols - kCols) / 2);
  view.originRow = std::max(0, (termRows - kRows) / 2);
  // At most one row is dropped, however short the terminal is.
  int folded = termRows < kRows ? rowToFold(cells, cursorRow) : -1;
  for (int r = 0; r < kRows; ++r)
    if (r != folded) view.rows.push_back(r);
  return view;
}

std::vector<TermCell> viewCells(const std::vector<TermCell>& cells, const ScreenView& view) {
  std::vector<TermCell> out;
  out.reserve(view.rows.size() * kCols);
  for (int r : view.rows)
    out.insert(out.end(), cells.begin() + r * kCols, cells.begin() + (r + 1) * kCols);
  return out;
}

}  // namespace plat
