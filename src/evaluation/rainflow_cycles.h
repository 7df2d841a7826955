// Enters closed cycles into the rainflow tables, classed by mean level and amplitude on the
// grid; the one classing every way of counting uses.
#pragma once

#include <cmath>
#include <cstddef>

#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"

namespace merak {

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

}  // namespace merak
