// Text of graphics screens in the terminal's character art: found in the framebuffer as glyph
// cells and shown as characters in the cells it falls into, the drawing around it as dots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphs/graph_text.h"
#include "platform/cp437.h"
#include "platform/display/tty/tty_graphics.h"
#include "platform/display/tty/tty_text_cells.h"
#include "platform/graphics/glyph_face.h"
#include "platform/graphics/graphics.h"
#include "platform/video.h"

namespace {

using plat::Framebuffer;
using plat::TermCell;

constexpr std::array<uint8_t, 16> kOwnColours = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

Framebuffer blank(int w, int h, uint8_t colour = 0) {
  Framebuffer fb;
  fb.resize(w, h);
  fb.palette = plat::kStandardPalette;
  std::fill(fb.pixels.begin(), fb.pixels.end(), colour);
  return fb;
}

// Glyphs of the 6 x 10 face, each cell painted whole, as drawGraphTextAt paints them.
void drawCells(Framebuffer& fb, int x, int y, const std::string& text, uint8_t fg, uint8_t bg,
               plat::CodePage page = plat::CodePage::kamenicky) {
  const auto& face = plat::cellFace(page);
  for (size_t k = 0; k < text.size(); ++k)
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 6; ++j) {
        bool on = face[static_cast<uint8_t>(text[k]) * 10u + i] & (0x80 >> j);
        fb.pixels[static_cast<size_t>(y + i) * fb.width + x + static_cast<int>(k) * 6 + j] = on ? fg : bg;
      }
}

std::string textOf(const plat::FoundText& t) {
  std::string s;
  for (const plat::FoundCell& c : t.cells) plat::appendUtf8(s, c.ch);
  return s;
}

std::string rowText(const std::vector<TermCell>& cells, int cols, int row) {
  std::string s;
  for (int c = 0; c < cols; ++c) plat::appendUtf8(s, cells[static_cast<size_t>(row) * cols + c].ch);
  return s;
}

bool isBraille(char32_t ch) { return ch >= 0x2800 && ch <= 0x28FF; }

