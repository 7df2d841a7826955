// Rainflow counting: the turning-point selector, the three-point rule closed by the grid top, the
// level grid and its classes, and properties that hold for any load history.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "task/task.h"

namespace merak {
namespace {

// Checks rainflow counting first on plain vectors of values and then on the samples of a task
// channel. The vector tests derive a level grid from the parameters, count, and compare the
// returned tables with cycles worked out by hand; small helpers reduce those tables to lists that
// compare easily. Property tests repeat the count on seeded random histories, and the grid tests
// pin the rounding on which the expected indices rest. The channel tests work through the globals
// task, levelGrid and rainflowTables, so the fixture resets the task and the grid first, and
// samples must be loaded before counting.
RainflowParameters userParams(double low, double high, int16_t levels, double ignored = 0.0) {
  RainflowParameters p;
  p.ignoredRange = ignored;
  p.rainflowLevelCount = levels;
  p.rainflowLowLevel = low;
  p.rainflowHighLevel = high;
  return p;
}

// The zeros stand in the place of the record's extremes. The grid has to come from p, so p needs a
// level count and both limits.
RainflowTables countUser(const std::vector<double>& v, const RainflowParameters& p) {
  return countRainflowValues(v, p, rainflowGridFor(p, 0.0, 0.0));
}

// Both loops include their upper bound, because a grid of 20 levels has 21 level indices (0 to 20)
// and 11 classes (0 to 10). Stopping one short would lose the cycles clamped into the end cells.
uint64_t totalCycles(const RainflowTables& t) {
  uint64_t sum = 0;
  for (int m = 0; m <= t.meanAmplitudeCounts.levels(); ++m)
    for (int j = 0; j <= t.meanAmplitudeCounts.halfLevels(); ++j) sum += t.meanAmplitudeCounts(m, j);
  return sum;
}

// Every non-zero cell of the two-parameter table as (level, class, count).
std::vector<std::array<uint32_t, 3>> cells(const RainflowTables& t) {
  std::vector<std::array<uint32_t, 3>> out;
  for (int m = 0; m <= t.meanAmplitudeCounts.levels(); ++m)
    for (int j = 0; j <= t.meanAmplitudeCounts.halfLevels(); ++j)
      if (t.meanAmplitudeCounts(m, j) != 0)
        out.push_back({static_cast<uint32_t>(m), static_cast<uint32_t>(j), t.meanAmplitudeCounts(m, j)});
  return out;
}

// Drops the counts and keeps ascending indices, so two peaks on one level look the same as one.
std::vector<int> nonZeroIndices(const std::vector<uint32_t>& v) {
  std::vector<int> out;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] != 0) out.push_back(static_cast<int>(i));
  return out;
}

TEST(Rainflow, ShortHistoryGivesItsCyclesAndExtremes) {
  std::vector<double> v{0, 5, 1, 4, 2, 6, -3, 0};
  // The leading 0 is no turn, since the history starts by rising.
  EXPECT_EQ(turningPointsOf(v, 0.0), (std::vector<double>{5, 1, 4, 2, 6}));
  RainflowTables t = countUser(v, userParams(-10, 10, 20));
  ASSERT_EQ(t.status, RainflowStatus::counted);
  EXPECT_TRUE(t.countsValid);
  // 4-2: class 1, level 13; 5-1: class 2, level 13; 6 up to the grid top 10: class 2, level 18.
  using C = std::array<uint32_t, 3>;
  EXPECT_EQ(cells(t), (std::vector<C>{{13, 1, 1}, {13, 2, 1}, {18, 2, 1}}));
  EXPECT_EQ(t.amplitudeCounts[1], 1u);
  EXPECT_EQ(t.amplitudeCounts[2], 2u);
  EXPECT_EQ(t.cyclesCounted, 3u);
  // The grid has width 1 and starts at -10, so a value's level is the value plus 10: the peaks 4,
  // 5 and 6 land on 14, 15 and 16.
  EXPECT_EQ(nonZeroIndices(t.maximaCounts), (std::vector<int>{14, 15, 16}));
  EXPECT_EQ(nonZeroIndices(t.minimaCounts), (std::vector<int>{11, 12}));
  // The last valley -3 is never delivered, so level 7 stays empty.
  EXPECT_EQ(t.minimaCounts[7], 0u);
}

