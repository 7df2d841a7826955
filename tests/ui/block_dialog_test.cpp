/*
 * Checks the arithmetic that keeps a block of samples inside the data, then the dialog that edits
 * it. Boundaries are inclusive indexes from 0 to count - 1, so a block holds right - left + 1
 * samples. The dialog tests choose the opening field through menuPositions, type keys under
 * ScriptedRun, then read the screen and the fixture members that the dialog changes in place.
 */
#include "ui/block_dialog.h"

#include <string>

#include "platform/scripted_run.h"
#include "toolkit_fixture.h"
#include "ui/keys.h"
#include "ui/menu_positions.h"

namespace merak {
namespace {

using plat::ScriptedRun;

// A new length keeps the left boundary while the block fits. Length 200 from 900 would end at
// 1099, so the right boundary stops at 999 and the left moves to 800. A new left boundary keeps
// the length until the end of the data cuts it.
TEST(BlockArithmetic, NewBoundariesAndLengths) {
  enum Op { kLeft, kRight, kLength };
  const struct {
    Op op;
    int32_t left, right, count, value, newLeft, newRight;
  } cases[] = {
      {kLength, 900, 949, 1000, 200, 800, 999},  // moved back to end at the last sample
      {kLength, 0, 10, 1000, 1000, 0, 999},
      {kLength, 500, 600, 1000, 1, 500, 500},
      {kLength, 100, 100, 1000, 50, 100, 149},
      {kRight, 900, 949, 1000, 100, 100, 100},   // the left boundary follows
      {kRight, 100, 200, 1000, 5000, 100, 999},
      {kRight, 100, 200, 1000, 150, 100, 150},
      {kLeft, 900, 949, 1000, 990, 990, 999},    // the length shrinks at the end
      {kLeft, 900, 949, 1000, 0, 0, 49},
  };
  for (const auto& c : cases) {
    int32_t left = c.left, right = c.right;
    if (c.op == kLeft) moveBlockLeft(left, right, c.count, c.value);
    if (c.op == kRight) moveBlockRight(left, right, c.count, c.value);
    if (c.op == kLength) setBlockLength(left, right, c.count, c.value);
    EXPECT_EQ(left, c.newLeft) << c.op << " " << c.value;
    EXPECT_EQ(right, c.newRight) << c.op << " " << c.value;
  }
}

class BlockDialogTest : public testing::ToolkitTest {
 protected:
  int32_t start = 900, end = 949;
  uint8_t lastKey = 0;
  int32_t count = 1000;
  int run() {
    blockDialog(start, end, count, 0.001, "s", "\x1b", lastKey);
    return 0;
  }
  // Window (10,10)-(69,17): its inside starts at column 11, row 11.
  static std::string windowRow(int r) { return row(10 + r).substr(10, 58); }
  // Numbers the fields 1 to 3 down the time column and 4 to 6 down the sample column. A cursor at
  // (54,14) gives column 44 and r 4, so 3 + 4 - 1 = 6. Another column gives a negative number,
  // which matches no field.
  static int cursorField() {
    const auto& s = plat::textScreen();
    const int column = s.cursorX() - 10, r = s.cursorY() - 10;
    return (column == 17 ? 0 : column == 44 ? 3 : -100) + r - 1;
  }
};

TEST_F(BlockDialogTest, ShowsTheBlockInTimeAndSamples) {
  // Must be set before ScriptedRun is built, because the dialog is already on screen when the
  // constructor returns.
  menuPositions.blockDialogField = 1;
  ScriptedRun r([this] { return run(); });
  EXPECT_NE(row(10).find(" Hranice bloku signalu "), std::string::npos);
  EXPECT_EQ(windowRow(2), " Leva hranice : 0.9        s               900            ");
  EXPECT_EQ(windowRow(3), " Prava hranice: 0.949      s               949            ");
  EXPECT_EQ(windowRow(4), " Delka bloku  : 0.05       s               50             ");
  EXPECT_EQ(windowRow(5), " Celkova delka: 1          s               1000           ");
  EXPECT_NE(row(25).find(" Lze zadat hodnotu 0 az 0.999 "), std::string::npos);
  r.type("{Esc}");
  ASSERT_TRUE(r.ended());
  EXPECT_EQ(lastKey, key::esc);
}

TEST_F(BlockDialogTest, LengthInSamplesMovesTheBlockBack) {
  menuPositions.blockDialogField = 6;
  ScriptedRun r([this] { return run(); });
  EXPECT_NE(row(25).find(" Lze zadat hodnotu 1 az 1000 "), std::string::npos);
  r.type("200{Enter}");
  EXPECT_EQ(start, 800);
  EXPECT_EQ(end, 999);
  EXPECT_EQ(windowRow(2).substr(16, 10), "0.8       ");
  EXPECT_EQ(windowRow(3).substr(43, 6), "999   ");
  EXPECT_EQ(cursorField(), 1);  // Enter wrapped round to the first field
  r.type("{Esc}");
  ASSERT_TRUE(r.ended());
  EXPECT_EQ(menuPositions.blockDialogField, 1);
}

// Sample 100 lies before the start at 900, so the start follows and one sample remains.
TEST_F(BlockDialogTest, RightBoundaryPullsTheLeftOne) {
  menuPositions.blockDialogField = 5;
  ScriptedRun r([this] { return run(); });
  r.type("100{Enter}{Esc}");
  ASSERT_TRUE(r.ended());
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 100);
}

// 0.8504 s is 850.4 sample periods, which becomes sample 850; the length of 50 is kept, so the end
// is 899.
TEST_F(BlockDialogTest, TimeIsRoundedToSamples) {
  menuPositions.blockDialogField = 1;
  ScriptedRun r([this] { return run(); });
  r.type("0.8504{Enter}{Esc}");
  ASSERT_TRUE(r.ended());
  EXPECT_EQ(start, 850);
  EXPECT_EQ(end, 899);
}

// Both keys keep the row and switch the column, hence 2 and 5 in turn.
TEST_F(BlockDialogTest, TabAndShiftTabJumpBetweenTheColumns) {
  menuPositions.blockDialogField = 2;
  ScriptedRun r([this] { return run(); });
  EXPECT_EQ(cursorField(), 2);
  r.type("{Tab}");
  EXPECT_EQ(cursorField(), 5);
  r.type("{Tab}");
  EXPECT_EQ(cursorField(), 2);
  r.type("{Shift-Tab}");
  EXPECT_EQ(cursorField(), 5);
  r.type("{Down}");
  EXPECT_EQ(cursorField(), 6);
  r.type("{Esc}");
  ASSERT_TRUE(r.ended());
  EXPECT_EQ(start, 900);
  EXPECT_EQ(end, 949);
}

// The note needs no key: it is still up after 2500 on the script's clock and gone by 3500.
TEST_F(BlockDialogTest, NoDataOnlyShowsANote) {
  count = 0;
  ScriptedRun r([this] { return run(); });
  ASSERT_FALSE(r.ended());
  EXPECT_NE(row(17).find("Nejsou data v pameti, nelze stanovit hranice."), std::string::npos);
  r.advance(2500);
  EXPECT_FALSE(r.ended());
  r.advance(1000);
  EXPECT_TRUE(r.ended());
  EXPECT_EQ(start, 900);
  EXPECT_EQ(end, 949);
}

}  // namespace
}  // namespace merak
