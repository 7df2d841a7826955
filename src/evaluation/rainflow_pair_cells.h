// The cell of a closed cycle from the sum and the difference of its two converter levels, for a
// linear calibration: the mean's class depends on the sum and the amplitude's class on the
// difference, up to the rounding of the values. Each sum and difference is classed once, with
// a margin far above any rounding; those that lie so near a class boundary that rounding could
// decide (and differences near the ignored range) are counted from the values instead, as the
// plain count does. The classes come out exactly as CycleCounter's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "evaluation/rainflow_kernels.h"

namespace merak {

class LevelPairCells {
 public:
  // `cells` describes the grid and the values; a difference of levels is surely counted from
  // `countedFrom` on; every difference lies within `rangeSlack` of its levels times one step.
  LevelPairCells(const CycleCells& cells, double rangeSlack, int32_t countedFrom);

  // Classes every pair of levels within lowest..highest (both real converter levels).
  void cover(int32_t lowest, int32_t highest);
  // Counts `count` pairs, each given by the sum and difference of its levels (covered before),
  // into the copies of the table as countCycleCells does.
  void count(const int32_t* sums, const int32_t* differences, std::size_t count, uint32_t* cells);

 private:
  static constexpr int32_t kUnsure = INT32_MIN / 4;  // negative whatever is added to it
  int32_t classOfSum(int32_t sum) const;
  int32_t classOfDifference(int32_t difference) const;

  CycleCells cells_;
  double meanSlack_, rangeSlack_;
  int32_t countedFrom_;
  // By sum - sumsFrom_: the mean's row times the columns; the sums classed so far. Only the
  // sums and differences met are classed (and kept): a history seldom spans many levels.
  std::vector<int32_t> rowOfSum_;
  int32_t sumsFrom_ = 0;
  std::vector<int32_t> columnOfDifference_;  // by difference, from 0
  std::vector<RainflowCycle> unsure_;
};

}  // namespace merak
