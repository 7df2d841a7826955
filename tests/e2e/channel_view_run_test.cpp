// The channel graph driven by keys: default ranges, the interrupted curve, rubber-band zoom,
// the remark layouts, calibration from the cursor, boundaries, the comparison channel, the
// printed value, and the print mode for one channel and for all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graph_view_fixture.h"
#include "graphs/axis_scale.h"
#include "ui/number_text.h"

namespace merak::testing {
namespace {

class ViewRun : public GraphViewRun {
 protected:
  void SetUp() override {
    GraphViewRun::SetUp();
    useSine(2, 1000);
  }
  static void useSine(int channels, int32_t n) {
    setChannels(channels, n, [](int ch, int32_t i) {
      return static_cast<int16_t>(2000 + 1500 * std::sin(i * 0.01 * ch));
    });
  }
  static int plotTopRow() { return headerHeight + channelRemarkHeight + 13; }
  static int plotPixelsOf(int c) {
    return pixelsOf(c, 64, plotTopRow(), 64 + graphPlotWidth, plotTopRow() + graphPlotHeight);
  }
};

TEST_F(ViewRun, DefaultRangesLeaveASixthOfTheSpanAroundTheData) {
  openView();
  ASSERT_FALSE(run().ended());
  const double hi = task.channelTable[1].dataMax, lo = task.channelTable[1].dataMin;
  EXPECT_DOUBLE_EQ(viewValueFrom, lo - (hi - lo) / 6);
  EXPECT_DOUBLE_EQ(viewValueTo, hi + (hi - lo) / 6);
  EXPECT_DOUBLE_EQ(viewTimeFrom, 0);
  EXPECT_DOUBLE_EQ(viewTimeTo, 9.99);
  EXPECT_EQ(graphPlotWidth, plat::getMaxX() - 73);
  EXPECT_EQ(graphPlotHeight, plat::getMaxY() - 12 - 40);
  EXPECT_GT(plotPixelsOf(9), 1000);
  run().type("{Esc}");
  EXPECT_TRUE(run().ended());
  EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
}

TEST_F(ViewRun, AConstantSignalGetsOneUnitAboveAndBelow) {
  setChannels(1, 100, [](int, int32_t) { return int16_t{700}; });
  openView();
  EXPECT_DOUBLE_EQ(viewValueFrom, 699);
  EXPECT_DOUBLE_EQ(viewValueTo, 701);
  EXPECT_GT(plotPixelsOf(9), 100);
}

TEST_F(ViewRun, ChannelsWithFewerThanTwoSamplesDoNotOpen) {
  for (int32_t n : {0, 1}) {
    SCOPED_TRACE(n);
    task.sampleCount = n;
    openView();
    EXPECT_TRUE(run().ended());
    EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
  }
}

TEST_F(ViewRun, AKeyStopsALongCurveWhichThenContinuesToTheSamePicture) {
  useSine(1, 400000);
  openView();
  ASSERT_FALSE(curvePending);
  const std::vector<uint8_t> whole = plat::video().framebuffer.pixels;
  // "N" redraws; "C" waits through the first pass and then waits for its second key.
  run().typeAhead("nc");
  EXPECT_TRUE(curvePending);
  EXPECT_GT(curveProgress, 0);
  EXPECT_LT(curveProgress, 400000 / graphPlotWidth * 3);
  run().type("x");  // not a calibration key: the curve goes on from where it stopped
  EXPECT_FALSE(curvePending);
  EXPECT_TRUE(plat::video().framebuffer.pixels == whole);
}

TEST_F(ViewRun, ZoomAbandonedInEitherPhaseChangesNothing) {
  for (const char* keys : {"z{Esc}", "z{Right}{Enter}{Esc}"}) {
    SCOPED_TRACE(keys);
    openView();
    const double from = viewValueFrom, to = viewValueTo;
    typeFresh(keys);
    EXPECT_EQ(task.blockStart, 0);
    EXPECT_EQ(task.blockEnd, 999);
    EXPECT_DOUBLE_EQ(viewValueFrom, from);
    EXPECT_DOUBLE_EQ(viewValueTo, to);
    EXPECT_DOUBLE_EQ(viewTimeTo, 9.99);
  }
}

TEST_F(ViewRun, AnAcceptedZoomSetsTheBlockAndRangesFromTheCorners) {
  openView();
  // First corner at the cursor (the middle, 499), moved 3 samples right and 4 rows up.
  typeFresh("z{Right}{Right}{Right}{Up}{Up}{Up}{Up}{Enter}");
  // Second corner from time 0, value 0: sample 0, the row of value 0 limited to the plot.
  typeFresh("{Right}{Right}{Down}{Enter}");
  EXPECT_EQ(task.blockStart, 2);
  EXPECT_EQ(task.blockEnd, 502);
  EXPECT_DOUBLE_EQ(viewTimeFrom, 0.02);
  EXPECT_DOUBLE_EQ(viewTimeTo, 5.02);
  EXPECT_LT(viewValueFrom, viewValueTo);
  // The cursor stays where it was, inside the new block.
  EXPECT_EQ(graphCursorIndex, 499);
  EXPECT_GT(plotPixelsOf(9), 50);
}

TEST_F(ViewRun, InfoCyclesThroughTheFourLayoutsAndKeepsTheEditorsBit) {
  task.taskRemarks[0] = "uloha";
  task.taskRemarks[2] = "dalsi";
  task.channelTable[1].remark2 = "kanal";
  task.remarkDisplay = kEditorRemarkBit;
  openView();
  const struct {
    int header;
    int channelRemarks;
  } layouts[] = {{32, 0}, {12, 10}, {32, 10}, {12, 0}};
  for (const auto& l : layouts) {
    run().type("i");
    EXPECT_EQ(headerHeight, l.header);
    EXPECT_EQ(channelRemarkHeight, l.channelRemarks);
    EXPECT_EQ(graphPlotHeight, plat::getMaxY() - l.header - l.channelRemarks - 40);
    EXPECT_EQ(task.remarkDisplay & kEditorRemarkBit, kEditorRemarkBit);
  }
  EXPECT_EQ(task.remarkDisplay & 3, 0);
}

TEST_F(ViewRun, CejchSetsTheZeroPointAtTheCursorSample) {
  openView();
  typeFresh("{Right}{Right}");
  const int16_t level = channelSamples(1)[501];
  run().type("c0");
  EXPECT_EQ(task.channelTable[1].zeroLevel, level);
  EXPECT_DOUBLE_EQ(levelToPhysical(1, level), 0);
  // Another key after C changes nothing.
  run().type("c9");
  EXPECT_EQ(task.channelTable[1].zeroLevel, level);
}

TEST_F(ViewRun, BoundariesAtTheCursorAndAllBringTheRecordBack) {
  openView();
  typeFresh("{Left}");
  run().type("l");
  EXPECT_EQ(task.blockStart, 498);
  EXPECT_DOUBLE_EQ(viewTimeFrom, 4.98);
  typeFresh("{Right}{Right}");
  run().type("p");
  EXPECT_EQ(task.blockEnd, 500);
  run().type("a");
  EXPECT_EQ(task.blockStart, 0);
  EXPECT_EQ(task.blockEnd, 999);
}

TEST_F(ViewRun, ADigitDrawsAnotherChannelOverTheCurve) {
  openView();
  EXPECT_EQ(plotPixelsOf(10), 0);
  run().type("9");  // no such channel
  EXPECT_EQ(plotPixelsOf(10), 0);
  run().type("2");
  EXPECT_GT(plotPixelsOf(10), 500);
  EXPECT_EQ(compareChannel, -1);
}

TEST_F(ViewRun, TPrintsTheCursorValue) {
  openView();
  typeFresh("{Right}");
  run().type("t");
  run().type("{Enter}");
  std::string expected = "Curs: " + numTextPadded(roundToDigits(5.0, 5), 10) + " " +
                         numTextPadded(roundToDigits(channelSamples(1)[500], 5), 10) + " " +
                         padRight("V", 10) + " ";
  EXPECT_EQ(protocol(), expected + "\r\n");
}

TEST_F(ViewRun, PrintModeDrawsPrintsAndEndsWithoutInput) {
  std::vector<int> curvePixels;
  hardcopyService = [&] {
    ++hardcopies_;
    curvePixels.push_back(plotPixelsOf(task.channelTable[task.currentChannel].colour));
  };
  run_ = std::make_unique<plat::ScriptedRun>([] {
    openChannelView(true);
    return 0;
  });
  EXPECT_TRUE(run().ended());
  EXPECT_EQ(hardcopies_, 1);
  ASSERT_EQ(curvePixels.size(), 1u);
  EXPECT_GT(curvePixels[0], 1000);

  task.currentChannel = 2;
  run_.reset();
  run_ = std::make_unique<plat::ScriptedRun>([] {
    printAllChannelGraphs();
    return 0;
  });
  EXPECT_TRUE(run().ended());
  EXPECT_EQ(hardcopies_, 3);
  EXPECT_GT(curvePixels[1], 1000);  // channel 1 in colour 9
  EXPECT_GT(curvePixels[2], 1000);  // channel 2 in colour 10
  EXPECT_EQ(task.currentChannel, 2);
}

TEST_F(ViewRun, ValuesFarOutsideTheRangeStayInsideThePlot) {
  setChannels(1, 200, [](int, int32_t i) { return static_cast<int16_t>(i == 100 ? 30000 : 10); });
  task.channelTable[1].dataMax = 20;  // the stored extremes miss the spike
  openView();
  auto xOf = [](int i) { return 64 + static_cast<int>(std::lround(i * graphPlotWidth / 199.0)); };
  // The spike's two steep lines run up to the plot's top row and no further.
  EXPECT_EQ(pixelsOf(9, xOf(99), plotTopRow(), xOf(101), plotTopRow()), 2);
  EXPECT_EQ(pixelsOf(9, 0, 0, plat::getMaxX(), plotTopRow() - 1), 0);
}

}  // namespace
}  // namespace merak::testing
