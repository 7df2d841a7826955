/*
 * Checks the axes of a graph: choosing a round step for a range, mapping world values to pixels
 * and back, formatting axis numbers, and drawing grids, ticks and labels. setScale fills the
 * shared axisScale that the conversions work from, and setGrid stores what the drawing calls then
 * use, so the drawing tests set the scale first, then the grid, then draw. The arithmetic tests
 * need no display, while the AxisGrid tests open an emulated VGA adapter and judge the result by
 * its pixels. The number format and label font switches are globals that outlive a test.
 */
#include "graphs/axis_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphs/graph_text.h"
#include "platform/graphics/graphics.h"
#include "platform/video.h"
#include "text/number_text.h"

namespace merak {
namespace {

TEST(NiceStep, RoundsTheStepToOneTwoThreeFourFiveOrTen) {
  struct Case {
    double lo, hi;
    int count;
    double first, step;
    int countOut;
  };
  const Case cases[] = {
      {0, 10, 5, 0, 2, 5},          {0, 7, 2, 0, 4, 2},        {0, 11.2, 2, 0, 10, 1},
      {5, 5, 0, 5, 0.5, 2},         {-3.7, 4, 4, -2, 2, 4},    {0.013, 0.071, 6, 0.02, 0.01, 6},
      {-250, -10, 3, -200, 100, 2}, {1e6, 3e6, 4, 1e6, 5e5, 4}, {0, 1, -3, 0, 0.5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " / " << c.count);
    // The ends may come in either order, with the same result.
    for (bool swapped : {false, true}) {
      // A fresh copy for each call, because niceStep overwrites the count it is given.
      int count = c.count;
      double first = -99, step = -99;
      niceStep(swapped ? c.hi : c.lo, swapped ? c.lo : c.hi, count, first, step);
      EXPECT_EQ(step, c.step);
      EXPECT_DOUBLE_EQ(first, c.first);
      EXPECT_EQ(count, c.countOut);
    }
  }
}

// Compared bit for bit, since a step built by multiplying can miss the decimal value: in doubles 3
// * 0.1 is not 0.3.
TEST(NiceStep, StepIsTheExactDecimalValue) {
  int count = 5;
  double first, step;
  niceStep(0, 0.00025, count, first, step);
  EXPECT_EQ(step, 0.00005);  // the double nearest to the decimal text
  count = 3;
  niceStep(0, 2.1e-7, count, first, step);
  EXPECT_EQ(step, 1e-7);
  count = 3;
  niceStep(0, 0.9, count, first, step);
  EXPECT_EQ(step, 0.3);
  EXPECT_EQ(count, 3);
}

// An infinite range must give no steps at all; for NaN the count just may not be negative.
TEST(NiceStep, SurvivesValuesWithoutAFiniteRange) {
  int count = 4;
  double first, step;
  niceStep(0, INFINITY, count, first, step);
  EXPECT_EQ(count, 0);
  count = 4;
  niceStep(NAN, 1, count, first, step);
  EXPECT_GE(count, 0);
}

TEST(AxisMapping, LinearAndLogarithmicRoundTrip) {
  setScale(-5, 10, 15, 20, 400, 200, false, false);
  // x runs -5..15 over 400 pixels and y 10..20 over 200, so both scales are 20 pixels per unit.
  // Pixel rows grow downwards, which puts the largest y in row 0.
  EXPECT_DOUBLE_EQ(axisScale.scaleX, 20);
  EXPECT_DOUBLE_EQ(axisScale.scaleY, 20);
  EXPECT_EQ(xToPixel(-5), 0);
  EXPECT_EQ(xToPixel(15), 400);
  EXPECT_EQ(yToPixel(20), 0);
  EXPECT_EQ(yToPixel(10), 200);
  // (-4.875 + 5) * 20 = 2.5 goes to 2, while 7.5 on the next line goes to 8.
  EXPECT_EQ(xToPixel(-4.875), 2) << "ties go to even";
  EXPECT_EQ(xToPixel(-4.625), 8);
  EXPECT_DOUBLE_EQ(pixelToX(100), 0);
  EXPECT_DOUBLE_EQ(pixelToY(50), 17.5);

  // Three decades over 300 pixels and four over 400: 100 pixels per decade on both axes.
  setScale(10, 0.1, 10000, 1000, 300, 400, true, true);
  EXPECT_EQ(xToPixel(100), 100);
  EXPECT_EQ(xToPixel(1000), 200);
  EXPECT_EQ(yToPixel(1), 300);
  EXPECT_EQ(yToPixel(1000), 0);
  EXPECT_NEAR(pixelToX(100), 100, 1e-9);
  EXPECT_NEAR(pixelToY(100), 100, 1e-9);
  EXPECT_EQ(xToPixel(0), xToPixel(1e-30)) << "non-positive values count as 1e-30";
  EXPECT_EQ(xToPixel(-3), xToPixel(1e-30));
  EXPECT_EQ(yToPixel(-3), yToPixel(1e-30));
}

TEST(AxisMapping, ZeroRangesGiveScaleOne) {
  setScale(3, 7, 3, 7, 640, 480, false, false);
  EXPECT_EQ(axisScale.scaleX, 1);
  EXPECT_EQ(axisScale.scaleY, 1);
  // With scale 1 a world unit is one pixel: 5 - 3 = 2.
  EXPECT_EQ(xToPixel(5), 2);
  setScale(-2, -1, -1, 0, 640, 480, true, true);  // both ends not positive: the logs are equal
  EXPECT_EQ(axisScale.scaleX, 1);
  EXPECT_EQ(axisScale.scaleY, 1);
  EXPECT_EQ(axisScale.xMin, -2) << "ranges are stored as given";
  EXPECT_EQ(axisScale.xMax, -1);
}

// Here x is v * 1000 and y is 1000 - v * 1000, so the two reach the limit at different values:
// 32.76 gives x 32760 but y only -31760.
TEST(AxisMapping, ClampsAtPlusMinus32760) {
  setScale(0, 0, 1, 1, 1000, 1000, false, false);
  struct Case {
    double v;
    int x, y;
  };
  const Case cases[] = {
      {32.76, 32760, -31760},   {32.7605, 32760, -31760}, {1e300, 32760, -32760},
      {-1e300, -32760, 32760}, {-32.76, -32760, 32760},  {33.761, 32760, -32760},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xToPixel(c.v), c.x) << c.v;
    EXPECT_EQ(yToPixel(c.v), c.y) << c.v;
  }
  // NaN has no integer value, so it must land on a fixed limit.
  EXPECT_EQ(xToPixel(NAN), -32760);
}

// With a step of 0.5, the limit lies between 0.8 % and 1.2 % of the step, on both sides of zero.
TEST(FormatAxisValue, NoiseAroundZeroPrintsAsZero) {
  numberFormatMode = 1;
  const std::string zero = formatAxisValue(0, 0.5, 8, 3);
  EXPECT_EQ(formatAxisValue(1e-17, 0.5, 8, 3), zero);
  EXPECT_EQ(formatAxisValue(0.004, 0.5, 8, 3), zero);
  EXPECT_NE(formatAxisValue(0.006, 0.5, 8, 3), zero);
  EXPECT_NE(formatAxisValue(-0.006, 0.5, 8, 3), zero);
}

TEST(FormatAxisValue, EachModeUsesItsNumberForm) {
  const double v = 1.23456789;
  numberFormatMode = 0;
  // Width 7 leaves 4 significant digits, so 1.23456789 is rounded to 1.235 before it is formatted.
  EXPECT_EQ(formatAxisValue(v, 0.1, 7, 2), numTextPadded(1.235, 7)) << "width - 3 digits";
  numberFormatMode = 1;
  EXPECT_EQ(formatAxisValue(v, 0.1, 7, 2), numText(1.235, 7));
  EXPECT_EQ(formatAxisValue(v, 0.1, 2, 2), numText(1, 2)) << "at least one significant digit";
  numberFormatMode = 2;
  EXPECT_EQ(formatAxisValue(v, 0.1, 7, 2), fixedText(v, 7, 2));
  numberFormatMode = 3;
  EXPECT_EQ(formatAxisValue(2.5, 0.1, 7, 3), fixedTextTrimmed(2.5, 7, 3));
  numberFormatMode = 1;
}

// A plot area of 201 x 101 pixels at (50, 40), world 0..10 by 0..5.
class AxisGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::setEmulatedAdapter(plat::Adapter::vga);
    int driver = plat::detect, mode = 0;
    plat::initGraph(driver, mode);
    ASSERT_GE(driver, 0);
    // Corners are inclusive: 50..250 is 201 columns, so a scale width of 200 puts world 10 on the
    // last one, at 20 pixels per unit.
    plat::setViewPort(50, 40, 250, 140, true);
    initAxisScale();
    setScale(0, 0, 10, 5, 200, 100, false, false);
  }
  void TearDown() override {
    plat::closeGraph();
    plat::clearEmulatedAdapter();
  }
  static std::vector<int> litColumnsOnRow(int row) {
    std::vector<int> cols;
    // Pixel coordinates are relative to the viewport, so -50 is the left edge of the 640-pixel
    // screen.
    for (int x = -50; x < 590; ++x)
      if (plat::getPixel(x, row)) cols.push_back(x);
    return cols;
  }
};

