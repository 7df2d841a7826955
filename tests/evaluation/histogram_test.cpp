// Histogram counting, class limits, smoothing and the texts of its screen and listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "evaluation/histogram.h"
#include "evaluation/rainflow.h"
#include "task/task.h"

namespace merak {
namespace {

// Wraps ready counts in a histogram whose interval is 0 .. n, so class i is centred on i. The
// counts must not be empty, since the maximum is dereferenced, and n has to be taken before the
// vector is moved away.
Histogram withCounts(std::vector<uint32_t> counts) {
  Histogram h;
  h.n = static_cast<int>(counts.size()) - 1;
  h.histFrom = 0;
  h.histTo = h.n;
  h.histCounts = std::move(counts);
  h.histMaxCount = *std::max_element(h.histCounts.begin(), h.histCounts.end());
  return h;
}

TEST(Histogram, CountsAgreeWithACountOverSortedValues) {
  std::mt19937 gen(3);
  std::normal_distribution<double> d(1.0, 2.0);
  std::vector<double> v(20000);
  for (double& x : v) x = d(gen);
  const HistogramInterval interval{-2.0, 4.5};  // narrower than the data: ends pile up
  const int n = 37;
  // Classes are 6.5 / 37, about 0.18, wide. Roughly 7 % of the values lie below the first inner
  // edge, which is why the lowest class is expected to hold more than 1000 of the 20000.
  Histogram h = computeHistogramValues(v, interval, n);

  // Class i takes the positions t = (v - from) / (to - from) * n in [i - 0.5, i + 0.5); below 0
  // and above n count in the end classes.
  std::vector<double> t;
  for (double x : v) t.push_back((x - interval.from) / (interval.to - interval.from) * n);
  std::sort(t.begin(), t.end());
  // Number of positions strictly below an edge. The difference of two such numbers is the content
  // of a class; the end classes use 0 and the full size instead, so that outliers are included and
  // the total comes out at every value.
  auto below = [&](double edge) { return std::lower_bound(t.begin(), t.end(), edge) - t.begin(); };
  uint64_t total = 0;
  for (int i = 0; i <= n; ++i) {
    auto lo = i == 0 ? 0 : below(i - 0.5);
    auto hi = i == n ? static_cast<std::ptrdiff_t>(t.size()) : below(i + 0.5);
    EXPECT_EQ(h.histCounts[static_cast<std::size_t>(i)], static_cast<uint32_t>(hi - lo)) << i;
    total += h.histCounts[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(total, v.size());
  EXPECT_EQ(h.histMaxCount, *std::max_element(h.histCounts.begin(), h.histCounts.end()));
  EXPECT_GT(h.histCounts[0], 1000u);
  EXPECT_EQ(h.histPasses, 0);
}

TEST(Histogram, ClassCentresEdgesAndTies) {
  // With unit classes the values land as follows: 2.5 in 2, 3.5 in 4, 0.49 and -3 in 0, and 9.9,
  // 10 and 11 in 10.
  Histogram h = computeHistogramValues(std::vector<double>{2.5, 3.5, 0.49, 9.9, 10, 11, -3}, {0, 10}, 10);
  ASSERT_EQ(h.histCounts.size(), 11u);  // n = 10 gives 11 classes
  // Half a class above a centre goes to the nearest even class.
  EXPECT_EQ(h.histCounts, (std::vector<uint32_t>{2, 0, 1, 0, 1, 0, 0, 0, 0, 0, 3}));
  EXPECT_DOUBLE_EQ(h.histClassCentre(0), 0.0);
  EXPECT_DOUBLE_EQ(h.histClassCentre(10), 10.0);
  EXPECT_DOUBLE_EQ(h.histClassLeftEdge(0), -0.5);
  EXPECT_DOUBLE_EQ(h.histClassLeftEdge(4), 3.5);
  EXPECT_EQ(h.histClassOf(6.4), 6);
  EXPECT_EQ(h.histClassOf(-100), 0);
  EXPECT_EQ(h.histClassOf(100), 10);
}

TEST(Histogram, Intervals) {
  struct Case {
    bool user;
    double a, b, from, to;
  };
  const Case cases[] = {
      {true, 5, 5, 4, 6},         // equal user limits
      {true, 3, -1, -1, 3},       // limits the wrong way round
      {true, -100, 100, -100, 100},
      {false, 0, 10, -1, 11},     // 10 % margins
      {false, 10, 0, -1, 11},     // extremes in either order
      {false, 2, 2, 1, 3},        // no span at all
  };
  for (const Case& c : cases) {
    // Limits without a span are widened by 1 on either side, which keeps the class width from
    // being zero: 5, 5 becomes 4 .. 6. For 0 and 10 the automatic margin is a tenth of the span, 1
    // at each end.
    HistogramInterval r = c.user ? userHistogramInterval(c.a, c.b) : automaticHistogramInterval(c.a, c.b);
    EXPECT_DOUBLE_EQ(r.from, c.from) << c.a << " " << c.b;
    EXPECT_DOUBLE_EQ(r.to, c.to) << c.a << " " << c.b;
  }
}

TEST(Histogram, SmoothingKeepsTheEndsAndSpreadsASpike) {
  struct Case {
    std::vector<uint32_t> before, after;
  };
  const Case cases[] = {
      {{0, 0, 4, 0, 0}, {0, 1, 2, 1, 0}},
      {{7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7}},
      {{9, 0, 0, 0, 9}, {9, 2, 0, 2, 9}},
      {{0, 3, 0}, {0, 1, 0}},  // 3 div 2... (0 + 6 + 0) div 4
  };
  for (const Case& c : cases) {
    Histogram h = withCounts(c.before);
    // An inner class becomes (left + 2 * own + right) div 4, with neighbours taken from before the
    // pass. In the first case the class after the spike gets 4 div 4 = 1; using the already
    // smoothed 2 would give 0. Whole-number division means the total is not kept: the third case
    // goes from 18 to 22.
    smoothHistogram(h);
    EXPECT_EQ(h.histCounts, c.after);
    EXPECT_EQ(h.histPasses, 1);
    // The maximum has to be recomputed after a pass, as the spike of 4 drops to 2.
    EXPECT_EQ(h.histMaxCount, *std::max_element(c.after.begin(), c.after.end()));
  }
}

TEST(Histogram, Texts) {
  Histogram h = computeHistogramValues(std::vector<double>{0, 1, 1, 2.5, 10}, {0, 10}, 10);
  EXPECT_EQ(histogramDescription(h, 0, 4), "Histogram 10 car, oblast: vzorky  # 0 az 4, vyhlazeno 0x");
  smoothHistogram(h);
  smoothHistogram(h);
  EXPECT_EQ(histogramDescription(h, 3, 99), "Histogram 10 car, oblast: vzorky  # 3 az 99, vyhlazeno 2x");

  std::vector<std::string> fixed = histogramFixedListing(h);
  // One line for each of the 11 classes, plus the title, a blank line after it and a blank line at
  // the end. Class i is therefore found at index i + 2.
  ASSERT_EQ(fixed.size(), 11u + 3u);
  EXPECT_EQ(fixed[0], "Cislo,Hodnota,Cetnost");
  EXPECT_EQ(fixed[1], "");
  EXPECT_EQ(fixed[2].substr(0, 2), "0,");
  EXPECT_EQ(fixed[12].substr(0, 3), "10,");
  EXPECT_EQ(fixed.back(), "");

  // A threshold above the largest count selects nothing, and the list is then truly empty, without
  // a title line.
  EXPECT_TRUE(histogramSelectedListing(h, -1e9, 1e9, h.histMaxCount + 1.0).empty());
  // After two passes classes 2 and 3 hold zero, yet they are listed: a count equal to the
  // threshold qualifies.
  EXPECT_EQ(histogramSelectedListing(h, 0.5, 3.2, 0).size(), 3u);  // centres 1, 2, 3

  std::vector<std::string> box = histogramCursorLines(h, 2, "[N]");
  ASSERT_EQ(box.size(), 3u);
  // Each line of the cursor box is padded to the same 23 characters.
  for (const std::string& line : box) EXPECT_EQ(line.size(), 23u);
  EXPECT_EQ(box[0], " Hist.cara 2           ");
}

TEST(Histogram, SelectionIsBroughtIntoTheInterval) {
  HistogramSettings s;
  s.histListCountAbove = -5;
  Histogram h = computeHistogramValues(std::vector<double>{1, 2}, {-3, 8}, 10);
  normaliseHistogramSelection(s, h);
  EXPECT_DOUBLE_EQ(s.histListFrom, -3);
  EXPECT_DOUBLE_EQ(s.histListTo, 8);
  EXPECT_DOUBLE_EQ(s.histListCountAbove, 0);
}

class HistogramChannel : public ::testing::Test {
 protected:
  // The task, the settings and the computed histogram are globals shared by the tests, so the task
  // and settings are reset before each one; the sample pool must be reserved before load can write
  // to it.
  void SetUp() override {
    ASSERT_TRUE(reserveSamplePool(1 << 22));
    resetTask();
    resetHistogramSettings();
  }
  // Puts the levels into channel 1 and marks the task as holding that many valid samples. A failed
  // ASSERT here leaves this helper but not the calling test.
  void load(const std::vector<int16_t>& levels) {
    std::span<int16_t> s = channelSamples(1);
    ASSERT_GE(s.size(), levels.size());
    std::copy(levels.begin(), levels.end(), s.begin());
    task.sampleCount = static_cast<int32_t>(levels.size());
    task.dataValid = 1;
  }
};

TEST_F(HistogramChannel, ConstantSignalFallsIntoTheMiddleClass) {
  load(std::vector<int16_t>(500, 7));
  ASSERT_TRUE(computeChannelHistogram(1, 0, 499));
  // A constant 7 has no span, so it is first widened to 6 .. 8 and then given margins of a tenth
  // of 2: 5.8 .. 8.2. The value sits at (7 - 5.8) / 2.4 = 0.5 of the interval, which is class 50
  // for n = 100.
  EXPECT_DOUBLE_EQ(histogram.histFrom, 5.8);
  EXPECT_DOUBLE_EQ(histogram.histTo, 8.2);
  EXPECT_EQ(histogram.histCounts[50], 500u);
  EXPECT_EQ(histogram.histMaxCount, 500u);
}

TEST_F(HistogramChannel, LongBlockWithNegativeSensitivityMatchesThePlainCount) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> d(-2000, 3000);
  std::vector<int16_t> levels(200000);
  for (int16_t& x : levels) x = static_cast<int16_t>(d(gen));
  load(levels);
  // With a negative sensitivity the highest level gives the lowest value, so the interval limits
  // must still come out in ascending order.
  task.channelTable[1].sensitivity = -0.01;
  task.channelTable[1].zeroLevel = 100;
  histogramSettings.histBarCount = 2000;  // limited to 1024
  histogramSettings.histSmoothing = 2;
  ASSERT_TRUE(computeChannelHistogram(1, 0, 199999));
  // The limit is written back to the setting, not just applied to this computation.
  EXPECT_EQ(histogramSettings.histBarCount, 1024);
  EXPECT_LT(histogram.histFrom, histogram.histTo);

  std::vector<double> values;
  for (int16_t x : levels) values.push_back(levelToPhysical(task.channelTable[1], x));
  // The reference converts every sample and counts it over the interval the channel histogram
  // chose, then gets the same two smoothing passes, so the counts must agree exactly.
  Histogram plain = computeHistogramValues(values, {histogram.histFrom, histogram.histTo}, 1024);
  smoothHistogram(plain);
  smoothHistogram(plain);
  EXPECT_EQ(histogram.histCounts, plain.histCounts);
  EXPECT_EQ(histogram.histPasses, 2);
}

TEST_F(HistogramChannel, BlocksOfFewerThanThreeSamplesShowNothing) {
  load({1, 2, 3, 4});
  // Samples 2 .. 3 are two, one too few; the global histogram must then be empty and not keep
  // older counts.
  EXPECT_FALSE(computeChannelHistogram(1, 2, 3));
  EXPECT_TRUE(histogram.histCounts.empty());
  EXPECT_TRUE(computeChannelHistogram(1, 1, 3));
  EXPECT_FALSE(computeChannelHistogram(1, 3, 100));  // cut to 3..3
}

}  // namespace
}  // namespace merak