// The words of a row, one blank between them: whatever is not ASCII (dots) parts words too.
std::string wordsOf(const std::string& row) {
  std::string words;
  for (char ch : row) {
    if (ch == ' ' || static_cast<unsigned char>(ch) >= 0x80) {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else {
      words += ch;
    }
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

TEST(FramebufferText, FoundAtAnyPixelPositionWithItsColours) {
  // every offset within a cell's width and height, on a background that is not colour 0
  for (int dx = 0; dx < 6; ++dx)
    for (int dy = 0; dy < 10; ++dy) {
      Framebuffer fb = blank(80, 40, 1);
      drawCells(fb, 7 + dx, 5 + dy, "Pa 12", 14, 1);
      auto found = plat::findFramebufferText(fb, kOwnColours);
      ASSERT_EQ(found.size(), 1u) << dx << "," << dy;
      EXPECT_EQ(textOf(found[0]), "Pa 12");
      EXPECT_EQ(found[0].x, 7 + dx);
      EXPECT_EQ(found[0].y, 5 + dy);
      EXPECT_EQ(found[0].cells[0].fg, 14);
      EXPECT_EQ(found[0].cells[0].bg, 1);
      EXPECT_EQ(found[0].cells[2].ch, U' ');
    }
}

TEST(FramebufferText, CodePagesAndTheEightByEightFont) {
  struct Case {
    std::string bytes;
    plat::CodePage page;
    std::string shown;
  };
  const Case cases[] = {
      {"\x87\x65rn\xa0", plat::CodePage::kamenicky, "černá"},
      {"\x9b\x61\xa9\x65k", plat::CodePage::kamenicky, "Šařek"},
      {"\x1b \x1a kurzor", plat::CodePage::kamenicky, "← → kurzor"},
      {"\xf1\x31\x30 \x87\x61", plat::CodePage::cp437, "±10 ça"},
  };
  for (const Case& c : cases) {
    Framebuffer fb = blank(100, 20);
    drawCells(fb, 3, 4, c.bytes, 15, 0, c.page);
    auto found = plat::findFramebufferText(fb, kOwnColours);
    ASSERT_EQ(found.size(), 1u) << c.shown;
    EXPECT_EQ(textOf(found[0]), c.shown);
  }
  // the default font of the graphics library draws only its ink
  Framebuffer fb = blank(100, 20, 2);
  const auto& eight = plat::eightByEightFace();
  const std::string word = "Hz 50";
  for (size_t k = 0; k < word.size(); ++k)
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j)
        if (eight[static_cast<uint8_t>(word[k]) * 8u + i] & (0x80 >> j))
          fb.pixels[static_cast<size_t>(5 + i) * 100 + 11 + static_cast<int>(k) * 8 + j] = 11;
  auto found = plat::findFramebufferText(fb, kOwnColours);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(textOf(found[0]), word);
  EXPECT_EQ(found[0].cellWidth, 8);
  EXPECT_EQ(found[0].cells[0].fg, 11);
}

TEST(FramebufferText, InverseTextHasItsInkAsForeground) {
  Framebuffer fb = blank(60, 20);
  drawCells(fb, 0, 0, "Tisk", 0, 7);  // black on light grey, as a marked menu item
  auto found = plat::findFramebufferText(fb, kOwnColours);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(textOf(found[0]), "Tisk");
  EXPECT_EQ(found[0].cells[1].fg, 0);
  EXPECT_EQ(found[0].cells[1].bg, 7);
}

TEST(FramebufferText, DrawingsAreNoText) {
  struct Case {
    const char* what;
    std::string bytes;  // drawn in the 6 x 10 face
    uint8_t fg;
  };
  const Case cases[] = {
      {"lone punctuation", "-", 15},
      {"a frame of line characters", "\xda\xc4\xc4\xbf", 15},
      {"shades and blocks", "\xb0\xb1\xdb\xdc", 15},
      {"ink in the background's colour", "Zoom", 0},
  };
  for (const Case& c : cases) {
    Framebuffer fb = blank(60, 20);
    drawCells(fb, 2, 2, c.bytes, c.fg, 0);
    EXPECT_TRUE(plat::findFramebufferText(fb, kOwnColours).empty()) << c.what;
  }
  // colours that look alike in the terminal are one colour
  Framebuffer fb = blank(60, 20);
  drawCells(fb, 2, 2, "Zoom", 9, 0);
  std::array<uint8_t, 16> alike = kOwnColours;
  alike[9] = 0;
  EXPECT_TRUE(plat::findFramebufferText(fb, alike).empty());
  // a grid, a dashed line and a one-pixel curve
  fb = blank(200, 100);
  for (int x = 0; x < 200; ++x) fb.pixels[50 * 200 + x] = (x % 8) < 5 ? 7 : 0;
  for (int y = 0; y < 100; y += 2) fb.pixels[static_cast<size_t>(y) * 200 + 100] = 7;
  for (int x = 0; x < 200; ++x) fb.pixels[static_cast<size_t>(50 + 40 * std::sin(x / 9.0)) * 200 + x] = 14;
  EXPECT_TRUE(plat::findFramebufferText(fb, kOwnColours).empty());
}

TEST(FramebufferText, TextCrossedByALineStaysDots) {
  Framebuffer fb = blank(60, 20);
  drawCells(fb, 2, 2, "Zoom", 15, 0);
  for (int y = 0; y < 20; ++y) fb.pixels[static_cast<size_t>(y) * 60 + 10] = 14;  // a cursor through "o"
  auto found = plat::findFramebufferText(fb, kOwnColours);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(textOf(found[0]), "Z");
  EXPECT_EQ(textOf(found[1]), "om");
}

// A graph screen: menu line, frame, a curve, a label and the status line, drawn as the graph
// screens draw them.
class GraphScreenInCells : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::setEmulatedAdapter(plat::Adapter::vga);
    int driver = plat::detect, mode = 0;
    plat::initGraph(driver, mode);
    ASSERT_GE(driver, 0);
    merak::initGraphText();
    std::string line = kMenu;
    line.resize(plat::getMaxX() / 6 + 2, ' ');
    merak::drawGraphMenuLine(0, 0, line, 0x70, 0x70, 0x74, 0);
    plat::setColor(7);
    plat::rectangle(0, 12, plat::getMaxX(), plat::getMaxY() - 12);
    plat::setColor(14);
    plat::moveTo(1, curveY(1));
    for (int x = 2; x < plat::getMaxX(); ++x) plat::lineTo(x, curveY(x));
    merak::drawGraphTextAt(400, 60, "-1.5 V", 0x0F);
    merak::drawGraphStatusLine(" \x1b \x1a kurzor   [^H] Hardcopy", 0x1F);
  }
  void TearDown() override {
    plat::closeGraph();
    plat::clearEmulatedAdapter();
  }
  static int curveY(int x) { return 240 - static_cast<int>(std::lround(150 * std::sin(x / 40.0))); }
  static constexpr const char* kMenu =
      " Zoom Norm All  Info Tisk Data  Vymaz_vidit.  vymaz_Ostatni  Cejch Filtrace  Spektrum  L_hran P_hran";
};

