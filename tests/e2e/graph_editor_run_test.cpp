// The graph editor driven by keys: curves and lines on the screen, the cursor and its steps,
// the block set from the cursor, the value windows shifted and zoomed, channel choice, deletion,
// the printed cursor values with the note, hardcopy and form feed, and leaving to text mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graph_view_fixture.h"
#include "graphs/axis_scale.h"
#include "graphs/hardcopy.h"
#include "ui/number_text.h"

namespace merak::testing {
namespace {

class EditorRun : public GraphViewRun {
 protected:
  void SetUp() override {
    GraphViewRun::SetUp();
    resetHardcopy();
    useSines(1000);
  }
  // Two sines of different periods between levels 500 and 3500, windows 0..4000.
  static void useSines(int32_t n) {
    setChannels(2, n, [](int ch, int32_t i) {
      return static_cast<int16_t>(2000 + 1500 * std::sin(i * 0.02 * ch));
    });
    for (int ch = 1; ch <= 2; ++ch) {
      task.channelTable[ch].viewLow = 0;
      task.channelTable[ch].viewHigh = 4000;
    }
  }
  // The plot in screen pixels.
  static int plotLeft() { return 8; }
  static int plotTopRow() { return remarkOffset + 16; }
  // The topmost screen row showing colour c inside the plot (-1 when none).
  static int topRowOf(int c) {
    const plat::Framebuffer& fb = plat::video().framebuffer;
    for (int y = plotTopRow(); y <= plotTopRow() + plotHeight; ++y)
      for (int x = plotLeft(); x <= plotLeft() + plotWidth; ++x)
        if (fb.at(x, y) == c) return y;
    return -1;
  }
};

TEST_F(EditorRun, DrawsEveryChannelInItsColourTheCurrentOneTwoPixelsThick) {
  openEditor();
  ASSERT_FALSE(run().ended());
  EXPECT_EQ(plat::video().mode, plat::VideoMode::graphics);
  const int maxX = plat::getMaxX(), maxY = plat::getMaxY();
  EXPECT_EQ(plotWidth, maxX - 16);
  EXPECT_EQ(plotHeight, maxY - 47);
  // Curves only inside the plot.
  EXPECT_GT(pixelsOf(9, 8, 16, 8 + plotWidth, 16 + plotHeight), 1000);
  EXPECT_GT(pixelsOf(10, 8, 16, 8 + plotWidth, 16 + plotHeight), 1000);
  EXPECT_EQ(pixelsOf(9, 0, 0, maxX, 15) + pixelsOf(9, 0, 17 + plotHeight, maxX, maxY), 0);
  // Channel 1 (current) at its peak: two rows; channel 2 one.
  const plat::Framebuffer& fb = plat::video().framebuffer;
  auto rowsAt = [&](int c, int x) {
    int n = 0;
    for (int y = 16; y <= 16 + plotHeight; ++y) n += fb.at(x, y) == c;
    return n;
  };
  // Sample 79 is channel 1's first peak (0.02 * 79 ~ pi / 2); x = 79 * W / 999.
  int peak1 = 8 + 79 * plotWidth / 999;
  EXPECT_GE(rowsAt(9, peak1), 2);
  int peak2 = 8 + 39 * plotWidth / 999;
  EXPECT_EQ(rowsAt(10, peak2), 1);
  // The menu line and the help line in the menu colour (grey background).
  EXPECT_GT(pixelsOf(7, 0, 0, maxX, 9), 1000);
  EXPECT_GT(pixelsOf(7, 0, maxY - 9, maxX, maxY), 1000);
  run().type("{Esc}");
  EXPECT_TRUE(run().ended());
  EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
}

TEST_F(EditorRun, WithoutDataNothingOpens) {
  const struct {
    int32_t samples;
    int16_t valid;
  } cases[] = {{0, 1}, {1, 1}, {1000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.samples);
    task.sampleCount = c.samples;
    task.dataValid = c.valid;
    openEditor();
    EXPECT_TRUE(run().ended());
    EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
  }
}

TEST_F(EditorRun, AHeldArrowAcceleratesUpToATwentiethOfTheBlock) {
  useSines(10000);
  openEditor();
  EXPECT_FALSE(cursorVisible);
  EXPECT_EQ(cursorIndex, 4999);
  // Typed without pauses every key after the first counts as held: the step grows by 4/3 + 1
  // from the last one, which is capped at a twentieth of the block after the move.
  const int32_t cap = 9999 / 20;
  int32_t before = cursorIndex, step = 0;
  std::vector<int32_t> moves;
  for (int k = 0; k < 22; ++k) {
    run().type("{Right}");
    moves.push_back(cursorIndex - before);
    before = cursorIndex;
  }
  EXPECT_TRUE(cursorVisible);
  for (std::size_t k = 0; k < moves.size(); ++k) {
    SCOPED_TRACE(k);
    int32_t move = k == 0 ? 1 : step * 4 / 3 + 1;
    EXPECT_EQ(moves[k], move);
    step = std::min(move, cap);
  }
  EXPECT_EQ((std::vector<int32_t>(moves.begin(), moves.begin() + 7)),
            (std::vector<int32_t>{1, 2, 3, 5, 7, 10, 14}));
  EXPECT_EQ(editorCursorStep, cap);
  // At the block end the cursor stops and the step starts again from 1.
  for (int k = 0; k < 20; ++k) run().type("{Right}");
  EXPECT_EQ(cursorIndex, 9999);
  EXPECT_EQ(editorCursorStep, 1);
  typeFresh("{Left}");
  EXPECT_EQ(cursorIndex, 9998);
}

TEST_F(EditorRun, InABlockOfFewerThanTwentySamplesTheCursorMovesOneSampleAKey) {
  task.blockStart = 100;
  task.blockEnd = 110;
  openEditor();
  EXPECT_EQ(cursorIndex, 105);
  for (int k = 1; k <= 4; ++k) {
    run().type("{Right}");
    EXPECT_EQ(cursorIndex, 105 + k);
  }
}

TEST_F(EditorRun, BoundariesFromTheCursorAndAllRestoresTheRecord) {
  openEditor();
  run().type("l");  // hidden cursor: nothing
  EXPECT_EQ(task.blockStart, 0);
  typeFresh("{Right}{Right}{Right}");
  ASSERT_EQ(cursorIndex, 502);
  run().type("l");
  EXPECT_EQ(task.blockStart, 502);
  EXPECT_EQ(task.blockEnd, 999);
  EXPECT_EQ(cursorIndex, (502 + 999) / 2);
  typeFresh("{Left}{Left}");
  run().type("p");
  EXPECT_EQ(task.blockStart, 502);
  EXPECT_EQ(task.blockEnd, 748);
  // The time axis follows the block.
  EXPECT_DOUBLE_EQ(axisScale.xMin, 5.02);
  EXPECT_DOUBLE_EQ(axisScale.xMax, 7.48);
  run().type("a");
  EXPECT_EQ(task.blockStart, 0);
  EXPECT_EQ(task.blockEnd, 999);
  EXPECT_FALSE(cursorVisible);
}

TEST_F(EditorRun, ABoundaryOnTheOtherEndWouldLeaveOneSampleAndIsRefused) {
  task.blockStart = 0;
  task.blockEnd = 2;
  openEditor();
  typeFresh("{Right}");  // 1 -> 2, the block end
  ASSERT_EQ(cursorIndex, 2);
  run().type("l");
  EXPECT_EQ(task.blockStart, 0);
  typeFresh("{Left}{Left}");
  ASSERT_EQ(cursorIndex, 0);
  run().type("p");
  EXPECT_EQ(task.blockEnd, 2);
}

TEST_F(EditorRun, UpAndDownShiftTheWindowSoTheCurveMovesTheSameWayForEitherSign) {
  for (double sensitivity : {1.0, -1.0}) {
    SCOPED_TRACE(sensitivity);
    useSines(1000);
    task.channelTable[1].sensitivity = sensitivity;
    task.channelTable[2].colour = 0;  // only channel 1 shows
    openEditor();
    int top = topRowOf(9);
    ASSERT_GT(top, 0);
    typeFresh("{Up}");
    int32_t shift = 4000 * (sensitivity < 0 ? 1 : -1) / plotHeight;
    EXPECT_EQ(task.channelTable[1].viewLow, shift);
    EXPECT_EQ(task.channelTable[1].viewHigh, 4000 + shift);
    EXPECT_LT(topRowOf(9), top);
    typeFresh("{Down}{Down}");
    EXPECT_GT(topRowOf(9), top);
    run().type("{Esc}");
  }
}

TEST_F(EditorRun, TheScaleDialogShiftsZoomsAndNormalisesTheWindow) {
  converterFacts.adLevelMin = -2048;
  converterFacts.adLevelMax = 2047;
  struct Case {
    const char* keys;
    double sensitivity;
  };
  const Case cases[] = {{"u", 1}, {"u", -1}, {"d", 1}, {"n", 1}, {"{Up}", 1}, {"{PgDn}", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + std::to_string(c.sensitivity));
    useSines(1000);
    task.channelTable[1].sensitivity = c.sensitivity;
    openEditor();
    const int64_t low = 0, high = 4000;
    const int64_t step = std::lround(4000 / 20.0 + 1);
    const double s = channelSamples(1)[static_cast<std::size_t>(cursorIndex)];
    int64_t newLow = low, newHigh = high;
    std::string k = c.keys;
    if (k == "u" || k == "d") {
      int64_t shift = (k == "u") == (c.sensitivity < 0) ? step : -step;
      newLow += shift;
      newHigh += shift;
    } else if (k == "n") {
      newLow = -2048;
      newHigh = 2047;
    } else {
      int dy = k == "{Up}" ? -1 : 16;
      newHigh = high + std::llround((high - s) * 0.025 * dy);
      newLow = low - std::llround((s - low) * 0.025 * dy);
    }
    run().type("m");
    run().type(c.keys);
    run().type("{Enter}");
    EXPECT_EQ(task.channelTable[1].viewLow, newLow);
    EXPECT_EQ(task.channelTable[1].viewHigh, newHigh);
    EXPECT_FALSE(cursorVisible);
    run().type("{Esc}");
  }
  converterFacts.adLevelMin = 0;
  converterFacts.adLevelMax = 4096;
}

TEST_F(EditorRun, NormOnlyWidensTheWindowToTheData) {
  openEditor();
  run().type("n");  // 0..4000 covers 500..3500
  EXPECT_EQ(task.channelTable[1].viewLow, 0);
  EXPECT_EQ(task.channelTable[1].viewHigh, 4000);
  run().type("{Esc}");
  task.channelTable[1].viewLow = 1000;
  task.channelTable[1].viewHigh = 3000;
  openEditor();
  run().type("n");
  EXPECT_EQ(task.channelTable[1].viewLow, task.channelTable[1].dataMin);
  EXPECT_EQ(task.channelTable[1].viewHigh, task.channelTable[1].dataMax);
  EXPECT_EQ(task.channelTable[1].dataMin, 500);
}

TEST_F(EditorRun, DigitsAndTheChannelDialogChooseTheCurrentChannel) {
  openEditor();
  run().type("2");
  EXPECT_EQ(task.currentChannel, 2);
  run().type("3");  // no such channel
  EXPECT_EQ(task.currentChannel, 2);
  run().type("k");
  run().type("{Down}");  // wraps from the last to the first
  EXPECT_EQ(task.currentChannel, 1);
  run().type("{End}");
  EXPECT_EQ(task.currentChannel, 2);
  run().type("{Esc}");  // back to the channel at entry
  EXPECT_EQ(task.currentChannel, 2);
  run().type("k");
  run().type("{Home}{Enter}");
  EXPECT_EQ(task.currentChannel, 1);
  EXPECT_FALSE(run().ended());
}

TEST_F(EditorRun, DeletionNeedsTheCursorAConfirmationAndRoomToRemain) {
  openEditor();
  run().type("v");  // cursor hidden
  EXPECT_EQ(task.sampleCount, 1000);
  typeFresh("{Right}");
  run().type("v");  // the block covers every sample: refused without a question
  EXPECT_EQ(task.sampleCount, 1000);
  EXPECT_FALSE(run().ended());
  run().type("l");  // block 500..999
  typeFresh("{Right}");
  const int16_t kept = channelSamples(1)[499];
  run().type("v");
  run().type("n");
  EXPECT_EQ(task.sampleCount, 1000);
  run().type("v");
  run().type("a");
  EXPECT_EQ(task.sampleCount, 500);
  EXPECT_EQ(channelSamples(1)[499], kept);
  EXPECT_EQ(task.blockStart, 0);
  EXPECT_EQ(task.blockEnd, 499);
  // Outside: only the block stays.
  typeFresh("{Right}");
  run().type("l");  // 250..499
  typeFresh("{Right}");
  const int16_t first = channelSamples(2)[250];
  run().type("o");
  run().type("y");
  EXPECT_EQ(task.sampleCount, 250);
  EXPECT_EQ(channelSamples(2)[0], first);
}

TEST_F(EditorRun, ADeletionLeavingFewerThanTwoSamplesEndsTheEditor) {
  useSines(14);
  openEditor();
  typeFresh("{Right}");
  run().type("l");  // 7..13
  typeFresh("{Right}");
  run().type("o");  // 7 samples in the block: more than 10 are needed
  EXPECT_EQ(task.sampleCount, 14);
  EXPECT_FALSE(run().ended());
}

TEST_F(EditorRun, TPrintsTheValuesAtTheCursorWithTheNote) {
  openEditor();
  run().type("t");  // cursor hidden: nothing
  EXPECT_EQ(protocol(), "");
  typeFresh("{Right}");
  run().type("t");
  run().type("ab{Backspace}c{Enter}");
  std::string expected = "Graf: " + numTextPadded(roundToDigits(500 / 100.0, 5), 10);
  for (int ch = 1; ch <= 2; ++ch)
    expected += numTextPadded(roundToDigits(channelSamples(ch)[500], 5), 10) + " ";
  EXPECT_EQ(protocol(), expected + "ac\r\n");
  EXPECT_EQ(std::string(noteText), "ac");
  // Esc keeps the edited note but writes the line without it.
  run().type("t");
  run().type("d{Esc}");
  EXPECT_EQ(protocol(), expected + "ac\r\n" + expected + "\r\n");
  EXPECT_EQ(std::string(noteText), "acd");
}

TEST_F(EditorRun, TheNoteTakesAtMostFortyCharacters) {
  openEditor();
  typeFresh("{Right}");
  run().type("t");
  run().type(std::string(45, 'x') + "{Enter}");
  EXPECT_EQ(std::string(noteText), std::string(40, 'x'));
}

TEST_F(EditorRun, BackspacePrintsTheScreenUnderTheTaskHeaderAndEndSendsAFormFeed) {
  task.taskName = "Zkouska";
  std::vector<uint8_t> header;
  hardcopyService = [&] {
    ++hardcopies_;
    // The header line is on the screen while the picture is taken.
    header.clear();
    for (int x = 0; x < 60; ++x) header.push_back(plat::video().framebuffer.at(x, 5));
  };
  openEditor();
  run().type("{Backspace}");
  EXPECT_EQ(hardcopies_, 1);
  // Background 0 with drawing colour 15: no grey of the menu line under the header.
  EXPECT_EQ(std::count(header.begin(), header.end(), 7), 0);
  EXPECT_GT(pixelsOf(7, 0, 0, plat::getMaxX(), 9), 1000);  // the menu is back
  run().type("{End}");
  std::ifstream printed(dir_ + "LPT1.PRN", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(printed)), {});
  EXPECT_EQ(bytes, "\f");
}

TEST_F(EditorRun, AKeyWaitingDuringTheDrawingLeavesTheCurvesForTheNextPass) {
  openEditor();
  ASSERT_GT(pixelsOf(9, 0, 0, plat::getMaxX(), plat::getMaxY()), 1000);
  // "A" redraws the frame; Right and T are waiting through the next pass, so nothing is drawn
  // before the note dialog of T asks for its key.
  run().typeAhead("a{Right}t");
  EXPECT_EQ(pixelsOf(9, 0, 0, plat::getMaxX(), plat::getMaxY()), 0);
  EXPECT_TRUE(channelNeedsDraw[1]);
  EXPECT_TRUE(channelNeedsDraw[2]);
  run().type("{Esc}");  // leaves the note: the next pass draws both
  EXPECT_GT(pixelsOf(9, 0, 0, plat::getMaxX(), plat::getMaxY()), 1000);
  EXPECT_GT(pixelsOf(10, 0, 0, plat::getMaxX(), plat::getMaxY()), 1000);
  EXPECT_FALSE(channelNeedsDraw[1]);
}

TEST_F(EditorRun, InfoShowsTheRemarkLinesAboveThePlot) {
  task.taskRemarks[1] = "druha poznamka";
  openEditor();
  EXPECT_EQ(remarkOffset, 0);
  run().type("i");
  EXPECT_EQ(task.remarkDisplay & kEditorRemarkBit, kEditorRemarkBit);
  EXPECT_EQ(remarkOffset, 20);
  EXPECT_EQ(plotHeight, plat::getMaxY() - 47 - 20);
  run().type("i");
  EXPECT_EQ(task.remarkDisplay, 0);
  EXPECT_EQ(remarkOffset, 0);
}

TEST_F(EditorRun, GrafOpensTheChannelGraphAndTheBlockComesBackAfterIt) {
  openEditor();
  typeFresh("{Right}");
  run().type("l");  // 500..999
  run().type("2g");
  EXPECT_EQ(task.currentChannel, 2);
  // The channel graph: its frame under the header and its own plot width.
  EXPECT_EQ(graphPlotWidth, plat::getMaxX() - 73);
  run().type("a");  // the whole record in the channel graph
  EXPECT_EQ(task.blockStart, 0);
  run().type("{Esc}");
  EXPECT_FALSE(run().ended());
  EXPECT_EQ(task.blockStart, 500);
  EXPECT_EQ(task.blockEnd, 999);
  EXPECT_GT(pixelsOf(9, 8, 16, 8 + plotWidth, 16 + plotHeight), 500);
}

}  // namespace
}  // namespace merak::testing
