// Counting converter levels finds the turns on the levels themselves; it must give exactly what
// the plain count over the converted values gives, for every calibration and history shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "evaluation/rainflow_kernels.h"
#include "task/task.h"

namespace merak {
namespace {

using Order = LevelToPhysicalTable::Order;

struct Calibration {
  const char* name;
  int32_t zeroLevel;
  double sensitivity;
  int16_t decibels;
  double dbReference;
  Order order;
};

// Linear either way, decibels (clipped to one value at and below the zero level, so equal
// neighbours), a zero sensitivity (one value for all), and a decibel reference that gives NaN.
const Calibration kCalibrations[] = {
    {"rising", 0, 0.01, 0, 1.0, Order::increasing},
    {"falling", 1234, -0.37, 0, 1.0, Order::decreasing},
    {"decibels", -200, 0.001, 1, 2e-5, Order::ranked},
    {"decibels falling", 300, -0.05, 1, 1.0, Order::ranked},
    {"zero sensitivity", 0, 0.0, 0, 1.0, Order::ranked},
    {"NaN decibels", 0, 1.0, 1, -1.0, Order::none},
};

ChannelRecord recordOf(const Calibration& c) {
  ChannelRecord rec;
  rec.zeroLevel = c.zeroLevel;
  rec.sensitivity = c.sensitivity;
  rec.decibels = c.decibels;
  rec.dbReference = c.dbReference;
  rec.dbAtReference = 94.0;
  return rec;
}

int16_t toLevel(double x) { return static_cast<int16_t>(std::clamp(std::nearbyint(x), -32768.0, 32767.0)); }

// Histories of different character: the number of samples is random so that the chunks of the
// counting end anywhere.
std::vector<int16_t> history(int shape, std::mt19937& gen) {
  std::uniform_int_distribution<int> lengthOf(0, 13000);
  std::size_t n = static_cast<std::size_t>(lengthOf(gen));
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_int_distribution<int> few(-3, 3);
  std::uniform_int_distribution<int> full(-32768, 32767);
  std::vector<int16_t> h(n);
  double y = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i);
    switch (shape) {
      case 0: h[i] = toLevel(normal(gen) * 4000); break;  // independent samples
      case 1: h[i] = static_cast<int16_t>(few(gen)); break;  // few levels: plateaus and equal turns
      case 2: h[i] = static_cast<int16_t>(full(gen)); break;  // the converter's whole range
      case 3: y = 0.98 * y + normal(gen) * 400; h[i] = toLevel(y); break;  // smooth random load
      case 4: h[i] = toLevel(8000 * std::sin(t / 37) + normal(gen) * 30); break;  // noisy sine
      case 5: h[i] = toLevel(((i / 7) % 2 ? 1 : -1) * (20000.0 - t * 1.5)); break;  // decaying square
      case 6: h[i] = toLevel((i % 2 ? 1 : -1) * t * 2.4); break;  // ranges growing without end
      default: h[i] = toLevel(std::floor(t / 50) * 3 - 100); break;  // a staircase ramp
    }
  }
  return h;
}

struct Cell {
  int level, cls;
  uint32_t count;
  bool operator==(const Cell&) const = default;
};

std::vector<Cell> cellsOf(const RainflowTables& t) {
  std::vector<Cell> out;
  for (int m = 0; m <= t.meanAmplitudeCounts.levels(); ++m)
    for (int j = 0; j <= t.meanAmplitudeCounts.halfLevels(); ++j)
      if (t.meanAmplitudeCounts(m, j) != 0) out.push_back({m, j, t.meanAmplitudeCounts(m, j)});
  return out;
}