TEST_F(GraphScreenInCells, MenuAndLabelsReadAsTextTheCurveStaysWhole) {
  struct Size {
    int cols, rows;
  };
  for (Size size : {Size{100, 30}, Size{80, 25}, Size{200, 60}}) {
    const int cols = size.cols, rows = size.rows;
    auto cells = plat::cellPicture(plat::video().framebuffer, cols, rows, 0.5, plat::CellArt::braille);
    // the menu's words in their order, one blank apart at least, wrapped where they must be
    std::string words = wordsOf(rowText(cells, cols, 0) + " " + rowText(cells, cols, 1));
    EXPECT_EQ(words, "Zoom Norm All Info Tisk Data Vymaz_vidit. vymaz_Ostatni Cejch Filtrace Spektrum L_hran P_hran")
        << cols << "x" << rows << "\n" << rowText(cells, cols, 0) << "\n" << rowText(cells, cols, 1);
    // hot letters in their colour, the rest in the menu colour
    for (int c = 0; c < cols; ++c) {
      const TermCell& cell = cells[static_cast<size_t>(c)];
      if (cell.ch == U'Z') {
        EXPECT_EQ(cell.fg, 4);
        EXPECT_EQ(cell.bg, 7);
      } else if (cell.ch == U'o') {
        EXPECT_EQ(cell.fg, 0);
        EXPECT_EQ(cell.bg, 7);
      }
    }
    // the arrows are no ASCII: they part the words here
    EXPECT_EQ(wordsOf(rowText(cells, cols, rows - 1)), "kurzor [^H] Hardcopy") << rowText(cells, cols, rows - 1);
    EXPECT_NE(rowText(cells, cols, rows - 1).find("←"), std::string::npos);
    bool label = false;
    for (int r = 0; r < rows; ++r) label = label || wordsOf(rowText(cells, cols, r)).find("-1.5 V") != std::string::npos;
    EXPECT_TRUE(label) << cols << "x" << rows;

    // the curve: in every cell column it crosses, its dots reach from one column's to the next
    std::vector<int> top(cols, -1), bottom(cols, -1);
    for (int r = 2; r < rows - 2; ++r)
      for (int c = 0; c < cols; ++c) {
        const TermCell& cell = cells[static_cast<size_t>(r) * cols + c];
        if (cell.fg != 14 || !isBraille(cell.ch)) continue;
        if (top[c] < 0) top[c] = r;
        bottom[c] = r;
      }
    int first = 0, last = cols - 1;
    while (first < cols && top[first] < 0) ++first;
    while (last >= 0 && top[last] < 0) --last;
    ASSERT_LT(first, last);
    EXPECT_GT(last - first, cols / 2);
    for (int c = first; c + 1 <= last; ++c) {
      // rows near the label and the menu may be text; elsewhere each column meets the next
      ASSERT_GE(top[c], 0) << "gap at column " << c << " of " << cols << "x" << rows;
      ASSERT_GE(top[c + 1], 0) << "gap at column " << c + 1 << " of " << cols << "x" << rows;
      EXPECT_TRUE(top[c + 1] <= bottom[c] + 1 && top[c] <= bottom[c + 1] + 1)
          << "the curve breaks between columns " << c << " and " << c + 1 << " of " << cols << "x" << rows;
    }
  }
}

