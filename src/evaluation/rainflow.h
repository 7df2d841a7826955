// Rainflow counting with mean values: turning points picked with a hysteresis of the ignored
// range, closed cycles found with the three-point rule, and every cycle classified by mean level
// and amplitude class on the level grid. The history is closed by the grid top at both ends.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "evaluation/level_grid.h"

namespace merak {

struct ChannelRecord;

// The channel's counting parameters.
struct RainflowParameters {
  double ignoredRange = 0.0;
  int16_t rainflowLevelCount = 0;  // below 10: automatic grid
  double rainflowLowLevel = -1.0;
  double rainflowHighLevel = 1.0;
};
RainflowParameters rainflowParametersOf(const ChannelRecord& rec);

// Counters are 32 bits wide everywhere, so no cell wraps however long the record.
class MeanAmplitudeTable {
 public:
  void reset(int levels, int halfLevels);
  uint32_t operator()(int level, int cls) const { return cells_[index(level, cls)]; }
  uint32_t& operator()(int level, int cls) { return cells_[index(level, cls)]; }
  int levels() const { return levels_; }          // L (rows 0..L)
  int halfLevels() const { return halfLevels_; }  // L div 2 (columns 0..L div 2)

 private:
  std::size_t index(int level, int cls) const {
    return static_cast<std::size_t>(level) * static_cast<std::size_t>(halfLevels_ + 1) +
           static_cast<std::size_t>(cls);
  }
  int levels_ = 0, halfLevels_ = 0;
  std::vector<uint32_t> cells_;
};

enum class RainflowStatus {
  counted,
  gridNarrowerThanIgnoredRange,  // nothing counted, as the method says
  gridWithoutWidth,              // equal user limits or a grid of zero width: refused
};

struct RainflowTables {
  MeanAmplitudeTable meanAmplitudeCounts;  // mean level 0..L x amplitude class 0..L div 2
  std::vector<uint32_t> amplitudeCounts;   // amplitude class 0..L div 2
  std::vector<uint32_t> maximaCounts;      // level 0..L
  std::vector<uint32_t> minimaCounts;      // level 0..L
  bool countsValid = false;
  RainflowStatus status = RainflowStatus::counted;
  uint64_t cyclesCounted = 0;  // closed cycles above the ignored range

  // Empties every table, sized for `grid`.
  void clear(const LevelGrid& grid);
  // Empty tables for `grid`, valid; false (with the status set) when the grid refuses counting.
  bool start(const RainflowParameters& p, const LevelGrid& grid);
};

extern RainflowTables rainflowTables;

// The turning-point selector. Values are physical.
struct ExtremeSelector {
  int32_t nextIndex = 0, firstIndex = 0, lastIndex = -1;
  double current = 0.0, previous = 0.0, candidate = 0.0, lastExtreme = 0.0;
  int slopeDirection = 1;
  int candidateKind = 1;
};

extern ExtremeSelector extremeSelector;

// Physical value of every converter level of one channel, taken from levelToPhysical so that
// the counting sees exactly the values every other view shows.
class LevelToPhysicalTable {
 public:
  // How the values order the levels. Where they keep (or reverse) the levels' order, or keep it
  // with equal neighbours (compared by rank), comparing levels is comparing values.
  enum class Order { increasing, decreasing, ranked, none };

  LevelToPhysicalTable() = default;
  explicit LevelToPhysicalTable(const ChannelRecord& rec);
  double operator()(int16_t level) const { return values_[static_cast<std::size_t>(level + 32768)]; }
  bool empty() const { return values_.empty(); }
  // Indexed by level + 32768.
  std::span<const double> values() const { return values_; }
  Order order() const { return order_; }
  // Orders the levels as their values, equal values alike; only for Order::ranked.
  int32_t rank(int16_t level) const { return ranks_[static_cast<std::size_t>(level + 32768)]; }
  // A linear calibration: the value of a difference of d levels lies within rangeSlack() of
  // d * levelStep(), for every pair of levels. rangeSlack() is far below half a step, so ranges
  // whose level differences differ compare as those differences do.
  bool linear() const { return linear_; }
  double levelStep() const { return levelStep_; }
  double rangeSlack() const { return rangeSlack_; }

