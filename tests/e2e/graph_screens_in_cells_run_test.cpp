// Graph screens drawn by their own code in scripted runs, shown as character art on terminals of
// 80 x 24 and 80 x 25 and read back from the cells: every text the screen draws is there as
// words, axis numbers in their order, and the curve where its pixels are.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/evaluation_run_fixture.h"
#include "e2e/graph_view_fixture.h"
#include "platform/cp437.h"
#include "platform/display/tty/tty_graphics.h"
#include "processing/channel_spectrum.h"
#include "processing/fft_spectrum.h"
#include "processing/spectrum_listing.h"
#include "processing/spectrum_screen.h"

namespace merak::testing {
namespace {

constexpr int kCols = 80;
constexpr int kTerminalRows[] = {24, 25};

bool isBraille(char32_t ch) { return ch >= 0x2800 && ch <= 0x28FF; }

// The cells of a terminal showing the current framebuffer in braille.
struct CellScreen {
  int rows;
  std::vector<plat::TermCell> cells;
  explicit CellScreen(int r)
      : rows(r), cells(plat::cellPicture(plat::video().framebuffer, kCols, r, 0.5, plat::CellArt::braille)) {}
  const plat::TermCell& at(int row, int col) const { return cells[static_cast<size_t>(row) * kCols + col]; }
  // The words of a row: runs of characters parted by blanks and dots.
  std::vector<std::string> words(int row) const {
    std::vector<std::string> out;
    std::string word;
    for (int c = 0; c <= kCols; ++c) {
      char32_t ch = c < kCols ? at(row, c).ch : U' ';
      if (ch == U' ' || isBraille(ch)) {
        if (!word.empty()) out.push_back(word);
        word.clear();
      } else {
        plat::appendUtf8(word, ch);
      }
    }
    return out;
  }
  std::string dump() const {
    std::string s;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < kCols; ++c) plat::appendUtf8(s, at(r, c).ch);
      s += '\n';
    }
    return s;
  }
};

std::vector<std::string> split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Where `part` runs as consecutive words of `row`: the index of its first word, or -1.
int findRun(const std::vector<std::string>& row, const std::vector<std::string>& part, size_t from,
            size_t to) {
  size_t n = to - from;
  for (size_t i = 0; i + n <= row.size(); ++i) {
    bool same = true;
    for (size_t k = 0; same && k < n; ++k) same = row[i + k] == part[from + k];
    if (same) return static_cast<int>(i);
  }
  return -1;
}

// The row where the text begins, its words in order on that row or wrapped onto the next; -1
// when it is not shown whole.
int rowOfText(const CellScreen& s, const std::string& text) {
  std::vector<std::string> want = split(text);
  for (int r = 0; r < s.rows; ++r) {
    std::vector<std::string> here = s.words(r);
    for (size_t k = want.size(); k >= 1; --k) {
      int at = findRun(here, want, 0, k);
      if (at < 0 || (k < want.size() && static_cast<size_t>(at) + k != here.size())) continue;
      if (k == want.size()) return r;
      if (r + 1 < s.rows && findRun(s.words(r + 1), want, k, want.size()) >= 0) return r;
    }
  }
  return -1;
}

// The column of a word standing alone on a row, -1 without it.
int columnOfWord(const CellScreen& s, int row, const std::string& word) {
  for (int c = 0; c + static_cast<int>(word.size()) <= kCols; ++c) {
    std::string here;
    for (size_t k = 0; k < word.size(); ++k) plat::appendUtf8(here, s.at(row, c + static_cast<int>(k)).ch);
    bool before = c == 0 || s.at(row, c - 1).ch == U' ';
    int end = c + static_cast<int>(word.size());
    bool after = end == kCols || s.at(row, end).ch == U' ';
    if (here == word && before && after) return c;
  }
  return -1;
}

// An axis: its numbers each a word of its own, in one row from left to right (across) or one
// a row from top to bottom (down), no row more than one away from where their pixels are.
void expectAxis(const CellScreen& s, const std::vector<std::string>& numbers, bool across,
                int firstRow, int lastRow) {
  int prevRow = -1, prevCol = -1;
  for (const std::string& n : numbers) {
    int row = -1, col = -1;
    for (int r = std::max(0, prevRow); r < s.rows && row < 0; ++r) {
      if (across && prevRow >= 0 && r != prevRow) break;
      int c = columnOfWord(s, r, n);
      if (c > (across ? prevCol : -1) && (across || r > prevRow)) row = r, col = c;
    }
    ASSERT_GE(row, 0) << "axis number " << n << " not found in its order\n" << s.dump();
    if (prevRow < 0) {
      EXPECT_LE(std::abs(row - firstRow), 1) << n << "\n" << s.dump();
    }
    prevRow = row;
    prevCol = col;
  }
  EXPECT_LE(std::abs(prevRow - lastRow), 1) << numbers.back() << "\n" << s.dump();
}

int rowOfPixel(int y, int rows) { return y * rows / plat::video().framebuffer.height; }

class SpectrumInCells : public EvaluationRun {
 protected:
  void SetUp() override {
    EvaluationRun::SetUp();
    initSpectrumSettings();
    initSpectrumScreenSettings();
    task.sampleRate = task.viewRate = 1024;
    std::vector<int16_t> levels;
    for (int i = 0; i < 1024; ++i)
      levels.push_back(static_cast<int16_t>(std::lround(1000 * std::sin(2 * M_PI * 64 * i / 1024.0))));
    setSamples(levels);
    task.channelTable[1].colour = 12;
    spectrumSettings.segmentLengthChoice = 4;  // N = 1024
    spectrumSettings.averaged = 0;
  }
};

