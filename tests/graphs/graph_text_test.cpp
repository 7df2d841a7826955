/*
 * Draws text, menu lines and status lines on an emulated graphics adapter and checks the
 * framebuffer pixels, comparing letters with the bits of the font itself. The fixture opens a
 * graphics mode first and then sets up the font and the text state, so the drawing calls have a
 * screen and glyphs to work with. Character cells are 6 pixels wide and 10 high, and the expected
 * positions are worked out from those two numbers. The last tests turn to the drawing state:
 * saving and restoring it, and switching viewport clipping on its own.
 */
#include "graphs/graph_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "graphs/graph_font.h"
#include "platform/graphics/graphics.h"
#include "platform/video.h"

namespace merak {
namespace {

struct Box {
  // The limits start inverted, so the first matching pixel sets all four. A colour that is nowhere
  // on the screen leaves x2 and y2 at -1, which equals no box the tests expect.
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
  bool operator==(const Box&) const = default;
};

// Pixels of colour c, in viewport coordinates of a viewport at (0, 0).
Box boxOf(int c) {
  const plat::Framebuffer& f = plat::video().framebuffer;
  Box b;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (f.at(x, y) == c) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
      }
  return b;
}

class GraphText : public ::testing::Test {
 protected:
  void SetUp() override {
    // The adapter has to be chosen before initGraph, because plat::detect takes the driver from
    // it. A driver below zero afterwards means that no mode was opened.
    plat::setEmulatedAdapter(plat::Adapter::vga);
    int driver = plat::detect, mode = 0;
    plat::initGraph(driver, mode);
    ASSERT_GE(driver, 0);
    initGraphFont();
    initGraphText();
  }
  void TearDown() override {
    initGraphText();
    plat::closeGraph();
    plat::clearEmulatedAdapter();
  }
};

TEST_F(GraphText, JustificationPlacesTheCells) {
  const std::string text = "\xDB\xDB";  // full cells: 12 x 10 pixels
  struct Case {
    int horiz, vert;
    Box box;  // for (100, 50)
  };
  // Two cells are 12 pixels wide and 10 high. The anchor pixel belongs to the text: right
  // justified text ends on column 100 and so starts at 100 - 11 = 89, and bottom justified text
  // ends on row 50 and starts at 41. An even size has no middle pixel, so centred text starts 5
  // before the anchor in both directions.
  const Case cases[] = {
      {plat::leftText, plat::bottomText, {100, 41, 111, 50}},
      {plat::leftText, plat::topText, {100, 50, 111, 59}},
      {plat::leftText, plat::centerText, {100, 45, 111, 54}},
      {plat::centerText, plat::topText, {95, 50, 106, 59}},
      {plat::rightText, plat::topText, {89, 50, 100, 59}},
  };
  plat::setColor(14);
  graphTextOpaque = false;
  for (const Case& c : cases) {
    plat::clearDevice();
    plat::setTextJustify(c.horiz, c.vert);
    drawGraphText(100, 50, text);
    Box b = boxOf(14);
    EXPECT_EQ(b, c.box) << c.horiz << "," << c.vert << ": " << b.x1 << " " << b.y1 << " " << b.x2 << " "
                        << b.y2;
  }
}

TEST_F(GraphText, VerticalTextReadsUpwards) {
  plat::setColor(14);
  graphTextOpaque = false;
  plat::setTextStyle(plat::defaultFont, plat::vertDir, 1);
  plat::setTextJustify(plat::leftText, plat::bottomText);
  drawGraphText(100, 200, "\xDB\xDB");
  // Turned upwards, the 12 x 10 text is 10 wide and 12 high. It fills rows 189 to 200, and its
  // columns start one to the right of the anchor.
  EXPECT_EQ(boxOf(14), (Box{101, 189, 110, 200}));
  plat::clearDevice();
  drawGraphText(100, 200, "L");  // its stem (column 0) lies along row 200, its foot at the right
  const uint8_t* g = graphFont.glyph('L');
  // Glyph row i becomes screen column 101 + i, and glyph column j becomes screen row 200 - j. The
  // top left bit of the glyph is therefore at (101, 200).
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 6; ++j)
      ASSERT_EQ(plat::getPixel(100 + i + 1, 200 - j) == 14, (g[i] & (0x80 >> j)) != 0) << i << "," << j;
}

