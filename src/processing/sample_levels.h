// What the processing engines need to know about a channel's samples: how a stored level maps to
// a physical value and back, and how to report progress. The engines work on spans of levels so
// they can be tested and benchmarked without a task; the task's entry points build these from a
// channel record.
#pragma once

#include <cmath>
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
  inline int16_t level(double value) const;

 private:
  std::vector<double> table_;
  std::function<int16_t(double)> toLevel_;
  // The linear way back is inlined: it runs once per sample of every filter.
  bool linear_ = false;
  double zeroLevel_ = 0, sensitivity_ = 1;
};

// Rounds to the nearest integer, ties to even, and saturates at +-32767 (NaN gives 0): the store
// of every operation that works in levels.
inline int16_t saturatedLevel(double value) {
  if (!(value > -32767.0)) return value != value ? 0 : -32767;
  if (value > 32767.0) return 32767;
  return static_cast<int16_t>(std::rint(value));
}

int16_t LevelScale::level(double value) const {
  return linear_ ? saturatedLevel(value / sensitivity_ + zeroLevel_) : toLevel_(value);
}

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
  // First index at which the percentage changes: a loop may run up to it without checking.
  int64_t next() const { return nextAt_; }

 private:
  void advance(int64_t n);
  const ProgressFn& report_;
  int64_t first_, span_;
  int percent_ = -1;
  int64_t nextAt_;
};

}  // namespace merak