void expectSameTables(const RainflowTables& fast, const RainflowTables& plain, const std::string& what) {
  EXPECT_EQ(fast.status, plain.status) << what;
  EXPECT_EQ(fast.countsValid, plain.countsValid) << what;
  EXPECT_EQ(fast.cyclesCounted, plain.cyclesCounted) << what;
  EXPECT_EQ(fast.amplitudeCounts, plain.amplitudeCounts) << what;
  EXPECT_EQ(fast.maximaCounts, plain.maximaCounts) << what;
  EXPECT_EQ(fast.minimaCounts, plain.minimaCounts) << what;
  EXPECT_TRUE(cellsOf(fast) == cellsOf(plain)) << what;
}

// Every kernel the CPU has, the chosen one restored afterwards.
std::vector<RainflowKernel> rainflowKernels() {
  std::vector<RainflowKernel> out;
  for (RainflowKernel k : {RainflowKernel::portable, RainflowKernel::avx2, RainflowKernel::avx512})
    if (rainflowKernelAvailable(k)) out.push_back(k);
  return out;
}

struct KernelGuard {
  RainflowKernel saved = rainflowKernel();
  ~KernelGuard() { setRainflowKernel(saved); }
};

std::string kernelName(RainflowKernel k) {
  return k == RainflowKernel::avx512 ? "avx512" : k == RainflowKernel::avx2 ? "avx2" : "portable";
}

TEST(RainflowLevels, TableKnowsHowItsValuesOrderTheLevels) {
  for (const Calibration& c : kCalibrations) {
    LevelToPhysicalTable table(recordOf(c));
    EXPECT_EQ(table.order(), c.order) << c.name;
    // the values are the channel's own, bit for bit (NaN where it gives NaN)
    int differing = 0;
    const ChannelRecord rec = recordOf(c);
    for (int level = -32768; level <= 32767; ++level) {
      const double mine = table(static_cast<int16_t>(level)), its = levelToPhysical(rec, level);
      differing += !(mine == its || (std::isnan(mine) && std::isnan(its)));
    }
    EXPECT_EQ(differing, 0) << c.name;
    if (c.order != Order::ranked) continue;
    // Ranks compare as the values do, equal values alike.
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> any(-32768, 32767);
    for (int n = 0; n < 2000; ++n) {
      auto a = static_cast<int16_t>(any(gen)), b = static_cast<int16_t>(n % 3 == 0 ? a + 1 : any(gen));
      EXPECT_EQ(table(a) < table(b), table.rank(a) < table.rank(b)) << c.name << " " << a << " " << b;
      EXPECT_EQ(table(a) == table(b), table.rank(a) == table.rank(b)) << c.name << " " << a << " " << b;
    }
  }
}

TEST(RainflowLevels, SameTablesAsThePlainCountOfTheValues) {
  KernelGuard guard;
  for (RainflowKernel kernel : rainflowKernels()) {
  setRainflowKernel(kernel);
  std::mt19937 gen(20240611u);
  for (const Calibration& c : kCalibrations) {
    LevelToPhysicalTable table(recordOf(c));
    for (int shape = 0; shape < 8; ++shape) {
      for (int round = 0; round < 3; ++round) {
        std::vector<int16_t> levels = history(shape, gen);
        std::vector<double> values(levels.size());
        std::transform(levels.begin(), levels.end(), values.begin(), [&](int16_t l) { return table(l); });
        double lo = values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
        double hi = values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
        double step = std::fabs(table(1) - table(0));
        // Ignored ranges: none, negative, a whole number of level steps (where rounding decides the
        // ties), and a large one. Grids: automatic, a user grid inside the data, reversed limits.
        const double ignored[] = {0.0, -1.0, 3 * step, (hi - lo) / 7};
        struct GridCase {
          RainflowParameters p;
          const char* name;
        };
        for (double r : ignored) {
          RainflowParameters automatic{r, 0, -1, 1};
          RainflowParameters inside{r, 50, lo + (hi - lo) / 4, hi - (hi - lo) / 3};
          RainflowParameters reversed{r, 128, hi, lo};
          for (const GridCase& g : {GridCase{automatic, "automatic"}, GridCase{inside, "inside"},
                                    GridCase{reversed, "reversed"}}) {
            LevelGrid grid = rainflowGridFor(g.p, lo, hi);
            std::string what = kernelName(kernel) + ", " + std::string(c.name) + ", shape " + std::to_string(shape) + ", " +
                               std::to_string(levels.size()) + " samples, ignored " + std::to_string(r) +
                               ", " + g.name;
            expectSameTables(countRainflowLevels(levels, table, g.p, grid),
                             countRainflowValues(values, g.p, grid), what);
          }
        }
      }
    }
  }
  }
}

