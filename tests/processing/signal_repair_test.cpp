/*
 * Checks the in-place block operations on small hand-computable records: centring, drift removal,
 * integration, differentiation, drop-out bridging and two treatments of outliers. Block limits are
 * inclusive indices, and samples outside them must survive. Integration and differentiation also
 * replace the calibration passed in, so their results are meaningful only as level and calibration
 * together. The outlier tests compute the block's mean and deviation beforehand, because the
 * operation overwrites the samples these come from.
 */
#include "processing/signal_repair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace merak {
namespace {

using Levels = std::vector<int16_t>;
// Makes physical values equal to levels, so expected results can be written directly as levels.
const LevelScale kUnit = LevelScale::linear(0, 1.0);

TEST(Centring, SubtractsTheBlockMeanInsideTheBlockOnly) {
  Levels s = {9, 1000, 1010, 1020, 1030, 9};
  centreBlock(s, 1, 4, LevelScale::linear(0, 0.5));
  // The block mean is 1015, so 1000 becomes -15. The sensitivity of 0.5 cancels out, and the two
  // 9s lie outside the block.
  EXPECT_EQ(s, (Levels{9, -15, -5, 5, 15, 9}));
}

TEST(DriftRemoval, EndsWhereItBegan) {
  Levels s = {10, 12, 14, 16, 18};
  // The line through the first and last sample rises (18 - 10) / 4 = 2 per sample; taking away 2 n
  // leaves 10 everywhere.
  removeDrift(s, 0, 4);
  EXPECT_EQ(s, Levels(5, 10));
  // The end difference 65534 does not fit in 16 bits. At index 1 the result is 0 - 16383.5,
  // rounded to -16384, and at index 4 it is 32767 - 65534 = -32767.
  s = {-32767, 0, 32767, 32767, 32767};  // slope 65534/4: the result stays within the limits
  removeDrift(s, 0, 4);
  EXPECT_EQ(s, (Levels{-32767, -16384, 0, -16384, -32767}));
}

TEST(Integration, RunningIntegralInANewCalibration) {
  Levels s(100, 7);  // one level above the zero level 6
  LinearCalibration cal{6, 0.5};
  ASSERT_EQ(integrateBlock(s, 0, 99, 10.0, cal), RescaleOutcome::done);
  EXPECT_EQ(cal.zeroLevel, 0);
  // The full range is taken over 100 steps of 0.1 * 0.5 = 0.05, giving 0.00125 per level. One step
  // is thus 40 levels, and the last sample, holding 99 steps, ends at 3960 rather than 4000.
  EXPECT_DOUBLE_EQ(cal.sensitivity, 0.1 * 0.5 * 100 / 4000);
  // Physical value n * dt * 0.5 at sample n: the first holds 0, the last 99 steps.
  for (int n = 0; n < 100; ++n) ASSERT_EQ(s[n], 40 * n) << n;

  // A sine integrates to minus a cosine: compare in physical units.
  const double fs = 1000, f = 5, w = 2 * std::numbers::pi * f;
  Levels sine(1000);
  for (int n = 0; n < 1000; ++n)
    sine[n] = static_cast<int16_t>(std::lround(10000 * std::sin(w * n / fs)));
  LinearCalibration c2{0, 1.0};
  ASSERT_EQ(integrateBlock(sine, 0, 999, fs, c2), RescaleOutcome::done);
  for (int n = 0; n < 1000; n += 37) {
    double expected = 10000 * (1 - std::cos(w * (n - 0.5) / fs)) / w;  // left sums lag half a step
    // The integral spans about 637 units, so one of the 4000 new levels is worth about 0.16 and
    // the tolerance covers roughly six levels.
    EXPECT_NEAR((sine[n] - c2.zeroLevel) * c2.sensitivity, expected, 1.0) << n;
  }
}

TEST(Differentiation, RampGivesFourThousand) {
  Levels s = {-5, -3, -1, 1, 3, 5};
  LinearCalibration cal{0, 0.25};
  ASSERT_EQ(differentiateBlock(s, 0, 5, 100.0, cal), RescaleOutcome::done);
  // The first sample has no predecessor and gets 0. The others have slope 2 * 0.25 * 100 = 50,
  // which at 0.0125 per level is 4000.
  EXPECT_EQ(s, (Levels{0, 4000, 4000, 4000, 4000, 4000}));
  EXPECT_EQ(cal.zeroLevel, 0);
  EXPECT_DOUBLE_EQ(cal.sensitivity, 2 * 0.25 * 100 / 4000);
}

TEST(IntegrationAndDifferentiation, ZeroRangeLeavesTheChannelUnchanged) {
  // The level must equal the zero level 6 for the integral to vanish; any constant would do for
  // the differences.
  const Levels flat(20, 6);
  struct Case { const char* name; RescaleOutcome (*op)(std::span<int16_t>, int32_t, int32_t, double,
                                                      LinearCalibration&, const ProgressFn&); };
  for (Case c : {Case{"integrate", integrateBlock}, Case{"differentiate", differentiateBlock}}) {
    Levels s = flat;
    LinearCalibration cal{6, 0.5};
    // Default arguments are not available through a function pointer, so an empty progress
    // function is passed explicitly.
    EXPECT_EQ(c.op(s, 0, 19, 10.0, cal, {}), RescaleOutcome::zeroRange) << c.name;
    EXPECT_EQ(s, flat) << c.name;
    EXPECT_EQ(cal.zeroLevel, 6) << c.name;
    EXPECT_EQ(cal.sensitivity, 0.5) << c.name;
  }
}

// A negative sensitivity (an inverted sensor) keeps its sign through both operations: the
// levels come out as for the positive one and the physical values are the true result.
TEST(IntegrationAndDifferentiation, NegativeSensitivityKeepsItsSignAndTheValues) {
  const double fs = 50;
  const Levels input = {3, 10, 4, -8, -2, 15, 15, 1};
  // Reference results for sensitivity 1, scaled by -0.2 below. The zero level cancels in the
  // slope, for instance (10 - 3) * 50 = 350, but has to be subtracted for the area, (3 - 1) / 50 =
  // 0.04.
  std::vector<double> slope(input.size(), 0.0), area(input.size(), 0.0);
  for (std::size_t n = 1; n < input.size(); ++n) {
    slope[n] = (input[n] - input[n - 1]) * fs;
    area[n] = area[n - 1] + (input[n - 1] - 1) / fs;  // zero level 1
  }
  struct Case { const char* name; RescaleOutcome (*op)(std::span<int16_t>, int32_t, int32_t, double,
                                                      LinearCalibration&, const ProgressFn&);
                const std::vector<double>* unitResult; };
  for (Case c : {Case{"integrate", integrateBlock, &area},
                 Case{"differentiate", differentiateBlock, &slope}}) {
    Levels positive = input, negative = input;
    LinearCalibration up{1, 0.2}, down{1, -0.2};
    ASSERT_EQ(c.op(positive, 0, 7, fs, up, {}), RescaleOutcome::done) << c.name;
    ASSERT_EQ(c.op(negative, 0, 7, fs, down, {}), RescaleOutcome::done) << c.name;
    EXPECT_EQ(negative, positive) << c.name;
    EXPECT_GT(up.sensitivity, 0) << c.name;
    EXPECT_DOUBLE_EQ(down.sensitivity, -up.sensitivity) << c.name;
    EXPECT_EQ(down.zeroLevel, up.zeroLevel) << c.name;
    for (std::size_t n = 0; n < input.size(); ++n) {
      double value = (negative[n] - down.zeroLevel) * down.sensitivity;
      // Allows one level of the new calibration, since the stored results are rounded to whole
      // levels.
      EXPECT_NEAR(value, -0.2 * (*c.unitResult)[n], std::abs(down.sensitivity)) << c.name << n;
    }
  }
}

TEST(DropOutRepair, BridgesRunsAndHoldsAnOpenEnd) {
  Levels s = {50, 60, 200, 300, 80, 90, -5, -7};
  repairDropOuts(s, 0, 7, 0, 100);
  // The run 200, 300 lies above the limit of 100 and is replaced by the line from 60 to 80 in
  // three steps, 66.7 and 73.3 before rounding. The run -5, -7 has no good sample after it, so the
  // last good value 90 is held.
  EXPECT_EQ(s, (Levels{50, 60, 67, 73, 80, 90, 90, 90}));
  // The first sample of the block is never tested.
  s = {500, 10, 20, 30};
  repairDropOuts(s, 0, 3, 0, 100);
  EXPECT_EQ(s, (Levels{500, 10, 20, 30}));
}

TEST(OutlierCompression, StaysInsideTheBandAndKeepsTheCore) {
  Levels s(200);
  for (int i = 0; i < 200; ++i) s[i] = static_cast<int16_t>((i % 5) * 10);
  s[50] = 3000;
  s[120] = -2500;
  const Levels before = s;
  // The two spikes raise the deviation to about 276 around a mean of 22.5, so the regular levels 0
  // to 40 all lie in the untouched core.
  const BlockSpread spread = blockSpread(s, kUnit);
  compressOutliers(s, 0, 199, 3.0, kUnit);
  for (int i = 0; i < 200; ++i) {
    double d = before[i] - spread.mean;
    if (std::abs(d) <= spread.stdDev) {
      EXPECT_EQ(s[i], before[i]) << i;
    } else {
      // A sample beyond one deviation lands between one and three deviations on its own side of
      // the mean; the 0.5 allows for rounding. The spike of 3000 therefore ends no higher than
      // about 851.
      EXPECT_LE(std::abs(s[i] - spread.mean), 3.0 * spread.stdDev + 0.5) << i;
      EXPECT_GT(std::abs(s[i] - spread.mean), spread.stdDev - 0.5) << i;
      EXPECT_EQ(s[i] > spread.mean, d > 0) << i;
    }
  }
  Levels t = before;
  // With a factor of 1 there is no room between core and band edge, and nothing is changed.
  compressOutliers(t, 0, 199, 1.0, kUnit);
  EXPECT_EQ(t, before);
}

TEST(OutlierRuns, ScalesAClosedRunToTheBandAndLeavesAnOpenOne) {
  Levels s(100, 0);
  for (int i = 0; i < 100; ++i) s[i] = static_cast<int16_t>(i % 2 ? 10 : -10);
  s[40] = 400;
  s[41] = 500;
  s[97] = 600;  // still open at the end
  const Levels before = s;
  const BlockSpread spread = blockSpread(s, kUnit);
  rescaleOutlierRuns(s, 0, 99, 2.0, 6, kUnit);  // margin h = 3
  // The run's largest deviation, at 500, sets one common factor that brings this peak to the band
  // edge, about 189. The same factor applies to the margin, so the scaled stretch is 40 - 3 = 37
  // to 41 + 3 = 44.
  const double factor = 2.0 * spread.stdDev / (500 - spread.mean);
  for (int i = 37; i <= 44; ++i)
    EXPECT_EQ(s[i], static_cast<int16_t>(std::nearbyint(spread.mean + (before[i] - spread.mean) * factor)))
        << i;
  EXPECT_NEAR(s[41] - spread.mean, 2.0 * spread.stdDev, 0.5);
  // Indices 36 and 45 are the first samples beyond the margin. For the spike at 97 the margin
  // would reach 100, past the block end 99, so it stays at 600.
  for (int i : {36, 45, 97}) EXPECT_EQ(s[i], before[i]) << i;
}

}  // namespace
}  // namespace merak