TEST_F(GraphText, OpaqueAndInverseChooseWhatIsPainted) {
  plat::setBkColor(1);
  plat::setColor(14);
  plat::setTextJustify(plat::leftText, plat::topText);
  struct Case {
    bool opaque, inverse;
    int setBits, clearBits;  // colour of the glyph's set and clear pixels (0: untouched)
  };
  for (Case c : {Case{true, false, 14, 1}, Case{false, false, 14, 0}, Case{true, true, 1, 14},
                 Case{false, true, 1, 0}}) {
    // The screen is cleared to 0 before background 1 is selected, so a pixel the text left alone
    // (0) can be told from one painted in the background colour (1).
    plat::setBkColor(0);
    plat::clearDevice();
    plat::setBkColor(1);
    graphTextOpaque = c.opaque;
    graphTextInverse = c.inverse;
    drawGraphText(10, 10, "T");
    const uint8_t* g = graphFont.glyph('T');
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 6; ++j)
        ASSERT_EQ(plat::getPixel(10 + j, 10 + i), (g[i] & (0x80 >> j)) ? c.setBits : c.clearBits)
            << c.opaque << c.inverse << " " << i << "," << j;
  }
}

TEST_F(GraphText, TextAtPaintsWholeCellsAndLeavesTheStateAlone) {
  plat::setViewPort(100, 100, 200, 200, true);
  plat::moveTo(7, 8);
  plat::setColor(3);
  plat::setTextJustify(plat::rightText, plat::bottomText);
  graphTextColour = 0x21;
  // The high nibble of 0x4E is the background (4) and the low nibble the letters (14). Colour 4
  // must reach every edge of the two cells, which gives the box 0 to 11 by 0 to 9.
  drawGraphTextAt(0, 0, "Ab", 0x4E);  // on the whole screen, not in the viewport
  EXPECT_EQ(boxOf(4), (Box{0, 0, 11, 9}));
  const uint8_t* g = graphFont.glyph('b');
  // The second letter starts at column 6. The framebuffer is read directly because getPixel counts
  // from the viewport, which is still set at (100, 100).
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 6; ++j)
      ASSERT_EQ(plat::video().framebuffer.at(6 + j, i), (g[i] & (0x80 >> j)) ? 14 : 4);
  plat::ViewPortType v;
  plat::getViewSettings(v);
  EXPECT_EQ(v.x1, 100);
  EXPECT_EQ(v.y2, 200);
  EXPECT_EQ(plat::getX(), 7);
  EXPECT_EQ(plat::getY(), 8);
  EXPECT_EQ(plat::getColor(), 3);
  plat::TextSettingsType t;
  plat::getTextSettings(t);
  EXPECT_EQ(t.horiz, plat::rightText);
  EXPECT_EQ(graphTextColour, 0x21);
}

// The colour byte of each character cell of a menu line: its clear pixel at row 0, column 5
// carries the background nibble, which differs between the three colours used.
std::string cellColours(int n) {
  std::string out;
  for (int k = 0; k < n; ++k) {
    int bg = plat::video().framebuffer.at(k * 6 + 5, 0);
    // The background nibbles 1, 2 and 3 come from the colours 0x1F, 0x2F and 0x3E passed by the
    // menu test. Another value shows as a question mark in the failure message.
    out += bg == 1 ? 'n' : bg == 2 ? 's' : bg == 3 ? 'h' : '?';
  }
  return out;
}

TEST_F(GraphText, MenuLineColoursHotLettersAndTheSelectedItem) {
  struct Case {
    const char* text;
    int selected;
    uint8_t selectedColour;
    const char* colours;
  };
  // Items are separated by spaces and counted from 1, and 0 selects none. An underscore does not
  // end an item, so L_hran is one item of six cells. The selected colour covers the item's hot
  // letter but not the spaces around it.
  const Case cases[] = {
      {" L_hran P_hran", 2, 0x2F, "nhnnnnnnssssss"},
      {" L_hran P_hran", 1, 0x2F, "nssssssnhnnnnn"},
      {" L_hran P_hran", 0, 0x2F, "nhnnnnnnhnnnnn"},
      {"  Zoom  Norm", 1, 0x2F, "nnssssnnhnnn"},
      {" Zoom Norm", 2, 0x1F, "nhnnnnhnnn"},  // selected = normal marks nothing
  };
  for (const Case& c : cases) {
    plat::clearDevice();
    drawGraphMenuLine(0, 0, c.text, 0x1F, c.selectedColour, 0x3E, c.selected);
    EXPECT_EQ(cellColours(static_cast<int>(std::string(c.text).size())), c.colours)
        << c.text << " item " << c.selected;
  }
}