 private:
  std::vector<double> values_;
  std::vector<int32_t> ranks_;
  Order order_ = Order::none;
  bool linear_ = false;
  double levelStep_ = 0.0, rangeSlack_ = 0.0;
};

// How many threads a long count of converter levels may use, and from how many samples each.
struct RainflowThreads {
  int threads = 0;  // 0: one per processor, at most 8
  int64_t samplesPerThread = int64_t{1} << 19;
};
extern RainflowThreads rainflowThreads;

// Enters closed cycles into the tables, classed by mean level and amplitude on the grid: the one
// classing every way of counting uses.
class CycleCounter {
 public:
  CycleCounter(RainflowTables& t, const RainflowParameters& p, const LevelGrid& grid)
      : t_(t),
        ignoredRange_(p.ignoredRange),
        low_(grid.gridLow),
        scale_(grid.gridLevels / (grid.gridHigh - grid.gridLow)),
        levels_(grid.gridLevels),
        half_(grid.gridHalfLevels) {}

  // The cell of a cycle; false when its range is not above the ignored range (not counted).
  bool classify(double older, double newer, int& m, int& j) const {
    double range = std::fabs(newer - older);
    double mean = (newer + older) / 2;
    // One class for both tables, so that the amplitude table is the column sum of the other.
    j = clampRound(range * scale_ * 0.5, 0, half_);
    m = clampRound((mean - low_) * scale_, 0, levels_);
    return range > ignoredRange_;
  }

  void close(double older, double newer) {
    int m = 0, j = 0;
    if (!classify(older, newer, m, j)) return;
    ++t_.meanAmplitudeCounts(m, j);
    ++t_.amplitudeCounts[static_cast<std::size_t>(j)];
    ++t_.cyclesCounted;
  }

 private:
  RainflowTables& t_;
  double ignoredRange_, low_, scale_;
  int levels_, half_;
};


// ---- Engines over plain data -----------------------------------------------------------------

// The grid a counting run uses: automatic over lo..hi (the physical values of the channel's
// extremes) when rainflowLevelCount < 10, else the user grid.
LevelGrid rainflowGridFor(const RainflowParameters& p, double lo, double hi);

// Counts physical values, all of them (first = 0, last = size - 1).
RainflowTables countRainflowValues(std::span<const double> values, const RainflowParameters& p,
                                   const LevelGrid& grid);
// Counts converter levels converted by `toPhysical`. Gives exactly what countRainflowValues gives
// for the converted values, but finds the turns on the levels themselves wherever the table keeps
// their order, and converts only the turning points (rainflow_levels.cpp).
RainflowTables countRainflowLevels(std::span<const int16_t> levels, const LevelToPhysicalTable& toPhysical,
                                   const RainflowParameters& p, const LevelGrid& grid);

// Turning points of physical values with the hysteresis `ignoredRange`, in delivery order (the
// pending candidate at the end is not delivered).
std::vector<double> turningPointsOf(std::span<const double> values, double ignoredRange);

// ---- Entry points over the task's channels ---------------------------------------------------

// Starts the selector on samples start..end of `channel` and empties the tables (countsValid
// false). The block is cut to the samples the channel holds.
void startExtremeSelection(int channel, int32_t start, int32_t end);
// The next accepted turning point; found false at the end of the block.
void nextExtreme(double& value, bool& found);
// Fills levelGrid and rainflowTables from samples start..end of `channel`; countsValid is true
// afterwards, whatever the status.
void countRainflow(int channel, int32_t start, int32_t end);
// The evaluated duration of the last count in seconds: the load the fatigue life repeats.
double evaluatedSeconds();

}  // namespace merak