TEST_F(GraphScreenInCells, TextPixelsLeaveTheDots) {
  // a roomy terminal: words at their own places, the cells between them over the glyphs'
  // pixels hold no dots of the menu's ink
  const int cols = 200, rows = 60;
  auto cells = plat::cellPicture(plat::video().framebuffer, cols, rows, 0.5, plat::CellArt::braille);
  for (int c = 0; c < cols; ++c) {
    const TermCell& cell = cells[static_cast<size_t>(c)];
    if (isBraille(cell.ch)) {
      EXPECT_NE(cell.fg, 0) << "menu ink left as dots at column " << c;
    }
  }
  // half blocks show the text the same way
  cells = plat::cellPicture(plat::video().framebuffer, cols, rows, 0.5, plat::CellArt::halfBlocks);
  EXPECT_NE(wordsOf(rowText(cells, cols, 0)).find("Zoom Norm All Info"), std::string::npos) << rowText(cells, cols, 0);
}

}  // namespace

namespace {

// Lines of text closer together than a terminal row: each is shown whole on a row of its own,
// the one that finds its row taken moved to the nearest free one; the status line at the bottom
// keeps the last row, growing upwards when it must wrap.
TEST(TextInCells, CompetingLinesMoveARowInsteadOfMixing) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> lines;  // pixel row and text, drawn from x = 6
    std::vector<std::pair<int, std::string>> shown;  // terminal row and its words
  };
  const std::string longStatus =
      "Usek 0 .. 999 vzorku = 0 .. 9.99 sec.   <- -> kurzor  [^H] tisk  [^F] FormFeed  [Esc] konec";
  const Case cases[] = {
      {"four lines in two rows",
       {{438, "0 100 200 300"},
        {449, "# 1: tah Usek 0 .. 1023 vzorku"},
        {459, "Amplitudove spektrum - prumer z 1 spekt."},
        {470, "kurzor Esc=konec"}},
       {{20, "# 1: tah Usek 0 .. 1023 vzorku"},
        {21, "Amplitudove spektrum - prumer z 1 spekt."},
        {22, "0 100 200 300"},
        {23, "kurzor Esc=konec"}}},
      {"a wrapped status line",
       {{454, "0 1 2 3"}, {470, longStatus}},
       {{21, "0 1 2 3"},
        {22, "Usek 0 .. 999 vzorku = 0 .. 9.99 sec. <- -> kurzor [^H] tisk [^F] FormFeed [Esc]"},
        {23, "konec"}}},
  };
  for (const Case& c : cases) {
    Framebuffer fb = blank(640, 480);
    for (int x = 0; x < 640; ++x) fb.pixels[static_cast<size_t>(300) * 640 + x] = 14;  // a curve
    for (const auto& [y, text] : c.lines) drawCells(fb, 6, y, text, y == 470 ? 0 : 15, y == 470 ? 7 : 0);
    auto cells = plat::cellPicture(fb, 80, 24, 0.5, plat::CellArt::braille);
    for (const auto& [row, words] : c.shown)
      EXPECT_EQ(wordsOf(rowText(cells, 80, row)), words) << c.what << " row " << row << "\n" << rowText(cells, 80, 20)
          << "\n" << rowText(cells, 80, 21) << "\n" << rowText(cells, 80, 22) << "\n" << rowText(cells, 80, 23);
    // the curve is untouched by the moves
    for (int col = 8; col < 72; ++col) EXPECT_TRUE(isBraille(cells[15 * 80 + col].ch)) << c.what << " " << col;
  }
}

}  // namespace