TEST_F(AxisGrid, LinesWithinTheToleranceOfTheRectangle) {
  struct Case {
    double gridX2;
    bool lastDrawn;
  };
  // 10 lies 0.00005 of the width outside 9.9995, and 0.0002 of it outside 9.998.
  for (Case c : {Case{10, true}, Case{9.9995, true}, Case{9.998, false}}) {
    plat::clearDevice();
    setGrid(1, 1, 11, 6, 0, 0, c.gridX2, 5, pixelToX(-3), pixelToY(102));
    drawXGrid(0, false);
    std::vector<int> expected;
    for (int k = 0; k <= (c.lastDrawn ? 10 : 9); ++k) expected.push_back(20 * k);
    EXPECT_EQ(litColumnsOnRow(50), expected) << c.gridX2;
  }
}

// 1000 exceeds 999.99 by only about 0.00001 of the width, which a linear grid would still draw.
TEST_F(AxisGrid, LogarithmicGridHasNoTolerance) {
  setScale(1, 0, 1000, 5, 200, 100, true, false);
  setGrid(10, 1, 3, 6, 1, 0, 999.99, 5, 0, 0);
  drawXGrid(1, false);
  std::vector<int> cols = litColumnsOnRow(50);
  EXPECT_EQ(cols, (std::vector<int>{0, xToPixel(10), xToPixel(100)}));
}