TEST(Rainflow, SineWhoseFirstPeakMergesWithTheGridTop) {
  std::vector<double> v;
  for (int i = 0; i <= 120; ++i) v.push_back(std::sin(2 * std::numbers::pi * i / 40));
  // Computed sines may miss 1 by a rounding error. That would leave a tiny range between the grid
  // top and the first peak, and the equality with exact turning points would fail.
  v[10] = v[50] = v[90] = 1.0;  // the peaks exactly on the grid top
  v[30] = v[70] = v[110] = -1.0;
  LevelGrid grid{128, 64, -1.56, 1.0};
  RainflowTables t = countRainflowValues(v, RainflowParameters{}, grid);
  // Top-to-first-peak has no range; two cycles of range 2, the third valley is lost.
  EXPECT_EQ(t.cyclesCounted, 2u);
  // The grid step is 2.56 / 128 = 0.02, so a range of 2 spans 100 levels and its half gives class
  // 50.
  int j = clampRound(2.0 * 128 / 2.56 * 0.5, 0, 64);
  EXPECT_EQ(t.amplitudeCounts[static_cast<std::size_t>(j)], 2u);
  EXPECT_EQ(turningPointsOf(v, 0.0), (std::vector<double>{1, -1, 1, -1, 1}));
}

TEST(Rainflow, MonotoneRampCountsNothing) {
  // The ramps end at 9.9 and -9.9, inside the grid. The falling one matters because a history that
  // falls first can deliver its first sample, but here no reversal ever follows to bring that
  // about.
  for (double step : {1.0, -1.0}) {
    std::vector<double> v;
    for (int i = 0; i < 100; ++i) v.push_back(step * i / 10);
    EXPECT_TRUE(turningPointsOf(v, 0.0).empty());
    RainflowTables t = countUser(v, userParams(-10, 10, 20));
    EXPECT_EQ(totalCycles(t), 0u);
    EXPECT_TRUE(nonZeroIndices(t.maximaCounts).empty());
    EXPECT_TRUE(nonZeroIndices(t.minimaCounts).empty());
  }
}

TEST(Rainflow, ReversalsUpToTheIgnoredRangeAreIgnored) {
  struct Case {
    std::vector<double> values;
    double ignored;
    std::vector<double> points;
  };
  // A reversal must be strictly larger than the ignored range. In 0, 2, 1, 3, 0 the step from 2 to
  // 1 is 1, so a limit of 1.0 leaves nothing and 0.99 delivers 2 and 1, while the peak 3 is still
  // pending at the end.
  const Case cases[] = {
      {{0, 2, 1, 3, 0}, 1.0, {}},           // the turn 2 -> 1 equals the range
      {{0, 2, 1, 3, 0}, 0.99, {2, 1}},      // just above it
      {{0, 2, 0, 2, 0}, 2.0, {}},
      {{0, 2, 0, 2, 0}, 1.5, {2, 0}},       // the last peak stays pending
      {{3, 1, 4, 0, 5}, 0.0, {3, 1, 4}},    // first falling: the first sample is delivered
      {{3, 3, 1, 1, 4, 4, 0}, 0.0, {3, 1}},  // plateaus are not turns
  };
  for (const Case& c : cases) EXPECT_EQ(turningPointsOf(c.values, c.ignored), c.points) << c.ignored;
}

TEST(Rainflow, CycleOfExactlyTheIgnoredRangeIsNotCounted) {
  // Delivered: 9 only; it closes against the grid top 10 with range 1.
  std::vector<double> v{0, 9, 3, 5};
  EXPECT_EQ(countUser(v, userParams(-10, 10, 20, 1.0)).cyclesCounted, 0u);
  RainflowTables t = countUser(v, userParams(-10, 10, 20, 0.999));
  using C = std::array<uint32_t, 3>;
  // Ties go to the even neighbour, which is why one half goes up here and the other goes down.
  EXPECT_EQ(cells(t), (std::vector<C>{{20, 0, 1}}));  // mean 9.5 -> level 19.5 -> 20, class 0.5 -> 0
}

