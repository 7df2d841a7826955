#include "processing/moving_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace merak {
namespace {

using Levels = std::vector<int16_t>;
const LevelScale kUnit = LevelScale::linear(0, 1.0);

double sineGainThroughNearNyquist(double fRel) {
  const int n = 6000;
  Levels s(n);
  for (int i = 0; i < n; ++i)
    s[i] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * std::numbers::pi * fRel * i)));
  nearNyquistLowPass(s, 0, n - 1, kUnit);
  double c = 0, q = 0;
  const int from = 2000, count = 4000;  // whole periods for the frequencies below
  for (int i = from; i < from + count; ++i) {
    c += s[i] * std::cos(2 * std::numbers::pi * fRel * i);
    q += s[i] * std::sin(2 * std::numbers::pi * fRel * i);
  }
  return 2 * std::hypot(c, q) / count / 10000;
}

TEST(NearNyquistLowPass, IsFlatThenFallsOffTowardsHalfTheSampleRate) {
  EXPECT_NEAR(sineGainThroughNearNyquist(0.02), 0.961, 0.003);
  EXPECT_NEAR(sineGainThroughNearNyquist(0.25), 0.961, 0.01);
  EXPECT_NEAR(20 * std::log10(sineGainThroughNearNyquist(0.37)), -3.0, 0.6);
  EXPECT_NEAR(20 * std::log10(sineGainThroughNearNyquist(0.45)), -33.0, 2.0);
}

TEST(NearNyquistLowPass, LeavesTheFirstFourSamplesAndStartsFromTheHistory) {
  Levels s = {100, 100, 100, 100, 100, 100, 100, 100, 100};
  Levels before = s;
  nearNyquistLowPass(s, 0, 8, kUnit);
  // The output history starts as the input history, so the first output is
  // 100 * (16/3 - 4.549) and the later ones head for the DC gain 0.961; the rounded outputs
  // fed back keep a small limit cycle around it.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s[i], 100);
  EXPECT_EQ(s[4], 78);
  Levels settled(400, 100);
  nearNyquistLowPass(settled, 0, 399, kUnit);
  for (int i = 300; i < 400; ++i) EXPECT_NEAR(settled[i], 96.11, 2.5) << i;
  Levels t = before;
  nearNyquistLowPass(t, 6, 5, kUnit);  // empty block
  EXPECT_EQ(t, before);
}

TEST(SummationFilters, WindowAheadCutAtTheBlockEnd) {
  Levels s = {0, 3, 6, 9, 12, 77};
  summationLowPass(s, 0, 4, 2, kUnit);
  // 1.5, 4.5, 7.5 and 10.5 round to even; the last window holds one sample; 77 is outside.
  EXPECT_EQ(s, (Levels{2, 4, 8, 10, 12, 77}));

  s = {0, 3, 6, 9, 12, 77};
  summationHighPass(s, 0, 4, 2, kUnit);
  EXPECT_EQ(s, (Levels{-2, -2, -2, -2, 0, 77}));
}

TEST(SummationFilters, WidthOneAndShortBlocks) {
  const Levels data = {5, -7, 300, 41, 9};
  LevelScale cal = LevelScale::linear(10, 0.5);
  Levels s = data;
  summationLowPass(s, 0, 4, 1, cal);
  EXPECT_EQ(s, data);
  summationHighPass(s, 0, 4, 1, cal);
  EXPECT_EQ(s, Levels(5, 10));  // physical zero is level 10
  s = data;
  summationLowPass(s, 1, 3, 3, cal);  // right - left = 2: nothing happens
  EXPECT_EQ(s, data);
}

TEST(MovingAverage, CentredWindowsOverTheUnfilteredBlock) {
  const Levels x = {0, 10, 20, 40, 80, 160, 320};
  struct Case { int width; Levels mean, difference; };
  const Case cases[] = {
      {3, {0, 10, 23, 47, 93, 187, 320}, {0, 0, -3, -7, -13, -27, 0}},
      // Even width: the position right - width/2 takes the end window; no filtered sample is read.
      {4, {0, 18, 38, 75, 124, 187, 320}, {0, -8, -18, -35, -44, -27, 0}},
      {6, x, x},  // right - left must exceed the width
  };
  for (const Case& c : cases) {
    Levels s = x;
    movingAverage(s, 0, 6, c.width, kUnit);
    EXPECT_EQ(s, c.mean) << "width " << c.width;
    s = x;
    movingDifference(s, 0, 6, c.width, kUnit);
    EXPECT_EQ(s, c.difference) << "width " << c.width;
  }
}

TEST(MovingStdDeviation, ExactOnLargeLevelsAndRepeatsTheEnds) {
  // Around 30000 the squares are large; integer sums keep the small spread exact.
  Levels s = {30000, 30000, 30000, 30000, 30030, 30030, 30030, 30030};
  movingStdDeviation(s, 0, 7, 1, 100);
  // Windows {0,0,30} and {0,30,30} have sigma 14.14; the others are constant.
  EXPECT_EQ(s, (Levels{100, 100, 100, 114, 114, 100, 100, 100}));

  s = {0, 10, 0, 10, 0};
  movingStdDeviation(s, 0, 4, 2, -32760);
  // First window {0,0,0,10,0}: sigma 4.0; the lower clip at -32767 does not bite.
  EXPECT_EQ(s[0], -32756);
  Levels same = {1, 2, 3};
  movingStdDeviation(same, 0, 2, 1, 0);  // right - left = 2: nothing
  EXPECT_EQ(same, (Levels{1, 2, 3}));
}

TEST(Decimation, GroupsBecomeOneSampleAndThePartialGroupIsDropped) {
  const Levels x = {1, 2, 3, 4, 5, 6, 7};
  struct Case { DecimationKind kind; double sensitivity; Levels head; };
  const Case cases[] = {
      {DecimationKind::mean, 1.0, {2, 5}},
      {DecimationKind::maximum, 1.0, {3, 6}},
      {DecimationKind::minimum, 1.0, {1, 4}},
      // Extremes are of physical values: with a negative sensitivity the largest is the lowest level.
      {DecimationKind::maximum, -1.0, {1, 4}},
  };
  for (const Case& c : cases) {
    Levels s = x;
    EXPECT_EQ(decimate(s, 7, 3, c.kind, LevelScale::linear(0, c.sensitivity)), 2);
    EXPECT_EQ(Levels(s.begin(), s.begin() + 2), c.head);
  }
  Levels s = x;
  EXPECT_EQ(decimate(s, 7, 1, DecimationKind::mean, kUnit), 7);
  EXPECT_EQ(s, x);
}

}  // namespace
}  // namespace merak