TEST_F(AxisGrid, TicksAreThreePixelsAtBothEdges) {
  setGrid(5, 2.5, 3, 3, 0, 0, 10, 5, 0, 0);
  // A style left over from other drawing must not leak into the ticks.
  plat::setLineStyle(plat::dottedLn, 0, plat::thickWidth);
  drawXGrid(0, true);
  drawYGrid(0, true);
  plat::LineSettingsType l;
  plat::getLineSettings(l);
  EXPECT_EQ(l.lineStyle, plat::solidLn);
  EXPECT_EQ(l.thickness, plat::normWidth);
  auto lit = [](int x, int y) { return plat::getPixel(x, y) != 0; };
  for (int x : {0, 100, 200}) {
    for (int y : {0, 1, 2, 3, 97, 98, 99, 100}) EXPECT_TRUE(lit(x, y)) << x << "," << y;
    EXPECT_FALSE(lit(x, 4));
    EXPECT_FALSE(lit(x, 96));
    // Columns 0 and 200 are lit in row 50 by the y tick for 2.5, so only the middle column can
    // show that no line crosses.
    if (x == 100) {
      EXPECT_FALSE(lit(x, 50)) << "no line across";
    }
  }
  for (int y : {0, 50, 100}) {
    EXPECT_TRUE(lit(3, y));
    EXPECT_TRUE(lit(197, y));
    EXPECT_FALSE(lit(4, y)) << y;
  }
}

TEST_F(AxisGrid, LabelsGoToTheGridValuesInRange) {
  graphLabelFontOn = 1;
  numberFormatMode = 1;
  plat::setTextJustify(plat::centerText, plat::topText);
  setGrid(4, 1, 5, 6, 0, 0, 10, 5, pixelToX(-3), pixelToY(102));
  // The labels start at row 102, below the last viewport row 100, and would be clipped away.
  setViewportClip(false);
  drawXLabels(0, 6, 1);  // 0, 4, 8 lie in the range, 12 and 16 do not
  std::vector<uint8_t> labels = plat::video().framebuffer.pixels;
  plat::clearDevice();
  for (double v : {0.0, 4.0, 8.0}) drawGraphText(xToPixel(v), 102, formatAxisValue(v, 4, 6, 1));
  EXPECT_EQ(plat::video().framebuffer.pixels, labels);
  // Two blank pictures would also compare equal.
  int lit = 0;
  for (uint8_t p : labels) lit += p != 0;
  EXPECT_GT(lit, 0);
  graphLabelFontOn = 0;
}

}  // namespace
}  // namespace merak