TEST(Rainflow, FiftyLevelUserGridClasses) {
  // The step is 2 / 50 = 0.04, so the inner cycle's amplitude 0.55 is 13.75 steps and its mean
  // 0.05 lies 26.25 steps above -1.
  std::vector<double> v{0, 0.9, -0.9, 0.6, -0.5, 0.6, -0.9, 0};
  RainflowTables t = countUser(v, userParams(-1, 1, 50));
  // The -0.5 .. 0.6 cycle: range 1.1, class 13.75 -> 14, mean level 26.25 -> 26.
  EXPECT_EQ(t.meanAmplitudeCounts(26, 14), 1u);
  EXPECT_EQ(t.amplitudeCounts[14], 1u);
}

TEST(Rainflow, ValuesOutsideTheUserGridGoToTheEndLevels) {
  std::vector<double> v{0, 5, -5, 5, -5, 0};
  // With a step of 0.1 the value 5 would be level 60 and the amplitude 5 would be class 50; they
  // are held to 20 and 10.
  RainflowTables t = countUser(v, userParams(-1, 1, 20));
  EXPECT_EQ(nonZeroIndices(t.maximaCounts), (std::vector<int>{20}));
  EXPECT_EQ(nonZeroIndices(t.minimaCounts), (std::vector<int>{0}));
  EXPECT_EQ(t.meanAmplitudeCounts(10, 10), 1u);  // the 5 / -5 cycle: mean 0, highest class
  EXPECT_EQ(nonZeroIndices(t.amplitudeCounts).back(), 10);
}

TEST(Rainflow, GridNarrowerThanIgnoredRangeLeavesEveryTableEmpty) {
  std::vector<double> v{0, 5, 1, 4, 2, 6, -3, 0};
  // The grid spans 2, less than the ignored 2.5. The history does have larger reversals, such as 5
  // to 1, yet not even the maxima and minima are filled. The result still counts as valid.
  RainflowTables t = countUser(v, userParams(-1, 1, 20, 2.5));
  EXPECT_EQ(t.status, RainflowStatus::gridNarrowerThanIgnoredRange);
  EXPECT_TRUE(t.countsValid);
  EXPECT_EQ(totalCycles(t), 0u);
  EXPECT_TRUE(nonZeroIndices(t.maximaCounts).empty());
  EXPECT_TRUE(nonZeroIndices(t.minimaCounts).empty());
}

TEST(Rainflow, GridWithoutWidthIsRefused) {
  std::vector<double> v{0, 5, 1, 4, 2, 6, -3, 0};
  EXPECT_EQ(countUser(v, userParams(0.5, 0.5, 20)).status, RainflowStatus::gridWithoutWidth);
  RainflowParameters automatic;
  // Equal extremes give the automatic grid no width either, and the count reports it by status
  // with empty tables.
  RainflowTables t = countRainflowValues(v, automatic, rainflowGridFor(automatic, 2.0, 2.0));
  EXPECT_EQ(t.status, RainflowStatus::gridWithoutWidth);
  EXPECT_EQ(totalCycles(t), 0u);
}

TEST(Rainflow, ReversedUserLimitsAreOrdered) {
  std::vector<double> v{0, 5, 1, 4, 2, 6, -3, 0};
  RainflowTables a = countUser(v, userParams(-10, 10, 20));
  RainflowTables b = countUser(v, userParams(10, -10, 20));
  EXPECT_EQ(cells(a), cells(b));
  EXPECT_EQ(a.maximaCounts, b.maximaCounts);
}

TEST(Rainflow, DecayingOscillationLongerThanAnyFixedStack) {
  // a[i] = +-(1000 - i): every range is smaller than the one before, so nothing closes until the
  // end. a[0] .. a[598] are delivered (a[599] stays pending); then the pairs close from the
  // newest outwards, (a[597], a[598]) .. (a[1], a[2]), and last the grid top 1100 against a[0].
  const int n = 600;
  // Signs alternate while the size shrinks by 1, so neighbours i and i + 1 are 1999 - 2i apart:
  // 1997 for the pair (1, 2) and 805 for (597, 598).
  std::vector<double> a;
  for (int i = 0; i < n; ++i) a.push_back((i % 2 == 0 ? 1 : -1) * (1000.0 - i));
  std::vector<double> v{0};
  v.insert(v.end(), a.begin(), a.end());
  v.push_back(0);
  RainflowTables t = countUser(v, userParams(-1100, 1100, 110));
  const double w = 20.0;
  // 110 levels give 55 half levels, hence the classes 0 to 55. The step is 2200 / 110 = 20.
  std::vector<uint32_t> expected(56, 0);
  for (int i = 1; i + 1 <= n - 2; i += 2)
    ++expected[static_cast<std::size_t>(std::nearbyint(std::fabs(a[i] - a[i + 1]) / 2 / w))];
  // 100 / 2 / 20 is 2.5, a tie that goes to class 2. With the 299 pairs this makes the 300 cycles.
  ++expected[static_cast<std::size_t>(std::nearbyint(100.0 / 2 / w))];
  EXPECT_EQ(t.cyclesCounted, 300u);
  EXPECT_EQ(t.amplitudeCounts, expected);
}

