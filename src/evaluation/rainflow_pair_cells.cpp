#include "evaluation/rainflow_pair_cells.h"

#include <algorithm>
#include <cmath>

#include "evaluation/level_grid.h"

namespace merak {

namespace {

constexpr int32_t kLowestLevel = -32768;

// The class of x, or -1 when x +- margin would give two classes (or x is not a number).
int sureClass(double x, double margin, int highest) {
  if (!std::isfinite(x) || !std::isfinite(margin)) return -1;
  const int lo = clampRound(x - margin, 0, highest), hi = clampRound(x + margin, 0, highest);
  return lo == hi ? lo : -1;
}

}  // namespace

LevelPairCells::LevelPairCells(const CycleCells& cells, double rangeSlack, int32_t countedFrom)
    : cells_(cells), rangeSlack_(rangeSlack), countedFrom_(countedFrom) {
  // Each value is within 2^-52 of its exact product; the sums of two pairs with the same sum of
  // levels differ by a few of those, and the class's subtraction and product add their own.
  // The margin is 2^8 times that.
  const double largest = std::max(std::fabs(cells.physical[0]), std::fabs(cells.physical[65535]));
  meanSlack_ = (2 * largest + std::fabs(cells.low)) * cells.scale * 0x1p-40 + 0x1p-40;
}

int32_t LevelPairCells::classOfSum(int32_t sum) const {
  const int32_t older = sum >> 1,
                newer = sum - older;  // a pair with this sum, levels adjacent or equal
  const double mean =
      (cells_.physical[newer - kLowestLevel] + cells_.physical[older - kLowestLevel]) / 2;
  const double x = (mean - cells_.low) * cells_.scale;
  const int m = sureClass(x, meanSlack_ + std::fabs(x) * 0x1p-40, cells_.levels);
  return m < 0 ? kUnsure : m * (cells_.halfLevels + 1);
}

int32_t LevelPairCells::classOfDifference(int32_t difference) const {
  if (difference < countedFrom_) return kUnsure;
  const double range = std::fabs(cells_.physical[difference] - cells_.physical[0]);
  const double x = range * cells_.scale * 0.5;
  const int j = sureClass(x, rangeSlack_ * cells_.scale + std::fabs(x) * 0x1p-40 + 0x1p-40,
                          cells_.halfLevels);
  return j < 0 ? kUnsure : j;
}

void LevelPairCells::cover(int32_t lowest, int32_t highest) {
  const int32_t sumFrom = 2 * lowest, sumTo = 2 * highest;
  const int32_t classedTo = sumsFrom_ + static_cast<int32_t>(rowOfSum_.size()) - 1;
  if (rowOfSum_.empty() || sumFrom < sumsFrom_ || sumTo > classedTo) {
    // Classes the new sums, keeping those classed before; the range grows by half at least, so
    // that a history that spreads slowly is not classed over and over.
    const int32_t margin = static_cast<int32_t>(rowOfSum_.size() / 2);
    const int32_t from = std::max(
        -65536, rowOfSum_.empty()
                    ? sumFrom
                    : std::min(sumFrom, sumFrom < sumsFrom_ ? sumsFrom_ - margin : sumsFrom_));
    const int32_t to =
        std::min(65534, rowOfSum_.empty()
                            ? sumTo
                            : std::max(sumTo, sumTo > classedTo ? classedTo + margin : classedTo));
    std::vector<int32_t> rows(static_cast<std::size_t>(to - from + 1));
    for (int32_t sum = from; sum <= to; ++sum) {
      const bool known = !rowOfSum_.empty() && sum >= sumsFrom_ && sum <= classedTo;
      rows[static_cast<std::size_t>(sum - from)] =
          known ? rowOfSum_[static_cast<std::size_t>(sum - sumsFrom_)] : classOfSum(sum);
    }
    rowOfSum_ = std::move(rows);
    sumsFrom_ = from;
  }
  const std::size_t differences = static_cast<std::size_t>(highest - lowest) + 1;
  for (std::size_t d = columnOfDifference_.size(); d < differences; ++d)
    columnOfDifference_.push_back(classOfDifference(static_cast<int32_t>(d)));
}

void LevelPairCells::count(const int32_t* sums, const int32_t* differences, std::size_t count,
                           uint32_t* cells) {
  if (unsure_.size() < count) unsure_.resize(count);
  const int32_t* __restrict rows = rowOfSum_.data() - sumsFrom_;
  const int32_t* __restrict columns = columnOfDifference_.data();
  RainflowCycle* __restrict unsure = unsure_.data();
  const std::size_t mask = cells_.copyMask, stride = cells_.copyStride;
  std::size_t unsureCount = 0;
  uint32_t ignored = 0;
  for (std::size_t n = 0; n < count; ++n) {
    const int32_t sum = sums[n], difference = differences[n];
    const int32_t cell = rows[sum] + columns[difference];
    unsure[unsureCount] = RainflowCycle{(sum + difference) / 2, (sum - difference) / 2};
    unsureCount += cell < 0;
    uint32_t* target = cells + (n & mask) * stride + static_cast<std::size_t>(cell);
    target = cell < 0 ? &ignored : target;
    ++*target;
  }
  countCycleCells(unsure, unsureCount, cells_, cells);
}

}  // namespace merak
