#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/picture.h"

namespace plat {
namespace {

TEST(TextScreen, CellsAreOneBasedAndClipped) {
  TextScreen s;
  s.reset();
  s.put(1, 1, {'A', 0x1F});
  s.put(80, 25, {0xC9, 0x70});
  s.put(0, 1, {'X', 0x4F});
  s.put(81, 1, {'X', 0x4F});
  s.put(1, 26, {'X', 0x4F});
  EXPECT_EQ(s.get(1, 1), (Cell{'A', 0x1F}));
  EXPECT_EQ(s.cells()[0], (Cell{'A', 0x1F}));
  EXPECT_EQ(s.cells()[80 * 25 - 1], (Cell{0xC9, 0x70}));
  EXPECT_EQ(s.get(0, 1), Cell{});
  EXPECT_EQ(s.get(81, 1), Cell{});
  EXPECT_EQ(s.rowText(1).substr(0, 2), "A ");
  EXPECT_EQ(s.rowText(25).substr(s.rowText(25).size() - 3), "\u2554");
  EXPECT_EQ(s.rowAttributes(1).substr(0, 4), "1F07");
}

TEST(TextScreen, DirectWritesAreSeenAfterTouch) {
  TextScreen s;
  s.reset();
  uint64_t v = s.version();
  s.cells()[81] = {'z', 0x07};
  s.touch();
  EXPECT_GT(s.version(), v);
  EXPECT_EQ(s.get(2, 2).ch, 'z');
}

TEST(TextScreen, CursorShapeBitFiveHides) {
  TextScreen s;
  s.reset();
  EXPECT_TRUE(s.cursorVisible());
  s.setCursorShape(kCursorHidden);
  EXPECT_FALSE(s.cursorVisible());
  s.setCursorShape(0x0607);
  EXPECT_TRUE(s.cursorVisible());
}

TEST(Cp437, RoundTripsThroughUnicode) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x20) continue;
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(cp437ToUtf8("\xA1\xF1\xC4"), "\u00ED\u00B1\u2500");
  EXPECT_EQ(unicodeToCp437(U'\u0159'), -1);  // r with caron is not in the code page
}

TEST(Picture, TextCellsUseAttributeColoursAndLineCharactersJoin) {
  auto& s = textScreen();
  s.reset();
  s.setCursorShape(kCursorHidden);
  s.put(1, 1, {0xDB, 0x1E});  // full block, yellow on blue
  s.put(2, 1, {0xC4, 0x07});  // horizontal line
  s.put(3, 1, {0xC4, 0x07});
  s.put(4, 1, {'A', 0x9F});   // blinking
  Image on = renderTextScreen(true), off = renderTextScreen(false);
  ASSERT_EQ(on.width, 720);
  ASSERT_EQ(on.height, 400);
  EXPECT_EQ(on.at(4, 8), 0xFFFF55u);
  // the horizontal line runs through the ninth column into the next cell
  int lineRow = -1;
  for (int y = 0; y < 16; ++y)
    if (on.at(9 + 4, y) == 0xAAAAAAu) lineRow = y;
  ASSERT_GE(lineRow, 0);
  EXPECT_EQ(on.at(9 + 8, lineRow), 0xAAAAAAu);
  EXPECT_EQ(on.at(18, lineRow), 0xAAAAAAu);
  // blinking text disappears in the off phase, its background stays
  bool anyFg = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 27; x < 35; ++x) {
      EXPECT_EQ(off.at(x, y), 0x0000AAu);
      anyFg |= on.at(x, y) == 0xFFFFFFu;
    }
  EXPECT_TRUE(anyFg);
}

}  // namespace
}  // namespace plat