TEST(Rainflow, AmplitudeTableIsTheColumnSumOfTheTwoParameterTable) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> d(-3, 3);
  std::vector<double> v(5000);
  for (double& x : v) x = d(gen);
  RainflowTables t = countUser(v, userParams(-3, 3, 64, 0.2));
  // Each class summed over all mean levels must match the one-parameter table, so a cycle entered
  // in only one of the two shows up here.
  for (int j = 0; j <= t.meanAmplitudeCounts.halfLevels(); ++j) {
    uint32_t sum = 0;
    for (int m = 0; m <= t.meanAmplitudeCounts.levels(); ++m) sum += t.meanAmplitudeCounts(m, j);
    EXPECT_EQ(sum, t.amplitudeCounts[static_cast<std::size_t>(j)]) << j;
  }
}

class RainflowProperty : public ::testing::TestWithParam<unsigned> {};

// Whole numbers held as doubles keep shifts, halves and quarters exact, so the property tests can
// compare tables for equality without a tolerance.
std::vector<double> randomHistory(unsigned seed, int n) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> d(-50, 50);
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) x = d(gen);
  return v;
}

TEST_P(RainflowProperty, ShiftByAConstantChangesNoCycle) {
  std::vector<double> v = randomHistory(GetParam(), 2000);
  std::vector<double> shifted = v;
  for (double& x : shifted) x += 16;
  RainflowTables a = countUser(v, userParams(-64, 64, 64, 3));
  // The grid moves by the same 16 as the values. Its top moves too, so the cycle closed against it
  // keeps its range, and odd values, which fall halfway between levels at step 2, round alike in
  // both runs.
  RainflowTables b = countUser(shifted, userParams(-48, 80, 64, 3));
  // Guards against two empty tables passing as equal.
  EXPECT_GT(a.cyclesCounted, 100u);
  EXPECT_EQ(cells(a), cells(b));
  EXPECT_EQ(a.maximaCounts, b.maximaCounts);
  EXPECT_EQ(a.minimaCounts, b.minimaCounts);
}

TEST_P(RainflowProperty, SamplesOnTheStraightLineChangeNoCycle) {
  std::vector<double> v = randomHistory(GetParam(), 2000);
  std::vector<double> dense;
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    dense.push_back(v[i]);
    // The added points lie between their neighbours, so none can become a new extreme.
    dense.push_back((3 * v[i] + v[i + 1]) / 4);
    dense.push_back((v[i] + v[i + 1]) / 2);
    dense.push_back((v[i] + v[i + 1]) / 2);  // a plateau on the line
  }
  // The loop writes only the start of each segment, so the final sample is still to be added.
  dense.push_back(v.back());
  RainflowParameters p = userParams(-64, 64, 64, 3);
  RainflowTables a = countUser(v, p);
  RainflowTables b = countUser(dense, p);
  EXPECT_EQ(turningPointsOf(v, 3), turningPointsOf(dense, 3));
  EXPECT_EQ(cells(a), cells(b));
  EXPECT_EQ(a.maximaCounts, b.maximaCounts);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RainflowProperty, ::testing::Values(1u, 2u, 3u));

TEST(LevelGrid, LevelStepRoundsUpToOneDigit) {
  const std::pair<double, double> cases[] = {{0.37, 0.4}, {0.33, 0.4},        {0.96, 1},  {0.94, 2},
                                             {1.05, 2},   {0.078125, 0.08},   {32, 40},   {0, 0},
                                             {0.1, 0.1},  {15.8 / 128, 0.2}};
  // 15.8 / 128 is about 0.123 and becomes 0.2, while 0.1 and 0 are kept as they are.
  for (auto [s, expected] : cases) EXPECT_DOUBLE_EQ(levelStep(s), expected) << s;
}

