/*
 * Checks the moments of a block of samples and the stationarity counts over its subintervals
 * against values worked out by hand or by a slower reference. statisticsOf and stationarityOf take
 * raw levels with a LevelScale that turns them into physical values, and return a result without
 * needing a channel. The ChannelStatistics tests go through the task instead: computeStatistics
 * reads a channel of the sample pool and leaves its answer in the globals statisticsResult and
 * statisticsLines, so the pool must be reserved and the channel's scale set first.
 */
#include "processing/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "processing/stationarity.h"
#include "shell/services.h"
#include "task/task.h"
#include "ui/number_text.h"

namespace merak {
namespace {

using Levels = std::vector<int16_t>;

// Straightforward two-pass moments in long double, the reference for awkward data.
struct Reference {
  // Population moments, divided by n and not n - 1; kurtosis is the excess over 3, the value of a
  // normal distribution.
  long double mean, variance, skewness, kurtosis;
};
// The first pass finds the mean, the second sums powers of the deviations from it. The block must
// be non-empty and must have some spread, because n and the variance are divisors.
Reference twoPass(const Levels& s, const LevelScale& scale) {
  long double n = s.size(), sum = 0;
  for (int16_t l : s) sum += scale.physical(l);
  long double m = sum / n, c2 = 0, c3 = 0, c4 = 0;
  for (int16_t l : s) {
    long double d = scale.physical(l) - m;
    c2 += d * d;
    c3 += d * d * d;
    c4 += d * d * d * d;
  }
  long double v = c2 / n;
  return {m, v, (c3 / n) / std::pow(v, 1.5L), (c4 / n) / (v * v) - 3};
}

TEST(Statistics, SmallBlock) {
  // The deviations are -1.5, -0.5, 0.5 and 1.5. Their squares sum to 5, so the variance is 5 / 4 =
  // 1.25; their fourth powers average 2.5625, and 2.5625 / 1.5625 - 3 = -1.36. The rms is taken
  // about zero: 30 / 4 = 7.5 under the root.
  StatisticsResult r = statisticsOf(Levels{1, 2, 3, 4}, LevelScale::linear(0, 1.0));
  EXPECT_DOUBLE_EQ(r.mean, 2.5);
  EXPECT_DOUBLE_EQ(r.variance, 1.25);
  EXPECT_DOUBLE_EQ(r.stdDev, std::sqrt(1.25));
  EXPECT_DOUBLE_EQ(r.rms, std::sqrt(7.5));
  EXPECT_NEAR(r.skewness, 0.0, 1e-15);
  EXPECT_NEAR(r.kurtosis, -1.36, 1e-12);
  EXPECT_EQ(r.maximum, 4);
  EXPECT_EQ(r.minimum, 1);
  EXPECT_EQ(r.range, 3);
}

// Squares of values near 1e4 lie near 1e8, where doubles are about 1.5e-8 apart, while the
// variance stays below 1e-5. Moments formed from raw power sums would lose most of their digits
// here.
TEST(Statistics, LargeOffsetSmallSpreadAgainstTwoPassLongDouble) {
  // Physical values 1e4 + level * 1e-4: an offset of 1e4 with a spread near 1e-3.
  const LevelScale scale = LevelScale::linear(-100000000, 1e-4);
  Levels s(5000);
  // A fixed seed and wrapping unsigned arithmetic give the same data on every run.
  uint32_t seed = 7;
  for (auto& l : s) {
    seed = seed * 1103515245u + 12345u;
    // Levels from -10 to 10, with roughly one in seven raised by 15.
    l = static_cast<int16_t>(static_cast<int>((seed >> 16) % 21) - 10 + ((seed >> 8) % 7 == 0 ? 15 : 0));
  }
  const StatisticsResult r = statisticsOf(s, scale);
  const Reference ref = twoPass(s, scale);
  EXPECT_NEAR(r.mean, static_cast<double>(ref.mean), 1e-11);
  // Compared as a ratio, because an absolute tolerance of 1e-9 would mean little beside so small a
  // variance.
  EXPECT_NEAR(r.variance / static_cast<double>(ref.variance), 1.0, 1e-9);
  EXPECT_NEAR(r.skewness, static_cast<double>(ref.skewness), 1e-7);
  EXPECT_NEAR(r.kurtosis, static_cast<double>(ref.kurtosis), 1e-7);
  EXPECT_GT(r.skewness, 0.1);  // the extra 15-level bumps skew the data
}

TEST(Statistics, UniformLevelsFarFromZeroHaveTheUniformKurtosis) {
  // Seven equally likely levels 19997..20003: excess kurtosis -6 (n^2 + 1) / (5 (n^2 - 1)) = -1.25.
  Levels s;
  for (int rep = 0; rep < 300; ++rep)
    for (int l = 19997; l <= 20003; ++l) s.push_back(static_cast<int16_t>(l));
  const StatisticsResult r = statisticsOf(s, LevelScale::linear(0, 0.1));
  EXPECT_NEAR(r.kurtosis, -1.25, 1e-9);
  EXPECT_NEAR(r.skewness, 0.0, 1e-9);
  // For n = 7 this is 48 / 12 = 4 squared levels, times 0.1 squared for the scale, 0.04 in all.
  EXPECT_NEAR(r.variance, 4.0 * 0.01, 1e-12);  // (n^2 - 1) / 12 levels^2
  EXPECT_NEAR(r.mean, 2000.0, 1e-9);
}

// The comparisons are exact on purpose: rounding in the summation must not leave a tiny variance
// or move the mean off the scaled level, even for steps such as 0.1 that binary cannot hold.
TEST(Statistics, ConstantBlockHasNoSpread) {
  for (double sensitivity : {0.1, 1.0 / 3, -7.77}) {
    const StatisticsResult r = statisticsOf(Levels(1000, 12345), LevelScale::linear(3, sensitivity));
    EXPECT_EQ(r.variance, 0.0) << sensitivity;
    EXPECT_EQ(r.stdDev, 0.0) << sensitivity;
    EXPECT_EQ(r.mean, (12345 - 3) * sensitivity) << sensitivity;
    // Skewness and kurtosis divide by the spread, so a block without any gets 1E30 as a marker in
    // place of a quotient.
    EXPECT_EQ(r.skewness, 1E30);
    EXPECT_EQ(r.kurtosis, 1E30);
  }
}

class ChannelStatistics : public ::testing::Test {
 protected:
  void SetUp() override {
    bindIdleAcquisitionServices();
    ASSERT_TRUE(reserveSamplePool(4096 * 16));
    resetTask();
    task.sampleRate = 500;
    task.sampleCount = 1000;
    task.dataValid = 1;
    task.channelTable[1].unit = "bar";
    task.channelTable[1].sensitivity = 0.5;
    // With zero level 10 and 0.5 bar per level, level 12 reads (12 - 10) * 0.5 = 1 bar.
    task.channelTable[1].zeroLevel = 10;
  }
};

TEST_F(ChannelStatistics, LinesOfTheResult) {
  std::span<int16_t> s = channelSamples(1);
  for (int i = 0; i < 4; ++i) s[i] = static_cast<int16_t>(12 + 2 * i);  // 1, 2, 3, 4 bar
  // Both sample numbers are inclusive, so 0 to 3 is four samples.
  ASSERT_TRUE(computeStatistics(1, 0, 3));
  EXPECT_DOUBLE_EQ(statisticsResult.mean, 2.5);
  EXPECT_EQ(statisticsLines[3], "Usek :  vzorky c. 0 az 3 (0 az 0.006 sec.)");
  // The time runs from the first sample to the last, 3 / 500 = 0.006 s, although four samples are
  // counted.
  EXPECT_EQ(statisticsLines[4], "Delka intervalu         : 4 vzorku (0.006 sec.)");
  EXPECT_EQ(statisticsLines[5], "Stredni hodnota         : " + numTextPadded(2.5, 12) + " bar");
  EXPECT_EQ(statisticsLines[7], "Rozptyl                 : " + numTextPadded(1.25, 12) + " (bar)^2");
  EXPECT_EQ(statisticsLines[13], "Koeficient spicatosti   : " + numTextPadded(-1.36, 12));
  EXPECT_EQ(statisticsLines[2].substr(0, 6), "Kanal ");
  // The channel's description is kept to a fixed width of 37 characters after the label.
  EXPECT_EQ(statisticsLines[2].size(), 6u + 37u);
  // Three samples are the smallest block evaluated.
  EXPECT_TRUE(computeStatistics(1, 5, 7));
  EXPECT_FALSE(computeStatistics(1, 5, 6));
}

TEST(Stationarity, SubintervalsAndCounts) {
  // 105 samples, K = 10: subintervals of 10 cover the first 100; the last five count only in
  // the base values. Means alternate around the base mean.
  Levels s(105);
  // Even tens hold -100 to -92 in steps of 2 and average -96; odd tens hold 100 to 102, and the
  // first of them averages 101.
  for (int i = 0; i < 105; ++i) s[i] = static_cast<int16_t>((i / 10) % 2 ? 100 + i % 3 : -100 + 2 * (i % 5));
  for (int i = 100; i < 105; ++i) s[i] = 30000;
  const StationarityResult r = stationarityOf(s, 10, LevelScale::linear(0, 1.0));
  ASSERT_EQ(r.intervalMean.size(), 10u);
  EXPECT_EQ(r.intervalLength, 10);
  double baseSum = 0;
  for (int16_t l : s) baseSum += l;
  EXPECT_NEAR(r.baseMean, baseSum / 105, 1e-9);
  EXPECT_NEAR(r.intervalMean[0], -96.0, 1e-12);
  EXPECT_NEAR(r.intervalMean[1], 101.0, 1e-12);
  // The first 100 samples sum to 249, and the five of 30000 bring the base mean to 150249 / 105,
  // about 1431.
  EXPECT_EQ(r.meanAbove, 0);  // the 30000s lift the base mean above every subinterval
  EXPECT_EQ(r.meanBelow, 10);
  EXPECT_EQ(r.meanSignChanges, 0);

  const StationarityResult a = stationarityOf(Levels(s.begin(), s.begin() + 100), 10, LevelScale::linear(0, 1.0));
  // Without the tail the base mean is 2.49, so ten means alternate around it and change side nine
  // times.
  EXPECT_EQ(a.meanSignChanges, 9);  // strictly alternating
  EXPECT_EQ(a.meanAbove, 5);
  EXPECT_EQ(a.meanBelow, 5);
  // Deviations: sigma of {-100,-98,..,-92} = 2.83 against {100,101,102} 0.82, base about 100.
  EXPECT_EQ(a.stdBelow, 10);
  EXPECT_EQ(a.stdSignChanges, 0);
}

TEST(Stationarity, ConstantDataNeverCountsAsBelowAndDivisionLimits) {
  const StationarityResult r = stationarityOf(Levels(200, 77), 10, LevelScale::linear(0, 0.1));
  EXPECT_EQ(r.baseStdDev, 0.0);
  // A deviation equal to the base counts as above. The same holds for the means, so rounding at a
  // scale of 0.1 must not push one below the base.
  EXPECT_EQ(r.stdAbove, 10);
  EXPECT_EQ(r.meanAbove, 10);
  EXPECT_EQ(r.meanSignChanges + r.stdSignChanges, 0);
  // These limits fit at least ten samples in each subinterval, with the remainder dropped: 19
  // gives 1 and 991 gives 99.
  EXPECT_EQ(maxStationarityDivisions(19), 1);
  EXPECT_EQ(maxStationarityDivisions(105), 10);
  EXPECT_EQ(maxStationarityDivisions(991), 99);
  // A single division has nothing to compare, so no subinterval is evaluated.
  EXPECT_TRUE(stationarityOf(Levels(200, 1), 1, LevelScale::linear(0, 1)).intervalMean.empty());
}

}  // namespace
}  // namespace merak