TEST_F(SpectrumInCells, EveryTextReadsBackAtItsPlace) {
  plat::ScriptedRun run([] {
    openSpectrum(task.blockStart, task.blockEnd);
    return 0;
  });
  ASSERT_EQ(plat::video().mode, plat::VideoMode::graphics);
  for (int rows : kTerminalRows) {
    SCOPED_TRACE("80x" + std::to_string(rows));
    CellScreen s(rows);
    // the menu wraps onto the second row; the status line keeps the last
    EXPECT_EQ(rowOfText(s, "Zoom reDraw Norm vYhlazeni Tisk Amplit. Vykon vyk.sp.Hustota osa_Frekv. "
                           "Osa_amplit fazE"),
              0)
        << s.dump();
    EXPECT_EQ(rowOfText(s, "← → kurzor [^H] tisk [^P] Protokol [^R] Ref.dB [^F] FormFeed"), rows - 1)
        << s.dump();
    // the cursor's box, the descriptions under the graph and the units: somewhere, whole
    for (const char* text : {"Spektr.cara 256", "256.000 Hz", "0 MPa", "0.000 deg.", "MPa", "[deg]", "Hz",
                             "# 1: tah Usek 0 .. 1023 vzorku = 0 .. 0.9990234 sec.",
                             "Amplitudove spektrum - prumer z 1 spekt. po 1024 vzorcich. 0x vyhlazeno, "
                             "pravouhle okenko"})
      EXPECT_GE(rowOfText(s, text), 0) << text << "\n" << s.dump();
    // lines moved keep their order
    EXPECT_LT(rowOfText(s, "# 1: tah Usek 0 .. 1023 vzorku = 0 .. 0.9990234 sec."),
              rowOfText(s, "Amplitudove spektrum - prumer z 1 spekt."))
        << s.dump();
    // the box's lines stay in their order
    EXPECT_LT(rowOfText(s, "Spektr.cara 256"), rowOfText(s, "256.000 Hz"));
    EXPECT_LT(rowOfText(s, "0 MPa"), rowOfText(s, "0.000 deg.")) << s.dump();
    // value axes down the left, frequency axes under both graphs
    expectAxis(s, {"2000", "1600", "1200", "800", "400", "0"}, false, rowOfPixel(24, rows), rowOfPixel(206, rows));
    expectAxis(s, {"180", "135", "90", "45", "0", "-45", "-90", "-135", "-180"}, false, rowOfPixel(238, rows),
               rowOfPixel(424, rows));
    expectAxis(s, {"100", "200", "300", "400", "500"}, true, rowOfPixel(231, rows), rowOfPixel(231, rows));
    int lower = rowOfPixel(431, rows);
    bool lowerAxis = false;
    for (int r = lower - 1; r <= lower + 1 && r < rows; ++r)
      lowerAxis = lowerAxis || (columnOfWord(s, r, "100") >= 0 && columnOfWord(s, r, "500") > columnOfWord(s, r, "100"));
    EXPECT_TRUE(lowerAxis) << s.dump();
  }
}

TEST_F(GraphViewRun, EditorTextsAndCurveReadBackFromTheCells) {
  setChannels(1, 1000, [](int, int32_t i) {
    return static_cast<int16_t>(std::lround(1000 + 900 * std::sin(i / 40.0)));
  });
  openEditor();
  ASSERT_EQ(plat::video().mode, plat::VideoMode::graphics);
  const plat::Framebuffer& fb = plat::video().framebuffer;
  const uint8_t curve = static_cast<uint8_t>(task.channelTable[1].colour);
  for (int rows : kTerminalRows) {
    SCOPED_TRACE("80x" + std::to_string(rows));
    CellScreen s(rows);
    EXPECT_EQ(rowOfText(s, "L_hran P_hran Kan Norm All Meritko Info Data Graf Vymaz_vidit vymaz_Ost Tisk"), 0)
        << s.dump();
    EXPECT_EQ(rowOfText(s, "← → kurzor PgUp/PgDn ↑↓ stredeni 1..9 vyber kanalu ^H tisk ^F FormFeed ESC=konec"),
              rows - 1)
        << s.dump();
    int info = rowOfText(s, "# 1: k1 Usek 0 .. 999 vzorku = 0 .. 9.99 sec.");
    EXPECT_GE(info, rows - 3) << s.dump();
    EXPECT_LT(info, rows - 1);

    // the curve: in every column of the picture its top cell is the one its topmost pixels
    // fall into (a braille cell is 2 x 4 dots, each dot a span of pixels)
    plat::PictureSize dots = plat::fitFourByThree(kCols * 2, rows * 4, 1.0);
    int picCols = (dots.width + 1) / 2, x0 = (kCols - picCols) / 2;
    auto dotRowOf = [&](int y) {
      int d = 0;
      while (d + 1 < dots.height && (d + 1) * fb.height / dots.height <= y) ++d;
      return d;
    };
    int checked = 0;
    for (int c = 1; c + 1 < picCols; ++c) {
      int xa = 2 * c * fb.width / dots.width, xb = (2 * c + 2) * fb.width / dots.width;
      int top = -1;
      for (int y = 12; y < fb.height - 12 && top < 0; ++y)
        for (int x = xa; x < xb; ++x)
          if (fb.at(x, y) == curve) {
            top = y;
            break;
          }
      if (top < 0) continue;
      int want = dotRowOf(top) / 4;
      int got = -1;
      for (int r = 0; r < rows && got < 0; ++r)
        if (s.at(r, x0 + c).fg == curve && isBraille(s.at(r, x0 + c).ch)) got = r;
      EXPECT_EQ(got, want) << "column " << c << "\n" << s.dump();
      ++checked;
    }
    EXPECT_GT(checked, picCols * 3 / 4);
  }
}

}  // namespace
}  // namespace merak::testing