TEST(LevelGrid, AutomaticGridForARecordFromMinus3p7To12p1) {
  // The extremes are passed in both orders and must give the same grid. The range 15.8 gives step
  // 0.2, the low end is the multiple -3.8 below -3.7, and 128 steps from there reach 21.8.
  for (auto [lo, hi] : {std::pair{-3.7, 12.1}, std::pair{12.1, -3.7}}) {
    LevelGrid g = automaticLevelGrid(lo, hi);
    EXPECT_EQ(g.gridLevels, 128);
    EXPECT_EQ(g.gridHalfLevels, 64);
    EXPECT_DOUBLE_EQ(g.levelWidth(), 0.2);
    EXPECT_DOUBLE_EQ(g.gridLow, -3.8);
    EXPECT_DOUBLE_EQ(g.gridHigh, 21.8);
  }
  // A positive lower end starts at the multiple of the step below it.
  LevelGrid g = automaticLevelGrid(3.7, 19.5);
  EXPECT_DOUBLE_EQ(g.levelWidth(), 0.2);
  EXPECT_DOUBLE_EQ(g.gridLow, 3.6);
}

TEST(LevelGrid, ClassesAndValues) {
  LevelGrid g = userLevelGrid(-1, 1, 50);
  EXPECT_DOUBLE_EQ(g.levelValueOf(25), 0.0);
  EXPECT_DOUBLE_EQ(g.amplitudeValueOf(3), 0.12);
  // At step 0.04 the value 0.03 is 25.75 levels up and 0.05 is 26.25, so both round to 26; values
  // past either end stay on the end level.
  const std::pair<double, int> levels[] = {{-5, 0}, {-1, 0}, {0.05, 26}, {0.03, 26}, {1, 50}, {7, 50}};
  for (auto [v, i] : levels) EXPECT_EQ(g.levelIndexOf(v), i) << v;
  const std::pair<double, int> classes[] = {{0.55, 14}, {0.0, 0}, {0.02, 0}, {0.06, 2}, {5, 25}, {-1, 0}};
  for (auto [a, j] : classes) EXPECT_EQ(g.amplitudeClassOf(a), j) << a;
  // The requested level count is held to limits: 200 comes down to 128 and 3 goes up to 10.
  EXPECT_EQ(userLevelGrid(0, 1, 200).gridLevels, 128);
  EXPECT_EQ(userLevelGrid(0, 1, 3).gridLevels, 10);
}

TEST(LevelGrid, ClampRoundLimitsBeforeRounding) {
  struct Case {
    double v;
    int lo, hi, expected;
  };
  // Limiting has to come first because converting a double such as 1e300 to int is undefined. A
  // NaN gives the lower limit, and the ties 2.5 and 3.5 go to the even 2 and 4.
  const Case cases[] = {{2.5, 0, 10, 2},   {3.5, 0, 10, 4},         {-0.4, 0, 10, 0},
                        {10.6, 0, 10, 10}, {1e300, 0, 64, 64},      {-1e300, 0, 64, 0},
                        {INFINITY, 0, 5, 5}, {NAN, 0, 5, 0},         {4.49, 0, 10, 4}};
  for (const Case& c : cases) EXPECT_EQ(clampRound(c.v, c.lo, c.hi), c.expected) << c.v;
}

// ---- Over the task's channels ------------------------------------------------------------------

class RainflowChannel : public ::testing::Test {
 protected:
  // The sample pool must exist before load writes into channel 1. The task and grid are globals,
  // so without the resets one test's settings would reach the next.
  void SetUp() override {
    ASSERT_TRUE(reserveSamplePool(1 << 20));
    resetTask();
    resetLevelGrid();
  }
  void load(const std::vector<int16_t>& levels) {
    std::span<int16_t> s = channelSamples(1);
    // std::copy does not check the room it writes to. A failed assertion here leaves only load,
    // and the calling test carries on.
    ASSERT_GE(s.size(), levels.size());
    std::copy(levels.begin(), levels.end(), s.begin());
    task.sampleCount = static_cast<int32_t>(levels.size());
    task.dataValid = 1;
    task.blockStart = 0;
    // The block end is inclusive, so eight samples give the block 0 to 7.
    task.blockEnd = task.sampleCount - 1;
  }
};