// Long histories counted in several threads, each thread's stretch short enough that chunks,
// stretches and the parts counted before the threads end anywhere: the same tables as the plain
// count, with every reversal a point or with a hysteresis.
TEST(RainflowLevels, ThreadsGiveTheTablesOfThePlainCount) {
  KernelGuard guard;
  std::mt19937 gen(4711);
  std::uniform_int_distribution<int> lengthOf(20000, 90000), threadsOf(2, 6), stepOf(-3, 3), unit(0, 1);
  const Calibration linear[] = {kCalibrations[0], kCalibrations[1]};
  for (RainflowKernel kernel : rainflowKernels()) {
    setRainflowKernel(kernel);
    for (int round = 0; round < 12; ++round) {
      const int shape = round % 4;
      std::vector<int16_t> levels(static_cast<std::size_t>(lengthOf(gen)));
      int walk = round * 900 - 5000;
      for (std::size_t i = 0; i < levels.size(); ++i) {
        // steps of -3..3, steps of one level, a walk with plateaus between two levels, a noisy sine
        if (shape == 0) walk += stepOf(gen);
        else if (shape == 1) walk += unit(gen) ? 1 : -1;
        else if (shape == 2) walk = unit(gen) ? 7 : (stepOf(gen) > 0 ? -7 : walk);
        else walk = static_cast<int>(9000 * std::sin(static_cast<double>(i) / 500)) + stepOf(gen) * 40;
        levels[i] = static_cast<int16_t>(std::clamp(walk, -32768, 32767));
      }
      for (const Calibration& c : linear) {
        LevelToPhysicalTable table(recordOf(c));
        std::vector<double> values(levels.size());
        std::transform(levels.begin(), levels.end(), values.begin(), [&](int16_t l) { return table(l); });
        const double lo = *std::min_element(values.begin(), values.end());
        const double hi = *std::max_element(values.begin(), values.end());
        // No hysteresis (every turn a turning point), one of whole level steps (where rounding
        // decides the ties), one between them, a large one; grids: automatic, a user grid whose
        // top lies inside the data, one far above it.
        const double step = std::fabs(table(1) - table(0));
        for (double r : {0.0, 3 * step, 2.5 * step, (hi - lo) / 50}) {
          RainflowParameters automatic{r, 0, -1, 1};
          RainflowParameters inside{r, 64, lo, lo + (hi - lo) / 2};
          RainflowParameters above{r, 40, lo, hi + 10 * (hi - lo)};
          for (const RainflowParameters& p : {automatic, inside, above}) {
            LevelGrid grid = rainflowGridFor(p, lo, hi);
            rainflowThreads = {threadsOf(gen), 3000};
            RainflowTables threaded = countRainflowLevels(levels, table, p, grid);
            rainflowThreads = {};
            expectSameTables(threaded, countRainflowValues(values, p, grid),
                             kernelName(kernel) + ", " + c.name + ", shape " + std::to_string(shape) + ", " +
                                 std::to_string(levels.size()) + " samples, ignored " + std::to_string(r) +
                                 ", grid top " + std::to_string(grid.gridHigh));
          }
        }
      }
    }
  }
}