TEST_F(GraphText, StatusLineCoversTheBottomRowsInEveryMode) {
  for (plat::Adapter a : {plat::Adapter::cga, plat::Adapter::ega, plat::Adapter::vga, plat::Adapter::herc}) {
    plat::closeGraph();
    plat::setEmulatedAdapter(a);
    int driver = plat::detect, mode = 0;
    plat::initGraph(driver, mode);
    const int maxX = plat::getMaxX(), maxY = plat::getMaxY();
    drawGraphStatusLine(" Esc=konec", 0x70);  // background colour 7 (1 on two colours)
    const int bg = plat::getMaxColor() == 1 ? 1 : 7;
    for (int x = 0; x <= maxX; ++x) {
      // The line is 10 rows high, from maxY - 9 to maxY, and the row above it must stay 0. The
      // letters of 0x70 have colour 0, so this check also relies on the glyphs leaving their top
      // row clear.
      ASSERT_EQ(plat::getPixel(x, maxY - 9) != 0, true) << x;
      ASSERT_EQ(plat::getPixel(x, maxY - 10), 0) << x;
    }
    EXPECT_EQ(plat::getPixel(maxX, maxY), bg) << "padded beyond the right edge";
  }
}

TEST_F(GraphText, SavedStateComesBackWhole) {
  plat::setViewPort(10, 20, 300, 400, false);
  plat::moveTo(33, 44);
  plat::setLineStyle(plat::userBitLn, 0x1234, plat::thickWidth);
  plat::FillPatternType p = {1, 2, 3, 4, 5, 6, 7, 8};
  plat::setFillPattern(p, 9);
  plat::setBkColor(2);
  plat::setColor(12);
  plat::setWriteMode(plat::xorPut);
  plat::setTextStyle(plat::smallFont, plat::vertDir, 5);
  plat::setTextJustify(plat::centerText, plat::bottomText);
  GraphState s;
  saveGraphState(s);
  // The defaults overwrite the state between saving and restoring, so the values found in the
  // second save must have come from restoreGraphState.
  plat::graphDefaults();
  restoreGraphState(s);
  GraphState again;
  saveGraphState(again);
  EXPECT_EQ(again.x, 33);
  EXPECT_EQ(again.y, 44);
  EXPECT_EQ(again.view.x2, 300);
  EXPECT_FALSE(again.view.clip);
  EXPECT_EQ(again.line.upattern, 0x1234);
  EXPECT_EQ(again.line.thickness, plat::thickWidth);
  EXPECT_EQ(again.fill.pattern, plat::userFill);
  EXPECT_EQ(again.fill.color, 9);
  EXPECT_EQ(again.fillPattern, p);
  EXPECT_EQ(again.bkColour, 2);
  EXPECT_EQ(again.colour, 12);
  EXPECT_EQ(again.writeMode, plat::xorPut);
  EXPECT_EQ(again.text.font, plat::smallFont);
  EXPECT_EQ(again.text.direction, plat::vertDir);
  EXPECT_EQ(again.text.charSize, 5);
  EXPECT_EQ(again.text.horiz, plat::centerText);
  EXPECT_EQ(again.text.vert, plat::bottomText);
  // A pattern style over a user pattern keeps both.
  plat::setFillStyle(plat::hatchFill, 4);
  saveGraphState(s);
  plat::graphDefaults();
  restoreGraphState(s);
  plat::FillSettingsType f;
  plat::getFillSettings(f);
  EXPECT_EQ(f.pattern, plat::hatchFill);
  plat::FillPatternType q;
  plat::getFillPattern(q);
  EXPECT_EQ(q, p);
}

TEST_F(GraphText, ViewportClipChangesOnlyTheFlag) {
  plat::setViewPort(10, 20, 30, 40, true);
  setViewportClip(false);
  plat::ViewPortType v;
  plat::getViewSettings(v);
  EXPECT_EQ(v.x1, 10);
  EXPECT_EQ(v.y1, 20);
  EXPECT_EQ(v.x2, 30);
  EXPECT_EQ(v.y2, 40);
  EXPECT_FALSE(v.clip);
  // Coordinates still count from the viewport corner, so (100, 100) lands on (110, 120). That is
  // outside the viewport and would be dropped if clipping were still on.
  plat::putPixel(100, 100, 5);
  EXPECT_EQ(plat::video().framebuffer.at(110, 120), 5);
}

}  // namespace
}  // namespace merak
