// The text screen on terminals of other sizes: centred when larger, one row folded away on a
// terminal one row short.
#include "platform/display/tty/tty_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plat {
namespace {

constexpr int kCols = TextScreen::columns;
constexpr int kRows = TextScreen::rows;

// A screen whose rows are given as texts (missing rows blank); every row differs from its
// neighbours unless the texts say otherwise.
std::vector<TermCell> screenOf(const std::vector<std::string>& texts) {
  // Cells past the end of a text, and rows with no text, keep the default TermCell, so a screen
  // may be given by its first few rows.
  std::vector<TermCell> cells(kCols * kRows);
  for (size_t r = 0; r < texts.size(); ++r)
    for (size_t c = 0; c < texts[r].size() && c < kCols; ++c) cells[r * kCols + c].ch = texts[r][c];
  return cells;
}

// Each row holds its own number, so no two rows are equal and none is blank; the cases below
// change single rows to create a candidate for folding.
std::vector<std::string> numberedRows() {
  std::vector<std::string> rows;
  for (int r = 0; r < kRows; ++r) rows.push_back("row " + std::to_string(r));
  return rows;
}

// A negative viewRowOf marks a screen row that the view leaves out. The result is the first such
// row, or -1 when the whole screen is shown.
int foldedRow(const ScreenView& v) {
  for (int r = 0; r < kRows; ++r)
    if (v.viewRowOf(r) < 0) return r;
  return -1;
}

TEST(TtyView, LargerTerminalsShowTheWholeScreenCentred) {
  std::vector<TermCell> cells = screenOf(numberedRows());
  struct Case { int cols, rows, originCol, originRow; };
  // The origin is half the spare space, rounded down: 100x30 gives (100 - 80) / 2 = 10 and (30 -
  // 25) / 2 = 2, while the one spare column and row of 81x26 give 0.
  for (Case c : {Case{80, 25, 0, 0}, Case{100, 30, 10, 2}, Case{81, 26, 0, 0}, Case{200, 60, 60, 17}}) {
    ScreenView v = screenView(cells, c.cols, c.rows, 3);
    EXPECT_EQ(v.originCol, c.originCol) << c.cols << "x" << c.rows;
    EXPECT_EQ(v.originRow, c.originRow) << c.cols << "x" << c.rows;
    ASSERT_EQ(v.rows.size(), static_cast<size_t>(kRows));
    for (int r = 0; r < kRows; ++r) EXPECT_EQ(v.rows[r], r);
  }
}

TEST(TtyView, ShortTerminalFoldsTheLeastUsefulRow) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int cursorRow;
    int folded;
  };
  std::vector<std::string> all = numberedRows();
  std::vector<std::string> noStatus = all;
  noStatus[24] = "";
  std::vector<std::string> twoBlank = all;
  // The two rows are equal but not empty: a frame with nothing in it also counts as a row to
  // spare.
  twoBlank[21] = twoBlank[22] = "|            |";
  std::vector<std::string> blankTop = all;
  blankTop[1] = blankTop[2] = "";
  const Case cases[] = {
      {"an empty status row goes first", noStatus, 3, 24},
      {"not while the cursor is on it", noStatus, 24, 23},
      {"then the lower of two equal rows", twoBlank, 3, 22},
      {"or the upper when the cursor is on the lower", twoBlank, 22, 21},
      {"equal rows high up count too", blankTop, 10, 2},
      {"nothing to spare: the row above the status line", all, 3, 23},
      {"or the one above it when the cursor is there", all, 23, 22},
  };
  for (const Case& c : cases) {
    ScreenView v = screenView(screenOf(c.rows), 80, 24, c.cursorRow);
    ASSERT_EQ(v.rows.size(), 24u) << c.what;
    EXPECT_EQ(foldedRow(v), c.folded) << c.what;
    EXPECT_EQ(v.viewRowOf(0), 0) << c.what << ": the menu bar stays on top";
    if (c.cursorRow >= 0) {
      EXPECT_GE(v.viewRowOf(c.cursorRow), 0) << c.what;
    }
    EXPECT_EQ(v.originRow, 0);
  }
}

TEST(TtyView, ViewCellsFollowTheChosenRows) {
  std::vector<TermCell> cells = screenOf(numberedRows());
  // Cursor row -1 stands for no cursor. With all rows different, row 23 is folded, so view row 22
  // still shows screen row 22 and view row 23 shows row 24.
  ScreenView v = screenView(cells, 80, 24, -1);
  std::vector<TermCell> shown = viewCells(cells, v);
  ASSERT_EQ(shown.size(), static_cast<size_t>(24 * kCols));
  // the status line is the terminal's last row
  EXPECT_EQ(shown[23 * kCols + 4].ch, U'2');
  // The digits start at column 4, after "row ", so columns 4 and 5 together read "24" here.
  EXPECT_EQ(shown[23 * kCols + 5].ch, U'4');
  EXPECT_EQ(shown[22 * kCols + 5].ch, U'2');
}

}  // namespace
}  // namespace plat