TEST(RainflowLevels, ShortAndExtremeHistories) {
  std::vector<std::vector<int16_t>> histories = {
      {},
      {5},
      {5, 5},
      {-32768, 32767},
      {32767, -32768, 32767, -32768, 0},
      {0, 0, 0, 7, 7, 7, 0, 0, -7, -7, 0},
      {3, 3, 3, 3},
  };
  // Every range smaller than the one before: the counting stack grows to thousands of points.
  std::vector<int16_t> decaying;
  for (int i = 0; i < 6000; ++i) decaying.push_back(static_cast<int16_t>((i % 2 ? 1 : -1) * (30000 - 5 * i)));
  histories.push_back(decaying);
  // A cycle against the grid top first, then many small ones closed in the same stretch.
  for (int16_t far : {-30000, 30000}) {
    std::vector<int16_t> topFirst = {30, far};
    for (int i = 0; i < 40; ++i) topFirst.push_back(static_cast<int16_t>(i % 2 ? 5 : -5));
    histories.push_back(topFirst);
  }
  KernelGuard guard;
  for (RainflowKernel kernel : rainflowKernels()) {
  setRainflowKernel(kernel);
  for (const Calibration& c : kCalibrations) {
    LevelToPhysicalTable table(recordOf(c));
    for (const std::vector<int16_t>& levels : histories) {
      std::vector<double> values;
      for (int16_t l : levels) values.push_back(table(l));
      // A coarse grid, and one with more cells than the counting keeps in several copies.
      for (int16_t gridLevels : {20, 400}) {
        RainflowParameters p{0.0, gridLevels, table(-40), table(40)};
        LevelGrid grid = rainflowGridFor(p, 0, 0);
        expectSameTables(countRainflowLevels(levels, table, p, grid), countRainflowValues(values, p, grid),
                         kernelName(kernel) + ", " + c.name + ", " + std::to_string(levels.size()) + " samples, " +
                             std::to_string(gridLevels) + " levels");
      }
    }
  }
  }
}

// The vector kernels against the sample-by-sample one, on blocks that start and end anywhere
// (so that the vector loop hands any rest to the scalar tail) and with either incoming slope.
TEST(RainflowLevels, TurnKernelsFindTheTurnsOfTheScalarScan) {
  KernelGuard guard;
  std::mt19937 gen(77);
  std::uniform_int_distribution<int> lengthOf(1, 300), few(-2, 2), any(-32768, 32767), shapeOf(0, 2);
  for (int round = 0; round < 400; ++round) {
    const int shape = shapeOf(gen);
    std::vector<int16_t> h(static_cast<std::size_t>(lengthOf(gen)) + 1);
    int16_t walk = 0;
    for (int16_t& x : h) {
      // Plateaus and one-level steps, the converter's extremes, long flat runs.
      if (shape == 0) x = walk = static_cast<int16_t>(std::clamp(walk + few(gen), -32768, 32767));
      else if (shape == 1) x = static_cast<int16_t>(any(gen) < 0 ? -32768 : 32767);
      else x = static_cast<int16_t>(any(gen) % 97 == 0 ? any(gen) : walk);
    }
    const int64_t begin = 1 + round % 5, end = static_cast<int64_t>(h.size());
    if (begin >= end) continue;
    for (bool falling : {false, true})
      for (int slope : {1, -1}) {
        setRainflowKernel(RainflowKernel::portable);
        std::vector<int16_t> expected(h.size() + 32);
        int expectedSlope = slope;
        int n = findLevelTurns(h.data(), begin, end, falling, expectedSlope, expected.data());
        expected.resize(static_cast<std::size_t>(n));
        for (RainflowKernel kernel : rainflowKernels()) {
          setRainflowKernel(kernel);
          std::vector<int16_t> got(h.size() + 32);
          int gotSlope = slope;
          got.resize(static_cast<std::size_t>(findLevelTurns(h.data(), begin, end, falling, gotSlope, got.data())));
          EXPECT_EQ(got, expected) << kernelName(kernel) << " round " << round;
          EXPECT_EQ(gotSlope, expectedSlope) << kernelName(kernel) << " round " << round;
        }
      }
  }
}

}  // namespace
}  // namespace merak
