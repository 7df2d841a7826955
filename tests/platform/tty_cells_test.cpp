// The terminal painter, read back through a small terminal model: what the terminal shows after
// the output, and how much was written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/display/tty/tty_cells.h"
#include "platform/text_screen.h"

namespace {

using plat::CellPainter;
using plat::ColourStyle;
using plat::TermCell;

// Understands what the painter may write: cursor placement, SGR, UTF-8 text.
struct TerminalModel {
  struct Shown {
    char32_t ch = U' ';
    std::string sgr;  // the SGR parameters in force when it was written
  };
  int cols, rows;
  std::vector<Shown> cells;
  int x = 0, y = 0;
  std::string sgr;
  int written = 0;  // characters printed by the last feed

  TerminalModel(int c, int r) : cols(c), rows(r), cells(static_cast<size_t>(c) * r) {}

  void feed(const std::string& out) {
    written = 0;
    size_t i = 0;
    while (i < out.size()) {
      auto b = static_cast<unsigned char>(out[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, out.size());
        ASSERT_EQ(out[i + 1], '[') << "only CSI sequences expected";
        size_t j = i + 2;
        while (j < out.size() && !(out[j] >= 0x40 && out[j] <= 0x7e)) ++j;
        ASSERT_LT(j, out.size());
        std::string params = out.substr(i + 2, j - i - 2);
        if (out[j] == 'H') {
          size_t semi = params.find(';');
          y = std::stoi(params.substr(0, semi)) - 1;
          x = std::stoi(params.substr(semi + 1)) - 1;
        } else if (out[j] == 'm') {
          sgr = params;
        } else {
          ADD_FAILURE() << "unexpected sequence " << params << out[j];
        }
        i = j + 1;
        continue;
      }
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      char32_t cp = extra ? (b & (0x3F >> extra)) : b;
      for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(out[i + k]) & 0x3F);
      i += 1 + extra;
      ASSERT_GE(cp, 0x20u) << "control character written";
      ASSERT_TRUE(x < cols && y < rows) << "written outside at " << x << "," << y;
      cells[static_cast<size_t>(y) * cols + x] = {cp, sgr};
      ++written;
      if (x < cols - 1) ++x;  // no automatic wrap
    }
  }
  const Shown& at(int cx, int cy) const { return cells[static_cast<size_t>(cy) * cols + cx]; }
};

void write(plat::TextScreen& s, int x, int y, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    s.put(x + static_cast<int>(i), y, {static_cast<uint8_t>(text[i]), attr});
}

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.reset(); }
  std::string paint() {
    std::string out;
    painter.paint(plat::textScreenCells(screen), 80, 25, out);
    term.feed(out);
    return out;
  }
  plat::TextScreen screen;
  CellPainter painter;
  TerminalModel term{80, 25};
};

TEST_F(PainterTest, FirstPaintShowsEveryCellAsUnicode) {
  write(screen, 1, 1, "\xd5\xcd\xcd\xb8 Ulo\xa1ha \xf1" "5 \x18\x19", 0x70);
  screen.put(80, 25, {0xDB, 0x0F});
  paint();
  EXPECT_EQ(term.written, 80 * 25);
  std::string row;
  for (int x = 0; x < 17; ++x) plat::appendUtf8(row, term.at(x, 0).ch);
  EXPECT_EQ(row, "╒══╕ Uloíha ±5 ↑↓");
  EXPECT_EQ(term.at(79, 24).ch, U'█');
  EXPECT_EQ(term.at(40, 12).ch, U' ');
}

TEST_F(PainterTest, OnlyChangedCellsAreWrittenAgain) {
  write(screen, 1, 1, "Disk  System", 0x70);
  paint();
  EXPECT_TRUE(paint().empty()) << "nothing changed, nothing written";
  screen.put(7, 1, {'s', 0x70});
  screen.put(40, 20, {'X', 0x4F});
  paint();
  EXPECT_EQ(term.written, 2);
  EXPECT_EQ(term.at(6, 0).ch, U's');
  EXPECT_EQ(term.at(39, 19).ch, U'X');
  // a change of colour alone is a change
  screen.put(40, 20, {'X', 0x1F});
  paint();
  EXPECT_EQ(term.written, 1);
  EXPECT_EQ(term.at(39, 19).sgr, "0;97;44");
  painter.invalidate();
  paint();
  EXPECT_EQ(term.written, 80 * 25);
}

TEST_F(PainterTest, TerminalEndsUpLikeTheScreenAfterManyChanges) {
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245 + 12345; };
  for (int round = 0; round < 30; ++round) {
    for (int k = 0; k < 40; ++k)
      screen.put(static_cast<int>(next() >> 8) % 80 + 1, static_cast<int>(next() >> 8) % 25 + 1,
                 {static_cast<uint8_t>(next() >> 16), static_cast<uint8_t>(next() >> 16)});
    paint();
  }
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      plat::Cell c = screen.get(x, y);
      char32_t want = c.ch == 0 ? U' ' : plat::cp437ToUnicode(c.ch);
      if (want < 0x20 || want == 0x7F) want = U' ';
      ASSERT_EQ(term.at(x - 1, y - 1).ch, want) << x << "," << y;
      ASSERT_EQ("\x1b[" + term.at(x - 1, y - 1).sgr + "m", painter.sgrFor(plat::termCellFor(c, false))) << x << "," << y;
    }
}

struct AttrCase {
  uint8_t attr;
  bool mono;
  ColourStyle style;
  const char* sgr;
};

TEST(CellPainterColours, AttributesBecomeSgrCodes) {
  const AttrCase cases[] = {
      {0x07, false, ColourStyle::ansi16, "\x1b[0;37;40m"},
      {0x70, false, ColourStyle::ansi16, "\x1b[0;30;47m"},
      {0x74, false, ColourStyle::ansi16, "\x1b[0;31;47m"},
      {0x0F, false, ColourStyle::ansi16, "\x1b[0;97;40m"},
      {0x4F, false, ColourStyle::ansi16, "\x1b[0;97;41m"},
      {0x1F, false, ColourStyle::ansi16, "\x1b[0;97;44m"},
      {0x36, false, ColourStyle::ansi16, "\x1b[0;33;46m"},  // brown on cyan
      {0x25, false, ColourStyle::ansi16, "\x1b[0;35;42m"},
      {0x8E, false, ColourStyle::ansi16, "\x1b[0;93;40;5m"},  // bit 7 blinks
      {0x1F, false, ColourStyle::boldBlink, "\x1b[0;1;37;44m"},
      {0xC9, false, ColourStyle::boldBlink, "\x1b[0;1;34;41;5m"},
      {0x70, true, ColourStyle::ansi16, "\x1b[0;30;47m"},   // monochrome inverse
      {0x01, true, ColourStyle::ansi16, "\x1b[0;37;40;4m"}, // underline
      {0x0F, true, ColourStyle::ansi16, "\x1b[0;97;40m"},   // intense
      {0x00, true, ColourStyle::ansi16, "\x1b[0;30;40m"},   // invisible
  };
  for (const AttrCase& c : cases) {
    CellPainter p(c.style);
    EXPECT_EQ(p.sgrFor(plat::termCellFor({'x', c.attr}, c.mono)), c.sgr)
        << "attribute " << int(c.attr) << (c.mono ? " mono" : "");
  }
}

}  // namespace
