/*
 * Checks the text-mode window layer by drawing on the 80 by 25 screen and reading cells,
 * attributes and cursor back. Opening a window saves what it covers along with the text window,
 * cursor and colour, and closing it puts them back, so windows must be closed in reverse order.
 * Colours and cursor shapes have stacks of their own. Screen coordinates count from 1, while
 * offsets into a row string count from 0. The fixture resets the shared screen state before each
 * test.
 */
#include "ui/screen.h"

#include <vector>

#include "toolkit_fixture.h"

namespace merak {
namespace {

using ScreenTest = testing::ToolkitTest;

// The codes are CP437 line characters: the top edge is a double line with matching corners, the
// sides and the bottom are single. Edge, title and bottom text carry separate attributes, which is
// why each is checked by itself.
TEST_F(ScreenTest, FramedWindowDrawsEdgesTitleAndBottomText) {
  openWindow(10, 5, 30, 9, true, 0x70, true, 0x71, "Titul", 0x72, "Dole", 0x73);
  EXPECT_EQ(cell(10, 5).ch, 0xD5);
  EXPECT_EQ(cell(30, 5).ch, 0xB8);
  EXPECT_EQ(cell(10, 9).ch, 0xC0);
  EXPECT_EQ(cell(30, 9).ch, 0xD9);
  EXPECT_EQ(cell(11, 5).ch, 0xCD);
  EXPECT_EQ(cell(11, 9).ch, 0xC4);
  EXPECT_EQ(cell(10, 7).ch, 0xB3);
  EXPECT_EQ(cell(30, 7).ch, 0xB3);
  EXPECT_EQ(cell(10, 7).attr, 0x71);
  // 19 inner columns: "Titul" starts 7 columns in, "Dole" likewise
  EXPECT_EQ(row(5).substr(17, 5), "Titul");
  EXPECT_EQ(cell(18, 5).attr, 0x72);
  EXPECT_EQ(row(9).substr(17, 4), "Dole");
  EXPECT_EQ(cell(18, 9).attr, 0x73);
  EXPECT_EQ(cell(22, 9).ch, 0xC4);
  EXPECT_EQ(cell(20, 7), (plat::Cell{' ', 0x70}));
  // the text window is the inside, its cursor at (1,1), the colour the window's
  EXPECT_EQ(textWindow().x1, 11);
  EXPECT_EQ(textWindow().y2, 8);
  // The screen reports absolute positions: (1,1) of the text window is column 11, row 6.
  EXPECT_EQ(plat::textScreen().cursorX(), 11);
  EXPECT_EQ(plat::textScreen().cursorY(), 6);
  EXPECT_EQ(textColour(), 0x70);
}

// Each window is closed before the next opens, so all of them are drawn over the same pattern and
// the whole screens can be compared.
TEST_F(ScreenTest, CornersInAnyOrderDrawTheSameWindow) {
  struct Corners {
    int x1, y1, x2, y2;
  };
  paintPattern();
  openWindow(12, 4, 40, 10, true, 0x1F, true, 0x1F, "Okno", 0x1F, "", 0x1F);
  std::string expected = screenText();
  // Taken while the window is open, because closing brings back the previous text window.
  TextWindow inside = textWindow();
  closeWindow();
  for (Corners c : {Corners{40, 10, 12, 4}, Corners{40, 4, 12, 10}, Corners{12, 10, 40, 4}}) {
    openWindow(c.x1, c.y1, c.x2, c.y2, true, 0x1F, true, 0x1F, "Okno", 0x1F, "", 0x1F);
    EXPECT_EQ(screenText(), expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(textWindow().x1, inside.x1);
    EXPECT_EQ(textWindow().y1, inside.y1);
    closeWindow();
  }
}

// A corner at 0 moves to 1, and the far corner is pulled in to column 80, row 25. The frame is
// drawn at the clipped edge, not cut off, so the text window ends at column 79.
TEST_F(ScreenTest, ZeroCornersAndWindowsBeyondTheScreenStayOnIt) {
  paintPattern();
  std::string before = screenText();
  openWindow(0, 0, 5, 3, true, 0x70, true, 0x70, "", 0x70, "", 0x70);
  EXPECT_EQ(cell(1, 1).ch, 0xD5);
  closeWindow();
  openWindow(70, 20, 95, 40, true, 0x70, true, 0x70, "", 0x70, "", 0x70);
  EXPECT_EQ(cell(80, 20).ch, 0xB8);
  EXPECT_EQ(cell(80, 25).ch, 0xD9);
  EXPECT_EQ(textWindow().x2, 79);
  closeWindow();
  EXPECT_EQ(screenText(), before);
}

TEST_F(ScreenTest, ATitleLongerThanTheWindowIsCutInsideTheCorners) {
  openWindow(1, 1, 8, 4, true, 0x70, true, 0x70, "ABCDEFGHIJ", 0x70, "", 0x70);
  // Eight columns leave six for the title. The literal is split after \xD5 because a hex escape
  // takes in all hex digits that follow, and A to F would become part of it.
  EXPECT_EQ(row(1).substr(0, 8), "\xD5" "ABCDEF" "\xB8");
}

// The snapshot of 2000 cells, 80 by 25, is taken before anything opens and includes the
// attributes. The text window, cursor and colour are set to unusual values first, so that a
// restore to defaults would be noticed.
TEST_F(ScreenTest, ClosingRestoresCellsTextWindowCursorAndColour) {
  paintPattern();
  std::vector<plat::Cell> before(plat::textScreen().cells(), plat::textScreen().cells() + 2000);
  setTextWindow(3, 3, 60, 20);
  gotoXY(5, 4);
  setTextColour(0x1E);
  openWindow(10, 5, 30, 12, 0x70, "A");
  openWindow(20, 8, 50, 14, 0x4F, "B");
  EXPECT_EQ(windowDepth(), 2);
  closeWindow();
  EXPECT_EQ(textColour(), 0x70);
  // Column 40 lay under the second window only, so the painted pattern must be back there: 40 + 10
  // = 50, and 50 % 26 = 24 gives y.
  EXPECT_EQ(cell(40, 10).ch, static_cast<uint8_t>('a' + 50 % 26));
  closeWindow();
  std::vector<plat::Cell> after(plat::textScreen().cells(), plat::textScreen().cells() + 2000);
  EXPECT_EQ(after, before);
  EXPECT_EQ(textWindow().x1, 3);
  EXPECT_EQ(textWindow().y2, 20);
  EXPECT_EQ(whereX(), 5);
  EXPECT_EQ(whereY(), 4);
  EXPECT_EQ(textColour(), 0x1E);
  closeWindow();  // nothing open: nothing happens
  EXPECT_EQ(windowDepth(), 0);
  EXPECT_EQ(textColour(), 0x1E);
}

TEST_F(ScreenTest, CloseKeepScreenLeavesTheCellsButRestoresTheRest) {
  openWindow(10, 5, 30, 12, 0x70, "A");
  const WindowFrame* w = topWindow();
  ASSERT_NE(w, nullptr);
  // Columns 10 to 30 and rows 5 to 12 make 21 by 8 cells of two bytes, character and attribute.
  EXPECT_EQ(w->savedBytes, 21u * 8u * 2u);
  closeWindowKeepScreen();
  EXPECT_EQ(cell(10, 5).ch, 0xD5);
  EXPECT_EQ(windowDepth(), 0);
  EXPECT_EQ(textWindow().x1, 1);
  EXPECT_EQ(textColour(), 0x07);
}

TEST_F(ScreenTest, UnframedWindowUsesTheWholeRectangle) {
  openWindow(5, 5, 10, 6, true, 0x30, false, 0, "Nic", 0, "", 0);
  EXPECT_EQ(textWindow().x1, 5);
  EXPECT_EQ(textWindow().y2, 6);
  EXPECT_EQ(cell(5, 5), (plat::Cell{' ', 0x30}));
  writeText("abcdefghij");  // cut at the window's right edge
  // Columns 5 to 10 hold six letters; the blank read at column 11 shows that nothing ran over.
  EXPECT_EQ(row(5).substr(4, 7), "abcdef ");
}

// Text is clipped per column and does not wrap: from column -1, a and b are lost and c lands in
// column 1.
TEST_F(ScreenTest, CellWritesAreCutAtTheScreenEdge) {
  putText(78, 3, "xyz!", 0x1F);
  EXPECT_EQ(row(3).substr(77), "xyz");
  EXPECT_EQ(cell(1, 4).ch, ' ');
  putText(-1, 2, "abcd", 0x1F);
  EXPECT_EQ(row(2).substr(0, 3), "cd ");
  putCell(81, 1, 'q', 0x70);
  putCell(3, 0, 'q', 0x70);
  EXPECT_EQ(screenText().find('q'), std::string::npos);
}

TEST_F(ScreenTest, RectanglesAndRowsRoundTrip) {
  paintPattern();
  std::string before = screenText();
  CellBuffer rect, line;
  // The buffer does not depend on the order of the corners: it is restored below with them the
  // other way round.
  saveRect(30, 20, 10, 5, rect);  // reversed corners
  EXPECT_EQ(rect.size(), 21u * 16u);
  saveRow(25, line);
  EXPECT_EQ(line.size(), 80u);
  fillRect(10, 5, 30, 20, 0x07);
  fillRect(1, 25, 80, 25, 0x07);
  EXPECT_EQ(cell(15, 10), (plat::Cell{' ', 0x07}));
  restoreRect(10, 5, 30, 20, rect);
  restoreRow(25, line);
  EXPECT_EQ(screenText(), before);
}

// The first argument is the foreground, the second the background: 14 on 1 gives 0x1E. A push
// saves the current colour before setting the new one.
TEST_F(ScreenTest, ColourStackNestsAndDropsTheOldestBeyondItsDepth) {
  setTextColour(0x07);
  pushColour(14, 1);
  EXPECT_EQ(textColour(), 0x1E);
  pushColour(15, 4);
  EXPECT_EQ(textColour(), 0x4F);
  popColour();
  EXPECT_EQ(textColour(), 0x1E);
  popColour();
  EXPECT_EQ(textColour(), 0x07);
  popColour();  // empty: unchanged
  EXPECT_EQ(textColour(), 0x07);

  // 64 pushes keep the last 63 saved colours: the 0x07 under the first push is gone
  for (int i = 1; i <= 64; ++i) pushColour(i % 16, i / 16);
  // Push i sets colour i and saves i - 1, so the saved colours left are 0x01 to 0x3F. The 63rd pop
  // reaches 0x01 and the 64th finds the stack empty.
  for (int i = 0; i < 64; ++i) popColour();
  EXPECT_EQ(textColour(), 0x01);
}

// Hiding and showing both push the previous shape, so the pops walk back through shown, hidden and
// shown again.
TEST_F(ScreenTest, CursorStackHidesShowsAndRestores) {
  plat::textScreen().setCursorShape(0x0D0E);
  resetScreenState();  // remembers the shape the program started with
  hideCursor();
  EXPECT_FALSE(plat::textScreen().cursorVisible());
  showCursor();
  EXPECT_EQ(plat::textScreen().cursorShape(), 0x0D0E);
  hideCursor();
  popCursor();
  EXPECT_EQ(plat::textScreen().cursorShape(), 0x0D0E);
  popCursor();
  EXPECT_FALSE(plat::textScreen().cursorVisible());
  popCursor();
  EXPECT_EQ(plat::textScreen().cursorShape(), 0x0D0E);
}

}  // namespace
}  // namespace merak
