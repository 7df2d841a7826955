/*
 * Places, turns, scales and clips text on an emulated VGA screen, then inspects the glyph tables
 * themselves. The drawing tests either compare the bounding box of the lit pixels with a computed
 * one or match pixels bit by bit against the face the text came from. Glyphs are stored a byte per
 * row, top row first and bit 7 leftmost, 8 rows in the default face and 10 in the small one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/graphics/glyph_face.h"
#include "platform/graphics/graphics.h"
#include "platform/video.h"

namespace plat {
namespace {

struct Box {
  // The bounds start inside out, so the first lit pixel sets all four; a blank screen leaves them
  // like this, which equals no real box. Both corners are inclusive.
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
  bool operator==(const Box&) const = default;
};

Box litBox() {
  const Framebuffer& f = video().framebuffer;
  Box b;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (f.at(x, y)) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
      }
  return b;
}

class GraphicsText : public ::testing::Test {
 protected:
  void SetUp() override {
    setEmulatedAdapter(Adapter::vga);
    int driver = detect, mode = 0;
    initGraph(driver, mode);
    ASSERT_GE(driver, 0);
  }
  void TearDown() override {
    closeGraph();
    clearEmulatedAdapter();
  }
};

// Full blocks fill their cells, so the lit pixels are exactly the text's box.
TEST_F(GraphicsText, JustificationPlacesTheTextBox) {
  const std::string text = "\xDB\xDB\xDB";  // 24 x 8
  struct Case {
    int horiz, vert;
    Box box;  // for (100, 50)
  };
  // Right and bottom alignment put the last pixel on the given point, 100 - 23 = 77 and 50 - 7 =
  // 43, while centring subtracts half the size, 100 - 12 = 88 and 50 - 4 = 46.
  const Case cases[] = {
      {leftText, topText, {100, 50, 123, 57}},     {centerText, topText, {88, 50, 111, 57}},
      {rightText, topText, {77, 50, 100, 57}},     {leftText, centerText, {100, 46, 123, 53}},
      {leftText, bottomText, {100, 43, 123, 50}},  {rightText, bottomText, {77, 43, 100, 50}},
      {centerText, centerText, {88, 46, 111, 53}},
  };
  for (const Case& c : cases) {
    // litBox scans the whole screen, so text left from the previous case would widen the box.
    clearDevice();
    setTextJustify(c.horiz, c.vert);
    outTextXY(100, 50, text);
    Box b = litBox();
    EXPECT_EQ(b, c.box) << c.horiz << "," << c.vert << ": " << b.x1 << " " << b.y1 << " " << b.x2 << " "
                        << b.y2;
  }
}

TEST_F(GraphicsText, VerticalTextReadsUpwards) {
  setTextStyle(defaultFont, vertDir, 1);
  setTextJustify(leftText, bottomText);
  outTextXY(100, 200, "\xDB\xDB");
  EXPECT_EQ(litBox(), (Box{100, 185, 107, 200}));
  // Each glyph turned a quarter left: its top row becomes the left column, its left column the
  // bottom row.
  clearDevice();
  outTextXY(100, 200, "F");
  // Row r and column c of the glyph land on (100 + r, 200 - c): the top left bit goes to (100,
  // 200), the top right one to (100, 193).
  const uint8_t* g = &eightByEightFace()['F' * 8];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      ASSERT_EQ(getPixel(100 + r, 200 - c) != 0, (g[r] & (0x80 >> c)) != 0) << r << "," << c;
}

TEST_F(GraphicsText, CharacterSizeMagnifies) {
  setTextStyle(defaultFont, horizDir, 3);
  EXPECT_EQ(textWidth("AB"), 48);
  EXPECT_EQ(textHeight("AB"), 24);
  outTextXY(0, 0, "A");
  // Each glyph bit becomes a block of 3 x 3 pixels, so dividing by 3 leads back to it; x = 5
  // belongs to column 1.
  const uint8_t* g = &eightByEightFace()['A' * 8];
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      ASSERT_EQ(getPixel(x, y) != 0, (g[y / 3] & (0x80 >> (x / 3))) != 0) << x << "," << y;
}

TEST_F(GraphicsText, SmallFontScalesTheFaceFromItsStrokes) {
  setTextStyle(smallFont, horizDir, 4);
  EXPECT_EQ(textWidth("ABC"), 18);
  EXPECT_EQ(textHeight("ABC"), 10);
  const std::string text = "Ag%\xE6";
  outTextXY(0, 0, text);
  const CellFace& face = cellFace(CodePage::cp437);
  // Size 4 draws the 6 x 10 face unscaled. The index goes through uint8_t because the last
  // character is above 0x7F and would be negative as a signed char.
  for (size_t k = 0; k < text.size(); ++k)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 6; ++x)
        ASSERT_EQ(getPixel(static_cast<int>(k) * 6 + x, y) != 0,
                  (face[static_cast<uint8_t>(text[k]) * 10 + y] & (0x80 >> x)) != 0)
            << text[k] << " " << x << "," << y;
  clearDevice();
  setTextStyle(smallFont, horizDir, 8);
  outTextXY(0, 0, "H");
  Box b = litBox();
  // Doubling the distance between the outer columns gives 2 * (5 - 1) = 8; enlarging whole pixels,
  // as the default font does, would give 9.
  EXPECT_EQ(b.x2 - b.x1, 8) << "twice the 5-pixel face";
  EXPECT_EQ(b.y2 - b.y1, 12);
}

TEST_F(GraphicsText, OutTextMovesThePenOnlyForLeftHorizontalText) {
  moveTo(10, 10);
  outText("abc");
  // Three characters of 8 pixels move the pen from 10 to 34.
  EXPECT_EQ(getX(), 34);
  setTextJustify(centerText, topText);
  outText("abc");
  EXPECT_EQ(getX(), 34);
}

TEST_F(GraphicsText, TextIsClippedToTheViewport) {
  setViewPort(100, 100, 110, 110, true);
  // Unclipped the blocks would reach (128, 112), so the cut falls inside the first glyph in both
  // directions.
  outTextXY(5, 5, "\xDB\xDB\xDB");
  EXPECT_EQ(litBox(), (Box{105, 105, 110, 110}));
}

TEST(GlyphFace, EveryCharacterOfTheFaceIsDistinctAndFitsTheCell) {
  for (CodePage page : {CodePage::cp437, CodePage::kamenicky}) {
    const CellFace& f = cellFace(page);
    std::set<std::string> seen;
    auto glyph = [&](int c) { return std::string(reinterpret_cast<const char*>(&f[c * 10]), 10); };
    for (int c = 0x21; c <= 0xAF; ++c) {
      // This code is exempt from the checks for blank and duplicate glyphs.
      if (c == 0x7F) continue;
      std::string g = glyph(c);
      EXPECT_NE(g, std::string(10, '\0')) << std::hex << c;
      EXPECT_TRUE(seen.insert(g).second) << "duplicate glyph " << std::hex << c;
      // The cell is six pixels wide and uses bits 7 to 2; anything lower would fall outside it.
      for (char row : g) EXPECT_EQ(row & 0x03, 0) << std::hex << c << " uses bits 1..0";
    }
  }
}

TEST(GlyphFace, KamenickyLettersAreTheirBaseLettersWithMarks) {
  const CellFace& k = cellFace(CodePage::kamenicky);
  const CellFace& pc = cellFace(CodePage::cp437);
  struct Case {
    uint8_t code;
    char base;
  };
  // Small letters keep their body rows 3..7 under the mark.
  for (Case c : {Case{0x87, 'c'}, Case{0x88, 'e'}, Case{0xA8, 's'}, Case{0xA9, 'r'}, Case{0x91, 'z'},
                 Case{0x96, 'u'}, Case{0xA1, 'i'}}) {
    // Rows 3 to 9 have to match the base letter exactly, and the mark has to light something in
    // row 1 or 2.
    for (int r = 3; r <= 9; ++r) EXPECT_EQ(k[c.code * 10 + r], k[c.base * 10 + r]) << std::hex << int(c.code);
    EXPECT_NE(k[c.code * 10 + 1] | k[c.code * 10 + 2], 0) << std::hex << int(c.code);
  }
  // The codes shared with the PC character set look the same in both.
  for (int code : {0xA0, 0xA1, 0xA2, 0xA3, 0x81, 0x82, 0x84, 0xC4, 0xDB, 0xF1})
    for (int r = 0; r < 10; ++r) EXPECT_EQ(k[code * 10 + r], pc[code * 10 + r]) << std::hex << code;
}

TEST(GlyphFace, LineDrawingCharactersReachTheCellEdges) {
  const CellFace& f = cellFace(CodePage::kamenicky);
  const SmallCellFace& e = eightByEightFace();
  auto rowOf = [](const uint8_t* g, int r) { return g[r]; };
  // single horizontal, single vertical, double cross
  EXPECT_EQ(rowOf(&f[0xC4 * 10], 4), 0xFC);
  // All eight columns are set here, and 0xFC above sets all six of the small cell, so neighbouring
  // characters join without a gap.
  EXPECT_EQ(rowOf(&e[0xC4 * 8], 3), 0xFF);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(f[0xB3 * 10 + r], 0x20) << r;
  for (int r = 0; r < 8; ++r) EXPECT_EQ(e[0xB3 * 8 + r], 0x10) << r;
  // 0x50 lights columns 1 and 3, the two uprights, in the top and the bottom row.
  EXPECT_EQ(f[0xCE * 10 + 0], 0x50);
  EXPECT_EQ(f[0xCE * 10 + 9], 0x50);
  EXPECT_EQ(f[0xCE * 10 + 3], 0xFC);
}

}  // namespace
}  // namespace plat