TEST_F(RainflowChannel, CountsThePhysicalValuesOfTheBlock) {
  std::vector<int16_t> levels{100, 150, 110, 140, 120, 160, 70, 100};
  load(levels);
  ChannelRecord& rec = task.channelTable[1];
  rec.zeroLevel = 100;
  rec.sensitivity = 0.1;  // physical 0, 5, 1, 4, 2, 6, -3, 0
  rec.rainflowLevelCount = 20;
  rec.rainflowLowLevel = -10;
  rec.rainflowHighLevel = 10;
  countRainflow(1, 0, 7);
  EXPECT_TRUE(rainflowTables.countsValid);
  EXPECT_EQ(levelGrid.gridLevels, 20);
  EXPECT_EQ(rainflowTables.meanAmplitudeCounts(18, 2), 1u);
  EXPECT_EQ(rainflowTables.cyclesCounted, 3u);
  EXPECT_EQ(nonZeroIndices(rainflowTables.maximaCounts), (std::vector<int>{14, 15, 16}));

  // The screens' selector delivers the same turning points.
  startExtremeSelection(1, 0, 7);
  // Starting a selection withdraws the validity of the counted tables, so the checks that need a
  // valid count come before it.
  EXPECT_FALSE(rainflowTables.countsValid);
  std::vector<double> got;
  double v = 0;
  bool found = true;
  // The flag is tested before the value is stored, so the call that finds nothing adds no point.
  for (nextExtreme(v, found); found; nextExtreme(v, found)) got.push_back(v);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_NEAR(got[4], 6.0, 1e-12);
  EXPECT_EQ(nonZeroIndices(rainflowTables.minimaCounts), (std::vector<int>{11, 12}));
}

TEST_F(RainflowChannel, AutomaticGridFromTheRecordExtremesWithNegativeSensitivity) {
  load({0, 50, 10, 40, 20, 60, -30, 0});
  ChannelRecord& rec = task.channelTable[1];
  // The negative factor swaps the extremes: the stored 60 becomes the lowest value, -6, and the
  // stored -30 the highest, 3.
  rec.sensitivity = -0.1;
  countRainflow(1, 0, 7);
  // Physical range -6 .. 3: step levelStep(9 / 128) = 0.08, low end -6.
  EXPECT_EQ(levelGrid.gridLevels, 128);
  EXPECT_DOUBLE_EQ(levelGrid.levelWidth(), 0.08);
  EXPECT_NEAR(levelGrid.gridLow, -6.0, 1e-9);
  EXPECT_EQ(rainflowTables.status, RainflowStatus::counted);
  EXPECT_GT(rainflowTables.cyclesCounted, 0u);
}

TEST_F(RainflowChannel, ConstantRecordGetsAGridAndNoCycles) {
  load(std::vector<int16_t>(100, 7));
  countRainflow(1, 0, 99);
  // Unlike the direct call with two equal extremes, counting a constant channel ends with a usable
  // grid, and the status is counted, not refused.
  EXPECT_TRUE(levelGrid.usable());
  EXPECT_EQ(rainflowTables.status, RainflowStatus::counted);
  EXPECT_EQ(rainflowTables.cyclesCounted, 0u);
}

TEST_F(RainflowChannel, BlockBeyondTheSamplesIsCut) {
  load({0, 5, 1, 4, 2, 6, -3, 0});
  task.channelTable[1].rainflowLevelCount = 20;
  task.channelTable[1].rainflowLowLevel = -10;
  task.channelTable[1].rainflowHighLevel = 10;
  // The limits are cut to the samples 0 to 7, which gives the same three cycles as the whole
  // history.
  countRainflow(1, -5, 1000);
  EXPECT_EQ(rainflowTables.cyclesCounted, 3u);
  // A start after the end counts nothing, and the three cycles of the previous call must not
  // remain.
  countRainflow(1, 6, 2);
  EXPECT_EQ(rainflowTables.cyclesCounted, 0u);
}

}  // namespace
}  // namespace merak
