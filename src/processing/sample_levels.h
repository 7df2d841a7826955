// What the processing engines need to know about a channel's samples: how a stored level maps to
// a physical value and back, and how to report progress. The engines work on spans of levels so
// they can be tested and benchmarked without a task; the task's entry points build these from a
// channel record.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace merak {

// Physical value of every possible level, looked up instead of converted per sample (the
// conversion depends on the level alone), and the way back with rounding and saturation.
class LevelScale {
 public:
  LevelScale(const std::function<double(int16_t)>& toPhysical,
             std::function<int16_t(double)> toLevel);
  // The linear calibration: (level - zeroLevel) * sensitivity, rounded back (ties to even) and
  // saturated at +-32767; NaN becomes 0.
  static LevelScale linear(int32_t zeroLevel, double sensitivity);

  double physical(int16_t level) const { return table_[static_cast<uint16_t>(level)]; }
  int16_t level(double value) const { return toLevel_(value); }

 private:
  std::vector<double> table_;
  std::function<int16_t(double)> toLevel_;
};

// Rounds to the nearest integer, ties to even, and saturates at +-32767 (NaN gives 0): the store
// of every operation that works in levels.
int16_t saturatedLevel(double value);

// Told the percentage of an operation whenever it changes.
using ProgressFn = std::function<void(int percent)>;

// (n - first) * 100 div (last - first), reported only when it changes and computed without a
// division per sample.
class ProgressPercent {
 public:
  ProgressPercent(const ProgressFn& report, int64_t first, int64_t last);
  void at(int64_t n) {
    if (n >= nextAt_) advance(n);
  }

 private:
  void advance(int64_t n);
  const ProgressFn& report_;
  int64_t first_, span_;
  int percent_ = -1;
  int64_t nextAt_;
};

}  // namespace merak
